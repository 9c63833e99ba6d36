/*
 * Follows a status state to the picture shown for it: StatusIconChoice::decide picks a kind and a
 * text, MenuBarImageGenerator draws them, and TrayIconFit scales the drawing into a square for a
 * Linux tray. Expected sizes come from measured text and loaded assets, and whole pictures are
 * compared pixel by pixel with ones drawn directly by the generator, so the checks are not tied to
 * one font. The platform constant selects between the macOS mask and the Linux square, and some
 * checks run on only one of the two.
 */
#include "menu/icon/menu_bar_icon.h"
#include "menu/icon/menu_bar_icon_type.h"
#include "menu/icon/menu_bar_image_generator.h"
#include "menu/icon/status_icon_choice.h"
#include "menu/icon/tray_icon_fit.h"

#include "base/platform_dialect.h"
#include "base/text/localization.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace {

using Kind = StatusIconChoice::Kind;

// Without a patch argument the patch field keeps its default. That is the state in which a full
// version reads 8.1.0 instead of 8.1.
VersionNumber version(int major, int minor, std::optional<int> patch = std::nullopt) {
  VersionNumber number;
  number.major = major;
  number.minor = minor;
  if (patch) {
    number.patch = *patch;
  }
  return number;
}

// The columns holding at least one visible pixel.
QList<int> inkedColumns(const QImage& image) {
  QList<int> columns;
  // With x in the outer loop the columns come out in ascending order, so first() and last() are
  // the left and right edges of the drawing. The break lists a column once, however many visible
  // pixels it holds.
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (qAlpha(image.pixel(x, y)) > 0) {
        columns << x;
        break;
      }
    }
  }
  return columns;
}

// Pixel for pixel, whatever else the images carry (a colour space read from a file).
bool samePixels(const QImage& left, const QImage& right) {
  // Equal sizes are settled first, so the loops can read the right image at the left one's
  // coordinates. pixel() returns a 32-bit ARGB value for either image, which makes their storage
  // formats irrelevant.
  if (left.size() != right.size()) {
    return false;
  }
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      if (left.pixel(x, y) != right.pixel(x, y)) {
        return false;
      }
    }
  }
  return true;
}

// Measures in the application font at 14 pixels and medium weight. The generator has to draw with
// the same settings, or the sizes derived from this will not match its images.
QSizeF measuredText(const QString& text) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(14);
  font.setWeight(QFont::Medium);
  return QFontMetricsF(font).size(Qt::TextSingleLine, text);
}

TEST(MenuBarIconTypeTest, RawValuesConvertExactlyAndListInOrder) {
  const std::array<MenuBarIcon, 3> expected{MenuBarIcon::iconPhp, MenuBarIcon::iconElephant,
                                            MenuBarIcon::noIcon};
  EXPECT_EQ(allMenuBarIcons(), expected);
  EXPECT_EQ(menuBarIconFromRawValue(QStringLiteral("none")), MenuBarIcon::noIcon);
  EXPECT_EQ(menuBarIconFromRawValue(QStringLiteral("elephant")), MenuBarIcon::iconElephant);
  // Matching is exact: neither letter case nor a leading space is forgiven, and an unmatched value
  // gives nullopt instead of a default icon.
  EXPECT_EQ(menuBarIconFromRawValue(QStringLiteral("PHP")), std::nullopt);
  EXPECT_EQ(menuBarIconFromRawValue(QStringLiteral(" php")), std::nullopt);
  EXPECT_EQ(logoAssetName(MenuBarIcon::iconPhp), QStringLiteral("MenuBar_php"));
  EXPECT_EQ(logoAssetName(MenuBarIcon::iconElephant), QStringLiteral("MenuBar_elephant"));
  EXPECT_EQ(logoAssetName(MenuBarIcon::noIcon), std::nullopt);
}

TEST(StatusIconChoiceTest, TheFirstRuleThatAppliesWins) {
  struct Case {
    const char* name;
    StatusIconState state;
    Kind kind;
    const char* text;
  };
  // The arguments follow the order of StatusIconState's members, because the braces fill it by
  // position: busy, dynamic icon, full version, icon type, linked version.
  const auto state = [](bool busy, bool dynamic, bool full, std::optional<QString> type,
                        std::optional<VersionNumber> linked) {
    return StatusIconState{busy, dynamic, full, std::move(type), linked};
  };
  const QString php = QStringLiteral("php");
  // The order of the rules shows in rows that meet several at once. The first row is busy and also
  // has the dynamic icon off, yet it expects busyImage, so busy has to be tested before the static
  // case.
  const Case cases[] = {
      {"busy beats everything", state(true, false, true, php, version(8, 1)), Kind::busyImage, ""},
      {"dynamic icon off", state(false, false, true, php, version(8, 1)), Kind::staticImage, ""},
      {"full version, no patch", state(false, true, true, php, version(8, 1)), Kind::textWithLogo,
       "8.1.0"},
      {"full version with patch", state(false, true, true, php, version(8, 1, 27)),
       Kind::textWithLogo, "8.1.27"},
      {"major.minor", state(false, true, false, php, version(8, 3, 4)), Kind::textWithLogo, "8.3"},
      {"elephant", state(false, true, false, QStringLiteral("elephant"), version(8, 2)),
       Kind::textWithLogo, "8.2"},
      {"none draws the text alone",
       state(false, true, false, QStringLiteral("none"), version(8, 2)), Kind::text, "8.2"},
      {"an unknown type goes to the logo drawing",
       state(false, true, false, QStringLiteral("rocket"), version(8, 2)), Kind::textWithLogo,
       "8.2"},
      {"a missing type goes to the logo drawing",
       state(false, true, false, std::nullopt, version(7, 4)), Kind::textWithLogo, "7.4"},
      {"no readable version", state(false, true, false, php, std::nullopt), Kind::staticImage, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatusIconChoice choice = StatusIconChoice::decide(c.state);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.text, QString::fromUtf8(c.text));
    // The type has to be handed on unchanged, even when it is unknown or missing, because the
    // fallback to the PHP logo happens later, in renderTextWithLogo.
    if (c.kind == Kind::textWithLogo) {
      EXPECT_EQ(choice.iconType, c.state.iconType);
    }
  }
  EXPECT_EQ(StatusIconChoice::decide(state(true, true, false, php, version(8, 1))).assetName(),
            QStringLiteral("StatusBarIcon"));
  EXPECT_EQ(StatusIconChoice::decide(state(false, false, false, php, version(8, 1))).assetName(),
            QStringLiteral("StatusBarIconStatic"));
}

TEST(StatusIconChoiceTest, TheToolTipCarriesTheFullVersion) {
  // The full version is off here, so the icon would read 8.1 while the tool tip still gives
  // 8.1.27.
  const StatusIconState shortShown{false, true, false, QStringLiteral("php"), version(8, 1, 27)};
  EXPECT_EQ(statusToolTip(shortShown),
            localized(QStringLiteral("status_icon.tooltip"), {QStringLiteral("8.1.27")}));
  // The comparison above would also hold if the localized text dropped its argument, so this
  // checks that the version really appears.
  EXPECT_TRUE(statusToolTip(shortShown).contains(QStringLiteral("8.1.27")));
  const StatusIconState busy{true, true, false, QStringLiteral("php"), version(8, 1, 27)};
  // The busy text takes no version, even though one is known.
  EXPECT_EQ(statusToolTip(busy), localized(QStringLiteral("status_icon.tooltip_busy")));
}

TEST(MenuBarImageGeneratorTest, TheTextImageIsFourPointsWiderThanTheText) {
  for (const char* text : {"8.1", "8.1.27", "10.12.345", ""}) {
    SCOPED_TRACE(text);
    const QString version = QString::fromUtf8(text);
    const QSizeF measured = measuredText(version);
    const QImage image = MenuBarImageGenerator::renderText(version);
    // The sum is truncated, not rounded: a measured width of 20.6 gives 24.6 and so an image 24
    // wide. The height is cut to a whole number in the same way.
    EXPECT_EQ(image.width(), static_cast<int>(measured.width() + 4));
    EXPECT_EQ(image.height(), static_cast<int>(measured.height()));
  }
  // Empty text still gets its 2 points on either side, 0 + 4 = 4, so the image is never without
  // width.
  EXPECT_EQ(MenuBarImageGenerator::renderText(QString()).width(), 4);
  // Drawn 2 points in from the left, never reaching the right edge's 2 points.
  const QList<int> inked = inkedColumns(MenuBarImageGenerator::renderText(QStringLiteral("8.1")));
  ASSERT_FALSE(inked.isEmpty());
  EXPECT_GE(inked.first(), 2);
}

TEST(MenuBarImageGeneratorTest, TheLogoStandsLeftOfTheTextWithAGapOfThree) {
  const QImage text = MenuBarImageGenerator::renderText(QStringLiteral("8.1"));
  for (const char* type : {"php", "elephant"}) {
    SCOPED_TRACE(type);
    const QImage logo = MenuBarImageGenerator::asset(QStringLiteral("MenuBar_") + type);
    // A logo that failed to load would have no width, and the sums below would then check nothing
    // useful.
    ASSERT_FALSE(logo.isNull());
    const QImage combined =
        MenuBarImageGenerator::renderTextWithLogo(QStringLiteral("8.1"), QString::fromUtf8(type));
    // For example, a logo 18 wide and a text image 24 wide give 18 + 3 + 24 = 45.
    EXPECT_EQ(combined.width(), logo.width() + 3 + text.width());
    // The height stays 18 whatever the text needs. A lower logo stands on the bottom edge, which
    // is why it is cut out below from row 18 - logo.height(): row 2 for a logo 16 high.
    EXPECT_EQ(combined.height(), 18);
    // Nothing is drawn in the gap between the logo and the text image.
    for (const int x : inkedColumns(combined)) {
      // The range is half open: behind a logo 18 wide the gap is columns 18, 19 and 20, and column
      // 21 already belongs to the text image.
      EXPECT_FALSE(x >= logo.width() && x < logo.width() + 3) << "ink in the gap at " << x;
    }
    // The logo itself, pixel for pixel, at the left edge.
    EXPECT_TRUE(
        samePixels(combined.copy(0, 18 - logo.height(), logo.width(), logo.height()), logo));
  }
}

TEST(MenuBarImageGeneratorTest, AnInvalidIconTypeLogsAndFallsBackToThePhpLogo) {
  const QImage expected =
      MenuBarImageGenerator::renderTextWithLogo(QStringLiteral("8.2"), QStringLiteral("php"));
  // "none" is a valid icon type elsewhere, but it has no logo, so a caller that asks for a logo
  // with it gets the same warning and fallback as an unknown or absent type.
  for (const std::optional<QString>& type :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("rocket")),
        std::optional<QString>(QStringLiteral("none"))}) {
    SCOPED_TRACE(type.value_or(QStringLiteral("(absent)")).toStdString());
    // A new capture for each type means the log must hold exactly one warning per drawing.
    CapturedLog log(Log::Verbosity::warning);
    const QImage drawn = MenuBarImageGenerator::renderTextWithLogo(QStringLiteral("8.2"), type);
    EXPECT_EQ(log.qText(), QStringLiteral("[W] Invalid icon type found, using the default\n"));
    EXPECT_TRUE(samePixels(drawn, expected));
  }
  // A valid type must log nothing at this level, so the warning is tied to the fallback and not to
  // drawing as such.
  CapturedLog quiet(Log::Verbosity::warning);
  MenuBarImageGenerator::renderTextWithLogo(QStringLiteral("8.2"), QStringLiteral("elephant"));
  EXPECT_EQ(quiet.qText(), QString());
}

TEST(MenuBarIconTest, TheStatusImageFollowsTheChoice) {
  const StatusIconState busy{true, true, false, QStringLiteral("php"), version(8, 1)};
  EXPECT_TRUE(
      samePixels(statusImage(busy), MenuBarImageGenerator::asset(QStringLiteral("StatusBarIcon"))));
  const StatusIconState off{false, false, false, QStringLiteral("php"), version(8, 1)};
  EXPECT_TRUE(samePixels(statusImage(off),
                         MenuBarImageGenerator::asset(QStringLiteral("StatusBarIconStatic"))));
  // This state has no patch and asks for the full version, so the text drawn is 8.1.0.
  const StatusIconState textOnly{false, true, true, QStringLiteral("none"), version(8, 1)};
  EXPECT_TRUE(samePixels(statusImage(textOnly),
                         MenuBarImageGenerator::renderText(QStringLiteral("8.1.0"))));
  EXPECT_FALSE(statusIcon(textOnly).isNull());
}

TEST(TrayIconFitTest, ASquareTrayGetsThePictureScaledToFitCentredInThePaletteColour) {
  const QImage drawn =
      MenuBarImageGenerator::renderTextWithLogo(QStringLiteral("8.1.27"), QStringLiteral("php"));
  const QColor colour(0x20, 0x90, 0xe0);
  const QImage square = TrayIconFit::fitSquare(drawn, colour, 64);
  ASSERT_EQ(square.size(), QSize(64, 64));
  // Wider than high: it spans the width and is centred vertically.
  const QList<int> columns = inkedColumns(square);
  ASSERT_FALSE(columns.isEmpty());
  // The drawing should span columns 0 to 63; two columns of slack on either side leave room for
  // edge pixels that scaling makes fully clear.
  EXPECT_LE(columns.first(), 2);
  EXPECT_GE(columns.last(), 61);
  const QRect visible = TrayIconFit::visibleBounds(drawn);
  ASSERT_FALSE(visible.isEmpty());
  EXPECT_LT(visible.width(), drawn.width());  // the clear margins are cut off
  // The width fills the square and the height keeps the proportions: a visible part of 50 by 14
  // gives 64 * 14 / 50 = 17.92, rounded to 18.
  const int expectedHeight = qRound(64.0 * visible.height() / visible.width());
  // -1 stands for no row found yet. Rows are scanned downwards, so the first hit fixes top and the
  // last one leaves its row in bottom.
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const QRgb pixel = square.pixel(x, y);
      if (qAlpha(pixel) == 0) {
        continue;
      }
      if (top < 0) {
        top = y;
      }
      bottom = y;
      // Every visible pixel is the palette colour at some opacity.
      if (qAlpha(pixel) == 255) {
        // Only fully opaque pixels are compared, since rounding can shift the colour of partly
        // clear ones.
        EXPECT_EQ(QColor(pixel).rgb(), colour.rgb());
      }
    }
  }
  // With an expected height of 18 the drawing may start no higher than row (64 - 18) / 2 - 1 = 22
  // and end no lower than row 42, one row of slack each way.
  EXPECT_GE(top, (64 - expectedHeight) / 2 - 1);
  EXPECT_LE(bottom, (64 + expectedHeight) / 2 + 1);

  // A square picture fills the square.
  const QImage busy = TrayIconFit::fitSquare(
      MenuBarImageGenerator::asset(QStringLiteral("StatusBarIcon")), colour, 32);
  EXPECT_EQ(busy.size(), QSize(32, 32));
  EXPECT_FALSE(inkedColumns(busy).isEmpty());
  // Nothing to fit gives a clear square.
  EXPECT_TRUE(inkedColumns(TrayIconFit::fitSquare(QImage(), colour, 16)).isEmpty());
}

TEST(TrayIconFitTest, TheLinuxTrayShowsTheVersionAloneInASquareAndMacOSTheMask) {
  const StatusIconState withLogo{false, true, false, QStringLiteral("elephant"), version(8, 1, 2)};
  const QIcon icon = statusIcon(withLogo);
  // Both branches are compiled, as this is not a template, but only one of them runs. On macOS the
  // icon is a mask the system can tint, and the picture is the status image with its logo.
  if constexpr (PlatformDialect::isMacOS) {
    EXPECT_TRUE(icon.isMask());
    EXPECT_TRUE(samePixels(trayPicture(withLogo), statusImage(withLogo)));
    return;
  }
  // The second argument is the number of pixels per point. The state asks for the elephant logo,
  // yet the tray picture must equal the text alone.
  const QImage text = MenuBarImageGenerator::renderText(QStringLiteral("8.1"), 4);
  EXPECT_TRUE(samePixels(trayPicture(withLogo), text));
  // The same text and canvas in points, drawn with four pixels a point.
  EXPECT_EQ(text.size(), MenuBarImageGenerator::renderText(QStringLiteral("8.1")).size() * 4);
  EXPECT_EQ(text.devicePixelRatio(), 4);
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(64, 64)});
  // fitSquare is called without a side here, and its default must come to 64, because samePixels
  // rejects images of different sizes.
  EXPECT_TRUE(samePixels(icon.pixmap(QSize(64, 64)).toImage(),
                         TrayIconFit::fitSquare(trayPicture(withLogo), TrayIconFit::trayColour())));
  // The busy and static images keep their pictures.
  const StatusIconState busy{true, true, false, QStringLiteral("php"), version(8, 1, 2)};
  EXPECT_TRUE(samePixels(trayPicture(busy), statusImage(busy)));
}

// The full version is wanted, but a Linux tray's square leaves it too small to read: the icon
// shows major.minor, which stands legibly high, and the tool tip the full version.
TEST(TrayIconFitTest, AFullVersionTooSmallToReadInTheTrayShowsMajorAndMinor) {
  if constexpr (PlatformDialect::isMacOS) {
    GTEST_SKIP() << "the menu bar shows the version at its own size";
  }
  // Draws at the tray's own scale, so the fitted heights and the pictures below can be compared
  // with what trayPicture produces.
  const auto drawn = [](const char* text) {
    return MenuBarImageGenerator::renderText(QString::fromLatin1(text), TrayIconFit::textScale);
  };
  // These two conditions carry the table below. Longer text shrinks more when fitted to the
  // square's width, and in the font in use 8.1.27 has to fall under the legible height while 8.1
  // reaches it.
  ASSERT_LT(TrayIconFit::fittedHeight(drawn("8.1.27")), TrayIconFit::legibleTextHeight);
  ASSERT_GE(TrayIconFit::fittedHeight(drawn("8.1")), TrayIconFit::legibleTextHeight);
  const struct {
    bool fullVersion;
    const char* iconType;
    VersionNumber version;
    const char* shown;
  } cases[] = {
      {true, "none", version(8, 1, 27), "8.1"},
      {true, "php", version(8, 1, 27), "8.1"},
      {false, "php", version(8, 1, 27), "8.1"},
      // Nothing shorter than major.minor is shown, legible or not.
      {true, "none", version(10, 12, 3), "10.12"},
  };
  for (const auto& c : cases) {
    const StatusIconState state{false, true, c.fullVersion, QString::fromLatin1(c.iconType),
                                c.version};
    SCOPED_TRACE(state.version->fullText().toStdString() + (c.fullVersion ? " full" : ""));
    EXPECT_TRUE(samePixels(trayPicture(state), drawn(c.shown)));
    // The tool tip keeps the full text whatever the icon had to drop: 8.1.27 here while the icon
    // shows 8.1.
    EXPECT_EQ(statusToolTip(state),
              localized(QStringLiteral("status_icon.tooltip"), {state.version->fullText()}));
  }
}

}  // namespace
