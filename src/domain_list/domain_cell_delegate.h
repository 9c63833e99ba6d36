#pragma once

#include <QStyledItemDelegate>

// Draws the domain table's cells: the tinted lock, the two-line domain and type cells, the kind
// symbol and the PHP version with its status mark. What each shows comes from the table model.
class DomainCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static constexpr int rowHeight = 38;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Tips show over the PHP cell's status image alone, not over the rest of the cell.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // Where the PHP cell draws its status image.
  static QRect statusImageRect(const QRect& cell);
  // The tip at `position` in the cell `cell` of `index`; empty where there is none.
  static QString toolTipAt(const QModelIndex& index, const QRect& cell, const QPoint& position);

  // The colour of one of the application's named colours ("IconColorGreen", ...).
  static QColor assetColour(const QString& name, const QPalette& palette);
  // The symbol standing for an asset image ("IconLinked", "Checkmark", ...).
  static QString assetSymbol(const QString& name);
};
