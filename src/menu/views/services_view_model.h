#pragma once

#include "homebrew/service.h"
#include "homebrew/services_manager.h"

#include <QList>
#include <QString>

#include <functional>

// What the services grid shows, computed without widgets: its size (fixed when the grid is made,
// from the number of tracked formulae), one cell per service in rows, and the status line.
class ServicesViewModel {
public:
  // What a cell's control is, in the order the conditions are tried.
  enum class Control { busy, missingButton, errorButton, activeButton, inactiveButton };
  // What a click on the control does.
  enum class Click { none, showMissingAlert, toggle };

  struct Cell {
    Service service;
    // The formula name in upper case ("NGINX").
    QString label;
    Control control;
  };

  struct StatusLine {
    // A colour of the palette ("StatusColorRed").
    QString colourName;
    QString text;
    // The help button that explains a red status.
    bool showsHelp = false;
    // The key stem of the alert behind the help button.
    QString alertStem;

    bool operator==(const StatusLine&) const = default;
  };

  // `perRow` below 1 counts as 1.
  ServicesViewModel(qsizetype formulaCount, int perRow);

  int perRow() const { return columns; }
  int rowCount() const { return rows; }
  double allRowHeight() const { return rows * rowHeight; }
  // The menu entry's height: the rows and the status line.
  double height() const { return statusHeight + allRowHeight(); }

  static constexpr int rowSpacing = 0;
  static constexpr int rowHeight = 48;
  static constexpr int statusHeight = 20;
  static constexpr int minimumCellWidth = 70;
  static constexpr int controlSide = 25;

  // `services` cut into rows of perRow(), the last row holding the remainder.
  QList<QList<Cell>> cells(const QList<Service>& services,
                           const std::function<bool(const HomebrewFormula&)>& isBusy) const;

  static Control controlFor(Service::Status status, bool busy);
  static Click clickFor(Control control);
  static StatusLine statusLine(const ServicesSummary& summary);
  static StatusLine statusLine(const ServicesManager& manager);

  // The alert of a missing service's "?" button.
  static QString missingAlertStem() { return QStringLiteral("alert.warnings.service_missing"); }

private:
  int columns;
  int rows;
};
