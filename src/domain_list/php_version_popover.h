#pragma once

#include "domain_list/php_cell_content.h"

#include <QFrame>

#include <functional>

class QPushButton;

// The popover of the PHP column: what the site requires and where that came from, and a button
// per installed version that satisfies it, which switches the global PHP version.
class PhpVersionPopover : public QFrame {
  Q_OBJECT

public:
  // `switchTo` starts the global switch; the buttons are disabled while `switchRunning` holds.
  PhpVersionPopover(const PhpPopoverContent& content, std::function<void(const QString&)> switchTo,
                    bool switchRunning, QWidget* parent);

  const QList<QPushButton*>& switchButtons() const { return buttons; }

private:
  QList<QPushButton*> buttons;
};
