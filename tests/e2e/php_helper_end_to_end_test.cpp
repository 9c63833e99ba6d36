#include "end_to_end_test.h"

#include "base/process/real_command.h"
#include "php/php_helper.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr const char* zsh = "/usr/bin/zsh";

// Runs `script` in a real zsh that reads no start-up file, with Homebrew's bin folder on the PATH.
QString runZsh(const QString& script) {
  const QString path = FakeHomebrew::prefix() + QStringLiteral("/bin:/usr/bin:/bin");
  return RealCommand().execute(QLatin1String(zsh),
                               {QStringLiteral("-f"), QStringLiteral("-c"),
                                QStringLiteral("PATH=") + path + QStringLiteral("; ") + script},
                               false);
}

class PhpHelperEndToEndTest : public EndToEndTest {};

TEST_F(PhpHelperEndToEndTest, sourcingTheScriptPutsItsVersionFirstOnThePath) {
  if (!QFileInfo(QLatin1String(zsh)).isExecutable()) {
    GTEST_SKIP() << "zsh (Debian's package zsh) is not installed at " << zsh;
  }
  FakeHomebrew::linkVersion(QStringLiteral("8.0"));
  PhpHelper::deploy(QStringLiteral("8.2")).get();

  const QString script = FakeHomebrew::home() + QStringLiteral("/.config/corvane/bin/cv82");
  const QString link = FakeHomebrew::prefix() + QStringLiteral("/bin/cv82");
  ASSERT_TRUE(QFileInfo(script).isExecutable());
  EXPECT_EQ(QFile::symLinkTarget(link), script);

  const QString keg = FakeHomebrew::kegPath(QStringLiteral("8.2"));
  EXPECT_EQ(runZsh(QStringLiteral("which php; php-config --version")),
            FakeHomebrew::prefix() + QStringLiteral("/bin/php\n8.0.30\n"));
  // "cv82" without a folder: zsh finds it on the PATH through the link, as a user types it.
  EXPECT_EQ(runZsh(QStringLiteral(". cv82; which php; php-config --version; php -r 'echo "
                                  "ini_get(\"memory_limit\");'")),
            QStringLiteral("Corvane has enabled this terminal to use PHP 8.2.\n") + keg +
                QStringLiteral("/bin/php\n8.2.15\n-1"));
  // Run instead of sourced, it says how it is meant to be used.
  EXPECT_EQ(runZsh(QStringLiteral("zsh -f ") + script),
            QStringLiteral("You must run '. cv82' (or 'source cv82') instead!\n"));
}

}  // namespace
