/*
 * Checks the rules behind the two add forms through their static functions, without opening a
 * window. Validation gives the localisation key of an error or nothing, and the previews give the
 * localised sentence shown to the user. The validation tables share one existing site and one
 * existing proxy, so that a new name can clash with either.
 */
#include "domain_list/add_proxy_form.h"
#include "domain_list/add_site_form.h"

#include "base/text/localization.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// "shop" is taken by a site and "mail" by a proxy. The site form looks at the first list alone,
// the proxy form at both.
const ValetSites sites{
    std::make_shared<FakeValetSite>(QStringLiteral("shop"), QStringLiteral("test"), false,
                                    QStringLiteral("/srv/shop"), false, std::nullopt, QString())};
const ValetProxies proxies{
    std::make_shared<FakeValetProxy>(QStringLiteral("mail"), QStringLiteral("test"),
                                     QStringLiteral("http://127.0.0.1:8025"), false)};

// Gives a missing error the word "valid", so that a table row holds one plain string and a failure
// prints readable text.
std::string orNone(const std::optional<QString>& key) {
  return key ? key->toStdString() : std::string("valid");
}

// Blanks are replaced one for one and not merged: the two before "x" become two dashes. A tab is
// left as it is, for validation to judge.
TEST(AddSiteFormTest, BlanksBecomeDashes) {
  EXPECT_EQ(AddSiteForm::normalise(QStringLiteral("my app  x")), "my-app--x");
  EXPECT_EQ(AddSiteForm::normalise(QStringLiteral("tab\tstays")), "tab\tstays");
}

// The clash with an existing site is case-sensitive, since "shop" is taken and "Shop" is not.
// Letters outside ASCII are accepted: the name with an accent, an underscore and a dot passes,
// while the accented one with "$(x)" fails for its other characters.
TEST(AddSiteFormTest, ValidationTable) {
  const std::pair<QString, std::string> cases[] = {
      {QString(), "domain_list.add.errors.empty"},
      {QStringLiteral("shop"), "domain_list.add.errors.already_exists"},
      {QStringLiteral("Shop"), "valid"},
      {QStringLiteral("mail"), "valid"},  // a proxy's domain does not count for a site
      {QStringLiteral("-rf"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("a/b"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral(".."), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("a\nb"), "domain_list.add.errors.name_invalid"},
      // Names the list could never open: each would make an address of another host.
      {QStringLiteral("shop#1"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("a@b"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("x?y"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("a:80"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("a%40b"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("caf\u00e9-$(x)"), "domain_list.add.errors.name_invalid"},
      {QStringLiteral("caf\u00e9_2.blog"), "valid"},
  };
  for (const auto& [name, expected] : cases) {
    // Names the row in a failure message, as the expectation is the same line for the whole table.
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(orNone(AddSiteForm::validationError(name, sites, QStringLiteral("test"))), expected);
  }
}

TEST(AddSiteFormTest, PreviewFollowsTheNameAndTheCheckbox) {
  EXPECT_EQ(AddSiteForm::preview(QString(), true, QStringLiteral("test")),
            localized(QStringLiteral("domain_list.add.empty_fields")));
  EXPECT_EQ(AddSiteForm::preview(QStringLiteral("my-app"), false, QStringLiteral("test")),
            localized(QStringLiteral("domain_list.add.folder_available"),
                      {QStringLiteral("http"), QStringLiteral("my-app"), QStringLiteral("test")}));
  EXPECT_TRUE(AddSiteForm::preview(QStringLiteral("my-app"), true, QStringLiteral("test"))
                  .contains(QStringLiteral("https://my-app.test")));
  EXPECT_EQ(AddSiteForm::secureTitle(QStringLiteral("my-app"), QStringLiteral("test")),
            localized(QStringLiteral("domain_list.add.secure_after_creation"),
                      {QStringLiteral("my-app"), QStringLiteral("test")}));
}

TEST(AddProxyFormTest, ValidationTable) {
  struct Case {
    const char* domain;
    const char* subject;
    std::string expected;
  };
  const Case cases[] = {
      {"", "", "domain_list.add.errors.empty_proxy"},
      {"", "http://127.0.0.1:8080", "domain_list.add.errors.empty"},
      {"api", "http://localhost", "domain_list.add.errors.subject_invalid"},
      {"api", "http://localhost:8080/", "domain_list.add.errors.subject_invalid"},
      {"api", "HTTP://localhost:8080", "domain_list.add.errors.subject_invalid"},
      {"api", "x-http://a:1", "domain_list.add.errors.subject_invalid"},
      {"api", "word-http://a:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a;b:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a}:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a'b:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a:1\n", "domain_list.add.errors.subject_invalid"},
      // nginx would read a variable, a comment or an escape in proxy_pass.
      {"api", "http://$host:80", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a$b:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a#b:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a\\b:1", "domain_list.add.errors.subject_invalid"},
      {"api", "http://a/v1$x:1", "domain_list.add.errors.subject_invalid"},
      {"a@b", "http://127.0.0.1:8080", "domain_list.add.errors.name_invalid"},
      {"shop", "http://127.0.0.1:8080", "domain_list.add.errors.already_exists"},
      {"mail", "http://127.0.0.1:8080", "domain_list.add.errors.already_exists"},
      {"-x", "http://127.0.0.1:8080", "domain_list.add.errors.name_invalid"},
      {"api", "http://127.0.0.1:8080", "valid"},
      {"api", "https://api.internal/v1:8443", "valid"},
      {"api", "http://[::1]:8080", "valid"},
  };
  // A target longer than one argument may be never reaches Valet.
  const QString overlong =
      QStringLiteral("http://") + QString(200000, QLatin1Char('a')) + QStringLiteral(":1");
  // This target has 7 + 200000 + 2 = 200009 characters, more than the 131072 bytes Linux usually
  // allows in a single argument. Its form is otherwise correct, so the length alone has to refuse
  // it.
  EXPECT_EQ(orNone(AddProxyForm::validationError(QStringLiteral("api"), overlong, sites, proxies,
                                                 QStringLiteral("test"))),
            "domain_list.add.errors.subject_invalid");
  for (const Case& c : cases) {
    // The trace shows both fields, because many rows share the same name or the same target.
    SCOPED_TRACE(std::string(c.domain) + " -> " + c.subject);
    EXPECT_EQ(orNone(AddProxyForm::validationError(QString::fromUtf8(c.domain),
                                                   QString::fromUtf8(c.subject), sites, proxies,
                                                   QStringLiteral("test"))),
              c.expected);
  }
}

TEST(AddProxyFormTest, PreviewWarnsAboutAnHttpsTarget) {
  const QString tld = QStringLiteral("test");
  EXPECT_EQ(AddProxyForm::preview(QString(), QStringLiteral("http://a:1"), false, tld),
            localized(QStringLiteral("domain_list.add.empty_fields")));
  EXPECT_EQ(AddProxyForm::preview(QStringLiteral("api"), QStringLiteral("http://a:1"), true, tld),
            localized(QStringLiteral("domain_list.add.proxy_available"),
                      {QStringLiteral("http://a:1"), QStringLiteral("https"), QStringLiteral("api"),
                       tld}));
  EXPECT_EQ(AddProxyForm::preview(QStringLiteral("api"), QStringLiteral("https://a:1"), false, tld),
            localized(QStringLiteral("domain_list.add.proxy_https_warning"),
                      {QStringLiteral("https://a:1"), QStringLiteral("http"), QStringLiteral("api"),
                       tld}));
}

}  // namespace
