/*
 * Checks what the PHP column and its popover show for a site, and which installed versions are
 * offered in place of the linked one. siteWith builds the input, and the tests add isolation by
 * setting isolatedPhpVersion afterwards. PhpCellContent::suggestedVersions yields the list that
 * PhpPopoverContent::forSite turns into switch buttons, so the popover test runs them in that
 * order for "^8.3" and passes an empty list elsewhere. The linked version is "8.2" throughout.
 */
#include "domain_list/php_cell_content.h"

#include "base/text/localization.h"
#include "php/php_installation.h"
#include "support/qt_printers.h"
#include "valet/demo/fake_valet_site.h"

#include <gtest/gtest.h>

namespace {

// Ordered from highest to lowest; the expected suggestions keep this order within one alternative
// of a constraint.
const QStringList installed{"8.4", "8.3", "8.2", "8.1", "7.4"};

// The compatible flag is stored as given and not worked out from the constraint, so callers must
// pass a value that fits the linked or isolated version they have in mind.
FakeValetSite siteWith(const QString& constraint, bool compatible,
                       PhpVersionSource source = PhpVersionSource::require) {
  FakeValetSite site(QStringLiteral("shop"), QStringLiteral("test"), false,
                     QStringLiteral("/srv/shop"), false, std::nullopt, QString());
  site.preferredPhpVersion = constraint;
  site.isCompatibleWithPreferredPhpVersion = compatible;
  site.preferredPhpVersionSource = source;
  return site;
}

// Reduces the versions to short texts so that one comparison checks content and order together.
QStringList texts(const QList<VersionNumber>& versions) {
  QStringList result;
  for (const VersionNumber& version : versions) {
    result.append(version.shortText());
  }
  return result;
}

TEST(PhpCellContentTest, TheStatusImageFollowsIsolationAndCompatibility) {
  struct Case {
    const char* name;
    QString constraint;
    bool compatible;
    // True isolates the site to PHP 8.1 in the loop below, so the title names 8.1 and not the
    // linked 8.2.
    bool isolated;
    QString image;
    bool shown;
    QString tint;
    QString title;
    QString tip;  // the image's tool tip, none while it is hidden
  };
  const Case cases[] = {
      {.name = "isolated and compatible",
       .constraint = "^8.1",
       .compatible = true,
       .isolated = true,
       .image = "Isolated",
       .shown = true,
       .tint = "IconColorGreen",
       .title = " PHP 8.1",
       .tip = localized("domain_list.tooltips.isolated", {"8.1"})},
      {.name = "isolated, incompatible",
       .constraint = "^8.3",
       .compatible = false,
       .isolated = true,
       .image = "Isolated",
       .shown = true,
       .tint = "IconColorRed",
       .title = " PHP 8.1",
       .tip = localized("domain_list.tooltips.isolated", {"8.1"})},
      {.name = "no constraint",
       .constraint = "???",
       .compatible = true,
       .isolated = false,
       .image = "Checkmark",
       .shown = false,
       .tint = "IconColorGreen",
       .title = " PHP 8.2",
       .tip = ""},
      {.name = "compatible",
       .constraint = "^8.2",
       .compatible = true,
       .isolated = false,
       .image = "Checkmark",
       .shown = true,
       .tint = "IconColorGreen",
       .title = " PHP 8.2",
       .tip = localized("domain_list.tooltips.checkmark", {"^8.2"})},
      {.name = "incompatible",
       .constraint = "^7.4",
       .compatible = false,
       .isolated = false,
       .image = "Checkmark",
       .shown = false,
       .tint = "IconColorRed",
       .title = " PHP 8.2",
       .tip = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeValetSite site = siteWith(c.constraint, c.compatible);
    // Without isolation the field stays unset, and the title uses the linked version passed to
    // forSite.
    if (c.isolated) {
      site.isolatedPhpVersion =
          std::make_shared<const PhpInstallation>(VersionNumber::make(QStringLiteral("8.1")));
    }
    const PhpCellContent content = PhpCellContent::forSite(site, QStringLiteral("8.2"));
    EXPECT_EQ(content.statusImage, c.image);
    EXPECT_EQ(content.statusImageShown, c.shown);
    EXPECT_EQ(content.statusTint, c.tint);
    EXPECT_EQ(content.buttonTitle, c.title);
    EXPECT_EQ(content.statusTooltip, c.tip);
  }
}

TEST(PhpCellContentTest, SuggestionsTakeEachAlternativeInTurnWithoutTheLinkedVersion) {
  // "^8.1" admits 8.4, 8.3, 8.2 and 8.1; 8.2 drops out because it is already linked, and 7.4 is
  // below the range.
  EXPECT_EQ(texts(PhpCellContent::suggestedVersions(siteWith("^8.1", true), installed, "8.2")),
            (QStringList{"8.4", "8.3", "8.1"}));
  // The first alternative adds 7.4, then the second adds 8.4 and 8.3, so the result follows the
  // constraint and is not sorted as a whole.
  EXPECT_EQ(
      texts(PhpCellContent::suggestedVersions(siteWith("^7.4 | ^8.3", false), installed, "8.2")),
      (QStringList{"7.4", "8.4", "8.3"}));
  EXPECT_TRUE(PhpCellContent::suggestedVersions(siteWith("???", true), installed, "8.2").isEmpty());
  FakeValetSite isolated = siteWith("^8.1", true);
  isolated.isolatedPhpVersion =
      std::make_shared<const PhpInstallation>(VersionNumber::make(QStringLiteral("8.1")));
  // The same constraint gave three versions above; isolation alone empties the list.
  EXPECT_TRUE(PhpCellContent::suggestedVersions(isolated, installed, "8.2").isEmpty());
}

TEST(PhpPopoverContentTest, NoticesAndButtons) {
  const FakeValetSite unknown = siteWith("???", true, PhpVersionSource::unknown);
  PhpPopoverContent content = PhpPopoverContent::forSite(unknown, {}, "8.2", "test");
  EXPECT_EQ(content.requirement,
            localized(QStringLiteral("alert.composer_php_requirement.unable_to_determine")));
  EXPECT_EQ(content.detail,
            localized(QStringLiteral("alert.composer_php_requirement.type.unknown")));
  EXPECT_EQ(content.notice, PhpPopoverContent::Notice::unableToDetermine);
  EXPECT_TRUE(content.switchButtons.isEmpty());

  // "^8.3" excludes the linked 8.2 and matches 8.4 and 8.3, which become two buttons in that
  // order. In each pair the first part is the label and the second the version.
  const FakeValetSite wants83 = siteWith("^8.3", false);
  const auto suggestions = PhpCellContent::suggestedVersions(wants83, installed, "8.2");
  content = PhpPopoverContent::forSite(wants83, suggestions, "8.2", "test");
  EXPECT_EQ(content.requirement, localized(QStringLiteral("alert.composer_php_requirement.title"),
                                           {QStringLiteral("shop.test"), QStringLiteral("^8.3")}));
  EXPECT_EQ(content.notice, PhpPopoverContent::Notice::suggestions);
  // Stops the test here on a wrong size, because the lines below index into the list.
  ASSERT_EQ(content.switchButtons.size(), 2);
  EXPECT_EQ(content.switchButtons[0].second, "8.4");
  EXPECT_EQ(content.switchButtons[1].first,
            localized(QStringLiteral("site_link.switch_to_php"), {QStringLiteral("8.3")}));

  // With no suggestions, compatibility decides the notice: "^8.2" is met by the linked version and
  // gives ideal, while "^9.0" is met by nothing installed and gives incorrect.
  EXPECT_EQ(PhpPopoverContent::forSite(siteWith("^8.2", true), {}, "8.2", "test").notice,
            PhpPopoverContent::Notice::ideal);
  EXPECT_EQ(PhpPopoverContent::forSite(siteWith("^9.0", false), {}, "8.2", "test").notice,
            PhpPopoverContent::Notice::incorrect);

  FakeValetSite isolated = siteWith("^8.1", true);
  isolated.isolatedPhpVersion =
      std::make_shared<const PhpInstallation>(VersionNumber::make(QStringLiteral("8.1")));
  content = PhpPopoverContent::forSite(isolated, {}, "8.2", "test");
  // The isolation text names the isolated version first and the linked one second. Only this
  // prefix and the blank line after it are checked, not the text that follows.
  EXPECT_TRUE(
      content.detail.startsWith(localized(QStringLiteral("alert.composer_php_isolated.desc"),
                                          {QStringLiteral("8.1"), QStringLiteral("8.2")}) +
                                QStringLiteral("\n\n")));
}

}  // namespace
