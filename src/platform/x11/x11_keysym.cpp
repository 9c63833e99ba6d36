/*
 * Translates between Key and X11 key symbols through one table. x11Keysym() uses the key's enum
 * value as an index, while keyOfX11Keysym() searches the same rows by symbol. A check at compile
 * time keeps each row at the index of its key, which the direct lookup rests on.
 */
#include "platform/x11/x11_keysym.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace {

struct KeysymEntry {
  Key key;
  // 0 where the key has no X symbol, as for Key::function.
  std::uint32_t keysym;
};

// clang-format off
constexpr std::array<KeysymEntry, Keys::count> table{{
    {Key::a, XK_a}, {Key::b, XK_b}, {Key::c, XK_c}, {Key::d, XK_d}, {Key::e, XK_e},
    {Key::f, XK_f}, {Key::g, XK_g}, {Key::h, XK_h}, {Key::i, XK_i}, {Key::j, XK_j},
    {Key::k, XK_k}, {Key::l, XK_l}, {Key::m, XK_m}, {Key::n, XK_n}, {Key::o, XK_o},
    {Key::p, XK_p}, {Key::q, XK_q}, {Key::r, XK_r}, {Key::s, XK_s}, {Key::t, XK_t},
    {Key::u, XK_u}, {Key::v, XK_v}, {Key::w, XK_w}, {Key::x, XK_x}, {Key::y, XK_y},
    {Key::z, XK_z},
    {Key::zero, XK_0}, {Key::one, XK_1}, {Key::two, XK_2}, {Key::three, XK_3}, {Key::four, XK_4},
    {Key::five, XK_5}, {Key::six, XK_6}, {Key::seven, XK_7}, {Key::eight, XK_8},
    {Key::nine, XK_9},
    {Key::period, XK_period}, {Key::quote, XK_apostrophe}, {Key::rightBracket, XK_bracketright},
    {Key::semicolon, XK_semicolon}, {Key::slash, XK_slash}, {Key::backslash, XK_backslash},
    {Key::comma, XK_comma}, {Key::equal, XK_equal}, {Key::grave, XK_grave},
    {Key::leftBracket, XK_bracketleft}, {Key::minus, XK_minus},
    {Key::space, XK_space}, {Key::tab, XK_Tab}, {Key::return_, XK_Return},
    {Key::command, XK_Super_L}, {Key::rightCommand, XK_Super_R},
    {Key::option, XK_Alt_L}, {Key::rightOption, XK_Alt_R},
    {Key::control, XK_Control_L}, {Key::rightControl, XK_Control_R},
    {Key::shift, XK_Shift_L}, {Key::rightShift, XK_Shift_R},
    {Key::function, 0}, {Key::capsLock, XK_Caps_Lock},
    {Key::pageUp, XK_Page_Up}, {Key::pageDown, XK_Page_Down}, {Key::home, XK_Home},
    {Key::end, XK_End},
    {Key::upArrow, XK_Up}, {Key::rightArrow, XK_Right}, {Key::downArrow, XK_Down},
    {Key::leftArrow, XK_Left},
    {Key::f1, XK_F1}, {Key::f2, XK_F2}, {Key::f3, XK_F3}, {Key::f4, XK_F4}, {Key::f5, XK_F5},
    {Key::f6, XK_F6}, {Key::f7, XK_F7}, {Key::f8, XK_F8}, {Key::f9, XK_F9}, {Key::f10, XK_F10},
    {Key::f11, XK_F11}, {Key::f12, XK_F12}, {Key::f13, XK_F13}, {Key::f14, XK_F14},
    {Key::f15, XK_F15}, {Key::f16, XK_F16}, {Key::f17, XK_F17}, {Key::f18, XK_F18},
    {Key::f19, XK_F19}, {Key::f20, XK_F20},
    {Key::keypad0, XK_KP_0}, {Key::keypad1, XK_KP_1}, {Key::keypad2, XK_KP_2},
    {Key::keypad3, XK_KP_3}, {Key::keypad4, XK_KP_4}, {Key::keypad5, XK_KP_5},
    {Key::keypad6, XK_KP_6}, {Key::keypad7, XK_KP_7}, {Key::keypad8, XK_KP_8},
    {Key::keypad9, XK_KP_9},
    {Key::keypadClear, XK_Clear}, {Key::keypadDecimal, XK_KP_Decimal},
    {Key::keypadDivide, XK_KP_Divide}, {Key::keypadEnter, XK_KP_Enter},
    {Key::keypadEquals, XK_KP_Equal}, {Key::keypadMinus, XK_KP_Subtract},
    {Key::keypadMultiply, XK_KP_Multiply}, {Key::keypadPlus, XK_KP_Add},
    {Key::escape, XK_Escape}, {Key::delete_, XK_BackSpace}, {Key::forwardDelete, XK_Delete},
    {Key::help, XK_Help},
    {Key::volumeUp, XF86XK_AudioRaiseVolume}, {Key::volumeDown, XF86XK_AudioLowerVolume},
    {Key::mute, XF86XK_AudioMute},
}};
// clang-format on

constexpr bool tableFollowsDeclarationOrder() {
  // Two swapped rows stop the build, and so does a forgotten one: the array's length is fixed by
  // Keys::count, so the places left over at the end are zero-filled, and their key value 0 differs
  // from their index.
  for (std::size_t index = 0; index < table.size(); ++index) {
    if (static_cast<std::size_t>(table[index].key) != index) {
      return false;
    }
  }
  return true;
}
static_assert(tableFollowsDeclarationOrder());

}  // namespace

// The index is not checked, so `key` must be a declared Key. Letters give their lower-case symbol,
// and a result of 0 means there is nothing to look up on the keyboard.
std::uint32_t x11Keysym(Key key) {
  return table[static_cast<std::size_t>(key)].keysym;
}

std::optional<Key> keyOfX11Keysym(std::uint32_t keysym) {
  // The table holds lower-case letters, but a press with shift or caps lock can bring the capital:
  // XK_A (0x41) plus 0x20 becomes XK_a (0x61). Other shifted symbols are not folded, so XK_exclam
  // finds no key.
  if (keysym >= XK_A && keysym <= XK_Z) {
    keysym += XK_a - XK_A;
  }
  // Must come before the search, which would otherwise match 0 to the row of Key::function.
  if (keysym == 0) {
    return std::nullopt;
  }
  // No other symbol occurs twice in the table, so the first match is the only one. Keypad digits
  // have symbols of their own: XK_KP_1 gives Key::keypad1, XK_1 gives Key::one.
  const auto found = std::find_if(table.begin(), table.end(), [keysym](const KeysymEntry& each) {
    return each.keysym == keysym;
  });
  if (found == table.end()) {
    return std::nullopt;
  }
  return found->key;
}
