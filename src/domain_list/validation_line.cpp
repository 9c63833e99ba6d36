#include "domain_list/validation_line.h"

#include <QEvent>

ValidationLine::ValidationLine(QWidget* parent) : QLabel(parent) {
  setStyleSheet(QStringLiteral("color: #d03b3b"));
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QSizePolicy policy = sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);
  keepRoom();
}

void ValidationLine::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    keepRoom();
  }
}

void ValidationLine::keepRoom() {
  const QMargins margins = contentsMargins();
  setFixedHeight(lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom());
}
