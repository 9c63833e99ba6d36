/*
 * Feeds service lists to HomebrewService::decodeList, mostly as one redis object whose tail
 * varies, and compares either the decoded value or the path in the thrown error. The helpers split
 * that work: arrayOf builds the JSON, redis builds the matching expected value, and with adjusts
 * it for the optional members. Optional members may be null or absent, but name, service_name,
 * running and loaded are required, and one bad element fails the whole list. Larger answers come
 * from fixture files.
 */
#include "homebrew/homebrew_service.h"

#include "services_fixtures.h"
#include "support/thrown_error.h"

#include <gtest/gtest.h>

namespace {

// The two members without braces, so that arrayOf can append more. The values must match those set
// in redis().
const char* const minimal = R"("name":"redis","service_name":"homebrew.mxcl.redis")";

// Passing ,"running":true yields [{"name":"redis",...,"running":true}], which is why members must
// begin with a comma.
QByteArray arrayOf(const QString& members) {
  return (QStringLiteral("[{") + QLatin1String(minimal) + members + QStringLiteral("}]")).toUtf8();
}

struct DecodedCase {
  const char* what;
  const char* members;  // after name and service_name
  HomebrewService expected;
};

// Leaves the optional members at their defaults, which stand for absent.
HomebrewService redis(bool running, bool loaded) {
  HomebrewService service;
  service.name = QStringLiteral("redis");
  service.service_name = QStringLiteral("homebrew.mxcl.redis");
  service.running = running;
  service.loaded = loaded;
  return service;
}

// Works on its own copy and returns it. The lambdas passed in capture nothing, so they convert to
// the plain function pointer.
HomebrewService with(HomebrewService service, void (*change)(HomebrewService&)) {
  change(service);
  return service;
}

TEST(HomebrewServiceDecoding, ReadsEachMemberAndTreatsNullAsAbsent) {
  const DecodedCase cases[] = {
      {"required members only", R"(,"running":true,"loaded":false)", redis(true, false)},
      {"nulls are absent",
       R"(,"running":false,"loaded":false,"pid":null,"user":null,"status":null,)"
       R"("log_path":null,"error_log_path":null)",
       redis(false, false)},
      {"unknown keys are ignored",
       R"(,"running":true,"loaded":true,"schedulable":false,"exit_code":0,"cron":null)",
       redis(true, true)},
      {"every optional member",
       R"(,"running":true,"loaded":true,"pid":9007199254740991,"user":"dev","status":"started",)"
       R"("log_path":"/var/log/redis.log","error_log_path":"/var/log/redis.err")",
       with(redis(true, true),
            [](HomebrewService& s) {
              // This is 2^53 - 1, the top of the range in which a double holds each integer
              // exactly.
              s.pid = 9007199254740991;
              s.user = QStringLiteral("dev");
              s.status = QStringLiteral("started");
              s.log_path = QStringLiteral("/var/log/redis.log");
              s.error_log_path = QStringLiteral("/var/log/redis.err");
            })},
      {"a negative pid", R"(,"running":true,"loaded":true,"pid":-1)",
       with(redis(true, true), [](HomebrewService& s) { s.pid = -1; })},
  };
  for (const DecodedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QList<HomebrewService> decoded =
        HomebrewService::decodeList(arrayOf(QString::fromUtf8(c.members)));
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_TRUE(decoded.first() == c.expected);
  }
}

TEST(HomebrewServiceDecoding, RefusesTheWholeAnswerAndNamesWhatIsWrong) {
  struct Case {
    const char* what;
    QByteArray json;
    const char* path;  // where the error points; empty for the document itself
  };
  // Values are not converted: "true" is no boolean and "12" no pid. 1e19 is a whole number but
  // exceeds the signed 64-bit maximum of about 9.22e18, and 1.5 has a fraction, so both fail at
  // pid.
  const Case cases[] = {
      {"no JSON at all", servicesFixture("not_json.txt"), ""},
      {"no output", QByteArray(), ""},
      {"an object, not an array", R"({"name":"redis"})", ""},
      {"an element that is not an object", R"([42])", "[0]"},
      {"the second element lacks loaded", servicesFixture("second_lacks_loaded.json"),
       "[1].loaded"},
      {"no name", R"([{"service_name":"x","running":true,"loaded":true}])", "[0].name"},
      {"no service_name", R"([{"name":"x","running":true,"loaded":true}])", "[0].service_name"},
      {"no running", arrayOf(QStringLiteral(R"(,"loaded":true)")), "[0].running"},
      {"running as text", arrayOf(QStringLiteral(R"(,"running":"true","loaded":true)")),
       "[0].running"},
      {"name null", R"([{"name":null,"service_name":"x","running":true,"loaded":true}])",
       "[0].name"},
      {"pid as text", arrayOf(QStringLiteral(R"(,"running":true,"loaded":true,"pid":"12")")),
       "[0].pid"},
      {"pid with a fraction", arrayOf(QStringLiteral(R"(,"running":true,"loaded":true,"pid":1.5)")),
       "[0].pid"},
      {"pid beyond 64 bits", arrayOf(QStringLiteral(R"(,"running":true,"loaded":true,"pid":1e19)")),
       "[0].pid"},
      {"status as a number", arrayOf(QStringLiteral(R"(,"running":true,"loaded":true,"status":0)")),
       "[0].status"},
      {"user as a boolean",
       arrayOf(QStringLiteral(R"(,"running":true,"loaded":true,"user":false)")), "[0].user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the path is compared, so the wording of the message can change freely.
    const JsonDecodeError error = decodeError([&] { HomebrewService::decodeList(c.json); });
    EXPECT_EQ(error.path, QString::fromUtf8(c.path));
  }
}

TEST(HomebrewServiceDecoding, ReadsHomebrewsFullAnswer) {
  const QList<HomebrewService> decoded =
      HomebrewService::decodeList(servicesFixture("sudo_info.json"));
  ASSERT_EQ(decoded.size(), 4);
  const HomebrewService& dnsmasq = decoded.at(0);
  EXPECT_EQ(dnsmasq.name, QStringLiteral("dnsmasq"));
  EXPECT_EQ(dnsmasq.service_name, QStringLiteral("homebrew.mxcl.dnsmasq"));
  EXPECT_TRUE(dnsmasq.running);
  EXPECT_EQ(dnsmasq.pid, 412);
  EXPECT_EQ(dnsmasq.user, QStringLiteral("root"));
  // The status text is independent of running: this service is running and still reports error.
  EXPECT_EQ(dnsmasq.status, QStringLiteral("error"));
  EXPECT_EQ(dnsmasq.log_path, std::nullopt);
  EXPECT_EQ(dnsmasq.error_log_path, QStringLiteral("/opt/homebrew/var/log/dnsmasq.log"));
  EXPECT_EQ(decoded.at(2).name, QStringLiteral("nginx"));
  EXPECT_FALSE(decoded.at(2).loaded);
  EXPECT_EQ(decoded.at(2).pid, std::nullopt);
}

TEST(HomebrewServiceDecoding, AFakeEntryIsRunningAndLoadedWhenEnabled) {
  const HomebrewService fake =
      HomebrewService::makeFake(QStringLiteral("redis"), true, QStringLiteral("error"));
  // makeFake differs from the redis() value in using the formula name as service_name, and its one
  // flag sets both running and loaded.
  HomebrewService expected = redis(true, true);
  expected.service_name = QStringLiteral("redis");
  expected.status = QStringLiteral("error");
  EXPECT_TRUE(fake == expected);
}

}  // namespace
