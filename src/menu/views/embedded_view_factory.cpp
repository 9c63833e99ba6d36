/*
 * Turns the description of an embedded view into a live widget: the kind decides which view is
 * built and which fields feed it, then the optional sizes are applied to the result. The services
 * grid gets its manager from a replaceable provider function.
 */
#include "menu/views/embedded_view_factory.h"

#include "homebrew/services_manager.h"
#include "menu/views/header_view.h"
#include "menu/views/limits_view_model.h"
#include "menu/views/services_view.h"
#include "menu/views/stats_view.h"

std::function<ServicesManager&()>& embeddedServicesModel() {
  // Returned by reference, so assigning to the result swaps the provider for later grids; a grid
  // already built keeps the manager it was given.
  static std::function<ServicesManager&()> model = []() -> ServicesManager& {
    return ServicesManager::shared();
  };
  return model;
}

QWidget* makeEmbeddedView(const EmbeddedView& view, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (view.kind) {
    case EmbeddedView::Kind::header:
      widget = new HeaderView(HeaderViewModel{view.text}, parent);
      break;
    case EmbeddedView::Kind::limits:
      widget = new StatsView(
          LimitsViewModel::of(view.memoryLimit, view.postMaxSize, view.uploadMaxFilesize), parent);
      break;
    case EmbeddedView::Kind::services:
      widget = new ServicesView(embeddedServicesModel()(), view.servicesPerRow, parent);
      break;
  }
  if (view.minimumWidth > 0) {
    widget->setMinimumWidth(view.minimumWidth);
  }
  // A positive height replaces the fixed height the view set in its own constructor; zero or less
  // keeps that one.
  if (view.height > 0) {
    widget->setFixedHeight(view.height);
  }
  return widget;
}
