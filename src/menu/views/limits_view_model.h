#pragma once

#include "php/active_php_installation.h"

#include <QString>

#include <array>

// What the limits block shows: three columns, memory_limit, post_max_size and
// upload_max_filesize in that order, each a localised caption in upper case over its value as
// the installation reported it (a warning or infinity sign stays as it is).
struct LimitsViewModel {
  struct Column {
    QString caption;
    QString value;

    bool operator==(const Column&) const = default;
  };

  std::array<Column, 3> columns;

  static LimitsViewModel of(const QString& memoryLimit, const QString& maxPostSize,
                            const QString& maxUploadSize);
  static LimitsViewModel of(const ActivePhpInstallation::Limits& limits);

  static constexpr int height = 55;
  static constexpr int columnSpacing = 30;
  static constexpr int lineSpacing = 3;
  static constexpr int inset = 10;
  static constexpr int captionPixelSize = 11;
  static constexpr int valuePixelSize = 16;
};
