/*
 * Checks how a list of Homebrew entries becomes one service status, how statuses convert to and
 * from text, and what makes two services equal. statusFrom takes the first entry with exactly the
 * wanted name: no match means missing, the status text error means error, and otherwise the
 * running flag chooses active or inactive. The entries are built with makeFake, so no JSON is
 * involved.
 */
#include "homebrew/service.h"

#include <gtest/gtest.h>

namespace {

using Status = Service::Status;

HomebrewService entry(const char* name, bool running, std::optional<QString> status) {
  return HomebrewService::makeFake(QString::fromUtf8(name), running, std::move(status));
}

TEST(ServiceStatusRule, TheFirstEntryOfExactlyThatNameDecides) {
  const QString error = QStringLiteral("error");
  struct Case {
    const char* what;
    QList<HomebrewService> entries;
    Status expected;
  };
  // The first of two entries wins even when a later one is in error: stopped followed by running
  // with error gives inactive.
  const Case cases[] = {
      {"no entries", {}, Status::missing},
      {"running with the status text error", {entry("nginx", true, error)}, Status::error},
      {"stopped with the status text error", {entry("nginx", false, error)}, Status::error},
      {"running without a status", {entry("nginx", true, std::nullopt)}, Status::active},
      {"running with another status",
       {entry("nginx", true, QStringLiteral("started"))},
       Status::active},
      {"stopped with another status",
       {entry("nginx", false, QStringLiteral("none"))},
       Status::inactive},
      {"status text in capitals is not an error",
       {entry("nginx", false, QStringLiteral("Error"))},
       Status::inactive},
      {"a name differing in letter case", {entry("Nginx", true, std::nullopt)}, Status::missing},
      {"another formula only", {entry("nginx-full", true, std::nullopt)}, Status::missing},
      {"the first of two entries",
       {entry("nginx", false, std::nullopt), entry("nginx", true, error)},
       Status::inactive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Service::statusFrom(QStringLiteral("nginx"), c.entries), c.expected);
  }
}

TEST(ServiceStatus, RawTextsRoundTripExactly) {
  // The list is written by hand, so a status added to the enum is covered only once it is added
  // here.
  for (const Status status : {Status::active, Status::inactive, Status::error, Status::missing}) {
    EXPECT_EQ(Service::statusFromRawText(Service::rawText(status)), status);
  }
  EXPECT_EQ(Service::rawText(Status::inactive), QStringLiteral("inactive"));
  EXPECT_EQ(Service::statusFromRawText(QStringLiteral("Active")), std::nullopt);
  EXPECT_EQ(Service::statusFromRawText(QString()), std::nullopt);
}

TEST(ServiceStatus, ServicesDifferByNameFlagAndStatus) {
  const Service service{HomebrewFormula(QStringLiteral("nginx"), true), Status::active};
  const Service same{HomebrewFormula(QStringLiteral("nginx"), true), Status::active};
  EXPECT_TRUE(service == same);
  EXPECT_EQ(qHash(service), qHash(same));
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_FALSE(service ==
               (Service{HomebrewFormula(QStringLiteral("nginx"), false), Status::active}));
  EXPECT_FALSE(service == (Service{HomebrewFormula(QStringLiteral("nginx"), true), Status::error}));
}

}  // namespace
