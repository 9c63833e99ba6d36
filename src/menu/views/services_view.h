#pragma once

#include "menu/actions/service_toggles.h"
#include "menu/views/services_view_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class HelpButton;
class QLabel;
class QVBoxLayout;
class QWidgetAction;
class ServiceView;
class ServicesManager;

// The services grid of the menu: one ServiceView per tracked service, four to a row, and the
// status line under them. It redraws whenever the services model publishes or a toggle starts or
// ends. Its height is fixed when it is made (from the number of tracked formulae), as the menu
// entry's is.
class ServicesView : public QWidget {
  Q_OBJECT

public:
  // The toggle the grid starts by default: the model's own, for exactly that formula.
  static ServiceToggles::Work toggleThrough(ServicesManager& manager);

  ServicesView(ServicesManager& manager, int perRow, ServiceToggles& toggles,
               ServiceToggles::Work toggle, QWidget* parent = nullptr);
  // The application's grid: the shared toggles, the model's own toggle.
  ServicesView(ServicesManager& manager, int perRow, QWidget* parent = nullptr);

  // A menu entry holding a grid of the application's services, four to a row; owned by `parent`.
  static QWidgetAction* makeAction(ServicesManager& manager, QObject* parent);

  const ServicesViewModel& model() const { return layoutModel; }
  QList<ServiceView*> serviceViews() const { return views; }
  QString shownStatusText() const;
  bool showsHelpButton() const;
  HelpButton* helpButton() const { return help; }

private:
  void refresh();
  void refreshCells();
  void refreshStatusLine();
  void clickedOn(const ServicesViewModel::Cell& cell);
  void showStatusAlert();
  QWidget* makeStatusLine();

  ServicesManager& manager;
  QPointer<ServiceToggles> toggles;
  ServiceToggles::Work toggle;
  const ServicesViewModel layoutModel;
  QVBoxLayout* rowsLayout = nullptr;
  QList<QWidget*> rowWidgets;
  QList<ServiceView*> views;
  QLabel* statusDot = nullptr;
  QLabel* statusText = nullptr;
  HelpButton* help = nullptr;
};
