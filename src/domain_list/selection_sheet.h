#pragma once

#include <QDialog>

#include <functional>

// The small sheet that asks whether to link a folder or to set up a proxy. It ends itself first
// and only then starts the next step, so that step can attach to the free domain-list window.
class SelectionSheet : public QDialog {
  Q_OBJECT

public:
  SelectionSheet(std::function<void()> linkChosen, std::function<void()> proxyChosen,
                 QWidget* parent);

protected:
  void showEvent(QShowEvent* event) override;

private:
  QPushButton* linkButton;
};
