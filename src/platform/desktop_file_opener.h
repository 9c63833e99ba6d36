#pragma once

#include "base/files/file_opener_protocol.h"

// Hands files to the Linux desktop: opening goes to the desktop's default application for the
// file's type, revealing asks the file manager (org.freedesktop.FileManager1 on the session bus)
// to show the file selected, and opens its folder where no file manager answers. Any thread; the
// work is done on the main thread.
class DesktopFileOpener : public FileOpenerProtocol {
public:
  void openWithDefaultApplication(const QString& path) override;
  void revealInFileManager(const QString& path) override;
};
