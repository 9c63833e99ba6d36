#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// Reads the application's own PNG pictures. Qt's image reader, when it is left to find a file's
// format, loads and asks every image-format plugin installed before it tries its own PNG reader:
// several libraries (and their memory) for pictures that are known to be PNG. These read them as
// PNG and nothing else.
class PngImages {
public:
  // The picture at `path` (a resource path such as ":/icons/corvane.png"); a null image when it
  // is missing or not a PNG.
  static QImage read(const QString& path);

  // An icon of the picture at `path`, read each time it is drawn (a window icon that no window
  // shows costs nothing, and one that was shown keeps nothing decoded) and scaled down to each
  // size asked of it.
  static QIcon icon(const QString& path);
  // The same for one picture drawn at several sizes, one file each: a size is drawn from the
  // smallest file at least as large, exactly when one has that size. The sizes of the files
  // other than the largest are the icon's available sizes.
  static QIcon icon(const QStringList& paths);

  // The application's own icon (windows, alerts, the welcome window), with a file for each size
  // that a window manager or a window of ours asks for, so that none is scaled from the large
  // picture, which is decoded only for a size beyond them.
  static QIcon applicationIcon();
};
