/*
 * Checks that MenuRenderer turns a MenuItem tree into a QMenu that shows and does what the tree
 * says. The main test writes the same line format twice, once from the live QActions and once from
 * the tree, and compares the two texts. The others cover what that comparison can't show: keyboard
 * and mouse behaviour of embedded views, ampersands, the node handed to the callback, shortcut
 * conversion and preset titles. The trees come mostly from StatusMenu::populate() with a localizer
 * that returns keys, so expected titles contain keys such as mi_php_switch.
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
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One line per QAction, in the form both sides can give: what a person sees and can do.
void describeMenu(const QMenu& menu, int depth, QStringList& lines) {
  // The indent and the field order must stay the same as in describeTree(), since the two outputs
  // are compared as text.
  const QString indent(depth * 2, QLatin1Char(' '));
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      lines << indent + QStringLiteral("---");
    } else if (auto* view = qobject_cast<QWidgetAction*>(action)) {
      // The widget's class decides what is read from it. An unknown widget leaves the text empty,
      // so the line differs from the tree's unless that is empty too.
      QWidget* widget = view->defaultWidget();
      QString shown;
      if (auto* header = qobject_cast<HeaderView*>(widget)) {
        shown = header->shownText();
      } else if (auto* limits = qobject_cast<StatsView*>(widget)) {
        shown = limits->shownValues().join(QLatin1Char(' '));
      } else if (qobject_cast<ServicesView*>(widget)) {
        shown = QStringLiteral("services");
      }
      lines << indent + QStringLiteral("[view] ") + shown +
                   (action->isEnabled() ? QString() : QStringLiteral(" | disabled"));
    } else if (action->menu()) {
      lines << indent + action->text() + QStringLiteral(" >");
      describeMenu(*action->menu(), depth + 1, lines);
    } else {
      // QAction::toolTip() falls back to the action's text when none was set, so a tool tip equal
      // to the text is taken as absent.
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

// Predicts from the tree alone the lines describeMenu() reads from the rendered menu. An entry
// with a submenu is expected to show its plain title, while a leaf goes through
// MenuRenderer::displayedTitle().
void describeTree(const MenuItems& items, int depth, QStringList& lines) {
  const QString indent(depth * 2, QLatin1Char(' '));
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::separator) {
      lines << indent + QStringLiteral("---");
    } else if (item.kind == MenuItem::Kind::view) {
      // Relies on a node of kind view carrying its view; there is no fallback here as there is in
      // the outline.
      const EmbeddedView& view = *item.view;
      // Starts from the heading's text, which the limits and services branches below replace.
      QString shown = HeaderViewModel{view.text}.displayText();
      if (view.kind == EmbeddedView::Kind::limits) {
        // Goes through the view model because the widget shows the model's column values, which
        // need not be the raw limit strings.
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
      // Only the services grid takes clicks; a heading or the limits is nothing to choose.
      const bool takesInput = view.kind == EmbeddedView::Kind::services;
      lines << indent + QStringLiteral("[view] ") + shown +
                   (takesInput ? QString() : QStringLiteral(" | disabled"));
    } else if (!item.submenu.empty()) {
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

// Adds to the idle state an incompatible version, two warnings and a preset without a version, so
// the tests also meet the parts of the menu these bring in.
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
  // Converted to std::string so that GoogleTest prints a readable line by line difference on
  // failure.
  EXPECT_EQ(rendered.join(QLatin1Char('\n')).toStdString(),
            expected.join(QLatin1Char('\n')).toStdString());
}

// A heading or the limits block is nothing to choose: the keys pass over it and a click on it
// leaves the menu open.
TEST(MenuRenderer, HeadingsAndTheLimitsAreNeitherHighlightedNorChosen) {
  QMenu menu;
  MenuRenderer::render(StatusMenu::populate(richState(), menu_outline::keyLocalizer()), menu,
                       [](const MenuItem&) {});
  menu.popup(QPoint(10, 10));
  QTest::keyClick(&menu, Qt::Key_Down);
  ASSERT_NE(menu.activeAction(), nullptr);
  // One press of Down from a freshly opened menu lands on the first entry that can be chosen, here
  // version 8.3, the first in the state's list.
  EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("mi_php_switch 8.3 (php@8.3)"));

  int clicked = 0;
  for (QAction* action : menu.actions()) {
    auto* view = qobject_cast<QWidgetAction*>(action);
    // The services grid takes clicks of its own, so it is left out along with ordinary entries.
    if (!view || qobject_cast<ServicesView*>(view->defaultWidget())) {
      continue;
    }
    // The click goes to the menu at the centre of the action's rectangle, so it is the menu that
    // decides whether the action can be chosen.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
    EXPECT_TRUE(menu.isVisible()) << "a click on a view closed the menu";
    ++clicked;
  }
  // Keeps the loop from passing without having clicked anything: at least three views must have
  // been tried.
  EXPECT_GT(clicked, 2);
}

TEST(MenuRenderer, AnAmpersandInATitleIsShownNotTakenForAMnemonic) {
  QMenu menu;
  MenuRenderer::render({MenuItem::entry(QStringLiteral("First Aid & Services"))}, menu,
                       [](const MenuItem&) {});
  EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("First Aid && Services"));
  // iconText() is derived from the text with mnemonic markers removed, so the doubled ampersand
  // comes back as the single one a person reads.
  EXPECT_EQ(menu.actions().at(0)->iconText(), QStringLiteral("First Aid & Services"));
}

TEST(MenuRenderer, ChoosingAnEntryHandsOverItsNodeWithThePayload) {
  const MenuItems items = StatusMenu::populate(richState(), menu_outline::keyLocalizer());
  QMenu menu;
  std::vector<MenuItem> performed;
  MenuRenderer::render(items, menu, [&](const MenuItem& item) { performed.push_back(item); });

  for (QAction* action : menu.actions()) {
    // 7.4 is not the linked version, 8.1 is, so its entry is enabled and can be triggered.
    if (action->text() == QLatin1String("mi_php_switch 7.4 (php@7.4)")) {
      action->trigger();
    }
  }
  // Also fails when no title matched in the loop above, since nothing would have been triggered.
  ASSERT_EQ(performed.size(), 1U);
  EXPECT_EQ(performed[0].action, MenuAction::switchToPhpVersion);
  // Compares the whole variant, so both the alternative held and the version inside it must match.
  EXPECT_EQ(performed[0].payload, MenuPayload(PhpVersionPayload{QStringLiteral("7.4")}));
}

// The command modifier becomes Ctrl and option becomes Alt, while shift stays as it is. The key
// may be given in lower case: "g" with shift equals Shift+G.
TEST(MenuRenderer, ShortcutsFollowTheLayoutsModifiers) {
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
  // The name carries both an ampersand and tags, to show that the tags go while the ampersand
  // stays single.
  const MenuItem item = MenuItem::forPreset(
      menu_states::preset(QStringLiteral("Fast & <i>lean</i>"), QStringLiteral("8.2"), 1));
  const QString shown = MenuRenderer::displayedTitle(item);
  // Checks the beginning alone, because the preset also has an extension and a memory limit that
  // may add text after the version.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Fast & lean · Switches to PHP 8.2")))
      << shown.toStdString();
  // Covers the rest of the title too, where a leftover tag would escape the check on the
  // beginning.
  EXPECT_FALSE(shown.contains(QLatin1Char('<')));
}

}  // namespace
