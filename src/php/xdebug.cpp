/*
 * Reads which Xdebug modes the active PHP has switched on and works out the new ini value when one
 * is toggled. The activeModes overloads narrow down from the current installation to its ini files
 * to the raw value, which modesFromValue splits; modeMenuItems marks the result against the fixed
 * list in modes. toggledModeValue stands apart: it works only on the text it is given and writes
 * no file.
 */
#include "php/xdebug.h"

#include "php/active_php_installation.h"
#include "php/php_configuration_file.h"
#include "php/php_env.h"

namespace {

const QString modeKey = QStringLiteral("xdebug.mode");
const QString offValue = QStringLiteral("off");

}  // namespace

const QStringList& Xdebug::modes() {
  static const QStringList known = {
      QStringLiteral("develop"), QStringLiteral("coverage"), QStringLiteral("debug"),
      QStringLiteral("gcstats"), QStringLiteral("profile"),  QStringLiteral("trace"),
  };
  return known;
}

QStringList Xdebug::activeModes() {
  return activeModes(PhpEnv::shared().currentInstall().get());
}

QStringList Xdebug::activeModes(const ActivePhpInstallation* installation) {
  if (installation == nullptr) {
    return {};
  }
  return activeModes(installation->iniFiles());
}

QStringList Xdebug::activeModes(const IniFiles& iniFiles) {
  const std::shared_ptr<PhpConfigurationFile> file = lastIniFileWithKey(iniFiles, modeKey);
  if (!file) {
    return {};
  }
  // The file can change between the two reads (an edit on another thread); no entry then.
  const std::optional<PhpConfigurationFile::ConfigValue> entry = file->get(modeKey);
  return entry ? modesFromValue(entry->value) : QStringList();
}

// Pieces are not trimmed and unknown ones are skipped: "debug, profile" gives only "debug", since
// " profile" matches no mode, and "off" gives an empty list.
QStringList Xdebug::modesFromValue(const QString& value) {
  QStringList active;
  for (const QString& piece : value.split(QLatin1Char(','))) {
    if (const std::optional<QString> mode = knownMode(piece)) {
      active.append(*mode);
    }
  }
  return active;
}

std::optional<QString> Xdebug::knownMode(const QString& piece) {
  for (const QString& mode : modes()) {
    if (piece.compare(mode, Qt::CaseInsensitive) == 0) {
      // Returns the spelling from modes, so "DEBUG" becomes "debug" and the case-sensitive lookup
      // in modeMenuItems finds it.
      return mode;
    }
  }
  return std::nullopt;
}

bool Xdebug::isOff(const QString& value) {
  return value.trimmed().compare(offValue, Qt::CaseInsensitive) == 0;
}

// Toggling "debug" turns "debug,trace" into "trace", "debug" into "off" and "off" into "debug".
// Pieces that are no known mode are kept as written; only blank ones and "off" are dropped, since
// "off" makes no sense beside a mode.
QString Xdebug::toggledModeValue(const QString& value, const QString& mode) {
  QStringList pieces;
  for (const QString& piece : value.split(QLatin1Char(','))) {
    if (!piece.trimmed().isEmpty() && !isOff(piece)) {
      pieces.append(piece);
    }
  }
  const auto find = [&pieces, &mode](bool trimmed) -> qsizetype {
    for (qsizetype index = 0; index < pieces.size(); ++index) {
      const QString piece = trimmed ? pieces[index].trimmed() : pieces[index];
      if (piece.compare(mode, Qt::CaseInsensitive) == 0) {
        return index;
      }
    }
    return -1;
  };
  if (const qsizetype active = find(false); active >= 0) {
    pieces.removeAt(active);
  } else if (const qsizetype padded = find(true); padded >= 0) {
    // A mode written with blanks counts as inactive (the menu shows it unchecked); adding it
    // writes it plainly instead of a second time.
    pieces[padded] = mode;
  } else {
    pieces.append(mode);
  }
  return pieces.isEmpty() ? offValue : pieces.join(QLatin1Char(','));
}

QList<XdebugMenuItem> Xdebug::modeMenuItems() {
  return modeMenuItems(activeModes());
}

QList<XdebugMenuItem> Xdebug::modeMenuItems(const QStringList& activeModes) {
  QList<XdebugMenuItem> items;
  for (const QString& mode : modes()) {
    items.append(XdebugMenuItem{mode, mode, activeModes.contains(mode)});
  }
  return items;
}
