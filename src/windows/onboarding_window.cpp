#include "windows/onboarding_window.h"

#include "base/text/localization.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const OnboardingWindow::TourItem OnboardingWindow::tour[4] = {
    {"\u26A1", "onboarding.tour.menu_bar.title", "onboarding.tour.menu_bar"},
    {"\u2714", "onboarding.tour.services.title", "onboarding.tour.services"},
    {"\u2630", "onboarding.tour.domains.title", "onboarding.tour.domains"},
    {"\u2691", "onboarding.tour.isolation.title", "onboarding.tour.isolation"},
};

namespace {

QLabel* styled(const QString& key, QWidget* parent) {
  auto* label = new QLabel(localized(key), parent);
  label->setTextFormat(Qt::MarkdownText);
  label->setWordWrap(true);
  label->setOpenExternalLinks(true);
  return label;
}

QWidget* tourItem(const OnboardingWindow::TourItem& item, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("tourItem"));
  frame->setStyleSheet(
      QStringLiteral("#tourItem { border: 1px solid rgba(128,128,128,0.3); border-radius: 5px; }"));
  auto* icon = new QLabel(QString::fromUtf8(item.icon), frame);
  icon->setStyleSheet(QStringLiteral("color: #6a5acd; font-size: 20px"));
  icon->setFixedWidth(34);
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  auto* title = styled(QString::fromLatin1(item.title), frame);
  QFont titleFont = title->font();
  titleFont.setPointSize(12);
  title->setFont(titleFont);
  auto* description = styled(QString::fromLatin1(item.description), frame);
  description->setStyleSheet(QStringLiteral("color: palette(dark)"));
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
  help->setStyleSheet(QStringLiteral("color: #8a7fd6; font-weight: bold; font-size: 18px"));
  auto* helpLine = new QHBoxLayout;
  helpLine->addWidget(help);
  helpLine->addWidget(styled(QStringLiteral("onboarding.tour.faq_hint"), this), 1);
  auto* once = new QLabel(localized(QStringLiteral("onboarding.tour.once")), this);
  once->setWordWrap(true);
  once->setAlignment(Qt::AlignCenter);
  once->setStyleSheet(QStringLiteral("color: gray"));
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
