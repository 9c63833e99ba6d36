#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>

enum class FakeFileType { binary, text, directory, symlink };

// One entry of the in-memory file system. JSON form:
// {"type": {"text": {}}, "content": "...", "readOnly": false}; "content" is left out when absent.
struct FakeFile {
  FakeFileType type = FakeFileType::text;
  // The text of a text or binary file, the destination of a symlink, absent for a directory.
  std::optional<QString> content;
  bool readOnly = false;

  static FakeFile text(const QString& content, bool readOnly = false);
  static FakeFile binary(const QString& content = {});
  static FakeFile directory();
  static FakeFile symlink(const QString& destination);

  // Throws JsonDecodeError, whose path names the member that is wrong.
  static FakeFile fromJson(const QJsonValue& value);
  QJsonObject toJson() const;

  bool operator==(const FakeFile&) const = default;
};

// The entries of an in-memory file system, keyed by full path.
using FakeFiles = std::map<QString, FakeFile>;

QString fakeFileTypeName(FakeFileType type);
// {"binary": {}}, {"text": {}}, {"directory": {}} or {"symlink": {}}.
FakeFileType fakeFileTypeFromJson(const QJsonValue& value);
QJsonObject fakeFileTypeToJson(FakeFileType type);
