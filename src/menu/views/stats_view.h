#pragma once

#include "menu/views/limits_view_model.h"

#include <QStringList>
#include <QWidget>

class QWidgetAction;

// The limits block: three columns side by side, each a caption over its value.
class StatsView : public QWidget {
  Q_OBJECT

public:
  explicit StatsView(const LimitsViewModel& model, QWidget* parent = nullptr);

  // A menu entry showing the limits, 55 points high; owned by `parent`.
  static QWidgetAction* makeAction(const LimitsViewModel& model, QObject* parent);

  // The captions and the values as shown, column by column.
  QStringList shownCaptions() const;
  QStringList shownValues() const;
};
