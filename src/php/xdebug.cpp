#include "php/xdebug.h"

#include "php/active_php_installation.h"
#include "php/php_configuration_file.h"
#include "php/php_env.h"

namespace {

const QString modeKey = QStringLiteral("xdebug.mode");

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

QStringList Xdebug::modesFromValue(const QString& value) {
  QStringList active;
  for (const QString& piece : value.split(QLatin1Char(','))) {
    if (modes().contains(piece)) {
      active.append(piece);
    }
  }
  return active;
}

QString Xdebug::toggledModeValue(const QString& value, const QString& mode) {
  const QString off = QStringLiteral("off");
  QStringList pieces;
  for (const QString& piece : value.split(QLatin1Char(','))) {
    if (!piece.trimmed().isEmpty() && piece.trimmed() != off) {
      pieces.append(piece);
    }
  }
  const qsizetype exact = pieces.indexOf(mode);
  if (exact >= 0) {
    pieces.removeAt(exact);
  } else {
    // A mode written with blanks counts as inactive (the menu shows it unchecked); adding it
    // writes it plainly instead of a second time.
    qsizetype padded = -1;
    for (qsizetype index = 0; index < pieces.size() && padded < 0; ++index) {
      if (pieces[index].trimmed() == mode) {
        padded = index;
      }
    }
    if (padded >= 0) {
      pieces[padded] = mode;
    } else {
      pieces.append(mode);
    }
  }
  return pieces.isEmpty() ? off : pieces.join(QLatin1Char(','));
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
