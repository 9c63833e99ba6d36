#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A program to start with a path: its full path and its arguments, with the place among them
// where the path goes.
struct ProgramLaunch {
  QString program;
  QStringList arguments;
  qsizetype pathPosition = 0;

  bool operator==(const ProgramLaunch&) const = default;

  // The arguments with `path` at its place, as one argument whatever it holds.
  QStringList argumentsFor(const QString& path) const;
};

// The Exec line of a desktop entry split into its words, with the file and address field codes
// taken out. `pathWord` is where the first of them stood (the program given files wants them
// there); without one the path goes last.
struct ExecWords {
  QStringList words;
  std::optional<qsizetype> pathWord;

  bool operator==(const ExecWords&) const = default;
};

// The [Desktop Entry] group of a freedesktop desktop entry file, as far as starting the program
// goes. Localised keys and other groups (actions) are not read.
struct DesktopEntry {
  QString type;
  QString name;
  QString exec;
  QString tryExec;
  bool hidden = false;
  bool noDisplay = false;

  // Nothing when the text has no [Desktop Entry] group.
  static std::optional<DesktopEntry> parse(const QString& text);

  // Nothing when the line is empty or a quote is left open. Every field code is removed: %f %F
  // %u %U mark the path's place, %% stands for a %, the rest (%i %c %k and the deprecated ones)
  // give nothing, since the path is all this program hands over.
  std::optional<ExecWords> execWords() const;
};
