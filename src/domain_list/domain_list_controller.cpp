/*
 * Connects the domain list's window to what its input sets off: row menus, the PHP popover, the
 * add sheets and the jobs behind them. The window is made in the constructor and handed to the
 * base class, while `view` stays as a plain pointer for the other methods. Work that changes Valet
 * runs through the busy look and ends in a rebuild of the rows. A controller built directly keeps
 * the do-nothing hooks of its declaration; shared() plugs in the application's own. shared(),
 * existing() and release() work on one static pointer.
 */
#include "domain_list/domain_list_controller.h"

#include "app/app.h"
#include "app/switch/php_switch_protocol.h"
#include "base/jobs/jobs.h"
#include "base/settings/active_user_defaults.h"
#include "base/text/localization.h"
#include "domain_list/add_proxy_sheet.h"
#include "domain_list/add_site_sheet.h"
#include "domain_list/domain_table_model.h"
#include "domain_list/php_version_popover.h"
#include "domain_list/row_menu_renderer.h"
#include "domain_list/selection_sheet.h"
#include "launchers/application.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "valet/valet.h"
#include "valet/valet_interactor.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableView>

// `view` must stay declared before `domainActions`, which is built from `*view`: members are
// initialised in declaration order. The source is copied, not moved, because showAddSiteSheet()
// needs it later.
DomainListController::DomainListController(std::shared_ptr<DelayedCalls> calls,
                                           DomainList::Source source)
    : source(source), view(new DomainListWindow(std::move(calls), source)), domainActions(*view) {
  setWindow(std::unique_ptr<QWidget>(view));
  restoreFrame();
  view->contextMenuBuilder = [this](const DomainEntry& entry, QWidget* parent) {
    return renderRowMenu(
        menuFor(entry), [this](const RowMenuItem& item) { domainActions.perform(item); }, parent);
  };
  view->addRequested = [this] { showSelectionSheet(); };
  QObject::connect(view->table(), &QTableView::clicked, view, [this](const QModelIndex& index) {
    if (index.column() == DomainTableModel::environment) {
      showPhpPopover(index.row());
    }
  });
  QObject::connect(view->table(), &QTableView::doubleClicked, view,
                   [this] { domainActions.openInBrowser(); });
}

void DomainListController::saveFrame() const {
  ActiveUserDefaults::shared()->set(frameKey(), view->saveGeometry());
}

void DomainListController::restoreFrame() {
  // The first launch keeps the window's own size; a frame that no longer fits any screen is
  // moved onto one by Qt.
  if (const auto frame = ActiveUserDefaults::shared()->object(frameKey())) {
    // Bytes that Qt does not recognise as a saved geometry leave the window as it is.
    view->restoreGeometry(frame->toByteArray());
  }
}

bool DomainListController::eventFilter(QObject* watched, QEvent* event) {
  // The filter only observes: each event still goes on to the base class. Moves and resizes of a
  // hidden window, such as restoreFrame() causes in the constructor, are not written back.
  if (watched == view) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        // Kept as it changes, so a quit with the window open does not lose it.
        if (view->isVisible()) {
          saveFrame();
        }
        break;
      case QEvent::Close:
        saveFrame();
        break;
      default:
        break;
    }
  }
  return CVWindowController::eventFilter(watched, event);
}

void DomainListController::showSelectionSheet() {
  auto* sheet =
      new SelectionSheet([this] { showFolderPicker(); }, [this] { showAddProxySheet(); }, view);
  sheet->open();
}

void DomainListController::showFolderPicker() {
  auto* picker =
      new QFileDialog(view, localized(QStringLiteral("domain_list.add.modal_description")));
  // open() returns at once, so the picker outlives this call and frees itself on closing.
  // Cancelling emits no fileSelected, which ends the add flow there.
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->setFileMode(QFileDialog::Directory);
  picker->setOption(QFileDialog::ShowDirsOnly);
  // Sites live in the user's folders, not where the application happened to be started.
  picker->setDirectory(QDir::homePath());
  picker->setWindowModality(Qt::WindowModal);
  QObject::connect(picker, &QFileDialog::fileSelected, view, [this](const QString& folder) {
    if (!folder.isEmpty()) {
      showAddSiteSheet(folder);
    }
  });
  picker->open();
}

// The sheet gets a function, not a list, so each call answers the sites published at that moment,
// even when a scan ends while the sheet is open.
AddSiteSheet* DomainListController::showAddSiteSheet(const QString& folder) {
  // The name is checked against the sites the list shows.
  auto* sheet = new AddSiteSheet(
      folder, [this](const QString& name, bool secure) { linked(name, secure); }, view,
      [source = source] { return source().sites; });
  sheet->open();
  return sheet;
}

AddProxySheet* DomainListController::showAddProxySheet() {
  auto* sheet = new AddProxySheet([this](const QString& domain, const QString& subject,
                                         bool secure) { createProxy(domain, subject, secure); },
                                  view);
  sheet->open();
  return sheet;
}

void DomainListController::linked(const QString& name, bool secure) {
  view->searchField()->clear();
  view->busyLook().run(DomainListWindow::refreshValet, [this, name, secure] {
    view->selectDomain(name);
    const auto entry = view->selected();
    // The selection can still be another row when the scan did not find `name`, hence the
    // comparison of names. The action is a toggle, so a site that is secured already must be
    // skipped: toggling it would unsecure it.
    if (secure && entry && entry->site() && entry->listable().getListableName() == name &&
        !entry->site()->secured) {
      domainActions.toggleSecure();
    }
  });
}

void DomainListController::createProxy(const QString& domain, const QString& subject, bool secure) {
  view->busyLook().begin();
  // The job captures copies, as the caller's strings may be gone when it runs. The outcome is
  // ignored on return: the rows are read again either way. The busy look ends first because
  // reloadDomains() starts its own.
  Jobs::run([domain, subject,
             secure] { ValetInteractor::shared()->createProxy(domain, subject, secure); },
            view,
            [this](JobOutcome<void>) {
              view->busyLook().end();
              view->reloadDomains();
            },
            JobFailure::logged(QStringLiteral("The proxy could not be set up: ")));
}

// Answers null for a row past the end and for a proxy, so the click handler can pass any row.
PhpVersionPopover* DomainListController::showPhpPopover(int row) {
  const auto entry = view->list().entry(row);
  const auto site = entry ? entry->site() : nullptr;
  if (!site) {
    return nullptr;
  }
  const auto install = PhpEnv::shared().currentInstall();
  // With no known linked version the placeholder equals no installed one, so no suggestion is
  // dropped as being linked already.
  const QString linked =
      install && install->version() ? install->version()->shortText() : QStringLiteral("???");
  const auto config = Valet::shared().config();
  const QString tld = config ? config->tld : QStringLiteral("test");
  const auto suggestions =
      PhpCellContent::suggestedVersions(*site, PhpEnv::shared().availablePhpVersions(), linked);
  // switchRunning() is asked once, here: an open popover does not follow a switch that starts or
  // ends later.
  auto* popover = new PhpVersionPopover(PhpPopoverContent::forSite(*site, suggestions, linked, tld),
                                        switchToPhpVersion, switchRunning(), view);
  const QRect cell =
      view->table()->visualRect(view->table()->model()->index(row, DomainTableModel::environment));
  // visualRect() answers in viewport coordinates. Mapping through the table itself would put the
  // popover too high by the height of the header.
  popover->move(view->table()->viewport()->mapToGlobal(cell.bottomLeft()));
  popover->show();
  return popover;
}

RowMenu DomainListController::menuFor(const DomainEntry& entry) const {
  RowMenuContext context;
  context.applications = detectedApplications();
  context.valetCanIsolate = Valet::shared().hasFeature(Valet::FeatureFlag::isolatedSites);
  context.availableVersions = PhpEnv::shared().availablePhpVersions();
  return buildRowMenu(entry, context);
}

namespace {

// Empty until shared() fills it. As a static it would be destroyed only after main() returns, too
// late for a widget, hence release().
std::unique_ptr<DomainListController>& sharedController() {
  static std::unique_ptr<DomainListController> controller;
  return controller;
}

}  // namespace

void DomainListController::release() {
  sharedController().reset();
}

DomainListController& DomainListController::shared() {
  auto& controller = sharedController();
  // The hooks are set only when the controller is made, so one replaced afterwards survives later
  // calls of shared().
  if (!controller) {
    controller = std::make_unique<DomainListController>();
    controller->detectedApplications = [] {
      std::vector<std::shared_ptr<const Application>> applications;
      for (const Application& application : App::shared().detectedApplications()) {
        // Each application is copied into shared ownership, so a menu item can hold one for as
        // long as the menu lives.
        applications.push_back(std::make_shared<const Application>(application));
      }
      return applications;
    };
    controller->switchToPhpVersion = [](const QString& version) {
      ActivePhpSwitch::shared()->switchIfAvailable(version);
    };
    controller->switchRunning = [] { return PhpEnv::shared().isBusy.relinkingVersions(); };
  }
  return *controller;
}

DomainListController* DomainListController::existing() {
  return sharedController().get();
}

DomainListController& DomainListController::show() {
  DomainListController& controller = shared();
  controller.showWindow();
  return controller;
}
