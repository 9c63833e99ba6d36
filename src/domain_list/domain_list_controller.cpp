#include "domain_list/domain_list_controller.h"

#include "domain_list/row_menu_renderer.h"
#include "php/php_env.h"
#include "valet/valet.h"

DomainListController::DomainListController(std::shared_ptr<DelayedCalls> calls,
                                           DomainList::Source source)
    : view(std::make_unique<DomainListWindow>(std::move(calls), std::move(source))),
      domainActions(*view) {
  view->contextMenuBuilder = [this](const DomainEntry& entry, QWidget* parent) {
    return renderRowMenu(
        menuFor(entry), [this](const RowMenuItem& item) { domainActions.perform(item); }, parent);
  };
}

RowMenu DomainListController::menuFor(const DomainEntry& entry) const {
  RowMenuContext context;
  context.applications = detectedApplications();
  context.valetCanIsolate = Valet::shared().hasFeature(Valet::FeatureFlag::isolatedSites);
  context.availableVersions = PhpEnv::shared().availablePhpVersions();
  return buildRowMenu(entry, context);
}

void DomainListController::show() {
  view->show();
  view->raise();
  view->activateWindow();
}
