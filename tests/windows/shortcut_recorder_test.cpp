// Key presses are read by their X11 key symbols, where xcb exists (not on macOS).
#if defined(CORVANE_HAVE_XCB)

#include "windows/shortcut_recorder.h"

#include "app/app.h"
#include "app/hotkey/hot_key.h"
#include "app/hotkey/hot_keys_controller.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "support/captured_log.h"
#include "support/qt_printers.h"
#include "support/recording_hotkey_service.h"
#include "support/recording_main_menu.h"
#include "x11_key_events.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

using Outcome = ShortcutRecorder::KeyOutcome;
using State = ShortcutRecorder::State;

// Qt's control and alt modifiers stand for the control and option keys: the P tests expect them
// back as the JSON fields "control" and "option".
constexpr Qt::KeyboardModifiers controlOption = Qt::ControlModifier | Qt::AltModifier;

// A desktop that, as the Mac's does, refuses a combination while it is registered already.
class HeldRefusingHotkeyService : public RecordingHotkeyService {
public:
  // The base runs first, so an attempt is written to its call list even when it is then refused;
  // tests rely on that to see refused registrations. The held combinations are then compared
  // whatever id they carry, so a second hot key with the same key code and modifiers gets false.
  bool registerHotkey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyId id) override {
    const bool free = RecordingHotkeyService::registerHotkey(keyCode, carbonModifiers, id);
    for (const auto& [heldId, combination] : held) {
      if (combination == std::pair{keyCode, carbonModifiers}) {
        return false;
      }
    }
    // Only a registration that went through is held. One that the base refuses, as after
    // refuse(35, 6144), leaves no entry behind.
    if (free) {
      held[id.id] = {keyCode, carbonModifiers};
    }
    return free;
  }
  // Dropping the entry makes the combination available again. Without it, recording the same keys
  // twice would be refused even when the first hot key had been released properly.
  void unregisterHotkey(HotKeyId id) override {
    RecordingHotkeyService::unregisterHotkey(id);
    held.erase(id.id);
  }

private:
  // Hot key id to its key code and modifiers, for the registrations in force now.
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> held;
};

// Drives a recorder against a recording desktop and menu instead of the real ones. The member
// order matters: both overrides are in place before the app and the recorder are built, and are
// taken away only after those two are destroyed. Preferences are shared by the whole process, so
// the stored shortcut is emptied on both sides of a test.
class ShortcutRecorderTest : public testing::Test {
protected:
  std::shared_ptr<HeldRefusingHotkeyService> desktop =
      std::make_shared<HeldRefusingHotkeyService>();
  ActiveGlobalHotkeyService::Override installedDesktop{desktop};
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override installedMenu{menu};
  // The id the next new hot key is expected to get. The count carries on from test to test within
  // one process, so expectations are written relative to it instead of with fixed ids.
  std::uint32_t firstId = HotKeysController::hotKeysCount() + 1;
  App app;
  ShortcutRecorder recorder{app};

  ShortcutRecorderTest() { store(std::nullopt); }
  ~ShortcutRecorderTest() override {
    // Released here in the body, while the members still exist, so that the unregistering reaches
    // this test's desktop.
    app.setShortcutHotkey(nullptr);
    store(std::nullopt);
  }

  // No value removes the preference, which stored() then reads as nullopt; this differs from
  // storing an empty text.
  static void store(const std::optional<QString>& text) {
    Preferences::shared().update(PreferenceName::globalHotkey,
                                 text ? std::optional<PreferenceValue>(*text) : std::nullopt);
  }
  static std::optional<QString> stored() {
    return Preferences::shared().cachedString(PreferenceName::globalHotkey);
  }
  // Gives an empty object when nothing is stored or the text is no JSON object, so a comparison
  // fails plainly instead of crashing.
  static QJsonObject storedObject() {
    return QJsonDocument::fromJson(stored().value_or(QString()).toUtf8()).object();
  }
  // Hands the event straight to the recorder, with no window or focus involved. It is a first
  // press, not a repeat, with no X state.
  Outcome press(std::uint32_t keysym, Qt::KeyboardModifiers modifiers = {}) {
    return recorder.keyPressed(x11KeyPress(keysym, modifiers));
  }
  // Builds the line the desktop notes for a registration. The offset counts hot keys made since
  // the test began: with firstId 8, reg(1) is "register 35 6144 #9". The defaults are the key code
  // and flags of control+option+P.
  QString reg(std::uint32_t offset, std::uint32_t keyCode = 35, std::uint32_t flags = 6144) const {
    return QStringLiteral("register %1 %2 #%3").arg(keyCode).arg(flags).arg(firstId + offset);
  }
  QString unreg(std::uint32_t offset) const {
    return QStringLiteral("unregister #%1").arg(firstId + offset);
  }
  // Presses the registered shortcut on the desktop; whether the key-down action ran.
  bool shortcutOpensTheMenu() {
    const HotKey* hotKey = app.shortcutHotkey();
    if (hotKey == nullptr) {
      return false;
    }
    // The menu's calls add up over a test, so the count before the press is needed to tell a new
    // call from an earlier one.
    const auto before = menu->calls().size();
    // A hot key without a registered id is pressed as id 0, which lies below firstId and so
    // matches no hot key of this test.
    desktop->press(HotKeyId{HotKeysController::signature,
                            HotKeysController::registeredId(*hotKey).value_or(0)});
    // Exactly one more call is required, so an action that runs twice fails too. The size check
    // also keeps last() from being called on an empty list.
    return menu->calls().size() == before + 1 &&
           menu->calls().last() == QStringLiteral("openMenuFromHotkey");
  }
};

// One key press while listening: what it did, where the recorder is afterwards and what its
// button shows (empty: the listening title).
struct KeyCase {
  // Ends the test's name, so it must be unique in the table and made of letters, digits or
  // underscores.
  const char* name;
  std::uint32_t keysym;
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat;
  // Native modifier bits. Caps lock has to come this way because Qt has no keyboard modifier for
  // it.
  std::uint32_t xState;
  Outcome outcome;
  // Compared only for recorded keys; the other outcomes are checked against localized titles.
  const char16_t* title;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Failures then show the case name instead of raw bytes.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

// Each case gets its own app, recorder and emptied preference, so no row depends on the one before
// it.
class ShortcutRecorderKeyTest : public ShortcutRecorderTest,
                                public testing::WithParamInterface<KeyCase> {};

// Grouped by outcome. A letter needs control, option or command to be recorded, while the function
// keys here pass alone or with shift. Escape and space cancel with modifiers as well as without.
// Titles put the modifier signs first, in the order control, option, command, shift; the return
// sign carries U+FE0E, which asks for its text form instead of an emoji. The initializers must
// follow the order of the fields.
const KeyCase keyCases[] = {
    {.name = "ControlOptionP",
     .keysym = XK_p,
     .modifiers = controlOption,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::recorded,
     .title = u"\u2303\u2325P"},
    {.name = "CommandShiftK",
     .keysym = XK_K,
     .modifiers = Qt::MetaModifier | Qt::ShiftModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::recorded,
     .title = u"\u2318\u21E7K"},
    {.name = "AllFourModifiers",
     .keysym = XK_A,
     .modifiers = controlOption | Qt::MetaModifier | Qt::ShiftModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::recorded,
     .title = u"\u2303\u2325\u2318\u21E7A"},
    {.name = "CapsLockOn",
     .keysym = XK_p,
     .modifiers = controlOption,
     .autoRepeat = false,
     .xState = xLockMask,
     .outcome = Outcome::recorded,
     .title = u"\u2303\u2325\u21EAP"},
    {.name = "ControlOptionReturn",
     .keysym = XK_Return,
     .modifiers = controlOption,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::recorded,
     .title = u"\u2303\u2325\u21A9\uFE0E"},
    {.name = "F5Alone",
     .keysym = XK_F5,
     .modifiers = {},
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::recorded,
     .title = u"F5"},
    {.name = "ShiftF12",
     .keysym = XK_F12,
     .modifiers = Qt::ShiftModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::recorded,
     .title = u"\u21E7F12"},
    {.name = "Escape",
     .keysym = XK_Escape,
     .modifiers = {},
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::cancelled,
     .title = u""},
    {.name = "ControlEscape",
     .keysym = XK_Escape,
     .modifiers = Qt::ControlModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::cancelled,
     .title = u""},
    {.name = "Space",
     .keysym = XK_space,
     .modifiers = {},
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::cancelled,
     .title = u""},
    {.name = "CommandShiftSpace",
     .keysym = XK_space,
     .modifiers = Qt::MetaModifier | Qt::ShiftModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::cancelled,
     .title = u""},
    {.name = "ReturnAlone",
     .keysym = XK_Return,
     .modifiers = {},
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "TabAlone",
     .keysym = XK_Tab,
     .modifiers = {},
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "LetterAlone",
     .keysym = XK_a,
     .modifiers = {},
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "ShiftLetter",
     .keysym = XK_A,
     .modifiers = Qt::ShiftModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "ShiftTab",
     .keysym = XK_ISO_Left_Tab,
     .modifiers = Qt::ShiftModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "ControlKeyItself",
     .keysym = XK_Control_L,
     .modifiers = {},
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "OptionKeyWhileControlIsHeld",
     .keysym = XK_Alt_L,
     .modifiers = Qt::ControlModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "HeldDownRepeat",
     .keysym = XK_p,
     .modifiers = controlOption,
     .autoRepeat = true,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
    {.name = "KeyNoShortcutHas",
     .keysym = XK_exclam,
     .modifiers = Qt::ControlModifier | Qt::ShiftModifier,
     .autoRepeat = false,
     .xState = 0,
     .outcome = Outcome::ignored,
     .title = u""},
};

// With the prefix left empty, a case is named like
// ShortcutRecorderKeyTest.KeyWhileListening/ControlOptionP, which is what a test filter has to
// match.
INSTANTIATE_TEST_SUITE_P(, ShortcutRecorderKeyTest, testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ShortcutRecorderKeyTest, KeyWhileListening) {
  const KeyCase& keyCase = GetParam();
  // Needed for every row: outside listening a key is ignored, so the recorded and cancelled rows
  // would fail.
  recorder.startListening();
  EXPECT_EQ(recorder.keyPressed(
                x11KeyPress(keyCase.keysym, keyCase.modifiers, keyCase.autoRepeat, keyCase.xState)),
            keyCase.outcome);
  // No length is passed, so the text is read up to its terminating zero; an empty title gives an
  // empty string.
  const QString title = QString::fromUtf16(keyCase.title);
  switch (keyCase.outcome) {
    case Outcome::recorded:
      // Listening goes on after a recorded key.
      EXPECT_EQ(recorder.state(), State::listening);
      EXPECT_EQ(recorder.buttonTitle(), title);
      // An assertion that ends the test, because the next line dereferences what is decoded from
      // the stored text.
      ASSERT_TRUE(stored());
      // The title is worked out again from the stored JSON, which shows that the saved form holds
      // enough to rebuild what the button displays.
      EXPECT_EQ(GlobalKeybindPreference::fromJson(stored())->description(), title);
      EXPECT_TRUE(recorder.clearEnabled());
      EXPECT_TRUE(shortcutOpensTheMenu());
      break;
    case Outcome::cancelled:
      EXPECT_EQ(recorder.state(), State::cleared);
      EXPECT_EQ(recorder.buttonTitle(), localized("prefs.shortcut_set"));
      EXPECT_EQ(stored(), std::nullopt);
      EXPECT_EQ(app.shortcutHotkey(), nullptr);
      break;
    case Outcome::ignored:
    // No row expects a refusal; the label only completes the switch. The empty call list below
    // shows that an ignored key never gets as far as a registration attempt.
    case Outcome::refused:
      EXPECT_EQ(recorder.state(), State::listening);
      EXPECT_EQ(recorder.buttonTitle(), localized("prefs.shortcut_listening"));
      EXPECT_EQ(stored(), std::nullopt);
      EXPECT_EQ(app.shortcutHotkey(), nullptr);
      EXPECT_EQ(desktop->calls, QStringList());
      break;
  }
}

TEST_F(ShortcutRecorderTest, ControlOptionPIsStoredAndRegistered) {
  recorder.loadShortcut();
  EXPECT_EQ(recorder.buttonTitle(), localized("prefs.shortcut_set"));
  EXPECT_FALSE(recorder.clearEnabled());
  recorder.startListening();
  ASSERT_EQ(press(XK_p, controlOption), Outcome::recorded);

  // JSON objects compare by content, so the order of the fields doesn't matter. The flags are the
  // Carbon masks added up: 4096 for control and 2048 for option make 6144. The character is stored
  // in lower case although the title shows a capital P.
  EXPECT_EQ(storedObject(), (QJsonObject{{"function", false},
                                         {"control", true},
                                         {"command", false},
                                         {"shift", false},
                                         {"option", true},
                                         {"capsLock", false},
                                         {"carbonFlags", 6144},
                                         {"characters", "p"},
                                         {"keyCode", 35}}));
  EXPECT_EQ(recorder.buttonTitle(), QStringLiteral(u"\u2303\u2325P"));
  ASSERT_NE(app.shortcutHotkey(), nullptr);
  EXPECT_EQ(app.shortcutHotkey()->keyCombo(), (KeyCombo{35, 6144}));
  // The event handler is expected after the first registration; the tests that record a second key
  // expect no further one.
  EXPECT_EQ(desktop->calls, (QStringList{reg(0), QStringLiteral("setEventHandler")}));
  EXPECT_TRUE(shortcutOpensTheMenu());
}

TEST_F(ShortcutRecorderTest, KeysOutsideListeningDoNothing) {
  recorder.loadShortcut();
  // Tried both before listening has ever begun and after it was stopped, since either state must
  // leave the key alone.
  EXPECT_EQ(press(XK_p, controlOption), Outcome::ignored);
  EXPECT_EQ(press(XK_Escape), Outcome::ignored);
  recorder.startListening();
  recorder.stopListening();
  EXPECT_EQ(press(XK_p, controlOption), Outcome::ignored);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(desktop->calls, QStringList());
}

TEST_F(ShortcutRecorderTest, TheSameCombinationAgainIsReleasedBeforeItIsRegistered) {
  recorder.startListening();
  ASSERT_EQ(press(XK_p, controlOption), Outcome::recorded);
  ASSERT_EQ(press(XK_p, controlOption), Outcome::recorded);
  // The order is the point: this desktop refuses a combination that is still held, so registering
  // before releasing would turn the second press into a refusal. The new hot key gets a fresh id
  // even though its keys are the same.
  EXPECT_EQ(desktop->calls,
            (QStringList{reg(0), QStringLiteral("setEventHandler"), unreg(0), reg(1)}));
  EXPECT_EQ(recorder.buttonTitle(), QStringLiteral(u"\u2303\u2325P"));
  EXPECT_TRUE(stored());
  EXPECT_TRUE(shortcutOpensTheMenu());
}

TEST_F(ShortcutRecorderTest, ASecondCombinationReplacesTheFirst) {
  recorder.startListening();
  ASSERT_EQ(press(XK_p, controlOption), Outcome::recorded);
  ASSERT_EQ(press(XK_o, Qt::MetaModifier), Outcome::recorded);
  // The new hot key is command+O, key code 31 with the command mask 256, under the next id.
  EXPECT_EQ(desktop->calls,
            (QStringList{reg(0), QStringLiteral("setEventHandler"), unreg(0), reg(1, 31, 256)}));
  EXPECT_EQ(storedObject().value("keyCode").toInt(), 31);
  EXPECT_EQ(app.shortcutHotkey()->keyCombo(), (KeyCombo{31, 256}));
  EXPECT_TRUE(shortcutOpensTheMenu());
}

TEST_F(ShortcutRecorderTest, ARefusedCombinationShowsAndStoresNoShortcut) {
  // Makes the desktop turn down control+option+P itself, although no other hot key holds it.
  desktop->refuse(35, 6144);
  recorder.startListening();
  // Recorded first so that there is a working shortcut to lose when the next one is refused.
  ASSERT_EQ(press(XK_o, Qt::MetaModifier), Outcome::recorded);
  ASSERT_EQ(press(XK_p, controlOption), Outcome::refused);
  // The one held before is gone too: the row shows what is in force.
  EXPECT_EQ(desktop->calls,
            (QStringList{reg(0, 31, 256), QStringLiteral("setEventHandler"), unreg(0), reg(1)}));
  // Unlike a recorded key, a refused one also ends listening.
  EXPECT_EQ(recorder.state(), State::cleared);
  EXPECT_EQ(recorder.buttonTitle(), localized("prefs.shortcut_set"));
  EXPECT_FALSE(recorder.clearEnabled());
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(app.shortcutHotkey(), nullptr);
}

TEST_F(ShortcutRecorderTest, EscapeEndsListeningWithALogLine) {
  recorder.startListening();
  // Set up before the press, so that the line logged by the cancelling key is caught.
  CapturedLog log;
  EXPECT_EQ(press(XK_Escape), Outcome::cancelled);
  EXPECT_NE(log.text().find("A blacklisted key was pressed, canceling listen!"), std::string::npos);
  // A combination that would otherwise be recorded shows that listening really has ended.
  EXPECT_EQ(press(XK_p, controlOption), Outcome::ignored);
}

TEST_F(ShortcutRecorderTest, AStoredShortcutShowsUntilListeningRemovesIt) {
  // The same fields and values that recording control+option+P writes.
  store(QStringLiteral(R"({"function":false,"control":true,"command":false,"shift":false,)"
                       R"("option":true,"capsLock":false,"carbonFlags":6144,"characters":"p",)"
                       R"("keyCode":35})"));
  // Set by hand because loading the shortcut only shows what is stored: the call list below holds
  // a single registration, the one made here.
  app.setShortcutHotkey(std::make_unique<HotKey>(KeyCombo{35, 6144}));
  recorder.loadShortcut();
  EXPECT_EQ(recorder.state(), State::recorded);
  EXPECT_EQ(recorder.buttonTitle(), QStringLiteral(u"\u2303\u2325P"));
  EXPECT_TRUE(recorder.clearEnabled());

  // Starting to listen is enough to delete the preference and release the hot key, before any key
  // is pressed. The old shortcut therefore can't fire while a new one is being chosen.
  recorder.startListening();
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(app.shortcutHotkey(), nullptr);
  EXPECT_EQ(desktop->calls, (QStringList{reg(0), QStringLiteral("setEventHandler"), unreg(0)}));
  EXPECT_EQ(recorder.buttonTitle(), localized("prefs.shortcut_listening"));
  // Clearing is offered while listening even though nothing is stored any more.
  EXPECT_TRUE(recorder.clearEnabled());
}

TEST_F(ShortcutRecorderTest, AnUndecodableStoredValueShowsNoShortcutAndStaysStored) {
  // One text that isn't JSON at all, and one that is valid JSON but lacks fields such as the key
  // code.
  for (const QString& text :
       {QStringLiteral("{not json"), QStringLiteral(R"({"control":true,"carbonFlags":4096})")}) {
    store(text);
    recorder.loadShortcut();
    EXPECT_EQ(recorder.state(), State::cleared) << text.toStdString();
    EXPECT_EQ(recorder.buttonTitle(), localized("prefs.shortcut_set"));
    EXPECT_FALSE(recorder.clearEnabled());
    // Loading must not write: the text it can't decode is left exactly as it was.
    EXPECT_EQ(stored(), text);
  }
}

TEST_F(ShortcutRecorderTest, LeavingTheTabEndsListeningAndKeepsWhatWasRecorded) {
  recorder.startListening();
  recorder.stopListening();
  // Listening removed the shortcut, so the button no longer asks for a key but offers to set one.
  EXPECT_EQ(recorder.state(), State::cleared);
  EXPECT_EQ(recorder.buttonTitle(), localized("prefs.shortcut_set"));

  // The second half records a key before stopping, so the recorder ends as recorded, with the hot
  // key still registered, instead of as cleared.
  recorder.startListening();
  ASSERT_EQ(press(XK_p, controlOption), Outcome::recorded);
  recorder.stopListening();
  EXPECT_EQ(recorder.state(), State::recorded);
  EXPECT_EQ(recorder.buttonTitle(), QStringLiteral(u"\u2303\u2325P"));
  EXPECT_TRUE(stored());
  EXPECT_TRUE(shortcutOpensTheMenu());
}

TEST_F(ShortcutRecorderTest, ClearingWithNothingStoredChangesOnlyTheTitle) {
  recorder.loadShortcut();
  int changes = 0;
  // Installed after loading, so only changes caused by clear() are counted.
  recorder.setChangeHandler([&changes] { ++changes; });
  recorder.clear();
  // The handler runs once even though there was nothing to remove.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(recorder.state(), State::cleared);
  EXPECT_FALSE(recorder.clearEnabled());
  // With no hot key in force, clearing has nothing to unregister, so the desktop isn't called.
  EXPECT_EQ(desktop->calls, QStringList());
}

}  // namespace

#endif
