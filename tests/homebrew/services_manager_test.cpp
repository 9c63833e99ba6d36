/*
 * Covers the summary line, the change signals and the list of formulae of a services manager, and
 * the fake that stands in for it. ServicesSummary::of takes just the services and the first-run
 * flag and is tested with a table. The tests on ValetServicesManager first give the recording
 * shell an answer for both queries, because constructing a manager starts a load. Work done in a
 * job reaches the services through the main thread, so these tests wait for the job, then pump
 * events, and then read.
 */
#include "homebrew/services_manager.h"
#include "valet/demo/fake_services_manager.h"

#include "services_test_environment.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

using Status = Service::Status;

// Gives the statuses names by position and marks the first three as elevated. There are five
// names, so at most five statuses may be passed.
QList<Service> withStatuses(std::initializer_list<Status> statuses) {
  const char* const names[] = {"php", "nginx", "dnsmasq", "redis", "mailpit"};
  QList<Service> services;
  int i = 0;
  for (const Status status : statuses) {
    services.append(Service{HomebrewFormula(QString::fromUtf8(names[i]), i < 3), status});
    ++i;
  }
  return services;
}

TEST(ServicesSummary, LooksAtTheFirstThreeOnlyAndRanksMissingOverErrorOverStopped) {
  const QString red = QStringLiteral("StatusColorRed");
  struct Case {
    const char* what;
    QList<Service> services;
    bool firstRunComplete;
    ServicesSummary expected;
  };
  const ServicesSummary loading{false, QStringLiteral("Loading..."),
                                QStringLiteral("StatusColorYellow")};
  const ServicesSummary allOk{false, QStringLiteral("All Valet services are OK."),
                              QStringLiteral("StatusColorGreen")};
  const QString notInstalled = QStringLiteral("A key service is not installed.");
  const QString reportingError = QStringLiteral("A key service is reporting an error state.");
  const QString notRunning = QStringLiteral("A key service is not running.");
  // Missing fixes the text, but hasError tracks an error separately: error, missing, active gives
  // the not-installed text with hasError true, while missing alone leaves it false. An empty list
  // reads as loading even after the first run.
  const Case cases[] = {
      {"a new model", withStatuses({Status::missing, Status::missing, Status::missing}), false,
       loading},
      {"all active before the first run",
       withStatuses({Status::active, Status::active, Status::active}), false, loading},
      {"an empty list", {}, true, loading},
      {"a fourth service in error is ignored",
       withStatuses({Status::active, Status::active, Status::active, Status::error}), true, allOk},
      {"missing outranks an error",
       withStatuses({Status::error, Status::missing, Status::active}),
       true,
       {true, notInstalled, red}},
      {"missing alone",
       withStatuses({Status::active, Status::active, Status::missing}),
       true,
       {false, notInstalled, red}},
      {"an error outranks a stopped one",
       withStatuses({Status::inactive, Status::error, Status::active}),
       true,
       {true, reportingError, red}},
      {"one stopped",
       withStatuses({Status::active, Status::inactive, Status::active}),
       true,
       {false, notRunning, red}},
      {"a fifth service stopped is ignored",
       withStatuses(
           {Status::active, Status::active, Status::active, Status::active, Status::inactive}),
       true, allOk},
      {"fewer than three, all active", withStatuses({Status::active, Status::active}), true, allOk},
      {"fewer than three, one stopped",
       withStatuses({Status::inactive}),
       true,
       {false, notRunning, red}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ServicesSummary summary = ServicesSummary::of(c.services, c.firstRunComplete);
    EXPECT_EQ(summary.hasError, c.expected.hasError);
    EXPECT_EQ(summary.statusText, c.expected.statusText);
    EXPECT_EQ(summary.statusColor, c.expected.statusColor);
  }
}

class ServicesManagerTest : public ServicesTest {};

TEST_F(ServicesManagerTest, ANewModelHasOneMissingServicePerFormulaAndIsLoading) {
  answer(sudoQuery, "[]");
  answer(plainQuery, "[]");
  // The shared instance is never torn down, so the model under test is a private one.
  const ValetServicesManager manager(sourcesWith(QStringLiteral("php"), false, {}));
  const QList<Service> expected{
      {HomebrewFormula(QStringLiteral("php"), true), Status::missing},
      {HomebrewFormula(QStringLiteral("nginx"), true), Status::missing},
      {HomebrewFormula(QStringLiteral("dnsmasq"), true), Status::missing},
  };
  // No events have run since construction, so the load begun by the constructor has not been
  // published and each service still reads missing.
  EXPECT_EQ(manager.services(), expected);
  EXPECT_FALSE(manager.firstRunComplete());
  EXPECT_FALSE(manager.hasError());
  EXPECT_EQ(manager.statusText(), QStringLiteral("Loading..."));
  EXPECT_EQ(manager.statusColor(), QStringLiteral("StatusColorYellow"));
  // Lets the first load finish while the manager and the fixture's shell still exist.
  EXPECT_TRUE(pumpEventsUntil([&] { return manager.firstRunComplete(); }));
}

TEST_F(ServicesManagerTest, FormulaeFollowTheSourcesAtEveryRead) {
  answer(sudoQuery, "[]");
  answer(plainQuery, "[]");
  // Shared ownership keeps the number valid inside each copy of the lambda, and the atomic allows
  // reads from another thread than the one that stores it.
  auto php = std::make_shared<std::atomic<int>>(1);
  ServiceFormulaSources sources = sourcesWith(
      {}, true, {QStringLiteral("mailpit"), QStringLiteral("redis"), QStringLiteral("dnsmasq")});
  sources.phpFormula = [php] {
    return HomebrewFormula(QStringLiteral("php@8.%1").arg(php->load()), true);
  };
  const auto manager = loadedManager(sources);

  // The order is PHP, nginx or nginx-full, dnsmasq, and then the user's names as given.
  const QList<HomebrewFormula> expected{
      HomebrewFormula(QStringLiteral("php@8.1"), true),
      HomebrewFormula(QStringLiteral("nginx-full"), true),
      HomebrewFormula(QStringLiteral("dnsmasq"), true),
      HomebrewFormula(QStringLiteral("mailpit"), false),
      HomebrewFormula(QStringLiteral("redis"), false),
      // A user's name equal to one of the first three is kept as a second, plain formula.
      HomebrewFormula(QStringLiteral("dnsmasq"), false),
  };
  EXPECT_EQ(manager->formulae(), expected);
  php->store(3);
  EXPECT_EQ(manager->formulae().first(), HomebrewFormula(QStringLiteral("php@8.3"), true));
}

TEST_F(ServicesManagerTest, BroadcastFromAWorkerIsAnnouncedOnTheMainThread) {
  answer(sudoQuery, "[]");
  answer(plainQuery, "[]");
  const auto manager = loadedManager(sourcesWith(QStringLiteral("php"), false, {}));
  int announcements = 0;
  bool onMain = true;
  // A direct connection runs the lambda on the emitting thread, so the thread check sees where
  // changed was emitted. A queued one would always land on the receiver's thread and prove
  // nothing.
  QObject::connect(
      manager.get(), &ServicesManager::changed, manager.get(),
      [&] {
        ++announcements;
        onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
      },
      Qt::DirectConnection);
  Jobs::run([&] { manager->broadcastChange(); }).wait();
  // Waiting for the job does not run main-thread events, so the announcement is still queued.
  EXPECT_EQ(announcements, 0);
  drainMainThread();
  EXPECT_EQ(announcements, 1);
  EXPECT_TRUE(onMain);
}

TEST_F(ServicesManagerTest, TheFakeAnswersFromItsFixedData) {
  struct Case {
    Status fixed;
    Status loaded;
  };
  // A fixed status is loaded unchanged, except that missing becomes inactive.
  const Case cases[] = {{Status::active, Status::active},
                        {Status::inactive, Status::inactive},
                        {Status::error, Status::error},
                        {Status::missing, Status::inactive}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Service::rawText(c.fixed).toStdString());
    FakeServicesManager fake({QStringLiteral("php"), QStringLiteral("nginx")}, c.fixed,
                             std::chrono::milliseconds(0));
    EXPECT_EQ(fake.services().size(), 2);
    // Until a reload has been published the services read missing, whatever the fixed status is.
    EXPECT_EQ(fake.services().first().status, Status::missing);
    Jobs::run([&] { fake.reloadServicesStatus(); }).wait();
    drainMainThread();
    EXPECT_EQ(fake.services().first().status, c.loaded);
    // The summary text stays at loading even after the reload.
    EXPECT_EQ(fake.statusText(), QStringLiteral("Loading..."));
  }
}

TEST_F(ServicesManagerTest, TheFakeTogglesTheNamedServiceOnly) {
  FakeServicesManager fake(
      {QStringLiteral("php"), QStringLiteral("nginx"), QStringLiteral("dnsmasq")}, Status::active,
      std::chrono::milliseconds(0));
  fake.setServices({{HomebrewFormula(QStringLiteral("php"), false), Status::active},
                    {HomebrewFormula(QStringLiteral("nginx"), false), Status::inactive},
                    {HomebrewFormula(QStringLiteral("dnsmasq"), false), Status::error}});
  Jobs::run([&] { fake.toggleService(QStringLiteral("nginx")); }).wait();
  drainMainThread();
  const QList<Status> statuses{fake.services()[0].status, fake.services()[1].status,
                               fake.services()[2].status};
  // nginx goes from inactive to active and php stays active, while dnsmasq, though not named in
  // the call, goes from error to inactive.
  EXPECT_EQ(statuses, (QList<Status>{Status::active, Status::active, Status::inactive}));
}

}  // namespace
