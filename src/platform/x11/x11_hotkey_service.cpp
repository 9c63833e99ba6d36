#include "platform/x11/x11_hotkey_service.h"

#include "app/hotkey/carbon_modifiers.h"
#include "app/hotkey/key.h"
#include "platform/x11/x11_keysym.h"

#include <QCoreApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

// The modifiers a grab is made for; the state bits of every other modifier are ignored when an
// event is matched.
constexpr std::uint16_t relevantModifiers =
    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;

// Option is Alt (Mod1) and command is Super (Mod4) on the X keyboards of today.
std::uint16_t xModifiers(std::uint32_t carbonModifiers) {
  std::uint16_t mask = 0;
  if ((carbonModifiers & CarbonModifiers::controlKey) != 0) {
    mask |= XCB_MOD_MASK_CONTROL;
  }
  if ((carbonModifiers & CarbonModifiers::optionKey) != 0) {
    mask |= XCB_MOD_MASK_1;
  }
  if ((carbonModifiers & CarbonModifiers::shiftKey) != 0) {
    mask |= XCB_MOD_MASK_SHIFT;
  }
  if ((carbonModifiers & CarbonModifiers::cmdKey) != 0) {
    mask |= XCB_MOD_MASK_4;
  }
  return mask;
}

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};

}  // namespace

X11HotkeyService::X11HotkeyService(xcb_connection_t* connection) : connection(connection) {
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  if (screens.rem > 0) {
    root = screens.data->root;
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotkeyService::~X11HotkeyService() {
  // Kept as the process-wide service, this may only go at the process's end, after the
  // application closed the connection; the server released our grabs with it.
  if (QCoreApplication::instance() == nullptr) {
    return;
  }
  QCoreApplication::instance()->removeNativeEventFilter(this);
  for (const Grab& each : grabs) {
    ungrab(each);
  }
  xcb_flush(connection);
}

bool X11HotkeyService::registerHotkey(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                      HotKeyId id) {
  const auto key = Keys::fromCarbonKeyCode(keyCode);
  if (!key || root == 0) {
    return false;
  }
  Grab combination{keycodesOf(x11Keysym(*key)), xModifiers(carbonModifiers), {id}};
  if (combination.keycodes.empty()) {
    return false;
  }
  const auto held = std::find_if(grabs.begin(), grabs.end(), [&combination](const Grab& each) {
    return each.keycodes == combination.keycodes && each.modifiers == combination.modifiers;
  });
  if (held != grabs.end()) {
    held->ids.push_back(id);
    return true;
  }
  if (!grab(combination)) {
    return false;
  }
  grabs.push_back(std::move(combination));
  return true;
}

void X11HotkeyService::unregisterHotkey(HotKeyId id) {
  for (auto each = grabs.begin(); each != grabs.end(); ++each) {
    const auto found = std::find(each->ids.begin(), each->ids.end(), id);
    if (found == each->ids.end()) {
      continue;
    }
    each->ids.erase(found);
    if (each->ids.empty()) {
      ungrab(*each);
      xcb_flush(connection);
      grabs.erase(each);
    }
    return;
  }
}

void X11HotkeyService::setEventHandler(EventHandler value) {
  handler = std::move(value);
}

bool X11HotkeyService::grab(const Grab& combination) {
  const std::array<std::uint16_t, 4> variants = lockVariants();
  std::vector<xcb_void_cookie_t> cookies;
  for (const std::uint8_t keycode : combination.keycodes) {
    for (const std::uint16_t variant : variants) {
      cookies.push_back(xcb_grab_key_checked(connection, 0, root, combination.modifiers | variant,
                                             keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  // Each grab is checked: BadAccess means another client holds the combination.
  bool refused = false;
  for (const xcb_void_cookie_t cookie : cookies) {
    const std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(
        xcb_request_check(connection, cookie));
    refused = refused || error != nullptr;
  }
  if (refused) {
    // Our own grabs of the combination go; another client's are not touched by an ungrab.
    ungrab(combination);
    xcb_flush(connection);
  }
  return !refused;
}

void X11HotkeyService::ungrab(const Grab& combination) {
  const std::array<std::uint16_t, 4> variants = lockVariants();
  for (const std::uint8_t keycode : combination.keycodes) {
    for (const std::uint16_t variant : variants) {
      xcb_ungrab_key(connection, keycode, root, combination.modifiers | variant);
    }
  }
}

std::vector<std::uint8_t> X11HotkeyService::keycodesOf(std::uint32_t keysym) const {
  std::vector<std::uint8_t> keycodes;
  if (keysym == 0) {
    return keycodes;
  }
  const std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
      xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
  if (!symbols) {
    return keycodes;
  }
  const std::unique_ptr<xcb_keycode_t, FreeDeleter> found(
      xcb_key_symbols_get_keycode(symbols.get(), keysym));
  for (const xcb_keycode_t* each = found.get(); each != nullptr && *each != XCB_NO_SYMBOL; ++each) {
    keycodes.push_back(*each);
  }
  return keycodes;
}

// A grab for each state of the two lock keys, which would otherwise make the combination another.
std::array<std::uint16_t, 4> X11HotkeyService::lockVariants() const {
  const std::uint16_t numLock = numLockMask();
  return {0, XCB_MOD_MASK_LOCK, numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
}

// The modifier bit Num Lock sets: whichever modifier the server maps the Num_Lock key to
// (Mod2 almost everywhere).
std::uint16_t X11HotkeyService::numLockMask() const {
  const std::vector<std::uint8_t> numLockKeys = keycodesOf(XK_Num_Lock);
  const std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeDeleter> mapping(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
  if (!mapping || numLockKeys.empty()) {
    return XCB_MOD_MASK_2;
  }
  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
  const int perModifier = mapping->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int slot = 0; slot < perModifier; ++slot) {
      const xcb_keycode_t keycode = keycodes[modifier * perModifier + slot];
      if (keycode != 0 &&
          std::find(numLockKeys.begin(), numLockKeys.end(), keycode) != numLockKeys.end()) {
        return static_cast<std::uint16_t>(1U << modifier);
      }
    }
  }
  return XCB_MOD_MASK_2;
}

bool X11HotkeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || message == nullptr) {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
    return false;
  }
  // Press and release events share one layout.
  const auto* key = static_cast<const xcb_key_press_event_t*>(message);
  std::vector<HotKeyId> ids;
  if (type == XCB_KEY_PRESS) {
    const std::uint16_t modifiers = key->state & relevantModifiers;
    const auto matching =
        std::find_if(grabs.begin(), grabs.end(), [key, modifiers](const Grab& each) {
          return each.modifiers == modifiers &&
                 std::find(each.keycodes.begin(), each.keycodes.end(), key->detail) !=
                     each.keycodes.end();
        });
    if (matching == grabs.end()) {
      return false;
    }
    ids = matching->ids;
    held[key->detail] = ids;
  } else {
    // The release belongs to the press whatever modifiers are still down: they are often let go
    // before the key.
    const auto pressed = held.find(key->detail);
    if (pressed == held.end()) {
      return false;
    }
    ids = std::move(pressed->second);
    held.erase(pressed);
  }
  // Copies: a handler may unregister its hot key, and with it this grab, or replace the handler.
  const EventHandler deliver = handler;
  if (deliver) {
    for (const HotKeyId& id : ids) {
      deliver(id, type == XCB_KEY_PRESS);
    }
  }
  return true;
}
