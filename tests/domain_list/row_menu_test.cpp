/*
 * Checks the context menus of site and proxy rows by turning each menu into text with outline and
 * comparing it with an expected text. In that text "#" starts a heading, "---" is a separator,
 * "->" leads to the action and indentation marks a submenu. expand first replaces the {key}
 * placeholders with localized texts, so the expectations hold for whatever wording the keys have.
 * The last test reads the entries directly, for data that the outline does not spell out.
 */
#include "domain_list/row_menu.h"

#include "base/text/localization.h"
#include "launchers/application.h"
#include "php/php_installation.h"
#include "support/qt_printers.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"

#include <gtest/gtest.h>

namespace {

// Fixture outlines name texts by their keys: "{domain_list.secure}" stands for its text.
QString expand(QString text) {
  // The key may hold only lower-case letters, underscores and dots. A version such as {8.1} starts
  // with a digit, so it does not match and stays in the outline as written.
  static const QRegularExpression key(QStringLiteral(R"(\{([a-z_.]+)(?:\|([^}]*))?\})"));
  QRegularExpressionMatch match;
  // Searches from the start again after each replacement, because the text and its positions have
  // changed. It ends once no placeholder is left, so a localized text must not itself contain one.
  while ((match = key.match(text)).hasMatch()) {
    // "{domain_list.always_use_php|8.1}" yields the one argument "8.1". Splitting an empty string
    // would give a list with one empty argument, hence the separate case. Commas separate
    // arguments, so an argument cannot contain one.
    const QStringList arguments =
        match.captured(2).isEmpty() ? QStringList() : match.captured(2).split(QLatin1Char(','));
    text.replace(match.capturedStart(), match.capturedLength(),
                 localized(match.captured(1), arguments));
  }
  return text;
}

FakeValetSite site(bool secured, bool linked) {
  return FakeValetSite(QStringLiteral("shop"), QStringLiteral("test"), secured,
                       QStringLiteral("/srv/shop"), linked, std::nullopt, QString());
}

RowMenuContext context(bool withApplications, bool canIsolate = true) {
  RowMenuContext result;
  if (withApplications) {
    result.applications = {
        std::make_shared<Application>(QStringLiteral("Code"), Application::AppType::editor),
        std::make_shared<Application>(QStringLiteral("Tower"), Application::AppType::gitGui)};
  }
  result.valetCanIsolate = canIsolate;
  // Given from highest to lowest, whereas the expected submenus run from 7.4 up to 8.2, so the
  // menu must reorder them.
  result.availableVersions = {"8.2", "8.1", "7.4"};
  return result;
}

// Both applications, the editor and the Git client, get the openWithEditor action. The doubled
// separator belongs to the menu with or without applications; their block follows it and ends with
// a separator of its own. A site that is not linked gets no unlink entry.
TEST(RowMenuTest, AParkedSiteWithApplications) {
  EXPECT_EQ(outline(buildSiteMenu(site(false, false), context(true))),
            expand(QStringLiteral("# {domain_list.system_apps}\n"
                                  "{domain_list.open_in_finder} -> openInFinder [F]\n"
                                  "{domain_list.open_in_terminal} -> openInTerminal [T]\n"
                                  "{domain_list.open_in_browser} -> openInBrowser [B]\n"
                                  "---\n"
                                  "---\n"
                                  "# {domain_list.detected_apps}\n"
                                  "Open with Code -> openWithEditor\n"
                                  "Open with Tower -> openWithEditor\n"
                                  "---\n"
                                  "# {domain_list.site_isolation}\n"
                                  "{domain_list.isolate}\n"
                                  "  {domain_list.always_use_php|7.4} -> isolateSite {7.4}\n"
                                  "  {domain_list.always_use_php|8.1} -> isolateSite {8.1}\n"
                                  "  {domain_list.always_use_php|8.2} -> isolateSite {8.2}\n"
                                  "---\n"
                                  "# {domain_list.actions}\n"
                                  "{domain_list.secure} -> toggleSecure\n")));
}

// The isolated version is ticked and disabled, so it has no action, and the submenu gains an entry
// that removes the isolation. The secured flag changes only the label, as the action remains
// toggleSecure.
TEST(RowMenuTest, ALinkedSecuredIsolatedSiteWithoutApplications) {
  FakeValetSite isolated = site(true, true);
  isolated.isolatedPhpVersion =
      std::make_shared<const PhpInstallation>(VersionNumber::make(QStringLiteral("8.1")));
  EXPECT_EQ(outline(buildSiteMenu(isolated, context(false))),
            expand(QStringLiteral("# {domain_list.system_apps}\n"
                                  "{domain_list.open_in_finder} -> openInFinder [F]\n"
                                  "{domain_list.open_in_terminal} -> openInTerminal [T]\n"
                                  "{domain_list.open_in_browser} -> openInBrowser [B]\n"
                                  "---\n"
                                  "---\n"
                                  "# {domain_list.site_isolation}\n"
                                  "{domain_list.isolate}\n"
                                  "  {domain_list.always_use_php|7.4} -> isolateSite {7.4}\n"
                                  "  [x] {domain_list.always_use_php|8.1} (disabled) {8.1}\n"
                                  "  {domain_list.always_use_php|8.2} -> isolateSite {8.2}\n"
                                  "  ---\n"
                                  "  {domain_list.remove_isolation} -> removeIsolatedSite\n"
                                  "{domain_list.use_in_terminal|8.1} -> useInTerminal\n"
                                  "---\n"
                                  "# {domain_list.actions}\n"
                                  "{domain_list.unsecure} -> toggleSecure\n"
                                  "{domain_list.unlink} -> unlinkSite\n"
                                  "---\n")));
}

TEST(RowMenuTest, ValetWithoutIsolationAndAProxy) {
  const QString menu = outline(buildSiteMenu(site(false, false), context(false, false)));
  EXPECT_TRUE(menu.contains(expand(QStringLiteral(
      "# {domain_list.site_isolation}\n{domain_list.isolation_unavailable} (disabled)\n---\n"))));
  // Searches the whole outline, so no other label in this menu may contain the text of the isolate
  // entry.
  EXPECT_FALSE(menu.contains(localized(QStringLiteral("domain_list.isolate"))));

  const FakeValetProxy proxy(QStringLiteral("mail"), QStringLiteral("test"),
                             QStringLiteral("http://127.0.0.1:8025"), true);
  EXPECT_EQ(outline(buildProxyMenu(proxy)),
            expand(QStringLiteral("{domain_list.open_in_browser} -> openInBrowser [B]\n"
                                  "---\n"
                                  "{domain_list.unsecure} -> toggleSecure\n"
                                  "{domain_list.unproxy} -> removeProxy\n")));
}

TEST(RowMenuTest, EntriesCarryWhatTheirActionWorksOn) {
  // The site and the context are temporaries that are gone after this statement, so the entries
  // read below must not depend on them.
  const RowMenu menu = buildSiteMenu(site(false, false), context(true));
  // Headings and separators count as entries: three items and a heading, two separators and the
  // applications heading fill 0 to 6, which puts the first application at 7 and the isolation
  // submenu at 11. Adding an entry earlier in the menu shifts both indices.
  EXPECT_EQ(menu[7].editor->name(), "Code");
  const RowMenuItem& isolate = menu[11];
  // Reading items[0] below needs a submenu, so a different kind ends the test here.
  ASSERT_EQ(isolate.kind, RowMenuItem::Kind::submenu);
  EXPECT_EQ(isolate.items[0].version, "7.4");
}

}  // namespace
