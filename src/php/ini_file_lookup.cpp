/*
 * Gathers extension lines across ini files and finds the file that decides a key.
 */
#include "php/ini_file_lookup.h"

#include <iterator>

QList<std::shared_ptr<PhpExtension>> allExtensions(const IniFiles& files) {
  QList<std::shared_ptr<PhpExtension>> extensions;
  for (const auto& file : files) {
    extensions.append(file->extensions());
  }
  return extensions;
}

std::shared_ptr<PhpConfigurationFile> lastIniFileWithKey(const IniFiles& files,
                                                         const QString& key) {
  // Walks from the back, so the first hit is the file PHP reads last.
  for (auto file = files.crbegin(); file != files.crend(); ++file) {
    if ((*file)->has(key)) {
      return *file;
    }
  }
  return nullptr;
}
