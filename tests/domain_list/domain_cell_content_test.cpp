/*
 * Checks the texts, icon names and colours that DomainCellContent works out for one row, from a
 * site through forSite or from a proxy through forProxy. Site tests build their input with
 * makeSite and may change its public fields before the conversion, which reads the finished
 * object. The second argument of forSite is the path of the default site, and std::nullopt means
 * there is none. Each test builds its own objects, so the tests share no state.
 */
#include "domain_list/domain_cell_content.h"

#include "base/text/localization.h"
#include "support/qt_printers.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"

#include <gtest/gtest.h>

namespace {

// Name and suffix are fixed, which is why the expected site name is "shop.test" whatever the other
// arguments are.
FakeValetSite makeSite(const QString& path, bool secured, bool linked,
                       std::optional<QString> driver, const QString& constraint) {
  return FakeValetSite(QStringLiteral("shop"), QStringLiteral("test"), secured, path, linked,
                       std::move(driver), constraint);
}

TEST(DomainCellContentTest, SiteCellsShowLockNamePathKindAndType) {
  FakeValetSite site = makeSite(QStringLiteral("/Users/user/Sites/shop"), true, false,
                                QStringLiteral("Laravel"), QStringLiteral("^8.1|^8.2"));
  // The version in the driver text comes from this entry: "Laravel" with "^11.0" becomes "Laravel
  // (^11.0)".
  site.notableComposerDependencies.insert(QStringLiteral("laravel/framework"),
                                          QStringLiteral("^11.0"));
  const DomainCellContent content = DomainCellContent::forSite(site, std::nullopt);
  EXPECT_EQ(content.lockColour, "IconColorGreen");
  EXPECT_EQ(content.siteName, "shop.test");
  EXPECT_EQ(content.kindIcon, "IconParked");
  EXPECT_TRUE(content.kindTinted);
  EXPECT_EQ(content.driver, "Laravel (^11.0)");
  EXPECT_EQ(content.phpVersion, "PHP ^8.1|^8.2");
}

TEST(DomainCellContentTest, DriverAndPhpTextsFollowWhatIsKnown) {
  struct Case {
    const char* name;
    std::optional<QString> driver;
    bool laravelFramework;
    QString constraint;
    QString expectedDriver;
    QString expectedPhp;
  };
  const Case cases[] = {
      {.name = "laravel without the framework",
       .driver = QStringLiteral("Laravel"),
       .laravelFramework = false,
       .constraint = QStringLiteral("8.2"),
       .expectedDriver = QStringLiteral("Laravel"),
       .expectedPhp = QStringLiteral("PHP 8.2")},
      {.name = "exact driver comparison",
       .driver = QStringLiteral("laravel"),
       .laravelFramework = true,
       .constraint = QStringLiteral("8.2"),
       .expectedDriver = QStringLiteral("laravel"),
       .expectedPhp = QStringLiteral("PHP 8.2")},
      {.name = "no type detected",
       .driver = std::nullopt,
       .laravelFramework = false,
       .constraint = QStringLiteral("???"),
       .expectedDriver = localized("driver.not_detected"),
       .expectedPhp = QStringLiteral("Any PHP")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeValetSite site = makeSite(QStringLiteral("/srv/shop"), false, false, c.driver, QString());
    site.preferredPhpVersion = c.constraint;
    if (c.laravelFramework) {
      site.notableComposerDependencies.insert(QStringLiteral("laravel/framework"),
                                              QStringLiteral("^10"));
    }
    const DomainCellContent content = DomainCellContent::forSite(site, std::nullopt);
    EXPECT_EQ(content.driver, c.expectedDriver);
    EXPECT_EQ(content.phpVersion, c.expectedPhp);
    EXPECT_EQ(content.lockColour, "IconColorRed");
  }
}

TEST(DomainCellContentTest, TheDefaultSiteIconNeedsTheExactPath) {
  const FakeValetSite linked =
      makeSite(QStringLiteral("/Users/user/Code/shop"), false, true, std::nullopt, QString());
  EXPECT_EQ(DomainCellContent::forSite(linked, std::nullopt).kindIcon, "IconLinked");
  EXPECT_EQ(DomainCellContent::forSite(linked, QStringLiteral("/Users/user/Code/shop")).kindIcon,
            "IconDefault");
  // Differs from the site's path only in the case of one letter, "code" against "Code", and must
  // fall back to the linked icon.
  EXPECT_EQ(DomainCellContent::forSite(linked, QStringLiteral("/Users/user/code/shop")).kindIcon,
            "IconLinked");
}

// For a proxy the path column holds the target address, and the driver and PHP columns hold fixed
// words. The lock still follows the secured flag, here false and therefore red.
TEST(DomainCellContentTest, ProxyCellsShowTheTargetAndFixedTexts) {
  const FakeValetProxy proxy(QStringLiteral("mail"), QStringLiteral("test"),
                             QStringLiteral("http://127.0.0.1:8025"), false);
  const DomainCellContent content = DomainCellContent::forProxy(proxy);
  EXPECT_EQ(content.siteName, "mail.test");
  EXPECT_EQ(content.pathName, "http://127.0.0.1:8025");
  EXPECT_EQ(content.kindIcon, "IconProxy");
  EXPECT_FALSE(content.kindTinted);
  EXPECT_EQ(content.driver, "Proxy");
  EXPECT_EQ(content.phpVersion, "Active");
  EXPECT_EQ(content.lockColour, "IconColorRed");
}

}  // namespace
