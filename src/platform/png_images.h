#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// Reads the application's own PNG pictures. Qt's image reader, when it is left to find a file's
// format, loads and asks every image-format plugin installed before it tries its own PNG reader:
// several libraries (and their memory) for pictures that are known to be PNG. These read them as
// PNG and nothing else.
class PngImages {
public:
  // The picture at `path` (a resource path such as ":/icons/corvane.png"); a null image when it
  // is missing or not a PNG.
  static QImage read(const QString& path);

  // An icon of the picture at `path`, read on its first use (a window icon that no window shows
  // costs nothing) and scaled to each size asked of it.
  static QIcon icon(const QString& path);

  // The application's own icon (windows, alerts), as `icon` gives it.
  static QIcon applicationIcon();
};
