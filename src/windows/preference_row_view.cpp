/*
 * Builds a row from top to bottom as heading, control and description, and wires the control to
 * the row model. The starting value goes in before the signal is connected, so building a row
 * stores nothing and runs no action. Later changes go from the control's signal to the model.
 */
#include "windows/preference_row_view.h"

#include "base/text/localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

QLabel* PreferenceRowView::sectionLabel(const QString& key, QWidget* parent) {
  // An empty key is an empty heading, shown as it is and never looked up.
  auto* label = new QLabel(key.isEmpty() ? QString() : localized(key), parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  // A hidden label takes no room in the layout, so a row without a heading leaves no gap.
  label->setVisible(!key.isEmpty());
  return label;
}

QLabel* PreferenceRowView::descriptionLabel(const QString& key, QWidget* parent) {
  auto* label = new QLabel(localized(key), parent);
  label->setWordWrap(true);
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  label->setFont(small);
  label->setStyleSheet(QStringLiteral("color: palette(dark)"));
  return label;
}

PreferenceRowView::PreferenceRowView(PreferenceRowModel model, QWidget* parent)
    : QWidget(parent), row(std::move(model)) {
  // Read from the member: the `model` parameter has already been moved from.
  const PreferenceRowSpec& entry = row.entry();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(3);
  layout->addWidget(sectionLabel(entry.sectionKey, this));
  if (entry.kind == PreferenceRowSpec::Kind::select) {
    options = new QComboBox(this);
    for (const QString& option : entry.options) {
      // The text's key joins prefix and option, as in "prefs.icon_options.php"; the option itself
      // is what gets stored.
      options->addItem(localized(entry.localizationPrefix + QLatin1Char('.') + option));
    }
    options->setCurrentIndex(row.initialSelection().value_or(0));
    // Activation, not a change of index: choosing the item already shown stores it again.
    connect(options, &QComboBox::activated, this, [this](int index) { row.selected(index); });
    layout->addWidget(options, 0, Qt::AlignLeft);
  } else {
    // Any kind but select ends up here, so shortcut rows have to be built elsewhere.
    check = new QCheckBox(localized(entry.titleKey), this);
    check->setChecked(row.initiallyChecked());
    // This signal also fires when code changes the tick, so a later setChecked stores and acts
    // just as a click does.
    connect(check, &QCheckBox::toggled, this, [this](bool checked) { row.toggled(checked); });
    layout->addWidget(check);
  }
  layout->addWidget(descriptionLabel(entry.descriptionKey, this));
}
