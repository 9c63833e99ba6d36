#include "platform/png_images.h"

#include <QIconEngine>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Without this the reader consults every plugin before its own PNG reader.
void readPngOnly(QImageReader& reader) {
  reader.setAutoDetectImageFormat(false);
}

// The size a PNG file states in its header, without decoding it; empty when it is no PNG.
QSize pngSize(const QString& path) {
  QImageReader reader(path, "png");
  readPngOnly(reader);
  return reader.canRead() ? reader.size() : QSize();
}

// One picture in files of several sizes, each read from its header when first needed and decoded
// only while a pixmap is drawn from it. Decoding and scaling a large picture is what costs: Qt
// converts one of more than 64 kB on its thread pool, whose threads then linger, and a kept
// decoded picture holds its pixels for the process's life.
class SizedPngIconEngine : public QIconEngine {
public:
  explicit SizedPngIconEngine(QStringList paths) : paths(std::move(paths)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QSize drawn = actualSize(size, mode, state);
    if (drawn.isEmpty()) {
      return {};
    }
    const auto from = std::find_if(pictures().cbegin(), pictures().cend(), [&](const Picture& p) {
      return p.size.width() >= drawn.width() && p.size.height() >= drawn.height();
    });
    QImage image = PngImages::read(from->path);
    if (image.size() != drawn) {
      image = image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(std::move(image));
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(rect.topLeft(), drawn);
  }

  // Like Qt's own icons: never larger than the largest picture, smaller to fit the size asked.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (pictures().isEmpty() || size.isEmpty()) {
      return {};
    }
    QSize actual = pictures().last().size;
    if (actual.width() > size.width() || actual.height() > size.height()) {
      actual.scale(size, Qt::KeepAspectRatio);
    }
    return actual;
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (qsizetype index = 0; index + 1 < pictures().size(); ++index) {
      sizes << pictures()[index].size;
    }
    return sizes;
  }

  QIconEngine* clone() const override { return new SizedPngIconEngine(*this); }

  bool isNull() override { return pictures().isEmpty(); }

private:
  struct Picture {
    QString path;
    QSize size;
  };

  // The files that can be read, smallest first; a missing or broken one is left out.
  const QList<Picture>& pictures() {
    if (!known) {
      known.emplace();
      for (const QString& path : paths) {
        const QSize size = pngSize(path);
        if (!size.isEmpty()) {
          known->append({path, size});
        }
      }
      std::stable_sort(known->begin(), known->end(), [](const Picture& a, const Picture& b) {
        return a.size.width() * a.size.height() < b.size.width() * b.size.height();
      });
    }
    return *known;
  }

  QStringList paths;
  std::optional<QList<Picture>> known;
};

}  // namespace

QImage PngImages::read(const QString& path) {
  QImageReader reader(path, "png");
  readPngOnly(reader);
  return reader.read();
}

QIcon PngImages::icon(const QString& path) {
  return icon(QStringList{path});
}

QIcon PngImages::icon(const QStringList& paths) {
  return QIcon(new SizedPngIconEngine(paths));
}

QIcon PngImages::applicationIcon() {
  QStringList paths;
  for (const int size : {16, 32, 64, 80, 128}) {
    paths << QStringLiteral(":/icons/corvane-%1.png").arg(size);
  }
  return icon(paths << QStringLiteral(":/icons/corvane.png"));
}
