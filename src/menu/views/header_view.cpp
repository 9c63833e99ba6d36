/*
 * Draws a section heading as a single label in a horizontal layout, with its sizes taken from the
 * view model's constants. The same widget serves inside another view or, through makeAction(), as
 * a menu entry.
 */
#include "menu/views/header_view.h"

#include "menu/views/embedded_view_style.h"
#include "windows/view_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidgetAction>

HeaderView::HeaderView(const HeaderViewModel& model, QWidget* parent)
    : QWidget(parent), label(new QLabel(model.displayText(), this)) {
  EmbeddedViewStyle::paintDebugBackground(*this);
  QFont font = label->font();
  font.setPixelSize(HeaderViewModel::fontPixelSize);
  font.setBold(true);
  label->setFont(font);
  EmbeddedViewStyle::setTextColour(*label, ViewColors::appSecondary());
  label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(HeaderViewModel::leadingInset, 0, 0, 0);
  layout->addWidget(label, 1);
  setFixedHeight(HeaderViewModel::height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QWidgetAction* HeaderView::makeAction(const QString& text, QObject* parent, int minimumWidth) {
  auto* action = new QWidgetAction(parent);
  // Made without a parent because the action takes ownership of its default widget.
  auto* view = new HeaderView(HeaderViewModel{text});
  view->setMinimumWidth(minimumWidth);
  action->setDefaultWidget(view);
  // Disabled so that the heading cannot be chosen; the label's colour was set for the disabled
  // state as well, so it does not grey out.
  action->setEnabled(false);
  return action;
}

QString HeaderView::shownText() const {
  return label->text();
}
