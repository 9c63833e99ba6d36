#include "platform/png_images.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PngImagesTest, ReadsPngPicturesAndNothingElse) {
  const QImage logo = PngImages::read(QStringLiteral(":/icons/MenuBar_php.png"));
  EXPECT_EQ(logo.size(), QSize(16, 18));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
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
  EXPECT_EQ(icon.actualSize(QSize(64, 32)), QSize(32, 32));
  EXPECT_EQ(icon.actualSize(QSize(1024, 1024)), QSize(256, 256));

  EXPECT_TRUE(PngImages::icon(QStringLiteral(":/icons/missing.png")).isNull());
  EXPECT_TRUE(PngImages::icon(QStringLiteral(":/icons/missing.png")).pixmap(16, 16).isNull());
}

}  // namespace
