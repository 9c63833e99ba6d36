// The X11 backend exists where xcb does (not on macOS).
#if defined(CORVANE_HAVE_XCB)

#include "platform/x11/x11_keysym.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(X11KeysymTest, EveryKeyButFunctionHasItsOwnKeysymThatLeadsBack) {
  std::set<std::uint32_t> keysyms;
  for (const Key key : Keys::all()) {
    SCOPED_TRACE(Keys::name(key));
    const std::uint32_t keysym = x11Keysym(key);
    // This key has no keysym: it maps to 0, which is kept out of the set and not looked up again.
    if (key == Key::function) {
      EXPECT_EQ(keysym, 0U);
      continue;
    }
    // The insertion fails on a repeated value, so two keys sharing a keysym are caught here.
    EXPECT_TRUE(keysyms.insert(keysym).second) << "keysym used twice";
    EXPECT_EQ(keyOfX11Keysym(keysym), key);
  }
}

// The keysyms follow the key table by position: the first and last key of each group pin the
// alignment, so a key added to one table and not the other shows here.
TEST(X11KeysymTest, EachGroupOfKeysLinesUpWithItsKeysyms) {
  const struct {
    Key key;
    std::uint32_t keysym;
  } cases[] = {
      {Key::a, XK_a},
      {Key::z, XK_z},
      {Key::zero, XK_0},
      {Key::nine, XK_9},
      {Key::period, XK_period},
      {Key::minus, XK_minus},
      {Key::space, XK_space},
      {Key::return_, XK_Return},
      {Key::command, XK_Super_L},
      {Key::rightShift, XK_Shift_R},
      {Key::capsLock, XK_Caps_Lock},
      {Key::pageUp, XK_Page_Up},
      {Key::leftArrow, XK_Left},
      {Key::f1, XK_F1},
      {Key::f20, XK_F20},
      {Key::keypad0, XK_KP_0},
      {Key::keypad9, XK_KP_9},
      {Key::keypadClear, XK_Clear},
      {Key::keypadPlus, XK_KP_Add},
      {Key::escape, XK_Escape},
      {Key::delete_, XK_BackSpace},
      {Key::help, XK_Help},
      {Key::mute, XF86XK_AudioMute},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Keys::name(test.key));
    EXPECT_EQ(x11Keysym(test.key), test.keysym);
  }
}

TEST(X11KeysymTest, ReadsShiftedLettersAndKnowsNoOtherKeysyms) {
  EXPECT_EQ(keyOfX11Keysym(XK_P), Key::p);
  EXPECT_EQ(keyOfX11Keysym(XK_BackSpace), Key::delete_);
  EXPECT_EQ(keyOfX11Keysym(XF86XK_AudioMute), Key::mute);
  // XK_exclam is also typed with shift, but only letters are read in shifted form.
  EXPECT_EQ(keyOfX11Keysym(XK_exclam), std::nullopt);
  EXPECT_EQ(keyOfX11Keysym(0), std::nullopt);
}

}  // namespace

#endif
