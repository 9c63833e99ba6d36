/*
 * Settles on one existing absolute folder as the home and publishes it through the environment.
 * HOME's own value is tried first and the account database's entry second, both under the same
 * test. The environment is written only when the chosen folder differs from what HOME already
 * held.
 */
#include "base/files/home_folder.h"

#include "base/files/user_id.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

bool HomeFolder::usable(const QByteArray& path) {
  struct stat status {};
  return path.startsWith('/') && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<QByteArray> HomeFolder::choose(const std::optional<QByteArray>& environmentHome,
                                             const std::optional<QByteArray>& accountHome) {
  for (const auto& candidate : {environmentHome, accountHome}) {
    if (candidate && usable(*candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<QByteArray> HomeFolder::accountHome() {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  // ERANGE means the entry's strings did not fit, so the buffer grows fourfold, from 4096 bytes to
  // at most 1 MiB, before the lookup counts as failed.
  while ((error = ::getpwuid_r(UserId::current(), &entry, buffer.data(), buffer.size(), &found)) ==
             ERANGE &&
         buffer.size() < 1024 * 1024) {
    buffer.resize(buffer.size() * 4);
  }
  // An unknown user is no error to getpwuid_r: it returns 0 and leaves `found` null.
  if (error != 0 || found == nullptr || found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return QByteArray(found->pw_dir);
}

bool HomeFolder::establish() {
  const char* environment = std::getenv("HOME");
  const std::optional<QByteArray> given =
      environment != nullptr ? std::optional<QByteArray>(environment) : std::nullopt;
  const std::optional<QByteArray> home = choose(given, accountHome());
  if (!home) {
    std::fputs(
        "no home: neither HOME nor the user's account names an existing folder by an "
        "absolute path, and Corvane keeps its files there\n",
        stderr);
    return false;
  }
  // An unset HOME leaves `given` without a value, which differs from every folder, so HOME is then
  // set too.
  if (home != given) {
    ::setenv("HOME", home->constData(), 1);
  }
  return true;
}
