#pragma once

#include <QString>

// Where a project's PHP requirement came from, weakest first.
enum class PhpVersionSource { unknown, require, platform, valetphprc, valetrc };

// "unknown", "require", "platform", "valetphprc" or "valetrc".
QString phpVersionSourceRawValue(PhpVersionSource source);
