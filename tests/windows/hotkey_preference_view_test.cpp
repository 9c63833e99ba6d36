// Key presses are read by their X11 key symbols, where xcb exists (not on macOS).
#if defined(CORVANE_HAVE_XCB)

#include "windows/hotkey_preference_view.h"

#include "app/app.h"
#include "app/hotkey/hot_key.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "platform/global_hotkey_backend.h"
#include "platform/x11/x11_hotkey_service.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recording_hotkey_service.h"
#include "support/recording_main_menu.h"
#include "support/scoped_environment_variable.h"
#include "support/xvfb_display.h"
#include "windows/managed_windows.h"
#include "windows/preference_table.h"
#include "windows/preferences_window.h"
#include "x11_key_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString controlOptionPTitle = QStringLiteral(u"\u2303\u2325P");

const PreferenceRowSpec& shortcutSpec() {
  for (const PreferenceRowSpec& row : preferenceTabs().front().rows) {
    if (row.kind == PreferenceRowSpec::Kind::shortcut) {
      return row;
    }
  }
  throw std::logic_error("the General tab has no shortcut row");
}

void sendKey(QWidget* receiver, QKeyEvent event) {
  QApplication::sendEvent(receiver, &event);
}

void savePicture(QWidget& widget, const QString& name) {
  const QByteArray folder = qgetenv("CORVANE_PICTURES_DIR");
  if (!folder.isEmpty()) {
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
  }
}

// The preferences window with the real shortcut row over an App of the test's own.
class ShortcutRowTest : public testing::Test {
protected:
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override installedMenu{menu};
  App app;

  ShortcutRowTest() { Preferences::shared().update(PreferenceName::globalHotkey, std::nullopt); }
  ~ShortcutRowTest() override {
    app.setShortcutHotkey(nullptr);
    Preferences::shared().update(PreferenceName::globalHotkey, std::nullopt);
  }

  std::unique_ptr<PreferencesWindow> makeWindow() {
    return std::make_unique<PreferencesWindow>(
        [](PreferenceAction) {},
        [this](const PreferenceRowSpec& entry, QWidget* parent) {
          return new HotkeyPreferenceView(entry, app, parent);
        });
  }
  static HotkeyPreferenceView* rowOf(PreferencesWindow& window) {
    return window.findChild<HotkeyPreferenceView*>();
  }
  static std::optional<QString> stored() {
    return Preferences::shared().cachedString(PreferenceName::globalHotkey);
  }
};

class OffscreenShortcutRowTest : public ShortcutRowTest {
protected:
  std::shared_ptr<RecordingHotkeyService> desktop = std::make_shared<RecordingHotkeyService>();
  ActiveGlobalHotkeyService::Override installedDesktop{desktop};
};

TEST_F(OffscreenShortcutRowTest, ShowsItsTextsAndTheStateOfTheShortcut) {
  HotkeyPreferenceView row(shortcutSpec(), app);
  QStringList labels;
  for (const QLabel* label : row.findChildren<QLabel*>()) {
    labels << label->text();
  }
  EXPECT_EQ(labels,
            (QStringList{localized("prefs.global_shortcut"), localized("prefs.shortcut_desc")}));
  EXPECT_EQ(row.setShortcutButton()->text(), localized("prefs.shortcut_set"));
  EXPECT_EQ(row.clearShortcutButton()->text(), localized("prefs.shortcut_clear"));
  EXPECT_FALSE(row.clearShortcutButton()->isEnabled());

  row.setShortcutButton()->click();
  EXPECT_TRUE(row.isListening());
  EXPECT_EQ(row.setShortcutButton()->text(), localized("prefs.shortcut_listening"));
  savePicture(row, QStringLiteral("shortcut_row_listening.png"));
  row.recordKey(x11KeyPress(XK_p, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(row.setShortcutButton()->text(), controlOptionPTitle);
  EXPECT_TRUE(row.clearShortcutButton()->isEnabled());
  savePicture(row, QStringLiteral("shortcut_row_recorded.png"));

  // A row made later shows what was stored.
  HotkeyPreferenceView later(shortcutSpec(), app);
  EXPECT_EQ(later.setShortcutButton()->text(), controlOptionPTitle);
  EXPECT_TRUE(later.clearShortcutButton()->isEnabled());

  row.clearShortcutButton()->click();
  EXPECT_FALSE(row.isListening());
  EXPECT_EQ(row.setShortcutButton()->text(), localized("prefs.shortcut_set"));
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(app.shortcutHotkey(), nullptr);
}

TEST_F(OffscreenShortcutRowTest, TheWindowHandsEveryKeyToTheListeningRow) {
  const auto window = makeWindow();
  window->show();
  HotkeyPreferenceView* row = rowOf(*window);
  ASSERT_NE(row, nullptr);
  auto* checkbox = window->tabs()->widget(0)->findChild<QCheckBox*>();
  ASSERT_NE(checkbox, nullptr);
  const bool ticked = checkbox->isChecked();

  row->setShortcutButton()->click();
  EXPECT_EQ(window->focusWidget(), nullptr);
  // Even a key sent to one of the window's controls reaches the row, and the control never sees
  // it.
  sendKey(checkbox, x11KeyPress(XK_p, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(row->setShortcutButton()->text(), controlOptionPTitle);
  EXPECT_TRUE(stored());
  sendKey(checkbox, x11KeyPress(XK_space));
  sendKey(checkbox, QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, {}, 0, XK_space, 0, " "));
  EXPECT_EQ(checkbox->isChecked(), ticked);
  EXPECT_FALSE(row->isListening());
  EXPECT_EQ(stored(), std::nullopt);
  savePicture(*window, QStringLiteral("preferences_general_shortcut.png"));
}

// A widget that keeps the keys it was handed.
class KeyCatcher : public QWidget {
public:
  using QWidget::QWidget;
  int presses = 0;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++presses;
    event->accept();
  }
};

struct KeyRoute {
  const char* name;
  bool listening;          // the shortcut row listens
  bool inPreferences;      // the key goes to a control of the preferences window
  bool reachesTheControl;  // the control gets the key
  bool recorded;           // the key becomes the shortcut
};

void PrintTo(const KeyRoute& route, std::ostream* out) {
  *out << route.name;
}

class ShortcutRowKeyRoute : public OffscreenShortcutRowTest,
                            public testing::WithParamInterface<KeyRoute> {};

// Only the preferences window's own keys go to a listening row, and only while it listens.
TEST_P(ShortcutRowKeyRoute, TheKeyGoesWhereItBelongs) {
  const KeyRoute& route = GetParam();
  const auto window = makeWindow();
  window->show();
  auto* own = new KeyCatcher(window->tabs()->widget(0));
  KeyCatcher other;
  other.show();
  HotkeyPreferenceView* row = rowOf(*window);
  ASSERT_NE(row, nullptr);
  if (route.listening) {
    row->setShortcutButton()->click();
  }
  KeyCatcher* receiver = route.inPreferences ? own : &other;
  sendKey(receiver, x11KeyPress(XK_p, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(receiver->presses, route.reachesTheControl ? 1 : 0);
  EXPECT_EQ(stored().has_value(), route.recorded);
  EXPECT_EQ(row->isListening(), route.listening);
}

INSTANTIATE_TEST_SUITE_P(Routes, ShortcutRowKeyRoute,
                         testing::Values(KeyRoute{.name = "no_row_listens",
                                                  .listening = false,
                                                  .inPreferences = true,
                                                  .reachesTheControl = true,
                                                  .recorded = false},
                                         KeyRoute{.name = "listening_another_windows_key",
                                                  .listening = true,
                                                  .inPreferences = false,
                                                  .reachesTheControl = true,
                                                  .recorded = false},
                                         KeyRoute{.name = "listening_the_windows_own_key",
                                                  .listening = true,
                                                  .inPreferences = true,
                                                  .reachesTheControl = false,
                                                  .recorded = true}),
                         [](const testing::TestParamInfo<KeyRoute>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(OffscreenShortcutRowTest, SwitchingTabOrHidingTheWindowEndsListening) {
  const auto window = makeWindow();
  window->show();
  HotkeyPreferenceView* row = rowOf(*window);
  ASSERT_NE(row, nullptr);

  row->setShortcutButton()->click();
  window->tabs()->setCurrentIndex(1);
  EXPECT_FALSE(row->isListening());
  window->tabs()->setCurrentIndex(0);
  sendKey(window.get(), x11KeyPress(XK_p, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(row->setShortcutButton()->text(), localized("prefs.shortcut_set"));

  row->setShortcutButton()->click();
  window->hide();
  EXPECT_FALSE(row->isListening());
}

TEST_F(OffscreenShortcutRowTest, InstalledTheWindowsShortcutRowIsTheRecorder) {
  auto& factory = PreferencesWindowController::shortcutRowFactory();
  const auto before = factory;
  installShortcutRow();
  QWidget page;
  EXPECT_NE(qobject_cast<HotkeyPreferenceView*>(factory(shortcutSpec(), &page)), nullptr);
  factory = before;
}

// Presses keys the way a user would, through the XTest extension.
void typeKeys(const QString& keys) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
  ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool did not end";
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

TEST_F(ShortcutRowTest, RecordedOnX11TheCombinationOpensTheMenuFromAnywhere) {
  // Widgets on X11 look for a session bus, and without one libdbus would try to start one for
  // the virtual display; the test needs none, so it gets an address that leads nowhere.
  const ScopedEnvironmentVariable noSessionBus("DBUS_SESSION_BUS_ADDRESS",
                                               "unix:path=/nonexistent/corvane-test-bus");
  CORVANE_RUN_TEST_ON_XVFB();
  const auto service = makeGlobalHotkeyService();
  ASSERT_NE(dynamic_cast<X11HotkeyService*>(service.get()), nullptr);
  const ActiveGlobalHotkeyService::Override installed(service);
  const auto window = makeWindow();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(
      pumpEventsUntil([&window] { return window->isActiveWindow(); }, std::chrono::seconds(20)));
  HotkeyPreferenceView* row = rowOf(*window);
  ASSERT_NE(row, nullptr);

  // Typed into the window while the row listens, the combination is recorded.
  row->setShortcutButton()->click();
  typeKeys(QStringLiteral("ctrl+alt+p"));
  ASSERT_TRUE(pumpEventsUntil(
      [row] { return row->setShortcutButton()->text() != localized("prefs.shortcut_listening"); },
      std::chrono::seconds(20)));
  EXPECT_EQ(row->setShortcutButton()->text(), controlOptionPTitle);
  ASSERT_TRUE(stored());
  EXPECT_EQ(GlobalKeybindPreference::fromJson(stored())->keyCode, 35U);

  // From now on the desktop hands the combination to the hot key, not to the window.
  const auto menuOpened = [this](qsizetype times) {
    return pumpEventsUntil([this, times] { return menu->calls().size() == times; },
                           std::chrono::seconds(20));
  };
  typeKeys(QStringLiteral("ctrl+alt+p"));
  EXPECT_TRUE(menuOpened(1));
  EXPECT_EQ(menu->calls(), QStringList{QStringLiteral("openMenuFromHotkey")});

  // Recorded once more while listening goes on (the grab takes the typed keys now, so the press
  // is handed to the window as it would deliver it): the old grab goes, the new one works.
  sendKey(window.get(), x11KeyPress(XK_p, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(row->setShortcutButton()->text(), controlOptionPTitle);
  typeKeys(QStringLiteral("ctrl+alt+p"));
  EXPECT_TRUE(menuOpened(2));
}

}  // namespace

#endif
