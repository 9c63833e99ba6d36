#include "platform/x11/x11_keysym.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace {

// The keysym of each key, in the order of Keys::all() (the key table of the application layer),
// group by group as that table lists them; zero for the function key.
// clang-format off
constexpr std::array<std::uint32_t, Keys::count> keysyms{{
    // a to z
    XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_j, XK_k, XK_l, XK_m, XK_n, XK_o, XK_p,
    XK_q, XK_r, XK_s, XK_t, XK_u, XK_v, XK_w, XK_x, XK_y, XK_z,
    // zero to nine
    XK_0, XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8, XK_9,
    // punctuation, from period to minus
    XK_period, XK_apostrophe, XK_bracketright, XK_semicolon, XK_slash, XK_backslash, XK_comma,
    XK_equal, XK_grave, XK_bracketleft, XK_minus,
    // space, tab, return, the modifiers, the function key (no keysym) and capsLock
    XK_space, XK_Tab, XK_Return, XK_Super_L, XK_Super_R, XK_Alt_L, XK_Alt_R, XK_Control_L,
    XK_Control_R, XK_Shift_L, XK_Shift_R, 0, XK_Caps_Lock,
    // pageUp, pageDown, home, end and the arrows
    XK_Page_Up, XK_Page_Down, XK_Home, XK_End, XK_Up, XK_Right, XK_Down, XK_Left,
    // f1 to f20
    XK_F1, XK_F2, XK_F3, XK_F4, XK_F5, XK_F6, XK_F7, XK_F8, XK_F9, XK_F10, XK_F11, XK_F12, XK_F13,
    XK_F14, XK_F15, XK_F16, XK_F17, XK_F18, XK_F19, XK_F20,
    // keypad0 to keypad9
    XK_KP_0, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4, XK_KP_5, XK_KP_6, XK_KP_7, XK_KP_8, XK_KP_9,
    // the other keypad keys, from keypadClear to keypadPlus
    XK_Clear, XK_KP_Decimal, XK_KP_Divide, XK_KP_Enter, XK_KP_Equal, XK_KP_Subtract, XK_KP_Multiply,
    XK_KP_Add,
    // escape, delete, forwardDelete, help and the sound keys
    XK_Escape, XK_BackSpace, XK_Delete, XK_Help, XF86XK_AudioRaiseVolume, XF86XK_AudioLowerVolume,
    XF86XK_AudioMute,
}};
// clang-format on

// A list that missed a key would leave a zero at its end.
constexpr bool onlyTheFunctionKeyHasNoKeysym() {
  for (std::size_t index = 0; index < keysyms.size(); ++index) {
    if ((keysyms[index] == 0) != (index == static_cast<std::size_t>(Key::function))) {
      return false;
    }
  }
  return true;
}
static_assert(onlyTheFunctionKeyHasNoKeysym());

}  // namespace

std::uint32_t x11Keysym(Key key) {
  return keysyms[static_cast<std::size_t>(key)];
}

std::optional<Key> keyOfX11Keysym(std::uint32_t keysym) {
  if (keysym >= XK_A && keysym <= XK_Z) {
    keysym += XK_a - XK_A;
  }
  if (keysym == 0) {
    return std::nullopt;
  }
  const auto found = std::find(keysyms.begin(), keysyms.end(), keysym);
  if (found == keysyms.end()) {
    return std::nullopt;
  }
  return Keys::all()[static_cast<std::size_t>(found - keysyms.begin())];
}
