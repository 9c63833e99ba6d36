/*
 * Builds the entries of the in-memory file system and converts them to and from JSON. The type is
 * written as an object with a single key, whose name comes from one table that serves both
 * directions.
 */
#include "base/doubles/fake_file.h"

#include "base/text/json_decoding.h"

#include <QStringList>

namespace {

// In the order of FakeFileType.
const QStringList& typeNames() {
  // The enum value is the index here, for example 2 for "directory", so a new type needs its name
  // at the same position.
  static const QStringList names{QStringLiteral("binary"), QStringLiteral("text"),
                                 QStringLiteral("directory"), QStringLiteral("symlink")};
  return names;
}

}  // namespace

QString fakeFileTypeName(FakeFileType type) {
  return typeNames().at(int(type));
}

FakeFileType fakeFileTypeFromJson(const QJsonValue& value) {
  return FakeFileType(Json::decodeSingleKeyCase(value, typeNames()));
}

QJsonObject fakeFileTypeToJson(FakeFileType type) {
  return Json::encodeSingleKeyCase(fakeFileTypeName(type));
}

FakeFile FakeFile::text(const QString& content, bool readOnly) {
  return FakeFile{FakeFileType::text, content, readOnly};
}

FakeFile FakeFile::binary(const QString& content) {
  return FakeFile{FakeFileType::binary, content, false};
}

FakeFile FakeFile::directory() {
  // No content at all, which differs from the empty text that binary() stores by default.
  return FakeFile{FakeFileType::directory, std::nullopt, false};
}

FakeFile FakeFile::symlink(const QString& destination) {
  return FakeFile{FakeFileType::symlink, destination, false};
}

FakeFile FakeFile::fromJson(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  FakeFile file;
  const QJsonValue type = Json::requireMember(object, QStringLiteral("type"));
  try {
    file.type = fakeFileTypeFromJson(type);
  } catch (const JsonDecodeError& error) {
    // Puts "type" into the error's path, since the decoder of the inner value does not know which
    // member it was given.
    throw error.within(QStringLiteral("type"));
  }
  // Content is read without regard to the type, so the two are not checked against each other.
  file.content = Json::optionalString(object, QStringLiteral("content"));
  file.readOnly = Json::requireBool(object, QStringLiteral("readOnly"));
  return file;
}

QJsonObject FakeFile::toJson() const {
  QJsonObject object{{QStringLiteral("type"), fakeFileTypeToJson(type)},
                     {QStringLiteral("readOnly"), readOnly}};
  // Tests for presence, not for emptiness: an empty text file is written with "content" as an
  // empty string.
  if (content) {
    object.insert(QStringLiteral("content"), *content);
  }
  return object;
}
