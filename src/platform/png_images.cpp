#include "platform/png_images.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <optional>
#include <utility>

namespace {

// One picture, read when it is first drawn, at every size by smooth scaling.
class LazyPngIconEngine : public QIconEngine {
public:
  explicit LazyPngIconEngine(QString path) : path(std::move(path)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QSize drawn = actualSize(size, mode, state);
    if (drawn.isEmpty()) {
      return {};
    }
    const QImage& source = image();
    return QPixmap::fromImage(drawn == source.size() ? source
                                                     : source.scaled(drawn, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(rect.topLeft(), drawn);
  }

  // Like Qt's own icons: never larger than the picture, smaller to fit the size asked for.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const QImage& source = image();
    if (source.isNull() || size.isEmpty()) {
      return {};
    }
    QSize actual = source.size();
    if (actual.width() > size.width() || actual.height() > size.height()) {
      actual.scale(size, Qt::KeepAspectRatio);
    }
    return actual;
  }

  QIconEngine* clone() const override { return new LazyPngIconEngine(*this); }

  bool isNull() override { return image().isNull(); }

private:
  // Read once, even when the picture cannot be read (then a null image).
  const QImage& image() {
    if (!decoded) {
      decoded = PngImages::read(path);
    }
    return *decoded;
  }

  QString path;
  std::optional<QImage> decoded;
};

}  // namespace

QImage PngImages::read(const QString& path) {
  QImageReader reader(path, "png");
  // Without this the reader consults every plugin before its own PNG reader.
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QIcon PngImages::icon(const QString& path) {
  return QIcon(new LazyPngIconEngine(path));
}

QIcon PngImages::applicationIcon() {
  return icon(QStringLiteral(":/icons/corvane.png"));
}
