#include "menu/status_icon_source.h"

#include "base/platform_dialect.h"
#include "menu/menu_bar_image_generator.h"
#include "menu/tray_icon_fit.h"

namespace {

// The picture of a state already decided, as the menu bar draws it; a Linux tray shows the
// version alone, drawn large enough that the fit only scales it down.
QImage pictureOf(const IconState& state) {
  switch (state.kind) {
    case IconState::Kind::busy:
      return MenuBarImageGenerator::asset(QStringLiteral("StatusBarIcon"));
    case IconState::Kind::staticIcon:
      return MenuBarImageGenerator::asset(QStringLiteral("StatusBarIconStatic"));
    case IconState::Kind::text:
      break;
    case IconState::Kind::textWithLogo:
      if constexpr (PlatformDialect::isMacOS) {
        return MenuBarImageGenerator::renderTextWithLogo(state.text, state.iconType);
      }
      break;
  }
  return MenuBarImageGenerator::renderText(
      state.text, PlatformDialect::isMacOS ? 1 : TrayIconFit::textScale);
}

}  // namespace

QIcon statusIcon(const IconState& state) { return TrayIconFit::iconFor(pictureOf(state)); }
