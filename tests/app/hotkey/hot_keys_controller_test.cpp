/*
 * Tests how hot keys are registered with the desktop and how key events find their way back to
 * them. A HotKey registers itself on creation and unregisters on destruction or pause;
 * HotKeysController gives each registration a new id and uses it to pick the handler for an event.
 * The recording service notes the calls in order, so the tests can compare whole call lists, while
 * send() feeds events straight into the controller.
 */
#include "app/hotkey/hot_keys_controller.h"
#include "app/hotkey/hot_key.h"
#include "support/recording_hotkey_service.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Key code 35 with control (0x1000) and option (0x800), the modifiers that add up to 0x1800.
const KeyCombo controlOptionP{0x23, 0x1800};

// Each test gets a desktop of its own; ids keep counting across tests, as they do in a process.
class HotKeysControllerTest : public testing::Test {
protected:
  std::shared_ptr<RecordingHotkeyService> desktop = std::make_shared<RecordingHotkeyService>();
  ActiveGlobalHotkeyService::Override installed{desktop};
  // Read before the test creates a hot key, so it predicts the first id given out; the helpers
  // below count from it. With three ids used earlier, firstId is 4 and reg(1) expects #5.
  std::uint32_t firstId = HotKeysController::hotKeysCount() + 1;

  QString reg(std::uint32_t offset, const KeyCombo& combo = controlOptionP) const {
    return QStringLiteral("register %1 %2 #%3")
        .arg(combo.carbonKeyCode)
        .arg(combo.carbonModifiers)
        .arg(firstId + offset);
  }
  QString unreg(std::uint32_t offset) const {
    return QStringLiteral("unregister #%1").arg(firstId + offset);
  }
  // The defaults describe a key press carrying the controller's own signature, so a test names
  // just what differs.
  static std::int32_t send(std::uint32_t id, std::uint32_t kind = HotKeyEvent::pressedKind,
                           std::uint32_t signature = HotKeysController::signature) {
    return HotKeysController::handleEvent(HotKeyEvent{HotKeyId{signature, id}, kind});
  }
};

TEST_F(HotKeysControllerTest, CreatingRegistersAndDestroyingUnregisters) {
  {
    const HotKey hotKey(controlOptionP);
    EXPECT_EQ(HotKeysController::registeredId(hotKey), firstId);
    EXPECT_TRUE(HotKeysController::isAccepted(hotKey));
  }
  // The handler is installed after the registration, not before it.
  EXPECT_EQ(desktop->calls, (QStringList{reg(0), QStringLiteral("setEventHandler"), unreg(0)}));
  // The count is of ids given out, not of living hot keys, so destroying one does not lower it.
  EXPECT_EQ(HotKeysController::hotKeysCount(), firstId);
}

// A resumed hot key never gets its old id back. An event still under way for the old registration
// therefore finds no hot key and runs no handler.
TEST_F(HotKeysControllerTest, PauseAndResumeRegisterAnewUnderTheNextId) {
  int presses = 0;
  HotKey hotKey(controlOptionP, [&presses] { ++presses; });
  hotKey.setPaused(true);
  hotKey.setPaused(true);  // already unregistered: nothing more happens
  EXPECT_EQ(HotKeysController::registeredId(hotKey), std::nullopt);
  EXPECT_FALSE(HotKeysController::isAccepted(hotKey));
  hotKey.setPaused(false);
  hotKey.setPaused(false);  // already registered under the new id
  EXPECT_EQ(HotKeysController::registeredId(hotKey), firstId + 1);
  // The event handler appears once, since it stays installed through the pause.
  EXPECT_EQ(desktop->calls,
            (QStringList{reg(0), QStringLiteral("setEventHandler"), unreg(0), reg(1)}));

  EXPECT_EQ(send(firstId), HotKeysController::eventNotHandledErr);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(send(firstId + 1), HotKeysController::noErr);
  EXPECT_EQ(presses, 1);
}

// Kinds and results are written as plain numbers, which pins their values as well: 5 is a press, 6
// a release, 0 means handled and -9874 not handled. The count of presses stays at 1 after the
// first case, so a refused event must not run the handler.
TEST_F(HotKeysControllerTest, DispatchAnswersEachEvent) {
  int downs = 0;
  HotKey hotKey(controlOptionP, [&downs] { ++downs; });
  const struct {
    const char* name;
    std::optional<HotKeyEvent> event;
    std::int32_t status;
    int downsAfter;
  } cases[] = {
      {"key down", HotKeyEvent{{HotKeysController::signature, firstId}, 5}, 0, 1},
      {"key up without a handler", HotKeyEvent{{HotKeysController::signature, firstId}, 6}, -9874,
       1},
      {"another application's signature", HotKeyEvent{{0x41424344, firstId}, 5}, -9874, 1},
      {"an id never given out", HotKeyEvent{{HotKeysController::signature, 0}, 5}, -9874, 1},
      {"an unknown kind", HotKeyEvent{{HotKeysController::signature, firstId}, 7}, -9874, 1},
      {"no event", std::nullopt, -9874, 1},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(HotKeysController::handleEvent(each.event), each.status);
    EXPECT_EQ(downs, each.downsAfter);
  }

  int ups = 0;
  // The same release event that was refused above is handled as soon as a handler exists, without
  // a new registration.
  hotKey.setKeyUpHandler([&ups] { ++ups; });
  EXPECT_EQ(send(firstId, HotKeyEvent::releasedKind), HotKeysController::noErr);
  EXPECT_EQ(ups, 1);
}

TEST_F(HotKeysControllerTest, PausedHotKeyIgnoresEventsForItsOldId) {
  int downs = 0;
  HotKey hotKey(controlOptionP, [&downs] { ++downs; });
  hotKey.setPaused(true);
  EXPECT_EQ(send(firstId), HotKeysController::eventNotHandledErr);
  EXPECT_EQ(downs, 0);
}

// Here the events start at the desktop double and pass through the handler the controller
// installed there, a step that send() skips. The second argument, false, makes the event a
// release.
TEST_F(HotKeysControllerTest, DesktopEventsReachTheHandlers) {
  int downs = 0;
  int ups = 0;
  const HotKey hotKey(
      controlOptionP, [&downs] { ++downs; }, [&ups] { ++ups; });
  ASSERT_TRUE(desktop->press(HotKeyId{HotKeysController::signature, firstId}));
  ASSERT_TRUE(desktop->press(HotKeyId{HotKeysController::signature, firstId}, false));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
}

TEST_F(HotKeysControllerTest, RefusedRegistrationStaysSilentAndReleasesNothing) {
  // The refusal must be set before the hot key is created, because registration happens in its
  // constructor.
  desktop->refuse(controlOptionP.carbonKeyCode, controlOptionP.carbonModifiers);
  {
    const HotKey hotKey(controlOptionP);
    // An id is used up even when the desktop refuses, so having an id does not mean being
    // accepted; isAccepted() tells the two apart.
    EXPECT_EQ(HotKeysController::registeredId(hotKey), firstId);
    EXPECT_FALSE(HotKeysController::isAccepted(hotKey));
  }
  // Nothing was accepted, so no handler was installed and nothing is given back.
  EXPECT_EQ(desktop->calls, QStringList{reg(0)});
}

// The handler destroys the object it is stored in and then still uses its captured variables. This
// works only if the controller keeps the running handler alive until it returns, apart from the
// hot key.
TEST_F(HotKeysControllerTest, KeyDownHandlerMayDestroyItsOwnHotKey) {
  auto hotKey = std::make_unique<HotKey>(controlOptionP);
  int runs = 0;
  hotKey->setKeyDownHandler([&hotKey, &runs] {
    hotKey.reset();  // a new shortcut recorded while the menu opens replaces this one
    ++runs;
  });
  EXPECT_EQ(send(firstId), HotKeysController::noErr);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(hotKey, nullptr);
  // The id went with the hot key, so a late event for it is refused and does not reach the
  // destroyed object.
  EXPECT_EQ(send(firstId), HotKeysController::eventNotHandledErr);
}

TEST_F(HotKeysControllerTest, KeyDownHandlerMayPauseItsOwnHotKey) {
  // The lambda is built before the hot key it refers to, so it captures a pointer that is filled
  // in afterwards.
  HotKey* self = nullptr;
  HotKey hotKey(controlOptionP, [&self] { self->setPaused(true); });
  self = &hotKey;
  EXPECT_EQ(send(firstId), HotKeysController::noErr);
  EXPECT_TRUE(hotKey.isPaused());
  EXPECT_EQ(desktop->calls.last(), unreg(0));
}

}  // namespace
