#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One entry of Homebrew's services information ("brew services info --all --json"). The member
// names are the JSON keys.
struct HomebrewService {
  QString name;
  QString service_name;
  bool running = false;
  bool loaded = false;
  std::optional<qint64> pid;
  std::optional<QString> user;
  std::optional<QString> status;
  std::optional<QString> log_path;
  std::optional<QString> error_log_path;

  bool operator==(const HomebrewService&) const = default;

  // Decodes the whole array. Throws JsonDecodeError (its path names the member, for instance
  // "[1].loaded") when the text is not JSON, not an array, or any element is malformed: one bad
  // element refuses the whole answer. Null counts as absent for the optional members; keys this
  // type does not name are ignored.
  static QList<HomebrewService> decodeList(const QByteArray& json);

  // An entry as Homebrew would print it for a service that is `enabled` (running and loaded) or
  // not, with the given status text and nothing else.
  static HomebrewService makeFake(const QString& name, bool enabled,
                                  std::optional<QString> status = std::nullopt);
};
