#pragma once

#include <QString>

// Hands a file to the desktop: open it with its default application, or show it selected in the
// file manager. Implemented by the platform layer; both return at once.
class FileOpenerProtocol {
public:
  virtual ~FileOpenerProtocol() = default;

  virtual void openWithDefaultApplication(const QString& path) = 0;
  virtual void revealInFileManager(const QString& path) = 0;
};
