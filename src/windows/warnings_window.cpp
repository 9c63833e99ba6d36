/*
 * Builds the window that lists warnings below a header and a refresh button. The list is filled by
 * showWarnings(): the constructor calls it with the initial warnings, and refreshPressed() with
 * whatever the refresh function hands back. A call throws the old entries away and builds new ones
 * with entryFor(), or shows a single notice when there are no warnings. The documentation button
 * of an entry passes its address to the openUrl function given to the constructor.
 */
#include "windows/warnings_window.h"

#include "base/text/localization.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel* styled(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::MarkdownText);
  label->setWordWrap(true);
  // Links inside the text are opened by Qt itself and do not pass through the window's openUrl.
  label->setOpenExternalLinks(true);
  return label;
}

// An orange bandage across the square, as the doctor's warnings show it.
QPixmap bandage(int side, qreal scale) {
  // The pixmap is sized in device pixels but painted in logical ones: side 18 at scale 2 gives 36
  // by 36 pixels, while the painter still sees a square of 18.
  QPixmap picture(QSize(side, side) * scale);
  picture.setDevicePixelRatio(scale);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The origin moves to the centre before the turn, so the strip rotates about its middle and the
  // shapes can be given symmetrically around 0.
  painter.translate(side / 2.0, side / 2.0);
  painter.rotate(-45);
  // For a side of 18 the strip is 22.5 long and 8.1 wide. It may be longer than the side because
  // it lies along the diagonal, which is about 25.5.
  const qreal length = side * 1.25;
  const qreal width = side * 0.45;
  painter.setPen(Qt::NoPen);
  painter.setBrush(WarningsWindow::symbolColour());
  painter.drawRoundedRect(QRectF(-length / 2, -width / 2, length, width), width / 2, width / 2);
  // The pad in the middle, lighter, with its holes.
  painter.setBrush(WarningsWindow::symbolColour().lighter(150));
  painter.drawRect(QRectF(-width / 2, -width / 2, width, width));
  painter.setBrush(WarningsWindow::symbolColour().darker(130));
  // With a length of 22.5 the dots sit 8.1 to either side of the middle, outside the pad, which
  // ends at 4.05.
  for (const qreal x : {-length * 0.36, length * 0.36}) {
    painter.drawEllipse(QPointF(x, 0), width * 0.1, width * 0.1);
  }
  return picture;
}

QLabel* warningSymbol(QWidget* parent) {
  auto* symbol = new QLabel(parent);
  symbol->setObjectName(QStringLiteral("warningSymbol"));
  symbol->setFixedSize(18, 18);
  symbol->setPixmap(bandage(18, parent->devicePixelRatioF()));
  return symbol;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

std::optional<QUrl> WarningsWindow::documentationUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

// The layout is built on list, so list must stay declared before listLayout in the class. In the
// body, refresh and openUrl name the parameters, already moved from; the button therefore goes
// through refreshPressed(), which reads the member.
WarningsWindow::WarningsWindow(QList<WarningContent> initial, Refresh refresh,
                               std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent, Qt::Window),
      refresh(std::move(refresh)),
      openUrl(std::move(openUrl)),
      list(new QWidget),
      listLayout(new QVBoxLayout(list)) {
  setObjectName(QStringLiteral("warningsWindow"));
  setWindowTitle(QString());
  setFixedSize(600, 480);

  auto* symbol = new QLabel(QStringLiteral("\u2695"), this);
  symbol->setStyleSheet(QStringLiteral("color: #d03b3b; font-size: 34px"));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(5);
  texts->addWidget(styled(localized(QStringLiteral("warnings.description")), this));
  texts->addWidget(styled(localized(QStringLiteral("warnings.disclaimer")), this));
  auto* header = new QHBoxLayout;
  header->setSpacing(15);
  header->addWidget(symbol);
  header->addLayout(texts, 1);

  auto* refreshButton = new QPushButton(localized(QStringLiteral("warnings.refresh.button")), this);
  connect(refreshButton, &QPushButton::clicked, this, [this] { refreshPressed(); });
  auto* refreshText =
      styled(localized(QStringLiteral("warnings.refresh.button.description")), this);
  refreshText->setStyleSheet(QStringLiteral("color: gray"));
  auto* refreshBar = new QHBoxLayout;
  refreshBar->setSpacing(15);
  refreshBar->addWidget(refreshButton);
  refreshBar->addWidget(refreshText, 1);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  // list was made without a parent; from here on the scroll area owns it.
  scroll->setWidget(list);
  listLayout->setAlignment(Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(divider(this));
  layout->addLayout(refreshBar);
  layout->addWidget(scroll, 1);
  showWarnings(std::move(initial));
}

void WarningsWindow::showWarnings(QList<WarningContent> newList) {
  warnings = std::move(newList);
  // takeAt() only detaches the layout item. The widget stays a child of list, so both have to be
  // deleted, or old entries would remain visible beneath the new ones.
  while (QLayoutItem* item = listLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (warnings.isEmpty()) {
    auto* none =
        new QLabel(QStringLiteral("<span style='color:#2ea043;font-size:22px'>\u2714</span>"
                                  "<br>") +
                       localized(QStringLiteral("warnings.none")),
                   list);
    none->setAlignment(Qt::AlignCenter);
    none->setObjectName(QStringLiteral("noWarnings"));
    listLayout->addWidget(none);
    none->show();
    return;
  }
  for (const WarningContent& warning : warnings) {
    QWidget* entry = entryFor(warning);
    listLayout->addWidget(entry);
    entry->show();  // a child added to a shown list would otherwise appear only later
  }
}

// The labels, the button and the divider are children of the entry, so deleting the entry in
// showWarnings() removes them with it.
QWidget* WarningsWindow::entryFor(const WarningContent& warning) {
  auto* entry = new QWidget(list);
  entry->setObjectName(QStringLiteral("warning"));
  auto* column = new QVBoxLayout;
  column->setSpacing(10);
  auto* title =
      styled(QStringLiteral("**") + localized(warning.titleKey) + QStringLiteral("**"), entry);
  title->setObjectName(QStringLiteral("warningTitle"));
  column->addWidget(title);
  for (const QString& paragraph : warning.paragraphKeys) {
    column->addWidget(styled(localized(paragraph), entry));
  }
  // "Learn More" only for an address that forms a valid one: nothing else could be opened.
  if (warning.url) {
    if (const auto url = documentationUrl(*warning.url)) {
      auto* learnMore = new QPushButton(localized(QStringLiteral("Learn More")), entry);
      // The address is copied into the handler, because the warning belongs to a list that the
      // next showWarnings() replaces.
      connect(learnMore, &QPushButton::clicked, this, [this, url = *url] { openUrl(url); });
      column->addSpacing(5);
      column->addWidget(learnMore, 0, Qt::AlignLeft);
    }
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(warningSymbol(entry), 0, Qt::AlignTop);
  row->addSpacing(5);
  row->addLayout(column, 1);
  auto* framed = new QVBoxLayout(entry);
  framed->addLayout(row);
  framed->addWidget(divider(entry));
  return entry;
}

void WarningsWindow::refreshPressed() {
  // The answer may come after the window has been destroyed; the QPointer is null then and the new
  // list is dropped. Until it comes, the old entries stay on screen.
  refresh([window = QPointer<WarningsWindow>(this)](QList<WarningContent> fresh) {
    if (window) {
      window->showWarnings(std::move(fresh));
    }
  });
}
