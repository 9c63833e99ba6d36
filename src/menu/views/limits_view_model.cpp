/*
 * Builds the three limit columns from raw values, pairing each with its localised caption; the
 * overload for an installation only unpacks its limits and forwards them.
 */
#include "menu/views/limits_view_model.h"

#include "base/text/localization.h"

namespace {

LimitsViewModel::Column column(const char* captionKey, const QString& value) {
  // Localised first, so the "Preferences" wording rule applies before the upper-casing.
  return {localized(QString::fromLatin1(captionKey)).toUpper(), value};
}

}  // namespace

LimitsViewModel LimitsViewModel::of(const QString& memoryLimit, const QString& maxPostSize,
                                    const QString& maxUploadSize) {
  // This order is the order on screen. The parameters are all strings, so swapped arguments would
  // compile and show under the wrong caption.
  return {{
      column("mi_memory_limit", memoryLimit),
      column("mi_post_max_size", maxPostSize),
      column("mi_upload_max_filesize", maxUploadSize),
  }};
}

LimitsViewModel LimitsViewModel::of(const ActivePhpInstallation::Limits& limits) {
  return of(limits.memory_limit, limits.post_max_size, limits.upload_max_filesize);
}
