// The floors of bench/idle that do the visible work Corvane does at rest, with nothing else:
//
//   tray_floor                    a tray icon with a menu, its version text drawn into the icon
//                                 with the system font at run time
//   tray_floor --welcome-window   the same, and a shown 600×600 window with an 80×80 picture, a
//                                 bold heading and four labels of two lines each
//
// Prints "ready" once everything is shown.
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

QImage versionImage(const QString& text) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(14);
  font.setWeight(QFont::Medium);
  const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
  QImage image(static_cast<int>(size.width()) + 4, static_cast<int>(size.height()),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(2, 0, image.width(), image.height()), Qt::AlignLeft, text);
  return image;
}

QPixmap picture() {
  QPixmap pixmap(80, 80);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x6a, 0x5a, 0xcd));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(4, 4, 72, 72), 16, 16);
  return pixmap;
}

QWidget* welcomeWindow() {
  auto* window = new QWidget;
  window->setFixedSize(600, 600);
  auto* layout = new QVBoxLayout(window);
  auto* image = new QLabel(window);
  image->setPixmap(picture());
  image->setFixedSize(80, 80);
  layout->addWidget(image);
  auto* heading = new QLabel(QStringLiteral("Welcome"), window);
  QFont bold = heading->font();
  bold.setPointSize(18);
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  for (int item = 1; item <= 4; ++item) {
    auto* label =
        new QLabel(QStringLiteral("Item %1\nIts description on a second line").arg(item), window);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  window->show();
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QSystemTrayIcon icon{QIcon(QPixmap::fromImage(versionImage(QStringLiteral("8.2"))))};
  QMenu menu;
  menu.addAction(QStringLiteral("PHP 8.2"));
  menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
  icon.setContextMenu(&menu);
  icon.show();
  QWidget* window = nullptr;
  if (argc > 1 && std::strcmp(argv[1], "--welcome-window") == 0) {
    window = welcomeWindow();
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const int status = QApplication::exec();
  delete window;
  return status;
}
