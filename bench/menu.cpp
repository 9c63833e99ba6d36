// The status menu is built as a tree of items and then rendered into a QMenu. This compares that
// with building the same QMenu, entry for entry, straight from the state, for a large state: 8
// PHP versions, 40 extensions, 10 presets, 12 services and 5 warnings. The two are measured in
// alternation, and the median of the per-pair ratios is printed (target <= 1.3).

#include "menu/menu_renderer.h"
#include "menu/status_menu.h"
#include "menu/views/embedded_view_factory.h"
#include "php/php_extension.h"
#include "php/preset_texts.h"
#include "php/xdebug.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTextDocumentFragment>
#include <QWidgetAction>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Builds one fixed menu state and turns it into a QMenu by two routes: viaTree goes through
// StatusMenu::populate and MenuRenderer::render, direct goes through DirectMenu::fill. main first
// fills one menu by either route and prints both entry counts, so that unequal work shows before
// anything is timed. Then come the registered benchmarks, and last medianPairRatio, whose result
// alone decides between PASS and MISS. The two routes share no building code above
// makeEmbeddedView's level in DirectMenu, so an entry added to one must be added to the other by
// hand, or the ratio compares different menus.
MenuState largeState() {
  MenuState state;
  state.activeVersion = VersionNumber::make(QStringLiteral("8.2.16"));
  state.limits = ActivePhpInstallation::Limits{QStringLiteral("512MB"), QStringLiteral("64MB"),
                                               QStringLiteral("32MB")};
  for (const char* version : {"8.4", "8.3", "8.2", "8.1", "8.0", "7.4", "7.3", "7.2"}) {
    const QString text = QString::fromLatin1(version);
    state.availableVersions << text;
    // The key is the short version and the value a full number made from it: "8.4" maps to 8.4.3.
    // The active version is set apart from this map, as 8.2.16.
    state.installedVersionNumbers.insert(text, VersionNumber::make(text + QStringLiteral(".3")));
  }
  for (int i = 0; i < 40; ++i) {
    const QString file = QStringLiteral("/opt/homebrew/etc/php/8.2/conf.d/ext-%1.ini").arg(i);
    // Every third line starts with the ini comment sign, for i = 0, 3, ... 39: 14 of the 40 are
    // commented out and 26 are not, so extensions() takes both its checked and its unchecked path.
    state.extensions << std::make_shared<PhpExtension>(
        (i % 3 == 0 ? QStringLiteral(";") : QString()) +
            QStringLiteral("extension=\"e%1.so\"").arg(i),
        file);
  }
  state.xdebugModes = QStringList{QStringLiteral("debug"), QStringLiteral("coverage")};
  QList<Preset> presets;
  for (int i = 0; i < 10; ++i) {
    Preset preset;
    preset.name = QStringLiteral("Preset %1").arg(i);
    // Presets 0, 2, 4, 6 and 8 carry a version, while 0, 3, 6 and 9 switch xdebug on, so the
    // presets differ in what they hold.
    if (i % 2 == 0) {
      preset.version = QStringLiteral("8.1");
    }
    preset.extensions.insert(QStringLiteral("xdebug"), i % 3 == 0);
    preset.configuration.insert(QStringLiteral("memory_limit"), QStringLiteral("1G"));
    presets << preset;
  }
  state.presets = presets;
  state.hasRollbackPreset = true;
  state.aliasVersion = QStringLiteral("8.3");
  state.warningCount = 5;
  return state;
}

// The services grid of 12 services is one embedded view in either menu; the grid's own drawing is
// the same widget in both.

using Perform = std::function<void()>;

// The same entries as StatusMenu and MenuRenderer make, made straight into QMenus.
class DirectMenu {
public:
  // Only references are kept, so the state and the localizer must outlive the call to fill. The
  // object itself may be a temporary: the handlers given to the menu capture copies and never
  // point back to it.
  DirectMenu(const MenuState& state, const MenuLocalizer& text) : state(state), text(text) {}

  // The order of the calls is the order of the entries. The state's active version, limits, Xdebug
  // modes, presets and alias version are dereferenced here and in the helpers without a test, so
  // largeState must keep setting all five.
  void fill(QMenu& menu) {
    menu.setToolTipsVisible(true);
    header(menu,
           text(QStringLiteral("mi_php_version"), {}) + QLatin1Char(' ') +
               state.activeVersion->fullText(),
           280);
    menu.addSeparator();
    versions(menu);
    menu.addSeparator();
    view(menu, EmbeddedView{EmbeddedView::Kind::services, {}, {}, {}, {}, 4, 0, 0});
    menu.addSeparator();
    // Two separators in a row are two actions, even though QMenu by default draws neighbouring
    // ones as one. countActions counts both, so dropping one changes the direct total.
    menu.addSeparator();
    header(menu, text(QStringLiteral("mi_valet"), {}));
    entry(menu, QStringLiteral("mi_valet_config"), QStringLiteral("Ctrl+V"));
    entry(menu, QStringLiteral("mi_domain_list"), QStringLiteral("Ctrl+L"));
    menu.addSeparator();
    menu.addSeparator();
    header(menu, text(QStringLiteral("mi_configuration"), {}));
    entry(menu, QStringLiteral("mi_php_config"), QStringLiteral("Ctrl+C"));
    entry(menu, QStringLiteral("mi_corvane_config"), QStringLiteral("Ctrl+Y"));
    entry(menu, QStringLiteral("mi_phpinfo"), QStringLiteral("Ctrl+I"));
    menu.addSeparator();
    header(menu, text(QStringLiteral("mi_composer"), {}));
    entry(menu, QStringLiteral("mi_global_composer"), QStringLiteral("Ctrl+G"));
    entry(menu, QStringLiteral("mi_update_global_composer"), QStringLiteral("Shift+G"));
    menu.addSeparator();
    // The three limits go in by position: memory, then post size, then upload size. They are all
    // strings, so swapping two would still compile and only show under the wrong heading.
    view(menu, EmbeddedView{EmbeddedView::Kind::limits,
                            {},
                            state.limits->memory_limit,
                            state.limits->post_max_size,
                            state.limits->upload_max_filesize,
                            4,
                            0,
                            55});
    menu.addSeparator();
    extensions(menu);
    xdebug(menu);
    menu.addSeparator();
    doctor(menu);
    presets(menu);
    firstAid(menu);
    menu.addSeparator();
    menu.addSeparator();
    entry(menu, QStringLiteral("mi_preferences"), QStringLiteral("Ctrl+,"));
    entry(menu, QStringLiteral("mi_check_for_updates"), {});
    menu.addSeparator();
    entry(menu, QStringLiteral("mi_about"), {});
    entry(menu, QStringLiteral("mi_quit"), QStringLiteral("Ctrl+Q"));
  }

private:
  QAction* action(QMenu& menu, const QString& title, const QString& shortcut, bool enabled,
                  Perform perform) {
    QAction* made = menu.addAction(title);
    made->setEnabled(enabled);
    if (!shortcut.isEmpty()) {
      // PortableText makes "Ctrl+V" parse the same under any locale. An empty shortcut skips both
      // calls.
      made->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
      // Some platforms hide shortcuts in context menus by default; this asks for them to be shown.
      made->setShortcutVisibleInContextMenu(true);
    }
    // A disabled entry cannot be triggered, so it gets no connection. For the others the action is
    // both sender and context, so the handler is destroyed together with it.
    if (enabled) {
      QObject::connect(made, &QAction::triggered, made, std::move(perform));
    }
    return made;
  }

  // The handler does nothing, but it is still connected, so the cost of a connection is part of
  // the timing.
  void entry(QMenu& menu, const QString& key, const QString& shortcut, bool enabled = true) {
    action(menu, text(key, {}), shortcut, enabled, [] {});
  }

  void header(QMenu& menu, const QString& title, int width = 0) {
    view(menu, EmbeddedView{EmbeddedView::Kind::header, title, {}, {}, {}, 4, width, 24});
  }

  // The action is a child of the menu, and setDefaultWidget gives the widget to the action, so
  // destroying the menu frees both. The action has no text of its own and shows up as a blank line
  // in the listing of countActions.
  static void view(QMenu& menu, const EmbeddedView& shown) {
    auto* made = new QWidgetAction(&menu);
    made->setDefaultWidget(makeEmbeddedView(shown, nullptr));
    menu.addAction(made);
  }

  void versions(QMenu& menu) {
    for (qsizetype i = 0; i < state.availableVersions.size(); ++i) {
      const QString version = state.availableVersions.at(i);
      const QString formula =
          version == *state.aliasVersion ? QStringLiteral("php") : QStringLiteral("php@") + version;
      // The shortcuts count from one, Ctrl+1 for 8.4 to Ctrl+8 for 7.2. The row equal to the
      // active short version is disabled and so has no handler.
      action(menu,
             text(QStringLiteral("mi_php_switch"), {}) + QLatin1Char(' ') + version +
                 QStringLiteral(" (") + formula + QLatin1Char(')'),
             QStringLiteral("Ctrl+%1").arg(i + 1), version != state.activeShortVersion(),
             [version] { benchmark::DoNotOptimize(version); });
    }
    // fill adds a separator of its own right after this one, which makes another doubled pair.
    menu.addSeparator();
  }

  void extensions(QMenu& menu) {
    header(menu, text(QStringLiteral("mi_detected_extensions"), {}));
    int position = 0;
    for (const auto& extension : state.extensions) {
      ++position;
      // The last part of the path is the file name, such as ext-0.ini. last() needs at least one
      // part, so the path must not be empty.
      const QString ini = extension->file().split(QLatin1Char('/'), Qt::SkipEmptyParts).last();
      // The first eight extensions get Alt+1 to Alt+8; from the ninth on the shortcut is empty and
      // action() sets none.
      QAction* made =
          action(menu, extension->name() + QStringLiteral(" (") + ini + QLatin1Char(')'),
                 position <= 8 ? QStringLiteral("Alt+%1").arg(position) : QString(), true,
                 [extension] { benchmark::DoNotOptimize(extension.get()); });
      // An extension that is off is left not checkable, rather than checkable and unchecked.
      if (extension->enabled()) {
        made->setCheckable(true);
        made->setChecked(true);
      }
    }
  }

  void xdebug(QMenu& menu) {
    // addMenu does not take ownership of a submenu; the parent passed here is what frees it with
    // the menu.
    auto* submenu = new QMenu(text(QStringLiteral("mi_xdebug_mode"), {}), &menu);
    submenu->setToolTipsVisible(true);
    header(*submenu, text(QStringLiteral("mi_xdebug_available_modes"), {}));
    for (const XdebugMenuItem& mode : Xdebug::modeMenuItems(*state.xdebugModes)) {
      QAction* made = action(*submenu, mode.title, {}, true,
                             [value = mode.mode] { benchmark::DoNotOptimize(value); });
      if (mode.checked) {
        made->setCheckable(true);
        made->setChecked(true);
      }
    }
    header(*submenu, text(QStringLiteral("mi_xdebug_actions"), {}));
    entry(*submenu, QStringLiteral("mi_xdebug_disable_all"), {});
    menu.addMenu(submenu);
  }

  void doctor(QMenu& menu) {
    header(menu, text(QStringLiteral("mi_php_doctor"), {}));
    // The count is an argument of the localized text, and the row is disabled because it only
    // informs.
    action(menu,
           text(QStringLiteral("mi_recommendations_count"), {QString::number(state.warningCount)}),
           {}, false, [] {});
    entry(menu, QStringLiteral("mi_view_recommendations"), {});
    menu.addSeparator();
  }

  void presets(QMenu& menu) {
    auto* submenu = new QMenu(text(QStringLiteral("mi_presets_title"), {}), &menu);
    submenu->setToolTipsVisible(true);
    submenu->addSeparator();
    header(*submenu, text(QStringLiteral("mi_apply_presets_title"), {}));
    for (const Preset& preset : *state.presets) {
      // A QAction shows plain text only, so the title's HTML is flattened. Line breaks may come
      // out as line separators or as newlines, and both become a dot: lines "A" and "B" give "A ·
      // B".
      const QString title = QTextDocumentFragment::fromHtml(attributedMenuTitle(preset))
                                .toPlainText()
                                .replace(QChar::LineSeparator, QStringLiteral(" · "))
                                .replace(QLatin1Char('\n'), QStringLiteral(" · "))
                                .trimmed();
      action(*submenu, title, {}, true, [preset] { benchmark::DoNotOptimize(preset.name); });
    }
    submenu->addSeparator();
    entry(*submenu, QStringLiteral("mi_revert_to_prev_config"), {});
    submenu->addSeparator();
    action(*submenu,
           text(QStringLiteral("mi_profiles_loaded"), {QString::number(state.presets->size())}), {},
           false, [] {});
    menu.addMenu(submenu);
  }

  void firstAid(QMenu& menu) {
    auto* submenu = new QMenu(text(QStringLiteral("mi_other"), {}), &menu);
    // QMenu shows the tooltips of its actions only when told to, and a submenu does not take the
    // setting over from its parent. Without this the two tooltips set below would stay hidden.
    submenu->setToolTipsVisible(true);
    header(*submenu, text(QStringLiteral("mi_first_aid"), {}));
    entry(*submenu, QStringLiteral("mi_view_onboarding"), {});
    entry(*submenu, QStringLiteral("mi_fa_php_doctor"), {});
    submenu->addSeparator();
    action(*submenu, text(QStringLiteral("mi_fix_my_valet"), {*state.aliasVersion}), {}, true, [] {
    })->setToolTip(text(QStringLiteral("mi_fix_my_valet_tooltip"), {}));
    action(*submenu, text(QStringLiteral("mi_fix_brew_permissions"), {}), {}, true, [] {
    })->setToolTip(text(QStringLiteral("mi_fix_brew_permissions_tooltip"), {}));
    submenu->addSeparator();
    header(*submenu, text(QStringLiteral("mi_services"), {}));
    entry(*submenu, QStringLiteral("mi_restart_dnsmasq"), QStringLiteral("Ctrl+D"));
    entry(*submenu, QStringLiteral("mi_restart_php_fpm"), QStringLiteral("Ctrl+P"));
    entry(*submenu, QStringLiteral("mi_restart_nginx"), QStringLiteral("Ctrl+N"));
    entry(*submenu, QStringLiteral("mi_restart_valet_services"), QStringLiteral("Ctrl+S"));
    entry(*submenu, QStringLiteral("mi_stop_valet_services"), QStringLiteral("Ctrl+Shift+S"));
    submenu->addSeparator();
    header(*submenu, text(QStringLiteral("mi_manual_actions"), {}));
    entry(*submenu, QStringLiteral("mi_php_refresh"), QStringLiteral("Ctrl+R"));
    menu.addMenu(submenu);
  }

  const MenuState& state;
  const MenuLocalizer& text;
};

// Counts separators and embedded views as well as plain entries, and a submenu as its own action
// plus its contents: three actions, one of them opening a submenu of two, give 5.
int countActions(const QMenu& menu) {
  int count = 0;
  for (QAction* action : menu.actions()) {
    ++count;
    // Setting this variable prints the entries depth first, so that the lists of the two routes
    // can be compared when their totals differ.
    if (qEnvironmentVariableIsSet("CORVANE_BENCH_LIST")) {
      std::printf("| %s\n", qPrintable(action->text()));
    }
    if (action->menu()) {
      count += countActions(*action->menu());
    }
  }
  return count;
}

// The menu and the item tree are locals, so their destruction is timed along with their
// construction.
void viaTree(const MenuState& state, const MenuLocalizer& localizer) {
  QMenu menu;
  const MenuItems items = StatusMenu::populate(state, localizer);
  MenuRenderer::render(items, menu, [](const MenuItem& item) { benchmark::DoNotOptimize(&item); });
  benchmark::DoNotOptimize(menu.actions().size());
}

void direct(const MenuState& state, const MenuLocalizer& localizer) {
  QMenu menu;
  DirectMenu(state, localizer).fill(menu);
  benchmark::DoNotOptimize(menu.actions().size());
}

void BM_MenuTreeThenRender(benchmark::State& run) {
  // The state and the localizer are made outside the loop, so only building and destroying the
  // menu is measured.
  const MenuState state = largeState();
  const MenuLocalizer localizer = stringTableLocalizer();
  for (auto _ : run) {
    viaTree(state, localizer);
  }
}
BENCHMARK(BM_MenuTreeThenRender)->Unit(benchmark::kMicrosecond);

void BM_MenuDirect(benchmark::State& run) {
  const MenuState state = largeState();
  const MenuLocalizer localizer = stringTableLocalizer();
  for (auto _ : run) {
    direct(state, localizer);
  }
}
BENCHMARK(BM_MenuDirect)->Unit(benchmark::kMicrosecond);

// One pair of clock readings spans all the runs, which spreads the cost of the readings and short
// disturbances over them. The result is the total, not the time of one run.
double seconds(const std::function<void()>& work, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) {
    work();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A and B in turn (which goes first alternates), the median of the pairs' ratios.
double medianPairRatio(int pairs, int perSide) {
  const MenuState state = largeState();
  const MenuLocalizer localizer = stringTableLocalizer();
  const auto a = [&] { viaTree(state, localizer); };
  const auto b = [&] { direct(state, localizer); };
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    double timeA = 0;
    double timeB = 0;
    // Even pairs start with the tree and odd ones with the direct menu, so that neither side
    // always gains from what the other left warm. Of 41 pairs, 21 start with the tree.
    if (pair % 2 == 0) {
      timeA = seconds(a, perSide);
      timeB = seconds(b, perSide);
    } else {
      timeB = seconds(b, perSide);
      timeA = seconds(a, perSide);
    }
    // Above 1 means that the tree is slower: 30 ms against 25 ms gives 1.2.
    ratios.push_back(timeA / timeB);
  }
  std::sort(ratios.begin(), ratios.end());
  // With 41 ratios this is index 20, with 20 on either side; an even count takes the upper of the
  // middle two. There must be at least one pair.
  return ratios[ratios.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so the variable has to be set
  // before that. A value already given by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);

  {
    // The block ends the two sample menus before the benchmarks start.
    const MenuState state = largeState();
    const MenuLocalizer localizer = stringTableLocalizer();
    QMenu tree;
    std::printf("Entries:\n");
    MenuRenderer::render(StatusMenu::populate(state, localizer), tree, [](const MenuItem&) {});
    QMenu straight;
    DirectMenu(state, localizer).fill(straight);
    // The totals are only printed; a difference does not stop the run.
    const int fromTree = countActions(tree);
    const int direct = countActions(straight);
    std::printf("Entries: tree %d, direct %d\n", fromTree, direct);
  }

  benchmark::RunSpecifiedBenchmarks();
  // 41 pairs of 20 builds per side make 1,640 menus, whichever benchmarks the command line
  // selected.
  const double ratio = medianPairRatio(41, 20);
  // The verdict uses the unrounded ratio, so 1.3004 prints as 1.300 and still misses. The exit
  // status is 0 either way.
  std::printf(
      "\nMenu tree+render / direct QMenu, median of 41 alternating pairs: %.3f "
      "(target <= 1.30) %s\n",
      ratio, ratio <= 1.3 ? "PASS" : "MISS");
  benchmark::Shutdown();
  return 0;
}
