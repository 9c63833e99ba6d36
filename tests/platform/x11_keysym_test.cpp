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
