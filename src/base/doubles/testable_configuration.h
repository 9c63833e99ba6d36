#pragma once

#include "base/doubles/fake_file.h"
#include "base/doubles/testable_command.h"
#include "base/doubles/testable_file_system.h"
#include "base/doubles/testable_shell.h"
#include "base/text/json_decoding.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A whole fake environment in one JSON document: the machine architecture, the files of the
// in-memory file system, the canned shell output and the canned command output.
//
//   {"architecture": "arm64", "filesystem": {...}, "shellOutput": {...}, "commandOutput": {...},
//    "home": "/Users/user"}
//
// The first four members are required; "home", the folder that "~" stands for under the in-memory
// file system, is optional and defaults to "/Users/user". File paths in "filesystem" may begin
// with "~" (alone or before "/"); the double stores them with the home folder in its place.
struct TestableConfiguration {
  // Names the JSON file that the program loads before anything else runs.
  static constexpr const char* environmentVariable = "CORVANE_TEST_CONFIGURATION";
  static QString defaultHome() { return TestableFileSystem::defaultHomeDirectory(); }

  QString architecture;
  FakeFiles filesystem;
  TestableShell::Expectations shellOutput;
  TestableCommand::Commands commandOutput;
  QString home = defaultHome();

  bool operator==(const TestableConfiguration&) const = default;

  static TestableConfiguration fromJson(const QJsonValue& value);  // throws JsonDecodeError
  QJsonObject toJson() const;

  // Reads and decodes the file. Throws JsonDecodeError: with the member's path when the document
  // has the wrong shape, without a path when the file cannot be read or is no JSON at all.
  static TestableConfiguration load(const QString& fileName);

  // The file system's entries keyed as the double looks them up: "~" replaced by the home folder,
  // the path cleaned ("/a//b/" is "/a/b").
  FakeFiles expandedFiles() const;

  // Puts the three doubles in place for the rest of the process and makes `architecture` the
  // machine's architecture, which chooses the Homebrew prefix.
  void install() const;

  // When the environment variable names a file, loads it and installs it; returns whether it did.
  // A file that cannot be used ends the process with status 1 and a message on standard error
  // naming the file and the member. Call it first in main, before the Homebrew paths are read.
  static bool installFromEnvironment();

  // The message that installFromEnvironment prints for a file it cannot use.
  static QString describeFailure(const QString& fileName, const JsonDecodeError& error);
};
