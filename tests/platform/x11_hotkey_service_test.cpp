// The X11 backend exists where xcb does (not on macOS).
#if defined(CORVANE_HAVE_XCB)

#include "platform/x11/x11_hotkey_service.h"

#include "app/hotkey/hot_key.h"
#include "app/hotkey/hot_keys_controller.h"
#include "platform/global_hotkey_backend.h"
#include "support/pump_events.h"
#include "support/xvfb_display.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QProcess>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Control+option+P: Carbon key code 0x23, controlKey | optionKey.
constexpr std::uint32_t pKeyCode = 0x23;
constexpr std::uint32_t controlOption = 0x1800;

// Presses keys the way a user would, through the XTest extension.
void typeKeys(const QStringList& keys) {
  QProcess xdotool;
  QStringList arguments{QStringLiteral("key")};
  arguments << keys;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool did not end";
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

xcb_connection_t* qtConnection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

struct Event {
  std::uint32_t id;
  bool pressed;
  friend bool operator==(const Event&, const Event&) = default;
  friend void PrintTo(const Event& event, std::ostream* out) {
    *out << "#" << event.id << (event.pressed ? " down" : " up");
  }
};

class X11HotkeyServiceTest : public testing::Test {
protected:
  std::vector<Event> events;

  void attach(X11HotkeyService& service) {
    service.setEventHandler([this](HotKeyId id, bool pressed) {
      events.push_back(Event{id.id, pressed});
    });
  }
  // Types the keys, then control+option+P as a marker, and gives back what arrived up to the
  // marker's release; so keys that must not fire are seen not to without waiting for a time.
  std::vector<Event> eventsOf(const QStringList& keys, std::uint32_t markerId) {
    events.clear();
    if (!keys.isEmpty()) {
      typeKeys(keys);
    }
    typeKeys({QStringLiteral("ctrl+alt+p")});
    const Event markerRelease{markerId, false};
    EXPECT_TRUE(pumpEventsUntil([&] { return !events.empty() && events.back() == markerRelease; },
                                std::chrono::seconds(20)));
    return events;
  }
};

TEST_F(X11HotkeyServiceTest, GrabbedCombinationFiresOnPressAndRelease) {
  CORVANE_RUN_TEST_ON_XVFB();
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ASSERT_NE(qtConnection(), nullptr);
  X11HotkeyService service(qtConnection());
  attach(service);
  ASSERT_TRUE(service.registerHotkey(pKeyCode, controlOption, HotKeyId{1, 1}));

  // The bare key, another modifier set and a key not grabbed pass by.
  EXPECT_EQ(
      eventsOf({QStringLiteral("p"), QStringLiteral("ctrl+p"), QStringLiteral("ctrl+alt+o")}, 1),
      (std::vector<Event>{{1, true}, {1, false}}));
  // Num Lock and Caps Lock on do not hide the combination.
  EXPECT_EQ(
      eventsOf(
          {QStringLiteral("Num_Lock"), QStringLiteral("ctrl+alt+p"), QStringLiteral("Num_Lock"),
           QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+alt+p"), QStringLiteral("Caps_Lock")},
          1),
      (std::vector<Event>{{1, true}, {1, false}, {1, true}, {1, false}, {1, true}, {1, false}}));

  // A new registration of the same combination before the old one is released keeps the grab.
  ASSERT_TRUE(service.registerHotkey(pKeyCode, controlOption, HotKeyId{1, 2}));
  service.unregisterHotkey(HotKeyId{1, 1});
  EXPECT_EQ(eventsOf({}, 2), (std::vector<Event>{{2, true}, {2, false}}));
}

TEST_F(X11HotkeyServiceTest, HotKeyFiresItsHandlerOnce) {
  CORVANE_RUN_TEST_ON_XVFB();
  const auto service = makeGlobalHotkeyService();
  ASSERT_NE(dynamic_cast<X11HotkeyService*>(service.get()), nullptr);
  const ActiveGlobalHotkeyService::Override installed(service);
  int presses = 0;
  int releases = 0;
  const HotKey hotKey(
      KeyCombo{pKeyCode, controlOption}, [&presses] { ++presses; }, [&releases] { ++releases; });
  typeKeys({QStringLiteral("ctrl+alt+p")});
  EXPECT_TRUE(pumpEventsUntil([&releases] { return releases == 1; }, std::chrono::seconds(20)));
  EXPECT_EQ(presses, 1);
}

TEST_F(X11HotkeyServiceTest, CombinationAnotherClientHoldsIsRefused) {
  CORVANE_RUN_TEST_ON_XVFB();
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
  xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, XK_p);
  ASSERT_NE(keycodes, nullptr);
  const xcb_keycode_t p = keycodes[0];
  std::free(keycodes);
  xcb_key_symbols_free(symbols);
  xcb_generic_error_t* error = xcb_request_check(
      other, xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, p,
                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  ASSERT_EQ(error, nullptr);

  X11HotkeyService service(qtConnection());
  attach(service);
  EXPECT_FALSE(service.registerHotkey(pKeyCode, controlOption, HotKeyId{1, 1}));
  // Control+P alone is free, and the refusal left none of the lock variants grabbed by us.
  EXPECT_TRUE(service.registerHotkey(pKeyCode, 0x1000, HotKeyId{1, 2}));
  // Once the other client lets go (and the server has seen it do so), the combination is free.
  xcb_ungrab_key(other, p, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
  std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  EXPECT_TRUE(service.registerHotkey(pKeyCode, controlOption, HotKeyId{1, 3}));
  xcb_disconnect(other);
}

TEST_F(X11HotkeyServiceTest, KeysWithoutAnXKeyAreRefused) {
  CORVANE_RUN_TEST_ON_XVFB();
  X11HotkeyService service(qtConnection());
  EXPECT_FALSE(service.registerHotkey(0x3F, controlOption, HotKeyId{1, 1}));    // fn
  EXPECT_FALSE(service.registerHotkey(0xFFFF, controlOption, HotKeyId{1, 2}));  // no key
}

TEST(GlobalHotkeyBackendTest, DesktopsWithoutX11Refuse) {
  for (const char* platform : {"offscreen", "wayland", "minimal", ""}) {
    SCOPED_TRACE(platform);
    const auto service = makeGlobalHotkeyService(QString::fromLatin1(platform));
    EXPECT_NE(dynamic_cast<RefusingHotkeyService*>(service.get()), nullptr);
  }
  // The offscreen test run has no X connection, so even the name "xcb" gets the refusing one.
  EXPECT_NE(
      dynamic_cast<RefusingHotkeyService*>(makeGlobalHotkeyService(QStringLiteral("xcb")).get()),
      nullptr);
}

}  // namespace

#endif
