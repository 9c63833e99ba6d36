#pragma once

#include <QByteArray>

#include <optional>

// The home folder every file of ours lies under. HOME names it when it is an absolute path to an
// existing folder; when it is unset, empty, relative or names nothing, the user's account entry
// does, under the same rule. Without either there is no folder that is surely the user's own:
// "/" or the working folder would stand in for it, so nothing may be written at all.
class HomeFolder {
public:
  // The first usable one of HOME's value and the account's home; nothing when neither is.
  static std::optional<QByteArray> choose(const std::optional<QByteArray>& environmentHome,
                                          const std::optional<QByteArray>& accountHome);

  // The home folder of this user (see UserId) as the account database has it.
  static std::optional<QByteArray> accountHome();

  // Puts the chosen home into HOME, where Qt and every child process look for it. Call it before
  // any thread starts. False, with one line on standard error, when there is no usable home.
  static bool establish();

private:
  static bool usable(const QByteArray& path);
};
