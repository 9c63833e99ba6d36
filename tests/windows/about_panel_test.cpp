#include "windows/about_panel.h"

#include "app/app.h"
#include "base/text/localization.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(AboutPanelTest, ShowsTheNameIconVersionAndBuildInOnePanel) {
  AboutPanel& first = AboutPanel::present();
  EXPECT_TRUE(first.isVisible());
  EXPECT_EQ(first.shownName(), QStringLiteral("Corvane"));
  EXPECT_EQ(first.shownVersion(), QStringLiteral("Version ") + App::shortVersion() +
                                      QStringLiteral(" (") + App::bundleVersion() +
                                      QStringLiteral(")"));
  EXPECT_FALSE(first.shownIcon().isNull());
  EXPECT_EQ(first.windowTitle(), localized(QStringLiteral("mi_about")));
  ASSERT_NE(first.screen(), nullptr);
  // Centred across its screen, give or take the rounding of an odd width.
  EXPECT_NEAR(first.frameGeometry().center().x(), first.screen()->availableGeometry().center().x(),
              2);

  first.close();  // closing hides it; presenting it again brings the same panel back
  EXPECT_FALSE(first.isVisible());
  AboutPanel& again = AboutPanel::present();
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(AboutPanel::existing(), &first);
  EXPECT_TRUE(again.isVisible());
  again.close();
}

}  // namespace
