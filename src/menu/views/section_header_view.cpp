/*
 * Styles a label as a small caption, taking its size from the limits block's constants.
 */
#include "menu/views/section_header_view.h"

#include "menu/views/embedded_view_style.h"
#include "menu/views/limits_view_model.h"
#include "windows/view_colors.h"

SectionHeaderView::SectionHeaderView(const QString& text, QWidget* parent) : QLabel(text, parent) {
  QFont font = this->font();
  font.setPixelSize(LimitsViewModel::captionPixelSize);
  font.setWeight(QFont::Medium);
  setFont(font);
  EmbeddedViewStyle::setTextColour(*this, ViewColors::appSecondary());
  EmbeddedViewStyle::paintDebugBackground(*this);
  // Fixed both ways, so a layout keeps the label at its size hint instead of stretching it.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
