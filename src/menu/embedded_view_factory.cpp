/*
 * Turns a view description into a single label: the kind picks the text and makes a header bold,
 * then the requested sizes are applied.
 */
#include "menu/embedded_view_factory.h"

#include <QLabel>

namespace {

QString placeholderText(const EmbeddedView& view) {
  switch (view.kind) {
    case EmbeddedView::Kind::header:
      return view.text;
    case EmbeddedView::Kind::limits:
      // The three-value arg() fills all places in one pass, so a percent sign inside one limit is
      // not taken for a place.
      return QStringLiteral("memory_limit %1 · post_max_size %2 · upload_max_filesize %3")
          .arg(view.memoryLimit, view.postMaxSize, view.uploadMaxFilesize);
    case EmbeddedView::Kind::services:
      return QStringLiteral("Services");
  }
  return {};
}

}  // namespace

// Stand-ins: a plain label of the view's content, at the view's size.
QWidget* makeEmbeddedView(const EmbeddedView& view, QWidget* parent) {
  auto* label = new QLabel(placeholderText(view), parent);
  label->setContentsMargins(12, 2, 12, 2);
  if (view.kind == EmbeddedView::Kind::header) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  // Zero or less means no request, which leaves the width to the label and its layout.
  if (view.minimumWidth > 0) {
    label->setMinimumWidth(view.minimumWidth);
  }
  if (view.height > 0) {
    label->setFixedHeight(view.height);
  }
  return label;
}
