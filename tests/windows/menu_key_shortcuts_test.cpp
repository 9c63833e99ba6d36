/*
 * Types keys on open menus and checks which entry they run. The fixture renders a menu from a
 * fixed state with a callback that records the chosen items instead of acting on them, and each
 * case opens the menu or its submenu, sends the keys as a keyboard would and compares the record.
 * A key that matches must run one item and close both menus; a key that matches nothing must leave
 * the menu open. The last test builds a small menu by hand to check the shortcut lookup directly:
 * which entries it skips, how it enters submenus and what a repeated install does.
 */
#include "windows/menu_key_shortcuts.h"

#include "menu/menu_outline.h"
#include "menu/menu_renderer.h"
#include "menu/menu_states.h"
#include "menu/status_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The cases name these fields in their initialisers, and C++ requires such names in declaration
// order, so moving a field means reordering the cases as well.
struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // Pressed in the first-aid submenu, open over the menu, instead of the menu itself.
  bool inSubmenu;
  // What the key runs, with its payload's text; none: nothing, and the menu stays open.
  std::optional<MenuAction> action;
  // When a case leaves this out, the payload's text is expected to be empty, which is still
  // compared. It plays no part when no action is expected.
  const char* payload = "";
};

// A key as a keyboard sends it: each modifier pressed on its own first, then the key with them
// held, then everything let go in the opposite order. Each event goes where the system sends it
// while a menu is open: to the open popup that holds the keyboard, and to none once it closed.
void typeAsAKeyboardDoes(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // The popup is looked up for each call because an earlier event may have closed the menu. With
  // no popup open the event is dropped.
  const auto send = [](auto&& sendTo) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      sendTo(popup);
    }
  };
  // The keypad modifier is not listed, as it has no key of its own: it reaches the menu only
  // through the modifiers sent with the main key.
  const std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
      {Qt::ControlModifier, Qt::Key_Control},
      {Qt::ShiftModifier, Qt::Key_Shift},
      {Qt::AltModifier, Qt::Key_Alt},
  };
  Qt::KeyboardModifiers held;
  std::vector<Qt::Key> pressed;
  for (const auto& [modifier, modifierKey] : modifierKeys) {
    if (modifiers.testFlag(modifier)) {
      // Added before the press is sent, so a modifier's own press already carries it: for
      // Ctrl+Shift the first event has Ctrl, the second Ctrl and Shift.
      held |= modifier;
      send([&](QWidget* popup) { QTest::keyPress(popup, modifierKey, held); });
      pressed.push_back(modifierKey);
    }
  }
  // Press and release both go to the popup found before the press. The full `modifiers` are passed
  // here rather than `held`, which would lose the keypad flag.
  send([&](QWidget* popup) { QTest::keyClick(popup, key, modifiers); });
  // Goes backwards, so Ctrl then Shift pressed means Shift then Ctrl let go. If the key closed the
  // menu, these releases reach nobody.
  for (auto each = pressed.rbegin(); each != pressed.rend(); ++each) {
    send([&](QWidget* popup) { QTest::keyRelease(popup, *each, held); });
  }
}

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

class MenuKeys : public testing::TestWithParam<KeyCase> {
protected:
  void SetUp() override {
    MenuState state = menu_states::idle();
    state.warningCount = 1;
    // The callback stands in for the application's own handling, so keys such as the one for
    // quitting can be tested without their effect.
    MenuRenderer::render(StatusMenu::populate(state, menu_outline::keyLocalizer()), menu,
                         [this](const MenuItem& item) { performed.push_back(item); });
    for (QAction* action : menu.actions()) {
      // An action's menu is null unless it opens a submenu. The match on "mi_other" relies on the
      // localizer given above leaving that key as the entry's text; a translated text would not be
      // found.
      if (action->menu() && action->text() == QLatin1String("mi_other")) {
        firstAid = action->menu();
      }
    }
    // A fatal failure in SetUp keeps GoogleTest from running the test body, which dereferences
    // this pointer.
    ASSERT_NE(firstAid, nullptr);
  }

  QMenu menu;
  // Points at a submenu of the rendered menu; the fixture does not delete it.
  QMenu* firstAid = nullptr;
  // Grows by one for each item run, in order, so a key that is handled twice shows up as two
  // entries.
  std::vector<MenuItem> performed;
};

// The keys a person presses on the open menu, as the entries show them.
TEST_P(MenuKeys, RunTheEntryThatShowsThemAsAClickWould) {
  const KeyCase& c = GetParam();
  // popup() returns at once, whereas exec() would wait for the menu to close before the keys could
  // be sent.
  menu.popup(QPoint(20, 20));
  if (c.inSubmenu) {
    // The parent menu stays open beneath, as it does when a person opens the submenu.
    firstAid->popup(QPoint(200, 20));
  }
  QMenu& pressedIn = c.inSubmenu ? *firstAid : menu;
  ASSERT_TRUE(pressedIn.isVisible());

  // The keys go to the active popup, so this has to be the menu the case means; otherwise the
  // result would say nothing about it.
  ASSERT_EQ(QApplication::activePopupWidget(), &pressedIn);
  typeAsAKeyboardDoes(c.key, c.modifiers);

  if (!c.action) {
    EXPECT_TRUE(performed.empty());
    EXPECT_TRUE(pressedIn.isVisible()) << "a key no enabled entry shows closed the menu";
    return;
  }
  // Exactly one: a shortcut that both Qt and the menu's own key handling acted on would count
  // twice.
  ASSERT_EQ(performed.size(), 1U);
  EXPECT_EQ(performed[0].action, c.action);
  EXPECT_EQ(menu_outline::payloadText(performed[0].payload), QString::fromUtf8(c.payload));
  // Both are checked whichever one had the keyboard, since a key pressed in the submenu has to
  // close its parent too.
  EXPECT_FALSE(menu.isVisible());
  EXPECT_FALSE(firstAid->isVisible());
}

// Ctrl with a digit picks a PHP version and Alt with a digit an extension. The linked version
// keeps its number although it is disabled: Ctrl+3 does nothing and Ctrl+4 still gives 7.4.
// Modifiers must match, so Ctrl+G opens the Composer folder while Shift+G updates its
// dependencies, and Q without Ctrl does nothing; the keypad flag alone is ignored, so Alt with
// keypad 1 still toggles intl. Keys reach across levels both ways: Ctrl+N runs a submenu entry
// from the menu, and Ctrl+Q runs a menu entry from the submenu.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    testing::Values(KeyCase{.name = "firstVersion",
                            .key = Qt::Key_1,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::switchToPhpVersion,
                            .payload = "8.3"},
                    KeyCase{.name = "fourthVersion",
                            .key = Qt::Key_4,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::switchToPhpVersion,
                            .payload = "7.4"},
                    // 8.1 is linked: its entry is disabled.
                    KeyCase{.name = "linkedVersion",
                            .key = Qt::Key_3,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = std::nullopt},
                    KeyCase{.name = "extension",
                            .key = Qt::Key_2,
                            .modifiers = Qt::AltModifier,
                            .inSubmenu = false,
                            .action = MenuAction::toggleExtension,
                            .payload = "imagick"},
                    KeyCase{.name = "keypadDigit",
                            .key = Qt::Key_1,
                            .modifiers = Qt::AltModifier | Qt::KeypadModifier,
                            .inSubmenu = false,
                            .action = MenuAction::toggleExtension,
                            .payload = "intl"},
                    KeyCase{.name = "phpInfo",
                            .key = Qt::Key_I,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::openPhpInfo},
                    KeyCase{.name = "domainList",
                            .key = Qt::Key_L,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::openDomainList},
                    KeyCase{.name = "composerFolder",
                            .key = Qt::Key_G,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::openGlobalComposerFolder},
                    KeyCase{.name = "composerUpdate",
                            .key = Qt::Key_G,
                            .modifiers = Qt::ShiftModifier,
                            .inSubmenu = false,
                            .action = MenuAction::updateGlobalComposerDependencies},
                    KeyCase{.name = "preferences",
                            .key = Qt::Key_Comma,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::openPrefs},
                    KeyCase{.name = "quit",
                            .key = Qt::Key_Q,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::terminateApp},
                    KeyCase{.name = "restartServices",
                            .key = Qt::Key_S,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = true,
                            .action = MenuAction::restartValetServices},
                    KeyCase{.name = "stopServices",
                            .key = Qt::Key_S,
                            .modifiers = Qt::ControlModifier | Qt::ShiftModifier,
                            .inSubmenu = true,
                            .action = MenuAction::stopValetServices},
                    KeyCase{.name = "reloadFromItsSubmenu",
                            .key = Qt::Key_R,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = true,
                            .action = MenuAction::reloadCorvaneMenuInForeground},
                    KeyCase{.name = "submenuKeyFromTheMenu",
                            .key = Qt::Key_N,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = MenuAction::restartNginx},
                    KeyCase{.name = "menuKeyFromASubmenu",
                            .key = Qt::Key_Q,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = true,
                            .action = MenuAction::terminateApp},
                    KeyCase{.name = "noSuchShortcut",
                            .key = Qt::Key_9,
                            .modifiers = Qt::ControlModifier,
                            .inSubmenu = false,
                            .action = std::nullopt},
                    KeyCase{.name = "noSuchExtension",
                            .key = Qt::Key_9,
                            .modifiers = Qt::AltModifier,
                            .inSubmenu = false,
                            .action = std::nullopt},
                    KeyCase{.name = "extensionFromTheSubmenu",
                            .key = Qt::Key_2,
                            .modifiers = Qt::AltModifier,
                            .inSubmenu = true,
                            .action = MenuAction::toggleExtension,
                            .payload = "imagick"},
                    KeyCase{.name = "plainLetter",
                            .key = Qt::Key_Q,
                            .modifiers = Qt::NoModifier,
                            .inSubmenu = false,
                            .action = std::nullopt},
                    KeyCase{.name = "arrow",
                            .key = Qt::Key_Down,
                            .modifiers = Qt::NoModifier,
                            .inSubmenu = false,
                            .action = std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(MenuKeyShortcutsTest, AMenuIsWatchedOnceAndOnlyEnabledVisibleEntriesAnswer) {
  QMenu menu;
  MenuKeyShortcuts::install(menu);
  MenuKeyShortcuts::install(menu);
  // The watcher is a child of the menu it serves, and the second install() must find it there. A
  // second watcher could run an entry twice for one key.
  EXPECT_EQ(menu.findChildren<MenuKeyShortcuts*>().size(), 1);

  int triggered = 0;
  // Three entries share this sequence. The two that come first cannot be used, so a lookup that
  // stopped at the first match would give the wrong one.
  const QKeySequence keys(QStringLiteral("Ctrl+K"));
  // The entries are added after install(), so the shortcuts have to be looked up when a key
  // arrives and not collected beforehand.
  QAction* hidden = menu.addAction(QStringLiteral("Hidden"));
  hidden->setShortcut(keys);
  hidden->setVisible(false);
  QAction* disabled = menu.addAction(QStringLiteral("Disabled"));
  disabled->setShortcut(keys);
  disabled->setEnabled(false);
  QMenu* submenu = menu.addMenu(QStringLiteral("More"));
  QAction* nested = submenu->addAction(QStringLiteral("Nested"));
  nested->setShortcut(keys);
  QObject::connect(nested, &QAction::triggered, [&triggered] { ++triggered; });
  // The lookup passes over the hidden and the disabled entry and goes down into the submenu, which
  // has not been opened.
  EXPECT_EQ(MenuKeyShortcuts::entryFor(menu, keys), nested);

  menu.popup(QPoint(10, 10));
  // Sent straight to the top menu, so the nested entry has to be run from its parent.
  QTest::keyClick(&menu, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(triggered, 1);
  EXPECT_FALSE(menu.isVisible());

  // Only the entry that opens the submenu is disabled and `nested` itself is left alone, so the
  // lookup has to stop at a disabled parent.
  submenu->menuAction()->setEnabled(false);
  EXPECT_EQ(MenuKeyShortcuts::entryFor(menu, keys), nullptr);
  // In Qt an entry without a shortcut has an empty sequence, so an empty one must not count as a
  // match.
  EXPECT_EQ(MenuKeyShortcuts::entryFor(menu, QKeySequence()), nullptr);
}

}  // namespace
