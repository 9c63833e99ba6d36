#pragma once

#include <QColor>
#include <QProcessEnvironment>
#include <QString>

// The colours the menu's embedded views and the onboarding window share, by the names the rest of
// the program uses for them. Each value is made on its first read and then fixed.
class ViewColors {
public:
  ViewColors() = delete;

  // The environment variable whose presence (any value, an empty one too) paints the embedded
  // views' backgrounds, to show their bounds while their layout is being worked on.
  static constexpr const char* debugVariable = "CORVANE_DEBUG_VIEWS";

  static QColor appColor();
  static QColor appSecondary();
  // Yellow when the debugging variable was set at the first read, otherwise clear.
  static QColor debug();
  static QColor debugColorFor(const QProcessEnvironment& environment);

  // A colour of the palette by name ("AppColor", "AppSecondary", "StatusColorRed",
  // "StatusColorGreen", "StatusColorYellow"); an unknown name is the palette's text colour.
  static QColor named(const QString& name);
};
