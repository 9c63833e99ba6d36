#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <mutex>

// One line of an ini file that loads a shared-object extension, active or commented out with
// ";". The status menu shows it and presets switch it; both share the object that the ini file
// made, from several threads, so every field is read through a getter.
class PhpExtension {
public:
  // Fills the fields from `line`, which `isExtensionLine` accepts.
  PhpExtension(const QString& line, const QString& file);

  // One object for each extension line of `lines`, in line order. A line whose name part names
  // no file (such as "extension=/.so") is left out.
  static QList<std::shared_ptr<PhpExtension>> from(const QStringList& lines, const QString& file);
  // The object for one line, or nothing when `from` would leave the line out.
  static std::shared_ptr<PhpExtension> fromLine(QStringView line, const QString& file);

  // Whether the whole line, untrimmed, loads an extension: "extension" or "zend_extension", maybe
  // after ";" and one blank, then "=" with at most one blank on each side, then a ".so" file,
  // maybe in double quotes, and nothing after it.
  static bool isExtensionLine(QStringView line);

  QString file() const;
  QString line() const;
  QString name() const;
  bool enabled() const;

  // Comments the line out (prefixing "; ") or back in (dropping the leading ";" and at most one
  // blank after it) in the file, touching only lines equal to this one as a whole. The fields
  // change only when reading the file back shows the edit; a failed edit is logged. Then asks
  // the status menu to rebuild. Blocks while sed runs; call it from a background job.
  void toggle();

  // The text `line` becomes when toggled: disabled with "; " before it, or enabled without its
  // leading ";" and the one blank after it. A disabled line with no leading ";" (a ";" inside a
  // quoted name) gives itself back.
  static QString toggledLine(const QString& line);

private:
  mutable std::mutex mutex;
  const QString filePath;
  QString text;
  QString extensionName;
  bool isEnabled = false;
};
