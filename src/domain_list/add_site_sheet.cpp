/*
 * Lets the user name a chosen folder and link it as a site. The name starts as the folder's last
 * component; edits go through AddSiteForm, and its answer decides whether Create is enabled.
 * createLink checks the folder again, links it in a background job and, back on the main thread,
 * closes the sheet if it still exists and calls `linked`. Once `linking` is set it is not cleared,
 * so Create stays disabled for the rest of the sheet's life.
 */
#include "domain_list/add_site_sheet.h"

#include "base/alerts/alert.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/text/localization.h"
#include "domain_list/add_site_form.h"
#include "domain_list/validation_line.h"
#include "valet/valet.h"
#include "valet/valet_interactor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Falls back to "test" while no configuration is loaded, so the checks and texts have a top-level
// domain to work with.
QString valetTld() {
  const auto config = Valet::shared().config();
  return config ? config->tld : QStringLiteral("test");
}

}  // namespace

QString AddSiteSheet::proposedName(const QString& folder) {
  // Empty parts are skipped, so "/srv/My Site/" proposes "My-Site" despite the trailing slash. "/"
  // has no component and proposes an empty name, which validate() then refuses.
  const QStringList components = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return AddSiteForm::normalise(components.isEmpty() ? QString() : components.last());
}

ValetSites AddSiteSheet::publishedSites() {
  return Valet::shared().sites();
}

AddSiteSheet::AddSiteSheet(const QString& folder, std::function<void(const QString&, bool)> linked,
                           QWidget* parent, std::function<ValetSites()> sites)
    : QDialog(parent),
      folder(folder),
      linked(std::move(linked)),
      sites(std::move(sites)),
      name(new QLineEdit(proposedName(folder))),
      preview(new QLabel),
      secure(new QCheckBox),
      create(new QPushButton(localized(QStringLiteral("domain_list.add.create_link")))),
      error(new ValidationLine) {
  setObjectName(QStringLiteral("addSiteWindow"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumWidth(460);

  auto* title = new QLabel(localized(QStringLiteral("domain_list.add.link_folder")));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* path = new QLabel(folder);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  name->setPlaceholderText(localized(QStringLiteral("domain_list.add.domain_name_placeholder")));
  auto* secureDescription =
      new QLabel(localized(QStringLiteral("domain_list.add.secure_description")));
  secureDescription->setWordWrap(true);
  auto* cancel = new QPushButton(localized(QStringLiteral("domain_list.add.cancel")));
  create->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(create);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(path);
  layout->addWidget(name);
  layout->addWidget(preview);
  layout->addWidget(secure);
  layout->addWidget(secureDescription);
  layout->addWidget(error);
  layout->addLayout(buttons);

  // Only the user's edits are normalised and checked as they are typed.
  connect(name, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString normalised = AddSiteForm::normalise(text);
    if (normalised != text) {
      // setText moves the cursor to the end, so its place is saved and put back. One dash replaces
      // one blank, so the old position still fits. setText does not emit textEdited, so this
      // handler does not call itself again.
      const int cursor = name->cursorPosition();
      name->setText(normalised);
      name->setCursorPosition(cursor);
    }
    validate();
    updateTexts();
  });
  connect(secure, &QCheckBox::toggled, this, [this] { updateTexts(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(create, &QPushButton::clicked, this, [this] { createLink(); });

  // The proposed name was set without an edit by the user, so the first check and the first texts
  // are made here.
  validate();
  updateTexts();
}

void AddSiteSheet::validate() {
  // A folder that cannot be linked outranks a problem with the name, since no other name would
  // cure it.
  auto problem = AddSiteForm::folderError(folder);
  if (!problem) {
    problem = AddSiteForm::validationError(name->text(), sites(), valetTld());
  }
  error->setVisible(problem.has_value());
  error->setText(problem ? localized(*problem) : QString());
  create->setEnabled(!problem && !linking);
}

void AddSiteSheet::updateTexts() {
  secure->setText(AddSiteForm::secureTitle(name->text(), valetTld()));
  preview->setText(AddSiteForm::preview(name->text(), secure->isChecked(), valetTld()));
}

void AddSiteSheet::createLink() {
  if (linking) {
    return;
  }
  const QString siteName = name->text();
  // This method is public and can be called without the Create button, so the folder is checked
  // here too.
  if (AddSiteForm::folderError(folder)) {
    return;
  }
  if (!ActiveFileSystem::shared()->pathExists(folder)) {
    Alert::confirm(
        this, "domain_list.alert.folder_missing.title", "domain_list.alert.folder_missing.desc",
        "domain_list.alert.folder_missing.cancel", "domain_list.alert.folder_missing.return",
        AlertStyle::warning, [this] { reject(); });
    return;
  }
  // One link at a time: a second press while Valet works must not link twice.
  linking = true;
  create->setEnabled(false);
  // Read now, on the main thread: the checkbox may be gone by the time the job ends.
  const bool secureAfter = secure->isChecked();
  // The folder is linked even when the sheet was closed meanwhile, and the list shows it then.
  Jobs::run([path = folder, siteName] { ValetInteractor::shared()->linkFolder(path, siteName); },
            Jobs::noReceiver,
            [sheet = QPointer<AddSiteSheet>(this), linked = linked, siteName,
             secureAfter](JobOutcome<void>) {
              if (sheet) {
                sheet->accept();
              }
              linked(siteName, secureAfter);
            },
            JobFailure::logged(QStringLiteral("The folder could not be linked: ")));
}
