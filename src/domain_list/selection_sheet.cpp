#include "domain_list/selection_sheet.h"

#include "base/text/localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SelectionSheet::SelectionSheet(std::function<void()> linkChosen, std::function<void()> proxyChosen,
                               QWidget* parent)
    : QDialog(parent),
      linkButton(new QPushButton(localized(QStringLiteral("selection.create_link")))) {
  setObjectName(QStringLiteral("showSelectionWindow"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* title = new QLabel(localized(QStringLiteral("selection.title")));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* description = new QLabel(localized(QStringLiteral("selection.description")));
  description->setWordWrap(true);
  auto* proxyButton = new QPushButton(localized(QStringLiteral("selection.create_proxy")));
  auto* cancelButton = new QPushButton(localized(QStringLiteral("selection.cancel")));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cancelButton);
  buttons->addStretch();
  buttons->addWidget(proxyButton);
  buttons->addWidget(linkButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(description);
  layout->addLayout(buttons);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(linkButton, &QPushButton::clicked, this, [this, linkChosen = std::move(linkChosen)] {
    done(QDialog::Accepted);
    linkChosen();
  });
  connect(proxyButton, &QPushButton::clicked, this, [this, proxyChosen = std::move(proxyChosen)] {
    done(QDialog::Accepted);
    proxyChosen();
  });
}

void SelectionSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  linkButton->setFocus();
}
