#include "menu/status_icon_source.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int side = 64;

// A stand-in drawing: the version text (or a mark for the fixed images) on a transparent square.
QString placeholderText(const IconState& state) {
  switch (state.kind) {
    case IconState::Kind::busy:
      return QStringLiteral("…");
    case IconState::Kind::staticIcon:
      return QStringLiteral("PHP");
    case IconState::Kind::text:
    case IconState::Kind::textWithLogo:
      return state.text;
  }
  return {};
}

}  // namespace

QIcon statusIcon(const IconState& state) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setPixelSize(side / 3);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, placeholderText(state));
  painter.end();
  return QIcon(pixmap);
}
