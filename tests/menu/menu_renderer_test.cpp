/*
 * Checks that a rendered QMenu shows the same content as the tree of menu items it was built from,
 * and that keys, clicks and triggers on it have the intended effect. Two describers turn the menu
 * and the tree into indented text lines, so the mirror test comes down to one string comparison.
 * The tests of the whole menu populate a tree from richState() and hand it to MenuRenderer::render
 * with a callback that ignores, counts or stores the chosen items. Those on highlighting and
 * scrolling must pop the menu up first, because they send it events and read its geometry.
 */
#include "menu/menu_renderer.h"
#include "menu/status_menu.h"
#include "menu/views/header_view.h"
#include "menu/views/limits_view_model.h"
#include "menu/views/services_view.h"
#include "menu/views/stats_view.h"
#include "menu_outline.h"
#include "menu_states.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// One line per QAction, in the form both sides can give: what a person sees and can do.
void describeMenu(const QMenu& menu, int depth, QStringList& lines) {
  const QString indent(depth * 2, QLatin1Char(' '));
  // The order of the checks matters: a view is recognised by its QWidgetAction type before its
  // text or shortcut could be read as those of an ordinary entry.
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      lines << indent + QStringLiteral("---");
    } else if (auto* view = qobject_cast<QWidgetAction*>(action)) {
      QWidget* widget = view->defaultWidget();
      QString shown;
      if (auto* header = qobject_cast<HeaderView*>(widget)) {
        shown = header->shownText();
      } else if (auto* limits = qobject_cast<StatsView*>(widget)) {
        shown = limits->shownValues().join(QLatin1Char(' '));
      } else if (qobject_cast<ServicesView*>(widget)) {
        shown = QStringLiteral("services");
      }
      // Two separate flags are read here. The action's decides whether the menu treats the view as
      // an entry, the widget's whether its own buttons react, so the services grid is expected to
      // be disabled as an action yet enabled as a widget.
      lines << indent + QStringLiteral("[view] ") + shown +
                   (action->isEnabled() ? QString() : QStringLiteral(" | disabled")) +
                   (widget->isEnabled() ? QStringLiteral(" | takes clicks") : QString());
    } else if (action->menu()) {
      lines << indent + action->text() + QStringLiteral(" >");
      describeMenu(*action->menu(), depth + 1, lines);
    } else {
      // QAction falls back to its text when no tooltip is set, so a tooltip equal to the text is
      // left out, matching an empty toolTip in the tree.
      lines << indent + action->text() + QStringLiteral(" | ") +
                   action->shortcut().toString(QKeySequence::PortableText) +
                   (action->isChecked() ? QStringLiteral(" | on") : QString()) +
                   (action->isEnabled() ? QString() : QStringLiteral(" | disabled")) +
                   (action->toolTip() != action->text() ? QStringLiteral(" | ") + action->toolTip()
                                                        : QString());
    }
  }
}

// Qt reads a single "&" as a mnemonic marker; a title's own "&" is stored doubled.
QString escaped(QString title) {
  return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Gives the expected side of the comparison from the tree alone. Its line format has to stay
// identical to describeMenu's, down to the order of the suffixes, or the mirror test fails on
// wording instead of content.
void describeTree(const MenuItems& items, int depth, QStringList& lines) {
  const QString indent(depth * 2, QLatin1Char(' '));
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::separator) {
      lines << indent + QStringLiteral("---");
    } else if (item.kind == MenuItem::Kind::view) {
      // An item of kind view must have its view set, as it is dereferenced unchecked.
      const EmbeddedView& view = *item.view;
      // The header text is the default; the limits and services branches replace it.
      QString shown = HeaderViewModel{view.text}.displayText();
      if (view.kind == EmbeddedView::Kind::limits) {
        const auto model =
            LimitsViewModel::of(view.memoryLimit, view.postMaxSize, view.uploadMaxFilesize);
        QStringList values;
        for (const auto& column : model.columns) {
          values << column.value;
        }
        shown = values.join(QLatin1Char(' '));
      } else if (view.kind == EmbeddedView::Kind::services) {
        shown = QStringLiteral("services");
      }
      // No view is an entry to choose; only the services grid's buttons take clicks.
      const bool takesClicks = view.kind == EmbeddedView::Kind::services;
      lines << indent + QStringLiteral("[view] ") + shown + QStringLiteral(" | disabled") +
                   (takesClicks ? QStringLiteral(" | takes clicks") : QString());
    } else if (!item.submenu.empty()) {
      // A submenu's line holds only its title on both sides, so its shortcut, check mark, enabled
      // state and tooltip are not compared.
      lines << indent + escaped(item.title) + QStringLiteral(" >");
      describeTree(item.submenu, depth + 1, lines);
    } else {
      lines << indent + escaped(MenuRenderer::displayedTitle(item)) + QStringLiteral(" | ") +
                   item.keyEquivalent.keySequence().toString(QKeySequence::PortableText) +
                   (item.checked ? QStringLiteral(" | on") : QString()) +
                   (item.enabled() ? QString() : QStringLiteral(" | disabled")) +
                   (item.toolTip.isEmpty() ? QString() : QStringLiteral(" | ") + item.toolTip);
    }
  }
}

// Adds to the idle state what it lacks: an incompatible version, two warnings and a preset without
// a PHP version, so that the tree also covers the entries these bring.
MenuState richState() {
  MenuState state = menu_states::idle();
  state.incompatibleVersions = {QStringLiteral("7.0")};
  state.warningCount = 2;
  state.presets = QList<Preset>{menu_states::preset(QStringLiteral("Fast"), std::nullopt, 1)};
  return state;
}

TEST(MenuRenderer, TheRenderedMenuMirrorsTheTree) {
  const MenuItems items = StatusMenu::populate(richState(), menu_outline::keyLocalizer());
  QMenu menu;
  MenuRenderer::render(items, menu, [](const MenuItem&) {});

  QStringList rendered;
  describeMenu(menu, 0, rendered);
  QStringList expected;
  describeTree(items, 0, expected);
  // Comparing one joined string also catches missing, extra or reordered entries, and a failure
  // prints both menus in full.
  EXPECT_EQ(rendered.join(QLatin1Char('\n')).toStdString(),
            expected.join(QLatin1Char('\n')).toStdString());
}

// A point of the services grid where a click reaches no button of it but the menu.
std::optional<QPoint> blankPointOf(const QMenu& menu, QAction* action, QWidget& grid) {
  // The area is in the menu's coordinates while childAt() wants the grid's own, so x and y count
  // from the area's corner and the corner is added back only for the result.
  const QRect area = menu.actionGeometry(action);
  // Samples every second pixel and leaves out the border: an area 10 wide is tried at x = 1, 3, 5
  // and 7.
  for (int y = 1; y < area.height() - 1; y += 2) {
    for (int x = 1; x < area.width() - 1; x += 2) {
      if (grid.childAt(QPoint(x, y)) == nullptr) {
        return area.topLeft() + QPoint(x, y);
      }
    }
  }
  // Reached when children cover every sampled point, or when the area is at most 2 pixels wide or
  // high.
  return std::nullopt;
}

// A heading, the limits block or the services grid is nothing to choose: the keys pass over it
// and a click on it (on a blank part of the grid) leaves the menu open.
TEST(MenuRenderer, ViewsAreNeitherHighlightedNorChosen) {
  QMenu menu;
  int performed = 0;
  MenuRenderer::render(StatusMenu::populate(richState(), menu_outline::keyLocalizer()), menu,
                       [&performed](const MenuItem&) { ++performed; });
  // Unlike exec(), popup() returns at once, so the test can go on to send events.
  menu.popup(QPoint(10, 10));
  QTest::keyClick(&menu, Qt::Key_Down);
  ASSERT_NE(menu.activeAction(), nullptr);
  EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("mi_php_switch 8.3 (php@8.3)"));
  // There are at least as many steps as entries the keys can stop on, so the highlight goes all
  // the way round, past the wrap from last to first.
  for (qsizetype step = 0; step < menu.actions().size(); ++step) {
    const QString before = menu.activeAction()->text();
    QTest::keyClick(&menu, Qt::Key_Down);
    ASSERT_NE(menu.activeAction(), nullptr);
    ASSERT_EQ(qobject_cast<QWidgetAction*>(menu.activeAction()), nullptr)
        << "the keys stopped on a view after " << before.toStdString();
  }

  int clicked = 0;
  bool sawGrid = false;
  for (QAction* action : menu.actions()) {
    auto* view = qobject_cast<QWidgetAction*>(action);
    if (!view) {
      continue;
    }
    // The centre will do for a heading or the limits block, but on the grid it may lie on a
    // button, which would take the click itself.
    QPoint point = menu.actionGeometry(action).center();
    if (auto* grid = qobject_cast<ServicesView*>(view->defaultWidget())) {
      sawGrid = true;
      EXPECT_TRUE(grid->isEnabled()) << "the grid's buttons no longer take clicks";
      const auto blank = blankPointOf(menu, action, *grid);
      ASSERT_TRUE(blank.has_value());
      point = *blank;
    }
    QTest::mouseMove(&menu, point);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, point);
    EXPECT_TRUE(menu.isVisible()) << "a click on a view closed the menu";
    ++clicked;
  }
  EXPECT_TRUE(sawGrid);
  // Guards against a loop that passes because it found hardly any views to click.
  EXPECT_GT(clicked, 3);
  // Covers the key presses as well as the clicks, since the counter runs through the whole test.
  EXPECT_EQ(performed, 0);
}

// A menu taller than its screen scrolls in the order of its entries, the last of them within
// reach at the bottom; a second column would put "Quit" alone at the top of the screen.
TEST(MenuRenderer, AMenuTallerThanTheScreenScrollsInOneColumn) {
  MenuItems items = StatusMenu::populate(richState(), menu_outline::keyLocalizer());
  // Taller than any screen a test runs on.
  const MenuItems more = items;
  // Inserts from a separate copy, because a container must not be given its own range to insert
  // while it grows. Three rounds make four times the original entries.
  for (int copy = 0; copy < 3; ++copy) {
    items.insert(items.end(), more.begin(), more.end());
  }
  QMenu menu;
  MenuRenderer::render(items, menu, [](const MenuItem&) {});
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(menu.isVisible());
  const QRect screen = menu.screen()->availableGeometry();
  EXPECT_LE(menu.height(), screen.height());
  QList<QAction*> submenus;
  for (QAction* action : menu.actions()) {
    SCOPED_TRACE(action->text().toStdString());
    // Entries that share the left edge of the first one are in a single column; a second column
    // would start further along.
    EXPECT_EQ(menu.actionGeometry(action).left(), menu.actionGeometry(menu.actions()[0]).left());
    if (action->menu()) {
      submenus << action;
    }
  }
  ASSERT_FALSE(submenus.isEmpty());
  // A submenu is a widget of its own, so the test checks that it uses the very same style object
  // as its parent.
  EXPECT_EQ(submenus[0]->menu()->style(), menu.style()) << "a submenu would still split";

  // The last entry is reached by scrolling: Up from the first entry wraps round to it.
  const QByteArray pictures = qgetenv("CORVANE_PICTURES_DIR");
  // Writes pictures only when the environment variable names a directory; an ordinary run leaves
  // no files, and a failed save does not fail the test.
  const auto save = [&](const char* name) {
    if (!pictures.isEmpty()) {
      menu.grab().save(QString::fromLocal8Bit(pictures) + QLatin1Char('/') + QLatin1String(name));
    }
  };
  save("tall_menu_top.png");
  QTest::keyClick(&menu, Qt::Key_Down);
  QTest::keyClick(&menu, Qt::Key_Up);
  ASSERT_NE(menu.activeAction(), nullptr);
  EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("mi_quit"));
  // An entry's geometry moves with the scrolling, so this fails if the last entry is highlighted
  // but not brought into view.
  EXPECT_TRUE(menu.rect().contains(menu.actionGeometry(menu.activeAction())))
      << "the last entry is out of sight";
  save("tall_menu_bottom.png");
}

TEST(MenuRenderer, AnAmpersandInATitleIsShownNotTakenForAMnemonic) {
  QMenu menu;
  MenuRenderer::render({MenuItem::entry(QStringLiteral("First Aid & Services"))}, menu,
                       [](const MenuItem&) {});
  // text() keeps the doubled form that Qt needs, while iconText(), when not set separately, is
  // derived from it with the mnemonic markers removed and so gives what a person reads.
  EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("First Aid && Services"));
  EXPECT_EQ(menu.actions().at(0)->iconText(), QStringLiteral("First Aid & Services"));
}

TEST(MenuRenderer, ChoosingAnEntryHandsOverItsNodeWithThePayload) {
  const MenuItems items = StatusMenu::populate(richState(), menu_outline::keyLocalizer());
  QMenu menu;
  // Stores copies, so the checks below do not depend on how long the reference given to the
  // callback stays valid.
  std::vector<MenuItem> performed;
  MenuRenderer::render(items, menu, [&](const MenuItem& item) { performed.push_back(item); });

  for (QAction* action : menu.actions()) {
    if (action->text() == QLatin1String("mi_php_switch 7.4 (php@7.4)")) {
      action->trigger();
    }
  }
  // Fails with 0 if no entry had that text, and stops before performed[0] is read.
  ASSERT_EQ(performed.size(), 1U);
  EXPECT_EQ(performed[0].action, MenuAction::switchToPhpVersion);
  // The payload carries the bare version "7.4", not the longer title that was matched above.
  EXPECT_EQ(performed[0].payload, MenuPayload(PhpVersionPayload{QStringLiteral("7.4")}));
}

TEST(MenuRenderer, ShortcutsFollowTheLayoutsModifiers) {
  // Command becomes Qt's Ctrl, which Qt maps to the Command key on macOS by default, and option
  // becomes Alt. Letters may be given in lower case: "g" with shift equals Shift+G.
  EXPECT_EQ(KeyEquivalent::withCommand(QStringLiteral("1")).keySequence(),
            QKeySequence(QStringLiteral("Ctrl+1")));
  EXPECT_EQ((KeyEquivalent{QStringLiteral("g"), KeyEquivalent::shift}).keySequence(),
            QKeySequence(QStringLiteral("Shift+G")));
  EXPECT_EQ((KeyEquivalent{QStringLiteral("s"), KeyEquivalent::command | KeyEquivalent::shift})
                .keySequence(),
            QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  EXPECT_EQ((KeyEquivalent{QStringLiteral("3"), KeyEquivalent::option}).keySequence(),
            QKeySequence(QStringLiteral("Alt+3")));
  EXPECT_TRUE(KeyEquivalent::none().keySequence().isEmpty());
}

TEST(MenuRenderer, APresetShowsItsDescriptionAsPlainText) {
  const MenuItem item = MenuItem::forPreset(
      menu_states::preset(QStringLiteral("Fast & <i>lean</i>"), QStringLiteral("8.2"), 1));
  const QString shown = MenuRenderer::displayedTitle(item);
  // The markup is gone but the "&" is still single: doubling it for Qt is a separate step after
  // displayedTitle(). Only the start is compared, as more of the description may follow.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Fast & lean · Switches to PHP 8.2")))
      << shown.toStdString();
  EXPECT_FALSE(shown.contains(QLatin1Char('<')));
}

}  // namespace
