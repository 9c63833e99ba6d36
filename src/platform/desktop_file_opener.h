#pragma once

#include "base/files/file_opener_protocol.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// Hands files to the desktop. Paths become file addresses through Qt's local-file conversion, so
// blanks and "#" in them survive. Opening goes to the desktop's default application. Revealing
// shows the item selected in the file manager: macOS's open tool does it; on Linux the
// freedesktop file-manager interface (org.freedesktop.FileManager1, ShowItems) does it where a
// file manager offers it, and otherwise the folder is opened.
class DesktopFileOpener : public FileOpenerProtocol {
public:
  // What the desktop is asked to do; tests give their own.
  struct Desktop {
    std::function<void(const QUrl&)> openUrl;
    // Asks the file manager to show the items selected; calls `failed` (on the main thread) when
    // no file manager takes the request. Returns false at once when none is there to ask.
    std::function<bool(const QList<QUrl>&, std::function<void()> failed)> showItems;
  };

  DesktopFileOpener();
  explicit DesktopFileOpener(Desktop desktop);

  void openWithDefaultApplication(const QString& path) override;
  void revealInFileManager(const QString& path) override;

  // The folder opened in place of a reveal: a folder itself, or the folder a file is in.
  static QString folderToOpen(const QString& path);

  // The freedesktop request over `bus`; the default desktop uses the session bus.
  static bool showItemsOverDBus(QDBusConnection bus, const QList<QUrl>& items,
                                std::function<void()> failed);

private:
  static void reveal(const Desktop& desktop, const QString& path);

  Desktop desktop;
};
