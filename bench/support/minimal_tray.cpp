// The floor of bench/idle: the smallest Qt program that shows a tray icon with a menu.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::darkGray);
  QSystemTrayIcon icon{QIcon(pixmap)};
  QMenu menu;
  menu.addAction(QStringLiteral("PHP 8.2"));
  menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
  icon.setContextMenu(&menu);
  icon.show();
  std::printf("ready\n");
  std::fflush(stdout);
  return QApplication::exec();
}
