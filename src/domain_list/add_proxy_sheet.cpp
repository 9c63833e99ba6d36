/*
 * Builds the dialog for a new proxy and keeps its message, button and texts in step with the
 * input. Typing in either field goes through edited(), which normalises, validates and then
 * rewrites the texts; the checkbox changes only the texts, as it has no part in validity. Create
 * validates once more before the values are handed on.
 */
#include "domain_list/add_proxy_sheet.h"

#include "base/text/localization.h"
#include "domain_list/add_proxy_form.h"
#include "domain_list/validation_line.h"
#include "valet/valet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString valetTld() {
  const auto config = Valet::shared().config();
  // Without a loaded configuration the texts and checks use "test", Valet's usual ending.
  return config ? config->tld : QStringLiteral("test");
}

void normalise(QLineEdit* field) {
  const QString normalised = AddProxyForm::normalise(field->text());
  // setText() moves the cursor to the end, so it is called only for a real change and the position
  // is put back. A blank becomes a single dash, so the old position still fits.
  if (normalised != field->text()) {
    const int cursor = field->cursorPosition();
    field->setText(normalised);
    field->setCursorPosition(cursor);
  }
}

}  // namespace

AddProxySheet::AddProxySheet(
    std::function<void(const QString& domain, const QString& subject, bool secure)> create,
    QWidget* parent)
    : QDialog(parent),
      subject(new QLineEdit),
      domain(new QLineEdit),
      preview(new QLabel),
      secure(new QCheckBox),
      createProxy(new QPushButton(localized(QStringLiteral("domain_list.add.create_proxy")))),
      error(new ValidationLine) {
  setObjectName(QStringLiteral("addProxyWindow"));
  setWindowModality(Qt::WindowModal);
  // The sheet deletes itself once closed, so a pointer to it must not be kept beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumWidth(460);

  auto* title = new QLabel(localized(QStringLiteral("domain_list.add.set_up_proxy")));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  subject->setPlaceholderText(QStringLiteral("http://127.0.0.1:8080"));
  auto* secureDescription =
      new QLabel(localized(QStringLiteral("domain_list.add.secure_description")));
  secureDescription->setWordWrap(true);
  preview->setWordWrap(true);
  auto* cancel = new QPushButton(localized(QStringLiteral("domain_list.add.cancel")));
  createProxy->setDefault(true);
  // The subject starts empty, which is not valid; edited() enables the button once the input
  // passes.
  createProxy->setEnabled(false);

  auto* fields = new QFormLayout;
  fields->addRow(localized(QStringLiteral("domain_list.add.proxy_subject")), subject);
  fields->addRow(localized(QStringLiteral("domain_list.add.domain_name")), domain);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(createProxy);
  // The widgets made without a parent become children of the sheet through this layout, and are
  // deleted with it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(fields);
  layout->addWidget(preview);
  layout->addWidget(secure);
  layout->addWidget(secureDescription);
  layout->addWidget(error);
  layout->addLayout(buttons);

  // textEdited reports only the user's typing. The setText() in normalise() does not emit it, so
  // edited() does not call itself.
  connect(subject, &QLineEdit::textEdited, this, [this] { edited(); });
  connect(domain, &QLineEdit::textEdited, this, [this] { edited(); });
  connect(secure, &QCheckBox::toggled, this, [this] { updateTexts(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(createProxy, &QPushButton::clicked, this, [this, create = std::move(create)] {
    // The sites and proxies may have changed since the last edit. When the input no longer passes,
    // the sheet stays open with the message.
    if (!validate()) {
      return;
    }
    // The values are read before accept() closes the sheet, so `create` does not depend on its
    // widgets.
    const QString chosenDomain = domain->text();
    const QString chosenSubject = subject->text();
    const bool chosenSecure = secure->isChecked();
    accept();
    create(chosenDomain, chosenSubject, chosenSecure);
  });

  updateTexts();
  validate();  // for its message: the sheet opens asking for the subject
}

void AddProxySheet::edited() {
  // Normalised before the check, so "my app" is judged as "my-app".
  normalise(domain);
  normalise(subject);
  createProxy->setEnabled(validate());
  updateTexts();
}

bool AddProxySheet::validate() {
  const auto problem =
      AddProxyForm::validationError(domain->text(), subject->text(), Valet::shared().sites(),
                                    Valet::shared().proxies(), valetTld());
  error->setVisible(problem.has_value());
  error->setText(problem ? localized(*problem) : QString());
  return !problem;
}

void AddProxySheet::updateTexts() {
  secure->setText(AddProxyForm::secureTitle(domain->text(), valetTld()));
  preview->setText(
      AddProxyForm::preview(domain->text(), subject->text(), secure->isChecked(), valetTld()));
}
