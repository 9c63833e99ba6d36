/*
 * Tests how the services grid is laid out and what it offers, using the view model alone without
 * any widget. The cases go from row counts and heights, through the label and control of each cell
 * and the click a control leads to, to the status line that sums up the services. Where services
 * are needed, FixtureServices supplies them, and show() must set their statuses before the model
 * reads them.
 */
#include "menu/views/services_view_model.h"

#include "menu/fixture_services.h"

#include <gtest/gtest.h>

namespace {

using namespace menu_views;

using Control = ServicesViewModel::Control;
using Click = ServicesViewModel::Click;
using Status = Service::Status;

// Rows are rounded up and each adds 48 to a fixed 20: 5 formulae at 4 per row need 2 rows, so 2 *
// 48 + 20 = 116. Without formulae only the 20 remain.
TEST(ServicesViewModelTest, RowsAndHeightsFollowTheNumberOfFormulae) {
  const struct {
    qsizetype formulae;
    int perRow;
    int rows;
    double height;
  } cases[] = {
      {3, 4, 1, 68},  {4, 4, 1, 68}, {5, 4, 2, 116}, {8, 4, 2, 116},
      {9, 4, 3, 164}, {0, 4, 0, 20}, {3, 1, 3, 164}, {3, 0, 3, 164},  // below 1 counts as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.formulae << " formulae, " << c.perRow << " per row");
    const ServicesViewModel model(c.formulae, c.perRow);
    EXPECT_EQ(model.rowCount(), c.rows);
    EXPECT_EQ(model.allRowHeight(), c.rows * 48.0);
    EXPECT_EQ(model.height(), c.height);
  }
}

TEST(ServicesViewModelTest, ServicesAreCutIntoRowsWithTheirControls) {
  FixtureServices services({QStringLiteral("redis"), QStringLiteral("mailpit")});
  // Statuses go by position, so the missing one belongs to redis, the fourth formula.
  services.show({Status::active, Status::error, Status::inactive, Status::missing, Status::active});
  const ServicesViewModel model(services.formulae().size(), 4);
  const HomebrewFormula redis(QStringLiteral("redis"), false);
  // Only redis is reported as busy, which must win over its missing status in the controls
  // expected below.
  const auto rows =
      model.cells(services.services(), [&redis](const HomebrewFormula& f) { return f == redis; });
  // These sizes are asserted because the rows are indexed next; five services at 4 per row give
  // rows of 4 and 1.
  ASSERT_EQ(rows.size(), 2);
  ASSERT_EQ(rows[0].size(), 4);
  ASSERT_EQ(rows[1].size(), 1);
  QStringList labels;
  QList<Control> controls;
  for (const auto& row : rows) {
    for (const auto& cell : row) {
      labels << cell.label;
      controls << cell.control;
    }
  }
  EXPECT_EQ(labels, (QStringList{"PHP@8.2", "NGINX", "DNSMASQ", "REDIS", "MAILPIT"}));
  EXPECT_EQ(controls,
            (QList<Control>{Control::activeButton, Control::errorButton, Control::inactiveButton,
                            Control::busy, Control::activeButton}));
  // With no services there are no rows, even though the model was built for five formulae.
  EXPECT_TRUE(model.cells({}, {}).isEmpty());
}

TEST(ServicesViewModelTest, EachControlHasItsClick) {
  // Busy takes precedence whatever the status, and a busy control has no click, so a service
  // cannot be toggled again meanwhile.
  EXPECT_EQ(ServicesViewModel::controlFor(Status::active, true), Control::busy);
  EXPECT_EQ(ServicesViewModel::controlFor(Status::missing, true), Control::busy);
  EXPECT_EQ(ServicesViewModel::controlFor(Status::missing, false), Control::missingButton);
  EXPECT_EQ(ServicesViewModel::clickFor(Control::busy), Click::none);
  EXPECT_EQ(ServicesViewModel::clickFor(Control::missingButton), Click::showMissingAlert);
  for (const Control control :
       {Control::errorButton, Control::activeButton, Control::inactiveButton}) {
    EXPECT_EQ(ServicesViewModel::clickFor(control), Click::toggle);
  }
}

TEST(ServicesViewModelTest, TheStatusLineAndItsHelp) {
  // An unfinished first load and an empty list both read as loading. The inactive fourth service
  // in "all fine" leaves the line green, whereas a stopped, failing or missing one among the first
  // three turns it red. Only the error case changes the alert key.
  const struct {
    const char* name;
    QList<Status> statuses;
    bool loaded;
    ServicesViewModel::StatusLine line;
  } cases[] = {
      {"first load not finished",
       {Status::missing, Status::missing, Status::missing},
       false,
       {"StatusColorYellow", "Loading...", false, "alert.key_service_not_running"}},
      {"no services",
       {},
       true,
       {"StatusColorYellow", "Loading...", false, "alert.key_service_not_running"}},
      {"all fine",
       {Status::active, Status::active, Status::active, Status::inactive},
       true,
       {"StatusColorGreen", "All Valet services are OK.", false, "alert.key_service_not_running"}},
      {"one stopped",
       {Status::active, Status::inactive, Status::active},
       true,
       {"StatusColorRed", "A key service is not running.", true, "alert.key_service_not_running"}},
      {"one in error",
       {Status::error, Status::active, Status::active},
       true,
       {"StatusColorRed", "A key service is reporting an error state.", true,
        "alert.key_service_has_error"}},
      {"one missing",
       {Status::active, Status::active, Status::missing},
       true,
       {"StatusColorRed", "A key service is not installed.", true,
        "alert.key_service_not_running"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps statuses from carrying over to the next.
    FixtureServices services({QStringLiteral("redis")});
    services.show(c.statuses, c.loaded);
    EXPECT_EQ(ServicesViewModel::statusLine(services), c.line);
  }
}

}  // namespace
