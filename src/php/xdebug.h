#pragma once

#include "php/ini_file_lookup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ActivePhpInstallation;

// One entry of the Xdebug submenu, as plain data: the menu renders it as a checkable item whose
// action toggles `mode` in the active installation's "xdebug.mode".
struct XdebugMenuItem {
  QString title;
  QString mode;
  bool checked = false;

  bool operator==(const XdebugMenuItem&) const = default;
};

// The Xdebug modes of the active installation, read from the "xdebug.mode" of its ini files.
// Holds no state: every answer is read anew.
class Xdebug {
public:
  Xdebug() = delete;

  // The modes the menu offers, in the order it lists them.
  static const QStringList& modes();

  // The active modes of the linked installation (PhpEnv::shared()); none without one.
  static QStringList activeModes();
  // The modes named by the last of the installation's ini files that holds "xdebug.mode"; none
  // for no installation, or when no file holds the key.
  static QStringList activeModes(const ActivePhpInstallation* installation);
  static QStringList activeModes(const IniFiles& iniFiles);

  // The known modes named in a value of "xdebug.mode", in the value's order and as modes() writes
  // them. Pieces are compared without regard to case, as Xdebug reads them, but untrimmed, so
  // "Debug, develop" names only debug; a repeated mode is listed each time.
  static QStringList modesFromValue(const QString& value);
  // The known mode a piece of the value names, in any case; none for another piece.
  static std::optional<QString> knownMode(const QString& piece);
  // Whether a value of "xdebug.mode" is "off", in any case, blanks around it allowed.
  static bool isOff(const QString& value);

  // The value of "xdebug.mode" after the menu toggles `mode` in `value`: its first occurrence
  // removed when it is active (modesFromValue), else added at the end. Every other piece stays as
  // it stood, also one this does not know; only "off" (in any case) and empty pieces go, and a
  // piece that names `mode` with blanks around it is taken as that mode when it is added. Nothing
  // left is "off".
  static QString toggledModeValue(const QString& value, const QString& mode);

  // One item per known mode, checked when it is active in the linked installation.
  static QList<XdebugMenuItem> modeMenuItems();
  // One item per known mode, checked when it is among `activeModes`.
  static QList<XdebugMenuItem> modeMenuItems(const QStringList& activeModes);
};
