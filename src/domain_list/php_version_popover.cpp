/*
 * Lays out a site's PHP requirement, its origin and a coloured notice, with a row of switch
 * buttons when there are versions to offer. The texts and versions arrive worked out in the
 * content; only the notice's symbol and colour are chosen here. A button press starts the switch
 * through the callback and closes the popup, which then deletes itself.
 */
#include "domain_list/php_version_popover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString noticeSymbol(PhpPopoverContent::Notice notice) {
  switch (notice) {
    case PhpPopoverContent::Notice::suggestions:
      return QStringLiteral("\u2139");
    case PhpPopoverContent::Notice::unableToDetermine:
      return QStringLiteral("?");
    case PhpPopoverContent::Notice::ideal:
      return QStringLiteral("\u2714");
    case PhpPopoverContent::Notice::incorrect:
      return QStringLiteral("!");
  }
  return {};
}

// The undetermined notice leaves the switch and takes a palette role instead of a fixed colour, so
// it follows the theme.
QString noticeColour(PhpPopoverContent::Notice notice) {
  switch (notice) {
    case PhpPopoverContent::Notice::suggestions:
      return QStringLiteral("#3d7be0");
    case PhpPopoverContent::Notice::ideal:
      return QStringLiteral("#2ea043");
    case PhpPopoverContent::Notice::incorrect:
      return QStringLiteral("#d03b3b");
    case PhpPopoverContent::Notice::unableToDetermine:
      break;
  }
  return QStringLiteral("palette(mid)");
}

}  // namespace

PhpVersionPopover::PhpVersionPopover(const PhpPopoverContent& content,
                                     std::function<void(const QString&)> switchTo,
                                     bool switchRunning, QWidget* parent)
    : QFrame(parent, Qt::Popup) {
  // A popup also closes on a click outside it, so a pointer to the popover must not be kept past
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(440);

  auto* requirement = new QLabel(content.requirement);
  QFont bold = requirement->font();
  bold.setBold(true);
  requirement->setFont(bold);
  requirement->setWordWrap(true);
  auto* detail = new QLabel(content.detail);
  detail->setWordWrap(true);
  auto* notice =
      new QLabel(noticeSymbol(content.notice) + QStringLiteral("  ") + content.noticeText);
  notice->setWordWrap(true);
  notice->setStyleSheet(QStringLiteral("color: ") + noticeColour(content.notice));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(10);
  layout->addWidget(requirement);
  layout->addWidget(detail);
  layout->addWidget(notice);
  if (!content.switchButtons.isEmpty()) {
    auto* row = new QHBoxLayout;
    for (const auto& [title, version] : content.switchButtons) {
      auto* button = new QPushButton(title);
      button->setEnabled(!switchRunning);
      // The callback and version are captured by value because both must outlive the constructor.
      // `version` needs its own initialiser, as C++17 does not let a lambda capture a structured
      // binding directly. The switch starts before close(), which schedules the deletion.
      connect(button, &QPushButton::clicked, this, [this, switchTo, version = version] {
        switchTo(version);
        close();
      });
      row->addWidget(button);
      buttons.append(button);
    }
    row->addStretch();
    layout->addLayout(row);
  }
}
