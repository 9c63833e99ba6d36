/*
 * Supplies the fallback opener, which only writes a warning with the path, so a caller can ask for
 * a file without testing first whether an opener is installed.
 */
#include "base/files/active_file_opener.h"

#include "base/log.h"

namespace {

class DetachedFileOpener : public FileOpenerProtocol {
public:
  void openWithDefaultApplication(const QString& path) override {
    Log::warning(QStringLiteral("No file opener is installed; not opened: ") + path);
  }

  void revealInFileManager(const QString& path) override {
    Log::warning(QStringLiteral("No file opener is installed; not revealed: ") + path);
  }
};

}  // namespace

std::shared_ptr<FileOpenerProtocol> ActiveFileOpener::makeDefault() {
  return std::make_shared<DetachedFileOpener>();
}
