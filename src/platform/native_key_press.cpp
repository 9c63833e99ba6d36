#include "platform/native_key_press.h"

#include <QKeyEvent>

#if defined(CORVANE_HAVE_XCB)
#include "platform/x11/x11_keysym.h"
#endif

namespace {

bool isFunctionKey(Key key) {
  return key >= Key::f1 && key <= Key::f20;
}

// What a key that types no character shows: F1 to F20 by their names (the glyphs of the Mac menu
// font mean nothing elsewhere), the others by their symbols.
QString textOfKey(Key key) {
  return isFunctionKey(key) ? QString::fromLatin1(Keys::name(key)) : Keys::description(key);
}

}  // namespace

NativeKeyPress NativeKeyPress::of(const QKeyEvent& event) {
  NativeKeyPress press;
#if defined(CORVANE_HAVE_XCB)
  // On X11 (and Wayland) the native virtual key is the key symbol with shift applied, and the
  // native modifiers are the X state, where caps lock is the Lock bit.
  constexpr quint32 lockMask = 0x2;
  const quint32 keysym = event.nativeVirtualKey();
  press.key = keyOfX11Keysym(keysym);
  press.capsLock = (event.nativeModifiers() & lockMask) != 0;
  // Latin-1's printable key symbols are their own code points.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    press.characters = QChar(static_cast<char16_t>(keysym));
  }
#elif defined(Q_OS_MACOS)
  // There the native virtual key is the Carbon key code itself.
  press.key = Keys::fromCarbonKeyCode(event.nativeVirtualKey());
#else
  Q_UNUSED(event);
#endif
  if (press.characters.isEmpty() && press.key) {
    press.characters = textOfKey(*press.key);
  }
  return press;
}
