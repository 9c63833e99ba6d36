/*
 * Checks the arithmetic of topRightPosition against a table of plain rectangles, then checks that
 * placeWindowTopRight moves a real widget to the point that function gives for the primary screen.
 * The second test computes its expectation with the function the first one tests, so only the
 * table pins down the offsets themselves.
 */
#include "windows/place_window_top_right.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <ostream>

namespace {

struct Placement {
  const char* name;
  QRect available;
  QSize frame;
  // For the screen to the right, x is 1440 + 1920 - 600 - 20 = 2740 and y is 0 + 40 = 40.
  QPoint expected;
};

void PrintTo(const Placement& placement, std::ostream* out) {
  *out << placement.name;
}

class TopRightPosition : public testing::TestWithParam<Placement> {};

TEST_P(TopRightPosition, Is20PointsInAnd40PointsDownFromTheAvailableArea) {
  EXPECT_EQ(topRightPosition(GetParam().available, GetParam().frame), GetParam().expected);
}

// Qt measures from the top left, so the window's top edge is 40 below the area's top: on the
// 1440 x 900 screen that is the bottom-left origin (820, 460) of the other convention.
INSTANTIATE_TEST_SUITE_P(
    Screens, TopRightPosition,
    testing::Values(
        Placement{"one_screen_at_the_origin", {0, 0, 1440, 900}, {600, 400}, {820, 40}},
        Placement{"below_a_menu_bar", {0, 25, 1440, 875}, {600, 400}, {820, 65}},
        Placement{"second_screen_to_the_right", {1440, 0, 1920, 1080}, {600, 400}, {2740, 40}},
        Placement{"screen_left_of_and_above_the_origin",
                  {-1920, -200, 1920, 1080},
                  {600, 400},
                  {-620, -160}}),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST(PlaceWindowTopRight, UsesThePrimaryScreensAvailableArea) {
  QWidget window;
  window.resize(300, 200);
  window.show();
  placeWindowTopRight(window);
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // Frame geometry takes in the title bar and borders, where the window manager draws them.
  EXPECT_EQ(window.frameGeometry().topLeft(),
            topRightPosition(available, window.frameGeometry().size()));
}

}  // namespace
