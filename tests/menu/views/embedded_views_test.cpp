/*
 * Checks the palette and the small widgets embedded in the menu: the help button, the section
 * header and the limits columns. Where a view has a model, the model is tested first as a plain
 * value. The widget is then taken out of its QWidgetAction and asked what it shows, so no menu has
 * to be opened.
 */
#include "menu/views/header_view.h"
#include "menu/views/help_button.h"
#include "menu/views/stats_view.h"
#include "windows/view_colors.h"

#include "base/text/localization.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QWidgetAction>

namespace {

QProcessEnvironment environmentWith(
    std::initializer_list<std::pair<const char*, const char*>> values) {
  // A default-constructed QProcessEnvironment is empty and inherits nothing, so the cases do not
  // depend on the machine running them.
  QProcessEnvironment environment;
  for (const auto& [name, value] : values) {
    environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
  }
  return environment;
}

TEST(ViewColorsTest, TheDebugColourIsYellowOnlyWhileTheVariableIsPresent) {
  EXPECT_EQ(ViewColors::debugColorFor(QProcessEnvironment()), QColor(Qt::transparent));
  EXPECT_EQ(ViewColors::debugColorFor(environmentWith({{"HOME", "/home/dev"}})),
            QColor(Qt::transparent));
  // Presence alone decides: an empty value and "0" both give yellow.
  EXPECT_EQ(ViewColors::debugColorFor(environmentWith({{ViewColors::debugVariable, ""}})),
            QColor(Qt::yellow));
  EXPECT_EQ(ViewColors::debugColorFor(environmentWith({{ViewColors::debugVariable, "0"}})),
            QColor(Qt::yellow));
  // Read once: the test run sets no variable, so the views stay see-through.
  ASSERT_FALSE(qEnvironmentVariableIsSet(ViewColors::debugVariable));
  EXPECT_EQ(ViewColors::debug().alpha(), 0);
  // The colour was already read above, so setting the variable now must have no effect. It is
  // removed again below so that later tests in this process do not see it.
  qputenv(ViewColors::debugVariable, "");
  EXPECT_EQ(ViewColors::debug().alpha(), 0);
  qunsetenv(ViewColors::debugVariable);
}

TEST(ViewColorsTest, TheNamedColoursOfThePalette) {
  EXPECT_EQ(ViewColors::named(QStringLiteral("AppColor")), ViewColors::appColor());
  EXPECT_EQ(ViewColors::named(QStringLiteral("AppSecondary")), ViewColors::appSecondary());
  const QColor red = ViewColors::named(QStringLiteral("StatusColorRed"));
  const QColor green = ViewColors::named(QStringLiteral("StatusColorGreen"));
  const QColor yellow = ViewColors::named(QStringLiteral("StatusColorYellow"));
  EXPECT_NE(red, green);
  EXPECT_NE(green, yellow);
  // Compares channels instead of exact values, so shades may be tuned as long as red stays mainly
  // red and green mainly green.
  EXPECT_GT(red.red(), red.green());
  EXPECT_GT(green.green(), green.red());
}

TEST(HelpButtonTest, EachPressRunsTheActionOnceAndTabbingPassesItBy) {
  int presses = 0;
  QWidget window;
  auto* before = new QWidget(&window);
  before->setFocusPolicy(Qt::StrongFocus);
  auto* help = new HelpButton([&presses] { ++presses; }, &window);
  // Two clicks from code and one from the mouse make 3, so both ways must reach the action exactly
  // once.
  help->click();
  help->click();
  EXPECT_EQ(presses, 2);
  QTest::mouseClick(help, Qt::LeftButton);
  EXPECT_EQ(presses, 3);
  EXPECT_EQ(help->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(help->sizeHint(), QSize(16, 16));
  // Its picture is drawn: a circle with something in it.
  const QImage picture = help->grab().toImage();
  // The button is 16 by 16, so this compares its middle with a corner; the two would be alike if
  // nothing were painted.
  EXPECT_NE(picture.pixel(8, 8), picture.pixel(0, 0));
}

TEST(HeaderViewTest, ShowsTheTextInUpperCase) {
  EXPECT_EQ(HeaderViewModel{QStringLiteral("Global version: PHP 8.1.0")}.displayText(),
            QStringLiteral("GLOBAL VERSION: PHP 8.1.0"));
  QObject owner;
  QWidgetAction* action = HeaderView::makeAction(QStringLiteral("Valet"), &owner, 280);
  auto* view = qobject_cast<HeaderView*>(action->defaultWidget());
  // qobject_cast gives null for another type of widget, which would crash the lines below.
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->shownText(), QStringLiteral("VALET"));
  EXPECT_EQ(view->height(), 24);
  EXPECT_EQ(view->minimumWidth(), 280);
  EXPECT_FALSE(view->autoFillBackground());  // no debug paint
}

TEST(LimitsViewTest, CaptionsAreLocalisedThenUpperCasedAndValuesShownAsTheyAre) {
  // The three values differ so that a mix-up shows. The struct's second value appears in the third
  // column and its third in the second, because the columns put post_max_size before
  // upload_max_filesize.
  const LimitsViewModel model = LimitsViewModel::of(ActivePhpInstallation::Limits{
      QStringLiteral("512MB"), QStringLiteral("⚠️"), QStringLiteral("∞")});
  // memory_limit, post_max_size, upload_max_filesize.
  const QStringList captions{localized(QStringLiteral("mi_memory_limit")).toUpper(),
                             localized(QStringLiteral("mi_post_max_size")).toUpper(),
                             localized(QStringLiteral("mi_upload_max_filesize")).toUpper()};
  const QStringList values{QStringLiteral("512MB"), QStringLiteral("∞"), QStringLiteral("⚠️")};
  ASSERT_EQ(model.columns.size(), 3u);
  for (size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(model.columns[index].caption, captions[static_cast<qsizetype>(index)]);
    EXPECT_EQ(model.columns[index].value, values[static_cast<qsizetype>(index)]);
    // A missing translation would leave the key itself, which upper-casing turns into this text.
    EXPECT_NE(model.columns[index].caption, QStringLiteral("MI_MEMORY_LIMIT"));  // in the table
  }

  QObject owner;
  QWidgetAction* action = StatsView::makeAction(model, &owner);
  auto* view = qobject_cast<StatsView*>(action->defaultWidget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->shownCaptions(), captions);
  EXPECT_EQ(view->shownValues(), values);
  // The same height as in the limits line of the menu's text outline.
  EXPECT_EQ(view->height(), 55);
}

}  // namespace
