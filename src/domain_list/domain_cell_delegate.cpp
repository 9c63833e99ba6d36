/*
 * Paints a table cell in two layers: the widget's style draws the background and selection, then
 * the column decides what goes on top. Texts, asset names and tints come from the model's roles,
 * and the static helpers turn names into colours and symbols. The status image's rectangle is
 * worked out in one place, which painting and tool tips share, so the tip's area matches the mark
 * that is drawn.
 */
#include "domain_list/domain_cell_delegate.h"

#include "domain_list/domain_table_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

QColor DomainCellDelegate::assetColour(const QString& name, const QPalette& palette) {
  if (name == QLatin1String("IconColorGreen")) {
    return QColor(0x2e, 0xa0, 0x43);
  }
  if (name == QLatin1String("IconColorRed")) {
    return QColor(0xd0, 0x3b, 0x3b);
  }
  // Names other than the two above get the palette's text colour at 45 percent opacity, so they
  // follow a light or dark palette.
  QColor tertiary = palette.color(QPalette::Text);
  tertiary.setAlphaF(0.45F);
  return tertiary;
}

QString DomainCellDelegate::assetSymbol(const QString& name) {
  static const QHash<QString, QString> symbols{
      {QStringLiteral("IconLinked"), QStringLiteral("\u21AA")},
      {QStringLiteral("IconParked"), QStringLiteral("\u25A2")},
      {QStringLiteral("IconDefault"), QStringLiteral("\u2605")},
      {QStringLiteral("IconProxy"), QStringLiteral("\u21C4")},
      {QStringLiteral("Checkmark"), QStringLiteral("\u2714")},
      {QStringLiteral("Isolated"), QStringLiteral("\u25C9")},
  };
  // An unknown name gives an empty string, and the cell then shows no symbol.
  return symbols.value(name);
}

namespace {

void drawLock(QPainter* painter, const QRect& cell, const QColor& colour) {
  // Places the lock's body from the cell's centre: a centre of (20, 19) puts its top left corner
  // at (14, 17).
  const QRect body(cell.center().x() - 6, cell.center().y() - 2, 12, 9);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(colour, 2));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 180 * 16
  // therefore draws the upper half of the ellipse, the lock's shackle.
  painter->drawArc(QRect(body.left() + 2, body.top() - 7, 8, 10), 0, 180 * 16);
  // The body is filled without an outline, as the two pixel pen would make it larger.
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  painter->drawRoundedRect(body, 2, 2);
}

void drawTwoLines(QPainter* painter, const QStyleOptionViewItem& option, const QString& first,
                  const QString& second, bool selected) {
  // With a row height of 38, the inset of 3 above and below leaves 32 pixels, 16 for each line.
  const QRect text = option.rect.adjusted(6, 3, -6, -3);
  QFont bold = option.font;
  bold.setBold(true);
  painter->setFont(bold);
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
  painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(first, Qt::ElideRight, top.width()));
  painter->setFont(option.font);
  // Taken from the pen just set, so the fainter second line also follows the selection's text
  // colour.
  QColor secondary = painter->pen().color();
  secondary.setAlphaF(0.65F);
  painter->setPen(secondary);
  const QRect bottom(text.left(), top.bottom(), text.width(), text.height() - top.height());
  // Cutting in the middle keeps both ends of a long folder path readable.
  painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(second, Qt::ElideMiddle, bottom.width()));
}

}  // namespace

void DomainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // initStyleOption has filled in the model's text. It is cleared so the style does not write it
  // beneath the text drawn below.
  background.text.clear();
  const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

  const bool selected = option.state & QStyle::State_Selected;
  // The drawing below changes the pen, brush, font and render hints. The view's painter gets them
  // back at restore, so they do not leak into the next cell.
  painter->save();
  switch (index.column()) {
    case DomainTableModel::tls:
      drawLock(painter, option.rect,
               assetColour(index.data(DomainTableModel::tintRole).toString(), option.palette));
      break;
    case DomainTableModel::domain:
    case DomainTableModel::type:
      drawTwoLines(painter, option, index.data().toString(),
                   index.data(DomainTableModel::secondLineRole).toString(), selected);
      break;
    case DomainTableModel::kind: {
      const QVariant tint = index.data(DomainTableModel::tintRole);
      // A cell without a tint shows its symbol in the ordinary text colour.
      painter->setPen(tint.isValid() ? assetColour(tint.toString(), option.palette)
                                     : option.palette.color(QPalette::Text));
      painter->drawText(option.rect, Qt::AlignCenter,
                        assetSymbol(index.data(DomainTableModel::assetRole).toString()));
      break;
    }
    case DomainTableModel::environment: {
      const QString title = index.data().toString();
      // Without a version text the cell stays empty, and the status mark is left out too.
      if (title.isEmpty()) {
        break;
      }
      painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      // The right inset of 24 covers the status image's 18 pixels and its margin of 4, which
      // leaves a gap of 2 between text and mark.
      const QRect text = option.rect.adjusted(6, 0, -24, 0);
      painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
      if (index.data(DomainTableModel::statusShownRole).toBool()) {
        painter->setPen(
            assetColour(index.data(DomainTableModel::tintRole).toString(), option.palette));
        painter->drawText(statusImageRect(option.rect), Qt::AlignCenter,
                          assetSymbol(index.data(DomainTableModel::assetRole).toString()));
      }
      break;
    }
    default:
      break;
  }
  painter->restore();
}

QSize DomainCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The width stays as the base class works it out; the height is fixed, whatever the content.
  size.setHeight(rowHeight);
  return size;
}

QRect DomainCellDelegate::statusImageRect(const QRect& cell) {
  constexpr int side = 18;
  constexpr int margin = 4;
  // QRect's right edge is the last pixel inside, hence the + 1. With a right edge of 99 the image
  // covers pixels 78 to 95, and 4 stay free.
  return {cell.right() - margin - side + 1, cell.center().y() - side / 2, side, side};
}

QString DomainCellDelegate::toolTipAt(const QModelIndex& index, const QRect& cell,
                                      const QPoint& position) {
  if (index.column() != DomainTableModel::environment) {
    return index.data(Qt::ToolTipRole).toString();
  }
  // A tip needs both a status that is shown and the pointer inside its image.
  if (!index.data(DomainTableModel::statusShownRole).toBool() ||
      !statusImageRect(cell).contains(position)) {
    return {};
  }
  return index.data(Qt::ToolTipRole).toString();
}

bool DomainCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Other help events, such as What's This, are left to the base class.
  if (!event || !view || event->type() != QEvent::ToolTip) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString tip = toolTipAt(index, option.rect, event->pos());
  // Hiding removes a tip still open from another place. The event counts as handled either way, so
  // the base class does not show the cell's tip over its whole area.
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPos(), tip, view->viewport(), statusImageRect(option.rect));
  }
  return true;
}
