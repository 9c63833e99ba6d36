#pragma once

#include "app/ui_interfaces/progress_window.h"

// Opens progress windows as TerminalProgressWindowController windows. The application installs
// it into ActiveProgressWindowPresenter at start.
class TerminalProgressWindowPresenter : public ProgressWindowPresenter {
public:
  std::shared_ptr<ProgressWindow> display(const QString& title,
                                          const QString& description) override;
};
