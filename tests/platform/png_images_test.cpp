/*
 * Checks how PNG files become images and icons: what is refused, which file an icon draws a given
 * size from, and that the application's icon has ready-made files for its usual sizes. The tests
 * use the program's built-in resources as well as files written to temporary folders.
 */
#include "platform/png_images.h"

#include <QColor>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(PngImagesTest, ReadsPngPicturesAndNothingElse) {
  const QImage logo = PngImages::read(QStringLiteral(":/icons/MenuBar_php.png"));
  EXPECT_EQ(logo.size(), QSize(16, 18));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The name ends in .png but the content is something else, so the suffix alone must not be
  // enough.
  const QString notPng = folder.path() + QStringLiteral("/picture.png");
  QFile file(notPng);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("GIF89a not a PNG at all");
  file.close();
  EXPECT_TRUE(PngImages::read(notPng).isNull());
  EXPECT_TRUE(PngImages::read(folder.path() + QStringLiteral("/missing.png")).isNull());
}

TEST(PngImagesTest, AnIconScalesDownToTheSizeAskedButNeverUp) {
  const QIcon icon = PngImages::applicationIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.actualSize(QSize(80, 80)), QSize(80, 80));
  EXPECT_EQ(icon.pixmap(80, 80).size(), QSize(80, 80));
  // The icon is square and keeps its shape, so the shorter side decides: 64 by 32 gives 32 by 32.
  // The next line asks for 1024 and gets 256, the largest picture there is.
  EXPECT_EQ(icon.actualSize(QSize(64, 32)), QSize(32, 32));
  EXPECT_EQ(icon.actualSize(QSize(1024, 1024)), QSize(256, 256));

  EXPECT_TRUE(PngImages::icon(QStringLiteral(":/icons/missing.png")).isNull());
  EXPECT_TRUE(PngImages::icon(QStringLiteral(":/icons/missing.png")).pixmap(16, 16).isNull());
}

// A picture of one colour, written as a PNG file.
QString writePicture(const QString& path, int size, const QColor& colour) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  image.save(path, "png");
  return path;
}

// Reads the middle pixel, away from the edges. As each test picture has a single colour, this
// tells which file was drawn.
QColor centreOf(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(PngImagesTest, AnIconOfSeveralFilesDrawsEachSizeFromTheSmallestFileLargeEnough) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString large = writePicture(folder.filePath(QStringLiteral("large.png")), 40, Qt::blue);
  const QString small = writePicture(folder.filePath(QStringLiteral("small.png")), 20, Qt::red);
  QFile broken(folder.filePath(QStringLiteral("broken.png")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  // Given in no order and with a file that cannot be read, which is left out.
  const QIcon icon = PngImages::icon(QStringList{large, broken.fileName(), small});

  // The largest file, 40, is missing from the list although the icon still draws from it, as the
  // next line shows.
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(20, 20)});
  EXPECT_EQ(icon.actualSize(QSize(100, 100)), QSize(40, 40));
  // The border lies just above the small file: 20 is drawn from the red one, while 21 comes from
  // the blue 40 scaled down. At 64 the blue picture stays at 40.
  const struct {
    int size;
    QColor colour;
  } cases[] = {{10, Qt::red}, {20, Qt::red}, {21, Qt::blue}, {40, Qt::blue}, {64, Qt::blue}};
  for (const auto& drawn : cases) {
    const QPixmap pixmap = icon.pixmap(drawn.size, drawn.size);
    EXPECT_EQ(pixmap.size(), QSize(std::min(drawn.size, 40), std::min(drawn.size, 40)))
        << drawn.size;
    EXPECT_EQ(centreOf(pixmap), drawn.colour) << drawn.size;
  }
}

// The window manager's sizes and our windows' own come as they were drawn, never scaled from the
// large picture (its decoding and scaling start Qt's thread pool and cost its pixels).
TEST(PngImagesTest, TheApplicationIconHasAFileForEverySizeItIsShownAt) {
  const QIcon icon = PngImages::applicationIcon();
  // The 256 pixel picture is not among these, just as the largest file is not listed in the test
  // above.
  const QList<QSize> shipped = {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(80, 80),
                                QSize(128, 128)};
  EXPECT_EQ(icon.availableSizes(), shipped);
  for (const QSize& size : shipped) {
    const QImage file = PngImages::read(QStringLiteral(":/icons/corvane-%1.png").arg(size.width()));
    ASSERT_EQ(file.size(), size);
    // QImage takes images of different pixel formats for unequal, so both sides are brought to the
    // same one before they are compared.
    EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              file.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << size.width();
  }
}

}  // namespace
