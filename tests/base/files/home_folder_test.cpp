/*
 * Checks the choice of the home folder: HOME if it is an absolute path to an existing folder, else
 * the home of the account under the same conditions, else nothing. choose is tried on plain
 * values, establish on the real HOME variable, and accountHome in a child process whose real and
 * effective users differ. The last two tests skip themselves where the machine's accounts do not
 * allow a meaningful result.
 */
#include "base/files/home_folder.h"

#include "base/files/user_id.h"

#include "support/scoped_environment_variable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>

namespace {

TEST(HomeFolderTest, HomeWhenItNamesAFolderByAnAbsolutePathAndElseTheAccountsHome) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QByteArray given = QFile::encodeName(scratch.filePath(QStringLiteral("given")));
  const QByteArray account = QFile::encodeName(scratch.filePath(QStringLiteral("account")));
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(given)));
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(account)));
  QFile plain(scratch.filePath(QStringLiteral("plain")));
  // Opening for writing creates the file, which gives a path that exists but is no folder.
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  const QByteArray file = QFile::encodeName(plain.fileName());
  const QByteArray missing = QFile::encodeName(scratch.filePath(QStringLiteral("missing")));
  // A relative name that does exist, seen from the working folder.
  const QByteArray relative = QFile::encodeName(QDir::current().relativeFilePath(scratch.path()));

  // The account's home gets no free pass: in the last two rows it is missing or relative, and the
  // result is nullopt instead of a path that cannot be used.
  const struct {
    const char* name;
    std::optional<QByteArray> home;
    std::optional<QByteArray> accountHome;
    std::optional<QByteArray> expected;
  } cases[] = {
      {"HOME usable", given, account, given},
      {"HOME unset", std::nullopt, account, account},
      {"HOME empty", QByteArray(), account, account},
      {"HOME relative", relative, account, account},
      {"HOME missing", missing, account, account},
      {"HOME a file", file, account, account},
      {"neither, no account entry", std::nullopt, std::nullopt, std::nullopt},
      {"neither, the account's home missing", QByteArray(), missing, std::nullopt},
      {"neither, the account's home relative", missing, relative, std::nullopt},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(HomeFolder::choose(each.home, each.accountHome), each.expected);
  }
}

TEST(HomeFolderTest, AnUnusableHomeIsReplacedInTheEnvironmentAUsableOneKept) {
  const std::optional<QByteArray> account = HomeFolder::accountHome();
  // Passing nullopt for HOME asks whether the account's home would be accepted by itself. If not,
  // establish has nothing to fall back on.
  if (!account || !HomeFolder::choose(std::nullopt, account)) {
    GTEST_SKIP() << "the account of this user has no home folder";
  }
  // The first value is an empty optional, HOME not set at all; the second is HOME set to empty
  // text.
  for (const std::optional<QByteArray>& unusable :
       {std::optional<QByteArray>(), std::optional<QByteArray>(""),
        std::optional<QByteArray>("relative-home")}) {
    // Made anew in each round, because establish replaces HOME and the next unusable value has to
    // be put in place again.
    const ScopedEnvironmentVariable home("HOME", unusable);
    ASSERT_TRUE(HomeFolder::establish());
    EXPECT_EQ(qgetenv("HOME"), *account);
    EXPECT_EQ(QDir::homePath(), QFile::decodeName(*account));
  }
  QTemporaryDir own;
  ASSERT_TRUE(own.isValid());
  const ScopedEnvironmentVariable home("HOME", QFile::encodeName(own.path()));
  ASSERT_TRUE(HomeFolder::establish());
  EXPECT_EQ(QDir::homePath(), own.path());
}

// The account is the effective user's, as is every other "this user" of Corvane: in a process whose
// real user differs, the home would otherwise be another user's than the folders we check as ours.
TEST(HomeFolderTest, TheAccountIsTheEffectiveUsers) {
  const passwd* root = ::getpwuid(0);
  const QByteArray rootHome(root != nullptr ? root->pw_dir : "");
  const passwd* nobody = ::getpwuid(65534);  // the same static entry as root's: copied first
  // If both accounts had the same home, the result could not tell which user was looked up.
  if (::geteuid() != 0 || rootHome.isEmpty() || nobody == nullptr ||
      rootHome == QByteArray(nobody->pw_dir)) {
    GTEST_SKIP() << "needs root, to run with another real user, and a user 65534 of another home";
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Sets the real user to 65534 and keeps 0 as effective and saved user. It happens in a child
    // so that the test process keeps its own ids.
    if (::setresuid(65534, 0, 0) != 0) {
      ::_exit(2);
    }
    ::_exit(UserId::current() == 0 && HomeFolder::accountHome() == rootHome ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another home than the effective user's; 2: no setresuid";
}

}  // namespace
