/*
 * Lays out the three limits side by side, each column a small box with a caption label over a
 * value label. The labels carry object names, by which shownCaptions() and shownValues() find them
 * again, so the view keeps no pointers to them. makeAction() wraps the view as a menu entry.
 */
#include "menu/views/stats_view.h"

#include "menu/views/embedded_view_style.h"
#include "menu/views/section_header_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

QWidget* makeColumn(const LimitsViewModel::Column& column, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(LimitsViewModel::lineSpacing);
  auto* caption = new SectionHeaderView(column.caption, box);
  // shownCaptions() looks the label up by this name, as shownValues() does with "value", so the
  // strings must stay the same in both places.
  caption->setObjectName(QStringLiteral("caption"));
  auto* value = new QLabel(column.value, box);
  value->setObjectName(QStringLiteral("value"));
  QFont font = value->font();
  font.setPixelSize(LimitsViewModel::valuePixelSize);
  font.setWeight(QFont::Medium);
  value->setFont(font);
  // The entry holding the block is disabled so the menu never highlights it; the values keep
  // the ordinary text colour all the same.
  QPalette palette = value->palette();
  palette.setColor(QPalette::Disabled, QPalette::WindowText,
                   palette.color(QPalette::Active, QPalette::WindowText));
  value->setPalette(palette);
  layout->addWidget(caption, 0, Qt::AlignHCenter);
  layout->addWidget(value, 0, Qt::AlignHCenter);
  return box;
}

}  // namespace

StatsView::StatsView(const LimitsViewModel& model, QWidget* parent) : QWidget(parent) {
  EmbeddedViewStyle::paintDebugBackground(*this);
  auto* layout = new QHBoxLayout(this);
  const int inset = LimitsViewModel::inset;
  layout->setContentsMargins(inset, inset, inset, inset);
  layout->setSpacing(LimitsViewModel::columnSpacing);
  // With its twin after the loop, this keeps the columns together in the middle however wide the
  // menu gets.
  layout->addStretch(1);
  for (const LimitsViewModel::Column& column : model.columns) {
    layout->addWidget(makeColumn(column, this), 0, Qt::AlignTop);
  }
  layout->addStretch(1);
  // Of the 55, the insets take 20 and leave 35 for an 11-pixel caption, the gap of 3 and a
  // 16-pixel value, so a larger font needs a larger height.
  setFixedHeight(LimitsViewModel::height);
}

QWidgetAction* StatsView::makeAction(const LimitsViewModel& model, QObject* parent) {
  auto* action = new QWidgetAction(parent);
  // No parent is given, as the action takes ownership of its default widget.
  action->setDefaultWidget(new StatsView(model));
  action->setEnabled(false);
  return action;
}

QStringList StatsView::shownCaptions() const {
  QStringList captions;
  // findChildren() searches all levels by default, which is needed here: the labels belong to the
  // column boxes, not directly to this view.
  for (const QLabel* label : findChildren<QLabel*>(QStringLiteral("caption"))) {
    captions << label->text();
  }
  return captions;
}

QStringList StatsView::shownValues() const {
  QStringList values;
  for (const QLabel* label : findChildren<QLabel*>(QStringLiteral("value"))) {
    values << label->text();
  }
  return values;
}
