#include "windows/onboarding_window.h"

#include "base/text/localization.h"
#include "windows/rounded_frame.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

const OnboardingWindow::TourItem OnboardingWindow::tour[4] = {
    {"\u26A1", "onboarding.tour.menu_bar.title", "onboarding.tour.menu_bar"},
    {"\u2714", "onboarding.tour.services.title", "onboarding.tour.services"},
    {"\u2630", "onboarding.tour.domains.title", "onboarding.tour.domains"},
    {"\u2691", "onboarding.tour.isolation.title", "onboarding.tour.isolation"},
};

namespace {

// Markdown only for a text that has its marks: a label reading Markdown keeps a whole text
// document, a plain one a string.
Qt::TextFormat formatOf(const QString& text) {
  for (const QChar mark : {u'*', u'_', u'[', u'`', u'#'}) {
    if (text.contains(mark)) {
      return Qt::MarkdownText;
    }
  }
  return Qt::PlainText;
}

QLabel* styled(const QString& key, QWidget* parent) {
  const QString text = localized(key);
  auto* label = new QLabel(text, parent);
  label->setTextFormat(formatOf(text));
  label->setWordWrap(true);
  label->setOpenExternalLinks(true);
  return label;
}

void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// A font of the widget's own family at a size in pixels, optionally bold.
void setPixelFont(QWidget* widget, int pixels, bool bold = false) {
  QFont font = widget->font();
  font.setPixelSize(pixels);
  font.setBold(bold);
  widget->setFont(font);
}

QWidget* tourItem(const OnboardingWindow::TourItem& item, QWidget* parent) {
  auto* frame = new RoundedFrame(QColor(128, 128, 128, 77), 5, parent);
  frame->setObjectName(QStringLiteral("tourItem"));
  auto* icon = new QLabel(QString::fromUtf8(item.icon), frame);
  setTextColour(icon, QColor(0x6a, 0x5a, 0xcd));
  setPixelFont(icon, 20);
  icon->setFixedWidth(34);
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  auto* title = styled(QString::fromLatin1(item.title), frame);
  QFont titleFont = title->font();
  titleFont.setPointSize(12);
  title->setFont(titleFont);
  auto* description = styled(QString::fromLatin1(item.description), frame);
  setTextColour(description, description->palette().color(QPalette::Dark));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(title);
  texts->addWidget(description);
  auto* row = new QHBoxLayout(frame);
  row->setSpacing(5);
  row->addWidget(icon);
  row->addLayout(texts, 1);
  return frame;
}

}  // namespace

OnboardingWindow::OnboardingWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("onboardingWindow"));
  setWindowTitle(QString());
  setFixedSize(600, 600);

  auto* appIcon = new QLabel(this);
  appIcon->setPixmap(QApplication::windowIcon().pixmap(80, 80));
  appIcon->setFixedSize(80, 80);
  auto* welcome = new QLabel(localized(QStringLiteral("onboarding.welcome")), this);
  QFont big = welcome->font();
  big.setPointSize(18);
  big.setBold(true);
  welcome->setFont(big);
  auto* explore = new QLabel(localized(QStringLiteral("onboarding.explore")), this);
  explore->setWordWrap(true);
  auto* welcomeTexts = new QVBoxLayout;
  welcomeTexts->addWidget(welcome);
  welcomeTexts->addWidget(explore);
  auto* header = new QHBoxLayout;
  header->addWidget(appIcon);
  header->addSpacing(25);
  header->addLayout(welcomeTexts, 1);

  auto* items = new QVBoxLayout;
  items->setSpacing(10);
  for (const TourItem& item : tour) {
    items->addWidget(tourItem(item, this));
  }

  auto* help = new QLabel(QStringLiteral("?"), this);
  setTextColour(help, QColor(0x8a, 0x7f, 0xd6));
  setPixelFont(help, 18, true);
  auto* helpLine = new QHBoxLayout;
  helpLine->addWidget(help);
  helpLine->addWidget(styled(QStringLiteral("onboarding.tour.faq_hint"), this), 1);
  auto* once = new QLabel(localized(QStringLiteral("onboarding.tour.once")), this);
  once->setWordWrap(true);
  once->setAlignment(Qt::AlignCenter);
  setTextColour(once, QColor(0x80, 0x80, 0x80));  // CSS gray
  auto* close = new QPushButton(localized(QStringLiteral("onboarding.tour.close")), this);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(5);
  layout->addLayout(header);
  layout->addSpacing(10);
  layout->addLayout(items);
  layout->addSpacing(10);
  layout->addLayout(helpLine);
  layout->addWidget(once);
  layout->addWidget(close, 0, Qt::AlignHCenter);
}
