/*
 * Opens a site's row menu, sends it one key press and compares the actions its callback received
 * with the action expected, along with whether the menu closed. The cases share one site and one
 * parent window, but each gets a newly rendered menu and an empty list of performed actions.
 */
#include "domain_list/row_menu.h"
#include "domain_list/row_menu_renderer.h"

#include "valet/demo/fake_valet_site.h"

#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The row menu's keys pressed on the open menu run the entry that shows them.
TEST(RowMenuKeysTest, TheShownShortcutsRunTheirEntriesWhileTheMenuIsOpen) {
  const FakeValetSite site(QStringLiteral("shop"), QStringLiteral("test"), false,
                           QStringLiteral("/srv/shop"), true, std::nullopt, QString());
  RowMenuContext context;
  context.availableVersions = {QStringLiteral("8.2")};
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Nothing here means the key must run no action and leave the menu open: Ctrl+Shift+F ends in
    // openInFinder, while Ctrl+F ends in an empty list.
    std::optional<DomainAction> action;
  } cases[] = {
      {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, DomainAction::openInFinder},
      {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, DomainAction::openInTerminal},
      {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, DomainAction::openInBrowser},
      {Qt::Key_F, Qt::ControlModifier, std::nullopt},  // the key without shift is none
  };
  QWidget window;
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
    std::vector<DomainAction> performed;
    std::unique_ptr<QMenu> menu(renderRowMenu(
        buildSiteMenu(site, context),
        [&performed](const RowMenuItem& item) { performed.push_back(*item.action); }, &window));
    // popup() returns at once, where exec() would block in its own event loop and the key press
    // below could not be sent.
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(menu->isVisible());

    QTest::keyClick(menu.get(), c.key, c.modifiers);

    if (c.action) {
      EXPECT_EQ(performed, std::vector<DomainAction>{*c.action});
      EXPECT_FALSE(menu->isVisible());
    } else {
      EXPECT_TRUE(performed.empty());
      EXPECT_TRUE(menu->isVisible());
    }
  }
}

}  // namespace
