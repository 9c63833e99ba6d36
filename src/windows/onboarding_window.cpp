#include "windows/onboarding_window.h"

#include "base/text/localization.h"
#include "windows/line_limited_label.h"
#include "windows/rounded_frame.h"
#include "windows/view_colors.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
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

QLabel* symbol(const char* glyph, const QColor& colour, QWidget* parent) {
  auto* icon = new QLabel(QString::fromUtf8(glyph), parent);
  setTextColour(icon, colour);
  setPixelFont(icon, 20, true);
  icon->setFixedSize(24, 24);
  icon->setAlignment(Qt::AlignCenter);
  return icon;
}

// The tour's own scrolling area: no frame, the window's background, no sideways scrolling.
// It takes the tour's place in `layout` first: moved into the area before, the tour would leave
// the layout on its own.
void scrollInArea(QWidget* content, QLayout* layout, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QStringLiteral("tourArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidgetResizable(true);
  area->setBackgroundRole(QPalette::Window);
  delete layout->replaceWidget(content, area);
  content->setAutoFillBackground(false);
  area->setWidget(content);
  area->viewport()->setAutoFillBackground(false);
}

}  // namespace

LineLimitedLabel* OnboardingWindow::styled(const QString& key, int maxLines,
                                           QWidget* parent) const {
  const QString text = textOf(key);
  auto* label = new LineLimitedLabel(text, formatOf(text), maxLines, parent);
  label->setOpenExternalLinks(true);
  return label;
}

QWidget* OnboardingWindow::tourItem(const TourItem& item) {
  auto* frame = new RoundedFrame(QColor(128, 128, 128, 77), 5);
  frame->setObjectName(QStringLiteral("tourItem"));
  auto* title = styled(QString::fromLatin1(item.title), titleLines, frame);
  title->setObjectName(QStringLiteral("tourTitle"));
  setPixelFont(title, 14);
  auto* description = styled(QString::fromLatin1(item.description), descriptionLines, frame);
  description->setObjectName(QStringLiteral("tourDescription"));
  setPixelFont(description, 13);
  setTextColour(description, description->palette().color(QPalette::Dark));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(title);
  texts->addWidget(description);
  auto* row = new QHBoxLayout(frame);
  row->setSpacing(5);
  row->addWidget(symbol(item.icon, ViewColors::appColor(), frame), 0, Qt::AlignTop);
  row->addSpacing(10);
  row->addLayout(texts, 1);
  return frame;
}

OnboardingWindow::OnboardingWindow(TextOf text, QWidget* parent)
    : QWidget(parent, Qt::Window),
      textOf(text ? std::move(text) : [](const QString& key) { return localized(key); }) {
  setObjectName(QStringLiteral("onboardingWindow"));
  setWindowTitle(QString());
  setFixedSize(600, 600);

  auto* appIcon = new QLabel(this);
  appIcon->setPixmap(QApplication::windowIcon().pixmap(80, 80));
  appIcon->setFixedSize(80, 80);
  auto* welcome = new QLabel(textOf(QStringLiteral("onboarding.welcome")), this);
  QFont big = welcome->font();
  big.setPointSize(18);
  big.setBold(true);
  welcome->setFont(big);
  auto* explore = new QLabel(textOf(QStringLiteral("onboarding.explore")), this);
  explore->setWordWrap(true);
  auto* welcomeTexts = new QVBoxLayout;
  welcomeTexts->setSpacing(0);
  welcomeTexts->setContentsMargins(0, 10, 0, 0);
  welcomeTexts->addWidget(welcome);
  welcomeTexts->addSpacing(5);
  welcomeTexts->addWidget(explore);
  auto* header = new QHBoxLayout;
  header->addWidget(appIcon);
  header->addSpacing(25);
  header->addLayout(welcomeTexts, 1);

  auto* tourContent = new QWidget;
  auto* items = new QVBoxLayout(tourContent);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(10);
  for (const TourItem& item : tour) {
    items->addWidget(tourItem(item));
  }
  items->addStretch();

  auto* faqHint = styled(QStringLiteral("onboarding.tour.faq_hint"), faqHintLines, this);
  faqHint->setObjectName(QStringLiteral("faqHint"));
  auto* helpLine = new QHBoxLayout;
  helpLine->addWidget(symbol("?", ViewColors::appSecondary(), this));
  helpLine->addSpacing(10);
  helpLine->addWidget(faqHint, 1);

  auto* once = new LineLimitedLabel(textOf(QStringLiteral("onboarding.tour.once")), Qt::PlainText,
                                    noteLines, this);
  once->setObjectName(QStringLiteral("onceNote"));
  once->setAlignment(Qt::AlignCenter);
  once->setMinimumHeight(35);
  setPixelFont(once, 11);
  setTextColour(once, QColor(0x80, 0x80, 0x80));  // CSS gray
  auto* close = new QPushButton(textOf(QStringLiteral("onboarding.tour.close")), this);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* closing = new QVBoxLayout;
  closing->setSpacing(20);
  closing->addLayout(helpLine);
  auto* note = new QVBoxLayout;
  note->addWidget(once);
  note->addWidget(close, 0, Qt::AlignHCenter);
  closing->addLayout(note);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(5);
  layout->addLayout(header);
  layout->addSpacing(5);
  layout->addWidget(tourContent, 1);
  layout->addSpacing(5);
  layout->addLayout(closing);
  // A scroll area and its bars cost memory as long as the window lives: only a tour that does
  // not fit gets one.
  if (layout->totalHeightForWidth(width()) > height()) {
    scrollInArea(tourContent, layout, this);
  }
}

void OnboardingWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The picture of a hidden window is never shown again: the native window goes with it, and
  // the next show makes both anew. Queued, for the hiding to finish first; a window merely
  // minimised stays visible and keeps them.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!isVisible() && windowHandle() != nullptr) {
          destroy();
        }
      },
      Qt::QueuedConnection);
}
