#pragma once

#include "windows/preference_row_model.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;

// One row of the preferences window: its heading, its description and the control that edits the
// setting (a checkbox or a pop-up of options). The row model stores and acts; the view renders.
class PreferenceRowView : public QWidget {
  Q_OBJECT

public:
  PreferenceRowView(PreferenceRowModel model, QWidget* parent = nullptr);

  QCheckBox* checkbox() const { return check; }
  QComboBox* popup() const { return options; }
  const PreferenceRowModel& model() const { return row; }

  // The heading and description every kind of row shows, in one layout a row adds its control to.
  static QLabel* sectionLabel(const QString& key, QWidget* parent);
  static QLabel* descriptionLabel(const QString& key, QWidget* parent);

private:
  PreferenceRowModel row;
  QCheckBox* check = nullptr;
  QComboBox* options = nullptr;
};
