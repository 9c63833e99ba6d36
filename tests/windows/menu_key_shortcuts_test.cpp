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

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // Pressed in the first-aid submenu, open over the menu, instead of the menu itself.
  bool inSubmenu;
  // What the key runs, with its payload's text; none: nothing, and the menu stays open.
  std::optional<MenuAction> action;
  const char* payload = "";
};

// A key as a keyboard sends it: each modifier pressed on its own first, then the key with them
// held, then everything let go in the opposite order. Each event goes where the system sends it
// while a menu is open: to the open popup that holds the keyboard, and to none once it closed.
void typeAsAKeyboardDoes(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  const auto send = [](auto&& sendTo) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      sendTo(popup);
    }
  };
  const std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
      {Qt::ControlModifier, Qt::Key_Control},
      {Qt::ShiftModifier, Qt::Key_Shift},
      {Qt::AltModifier, Qt::Key_Alt},
  };
  Qt::KeyboardModifiers held;
  std::vector<Qt::Key> pressed;
  for (const auto& [modifier, modifierKey] : modifierKeys) {
    if (modifiers.testFlag(modifier)) {
      held |= modifier;
      send([&](QWidget* popup) { QTest::keyPress(popup, modifierKey, held); });
      pressed.push_back(modifierKey);
    }
  }
  send([&](QWidget* popup) { QTest::keyClick(popup, key, modifiers); });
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
    MenuRenderer::render(StatusMenu::populate(state, menu_outline::keyLocalizer()), menu,
                         [this](const MenuItem& item) { performed.push_back(item); });
    for (QAction* action : menu.actions()) {
      if (action->menu() && action->text() == QLatin1String("mi_other")) {
        firstAid = action->menu();
      }
    }
    ASSERT_NE(firstAid, nullptr);
  }

  QMenu menu;
  QMenu* firstAid = nullptr;
  std::vector<MenuItem> performed;
};

// The keys a person presses on the open menu, as the entries show them.
TEST_P(MenuKeys, RunTheEntryThatShowsThemAsAClickWould) {
  const KeyCase& c = GetParam();
  menu.popup(QPoint(20, 20));
  if (c.inSubmenu) {
    firstAid->popup(QPoint(200, 20));
  }
  QMenu& pressedIn = c.inSubmenu ? *firstAid : menu;
  ASSERT_TRUE(pressedIn.isVisible());

  ASSERT_EQ(QApplication::activePopupWidget(), &pressedIn);
  typeAsAKeyboardDoes(c.key, c.modifiers);

  if (!c.action) {
    EXPECT_TRUE(performed.empty());
    EXPECT_TRUE(pressedIn.isVisible()) << "a key no enabled entry shows closed the menu";
    return;
  }
  ASSERT_EQ(performed.size(), 1U);
  EXPECT_EQ(performed[0].action, c.action);
  EXPECT_EQ(menu_outline::payloadText(performed[0].payload), QString::fromUtf8(c.payload));
  EXPECT_FALSE(menu.isVisible());
  EXPECT_FALSE(firstAid->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    testing::Values(
        KeyCase{"firstVersion", Qt::Key_1, Qt::ControlModifier, false,
                MenuAction::switchToPhpVersion, "8.3"},
        KeyCase{"fourthVersion", Qt::Key_4, Qt::ControlModifier, false,
                MenuAction::switchToPhpVersion, "7.4"},
        // 8.1 is linked: its entry is disabled.
        KeyCase{"linkedVersion", Qt::Key_3, Qt::ControlModifier, false, std::nullopt},
        KeyCase{"extension", Qt::Key_2, Qt::AltModifier, false, MenuAction::toggleExtension,
                "imagick"},
        KeyCase{"keypadDigit", Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier, false,
                MenuAction::toggleExtension, "intl"},
        KeyCase{"phpInfo", Qt::Key_I, Qt::ControlModifier, false, MenuAction::openPhpInfo},
        KeyCase{"domainList", Qt::Key_L, Qt::ControlModifier, false, MenuAction::openDomainList},
        KeyCase{"composerFolder", Qt::Key_G, Qt::ControlModifier, false,
                MenuAction::openGlobalComposerFolder},
        KeyCase{"composerUpdate", Qt::Key_G, Qt::ShiftModifier, false,
                MenuAction::updateGlobalComposerDependencies},
        KeyCase{"preferences", Qt::Key_Comma, Qt::ControlModifier, false, MenuAction::openPrefs},
        KeyCase{"quit", Qt::Key_Q, Qt::ControlModifier, false, MenuAction::terminateApp},
        KeyCase{"restartServices", Qt::Key_S, Qt::ControlModifier, true,
                MenuAction::restartValetServices},
        KeyCase{"stopServices", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, true,
                MenuAction::stopValetServices},
        KeyCase{"reloadFromItsSubmenu", Qt::Key_R, Qt::ControlModifier, true,
                MenuAction::reloadCorvaneMenuInForeground},
        KeyCase{"submenuKeyFromTheMenu", Qt::Key_N, Qt::ControlModifier, false,
                MenuAction::restartNginx},
        KeyCase{"menuKeyFromASubmenu", Qt::Key_Q, Qt::ControlModifier, true,
                MenuAction::terminateApp},
        KeyCase{"noSuchShortcut", Qt::Key_9, Qt::ControlModifier, false, std::nullopt},
        KeyCase{"noSuchExtension", Qt::Key_9, Qt::AltModifier, false, std::nullopt},
        KeyCase{"extensionFromTheSubmenu", Qt::Key_2, Qt::AltModifier, true,
                MenuAction::toggleExtension, "imagick"},
        KeyCase{"plainLetter", Qt::Key_Q, Qt::NoModifier, false, std::nullopt},
        KeyCase{"arrow", Qt::Key_Down, Qt::NoModifier, false, std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(MenuKeyShortcutsTest, AMenuIsWatchedOnceAndOnlyEnabledVisibleEntriesAnswer) {
  QMenu menu;
  MenuKeyShortcuts::install(menu);
  MenuKeyShortcuts::install(menu);
  EXPECT_EQ(menu.findChildren<MenuKeyShortcuts*>().size(), 1);

  int triggered = 0;
  const QKeySequence keys(QStringLiteral("Ctrl+K"));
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
  EXPECT_EQ(MenuKeyShortcuts::entryFor(menu, keys), nested);

  menu.popup(QPoint(10, 10));
  QTest::keyClick(&menu, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(triggered, 1);
  EXPECT_FALSE(menu.isVisible());

  submenu->menuAction()->setEnabled(false);
  EXPECT_EQ(MenuKeyShortcuts::entryFor(menu, keys), nullptr);
  EXPECT_EQ(MenuKeyShortcuts::entryFor(menu, QKeySequence()), nullptr);
}

}  // namespace
