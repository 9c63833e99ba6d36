/*
 * Follows a stored shortcut from its JSON text to a registered HotKey that opens the menu.
 * GlobalHotkeyLoader::load() works on a HotKey pointer owned by the caller: missing text leaves it
 * as it is, unreadable text clears it, and readable text replaces it. Creating and destroying a
 * HotKey shows up as register and unregister calls on the recording desktop service, which is how
 * the tests observe the order of these steps.
 */
#include "app/hotkey/global_hotkey_loader.h"

#include "app/hotkey/hot_keys_controller.h"
#include "base/settings/preferences.h"
#include "support/captured_log.h"
#include "support/in_memory_shared_preferences.h"
#include "support/recording_hotkey_service.h"
#include "support/recording_main_menu.h"

#include <gtest/gtest.h>

namespace {

// The flags 6144 are 0x1800, control (0x1000) plus option (0x800), in agreement with the two
// fields set to true.
const QString controlOptionP = QStringLiteral(
    R"({"function":false,"control":true,"command":false,"shift":false,"option":true,)"
    R"("capsLock":false,"carbonFlags":6144,"characters":"p","keyCode":35})");

class GlobalHotkeyLoaderTest : public testing::Test {
protected:
  std::shared_ptr<RecordingHotkeyService> desktop = std::make_shared<RecordingHotkeyService>();
  ActiveGlobalHotkeyService::Override installedDesktop{desktop};
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override installedMenu{menu};
  // Declared last and so destroyed first, while the recording desktop is still installed to take
  // the unregister call.
  std::unique_ptr<HotKey> shortcutHotkey;

  std::int32_t press(const HotKey& hotKey, std::uint32_t kind = HotKeyEvent::pressedKind) const {
    const auto id = HotKeysController::registeredId(hotKey);
    // An ASSERT cannot be used in a function that returns a value. If the id is missing, the event
    // goes out with id 0, which belongs to no hot key.
    EXPECT_TRUE(id);
    return HotKeysController::handleEvent(
        HotKeyEvent{HotKeyId{HotKeysController::signature, id.value_or(0)}, kind});
  }
};

TEST_F(GlobalHotkeyLoaderTest, StoredShortcutRegistersAndOpensTheMenu) {
  CapturedLog log;
  GlobalHotkeyLoader::load(shortcutHotkey, controlOptionP);
  EXPECT_EQ(log.text(), "");
  ASSERT_TRUE(shortcutHotkey);
  EXPECT_EQ(shortcutHotkey->keyCombo(), (KeyCombo{35, 6144}));
  // The second call is the installation of the event handler, which follows the first accepted
  // registration.
  ASSERT_EQ(desktop->calls.size(), 2);
  // Ids keep counting through the whole process, so the number after # depends on the tests run
  // before and is not compared.
  EXPECT_TRUE(desktop->calls.first().startsWith(QStringLiteral("register 35 6144 #")));

  EXPECT_EQ(press(*shortcutHotkey), HotKeysController::noErr);
  EXPECT_EQ(menu->calls(), QStringList{QStringLiteral("openMenuFromHotkey")});
  // The loader sets a key down handler but none for key up, so a release is reported as not
  // handled.
  EXPECT_EQ(press(*shortcutHotkey, HotKeyEvent::releasedKind),
            HotKeysController::eventNotHandledErr);
}

// The modifier fields are all true here while carbonFlags is 0, and the combination still comes
// out without modifiers.
TEST_F(GlobalHotkeyLoaderTest, OnlyKeyCodeAndCarbonFlagsMakeTheCombination) {
  GlobalHotkeyLoader::load(
      shortcutHotkey,
      QStringLiteral(R"({"function":true,"control":true,"command":true,"shift":true,)"
                     R"("option":true,"capsLock":true,"carbonFlags":0,"keyCode":122})"));
  ASSERT_TRUE(shortcutHotkey);
  EXPECT_EQ(shortcutHotkey->keyCombo(), (KeyCombo{122, 0}));
}

TEST_F(GlobalHotkeyLoaderTest, NothingStoredLeavesTheHotKeyAlone) {
  shortcutHotkey = std::make_unique<HotKey>(KeyCombo{1, 0});
  const HotKey* before = shortcutHotkey.get();
  CapturedLog log;
  GlobalHotkeyLoader::load(shortcutHotkey, std::nullopt);
  EXPECT_EQ(log.text(), "No global hotkey was saved in preferences. None set.\n");
  // Comparing the pointers shows that the same object stays, not an equal one built anew.
  EXPECT_EQ(shortcutHotkey.get(), before);
}

TEST_F(GlobalHotkeyLoaderTest, UnreadableShortcutClearsTheHotKey) {
  shortcutHotkey = std::make_unique<HotKey>(KeyCombo{1, 0});
  desktop->calls.clear();
  for (const QString& text :
       {QStringLiteral("{not json"), QStringLiteral(R"({"keyCode":35})"),
        QString(controlOptionP).replace(QStringLiteral(":35"), QStringLiteral(":-35"))}) {
    SCOPED_TRACE(text.toStdString());
    CapturedLog log;
    GlobalHotkeyLoader::load(shortcutHotkey, text);
    EXPECT_EQ(log.text(), "[E] No global hotkey loaded, could not be parsed!\n");
    EXPECT_EQ(shortcutHotkey, nullptr);
  }
  // The first text destroys the hot key and the other two find the pointer already empty, so three
  // failures give one unregister call.
  ASSERT_EQ(desktop->calls.size(), 1);
  EXPECT_TRUE(desktop->calls.first().startsWith(QStringLiteral("unregister #")));
}

TEST_F(GlobalHotkeyLoaderTest, NewHotKeyReplacesTheOldOneAfterRegistering) {
  shortcutHotkey = std::make_unique<HotKey>(KeyCombo{1, 0});
  const auto oldId = HotKeysController::registeredId(*shortcutHotkey);
  desktop->calls.clear();
  GlobalHotkeyLoader::load(shortcutHotkey, controlOptionP);
  // The new hot key is registered before the old one is given back. The event handler is already
  // installed from the first one, so no third call appears.
  ASSERT_EQ(desktop->calls.size(), 2);
  EXPECT_TRUE(desktop->calls[0].startsWith(QStringLiteral("register 35 6144 #")));
  EXPECT_EQ(desktop->calls[1], QStringLiteral("unregister #%1").arg(oldId.value_or(0)));
}

TEST_F(GlobalHotkeyLoaderTest, ReadsTheSharedPreferences) {
  Preferences& preferences = inMemorySharedPreferences();
  preferences.update(PreferenceName::globalHotkey, controlOptionP);
  GlobalHotkeyLoader::load(shortcutHotkey);
  // The preferences are shared, so the entry is removed before the assertions, where a failure
  // could leave the test early.
  preferences.update(PreferenceName::globalHotkey, std::nullopt);
  ASSERT_TRUE(shortcutHotkey);
  EXPECT_EQ(shortcutHotkey->keyCombo(), (KeyCombo{35, 6144}));
}

}  // namespace
