/*
 * Checks how the phpinfo page is made: a private folder is created inside a given one, a small PHP
 * source is written there, php-cgi runs on it and its output becomes the page. The command is a
 * recording double that answers with a fixed page, so no PHP is needed, while folders, links and
 * permissions are real ones in a temporary directory. Each successful run also cleans up after the
 * one before it, so tests of the clean-up call create twice. Other tests fill the surroundings
 * with links, foreign files or loose permissions and check that these are left alone or that no
 * page is made.
 */
#include "menu/actions/php_info_page.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/text/localization.h"
#include "menu/actions/actions.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/scoped_environment_variable.h"

#include "menu/recording_doubles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <functional>

namespace {

using namespace menu_views;

// The marker keeps an unreadable file apart from an empty one, so a check for empty contents
// cannot pass because the file is gone.
QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList sorted(QStringList names) {
  names.sort();
  return names;
}

class PhpInfoPageTest : public testing::Test {
protected:
  // The body runs after all members are initialised, so command and page can be used here although
  // they are declared further down.
  PhpInfoPageTest() { command->answer(QStringLiteral("/opt/homebrew/bin/php-cgi"), page); }

  // The one php-cgi run: its program and arguments.
  QStringList onlyRun() const {
    const auto calls = command->calls();
    EXPECT_EQ(calls.size(), 1u);
    // The EXPECT above does not leave the function, and an ASSERT is not allowed in one that
    // returns a value, so the empty case is handled here to keep back() off an empty list.
    return calls.empty() ? QStringList() : calls.back();
  }

  // Holds characters beyond ASCII so that a wrong encoding on the way into the file would show.
  const QString page = QStringLiteral("<html><body>PHP Version 8.3.4 – ünïcode</body></html>");
  QTemporaryDir temp;
  std::shared_ptr<RecordingCommand> command = std::make_shared<RecordingCommand>();
  ActiveCommand::Override commandGuard{command};
  Paths::PrefixOverride prefix{Paths::HomebrewDir::opt};
};

TEST_F(PhpInfoPageTest, IsMadeInAPrivateFolderOfItsOwnWithTheOutputWeWrite) {
  const std::optional<QString> made = PhpInfoPage::create(temp.path());
  ASSERT_TRUE(made);
  const QFileInfo info(*made);
  EXPECT_EQ(info.fileName(), QStringLiteral("corvane_phpinfo.html"));
  EXPECT_EQ(*made, info.canonicalFilePath());  // the real path
  const QString folder = info.absolutePath();
  // The canonical path is needed because the temporary directory may itself be reached through a
  // link, while the page's path has its links resolved.
  EXPECT_TRUE(
      folder.startsWith(QDir(temp.path()).canonicalPath() + QStringLiteral("/corvane_phpinfo.")));
  struct stat status {};
  // Unlike stat, lstat does not follow a link, so a link to a directory would fail the check
  // below.
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // The mask leaves only the permission bits. 0700 gives the owner full access and everyone else
  // none.
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  const QString source = folder + QStringLiteral("/corvane_phpinfo.php");
  EXPECT_EQ(contentsOf(source), QByteArray("<?php phpinfo();"));
  EXPECT_EQ(onlyRun(), (QStringList{"/opt/homebrew/bin/php-cgi", "-q", source}));
  EXPECT_EQ(QString::fromUtf8(contentsOf(*made)), page);
}

TEST_F(PhpInfoPageTest, UsesThePhpCgiOfEitherPrefix) {
  // Laid over the fixture's own prefix override, which names the other prefix.
  const Paths::PrefixOverride intel(Paths::HomebrewDir::usr);
  ASSERT_TRUE(PhpInfoPage::create(temp.path()));
  EXPECT_EQ(onlyRun().first(), QStringLiteral("/usr/local/bin/php-cgi"));
}

TEST_F(PhpInfoPageTest, NothingPlantedInTheSharedTempFolderIsRunOrWrittenThrough) {
  // Another user got there first: the well-known names are links to files of theirs.
  const QString victim = temp.filePath(QStringLiteral("victim.txt"));
  const QString theirScript = temp.filePath(QStringLiteral("evil.php"));
  // Creates an empty file; the temporary object closes it at the end of the statement. Any byte
  // found in it later was written through the link.
  QFile(victim).open(QIODevice::WriteOnly);
  {
    // The inner block closes the file, so its contents are on disk before the first page is made.
    QFile script(theirScript);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("<?php system('touch /tmp/owned');");
  }
  ASSERT_TRUE(QFile::link(theirScript, temp.filePath(QStringLiteral("corvane_phpinfo.php"))));
  ASSERT_TRUE(QFile::link(victim, temp.filePath(QStringLiteral("corvane_phpinfo.html"))));
  // Also takes the name with the X's left as they are, which a folder name made from such a
  // pattern must not end up using.
  ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("corvane_phpinfo.XXXXXX")));

  // The second run also cleans up after the first, with the planted links still in place.
  for (int run = 0; run < 2; ++run) {
    const std::optional<QString> made = PhpInfoPage::create(temp.path());
    ASSERT_TRUE(made);
    EXPECT_NE(QFileInfo(*made).absolutePath(), QDir(temp.path()).canonicalPath());
  }
  for (const QStringList& call : command->calls()) {
    EXPECT_FALSE(call.last().startsWith(temp.filePath(QStringLiteral("corvane_phpinfo.php"))));
    // Resolving both paths catches a source that is itself a link to the foreign script, which
    // comparing the names alone would miss.
    EXPECT_NE(QFileInfo(call.last()).canonicalFilePath(),
              QFileInfo(theirScript).canonicalFilePath());
  }
  EXPECT_EQ(contentsOf(victim), QByteArray());
  EXPECT_EQ(contentsOf(theirScript), QByteArray("<?php system('touch /tmp/owned');"));
}

TEST_F(PhpInfoPageTest, ANewRunReplacesThePreviousPage) {
  const std::optional<QString> first = PhpInfoPage::create(temp.path());
  const std::optional<QString> second = PhpInfoPage::create(temp.path());
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  // The whole folder of the first page has to go, not just the files in it.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(*first).absolutePath()));
  EXPECT_TRUE(QFileInfo::exists(*second));
}

// The clean-up removes what it made, and only while it is the folder it made: one put in its place,
// a link above all, is left as it is, and so are files someone else added.
TEST_F(PhpInfoPageTest, TheCleanUpRemovesOnlyWhatItMade) {
  // Holds files with the very names the clean-up deletes. If it followed a link to this folder,
  // they would be lost.
  const QString precious = temp.filePath(QStringLiteral("precious"));
  ASSERT_TRUE(QDir().mkpath(precious));
  const QStringList preciousFiles{QLatin1String(PhpInfoPage::pageName),
                                  QLatin1String(PhpInfoPage::sourceName), QStringLiteral("notes")};
  for (const QString& name : preciousFiles) {
    QFile file(precious + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
  }
  const QString shared = temp.filePath(QStringLiteral("shared"));
  ASSERT_TRUE(QDir().mkpath(shared));
  const struct {
    const char* name;
    // Runs between the two calls to create, on the folder of the first page, and so decides what
    // the clean-up finds there.
    std::function<void(const QString& made)> meddle;
    QStringList left;  // what stays where the first page's folder was
  } cases[] = {
      {"nothing", [](const QString&) {}, {}},
      {"a file added",
       [](const QString& made) {
         QFile file(made + QStringLiteral("/added"));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       },
       {QStringLiteral("added")}},
      {"moved aside, a link in its place",
       [&](const QString& made) {
         ASSERT_TRUE(QFile::rename(made, made + QStringLiteral(".aside")));
         // The clean-up now meets a link under the remembered path. All three files behind it must
         // survive, two of which have names it would otherwise remove.
         ASSERT_TRUE(QFile::link(precious, made));
       },
       preciousFiles},
      {"moved aside, a folder in its place",
       [&](const QString& made) {
         ASSERT_TRUE(QFile::rename(made, made + QStringLiteral(".aside")));
         ASSERT_TRUE(QDir().mkpath(made));
         // The new folder even holds a file with the page's name, so neither the path nor the file
         // names are enough to recognise the clean-up's own folder.
         QFile file(made + QLatin1Char('/') + QLatin1String(PhpInfoPage::pageName));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       },
       {QLatin1String(PhpInfoPage::pageName)}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const std::optional<QString> first = PhpInfoPage::create(shared);
    ASSERT_TRUE(first);
    const QString made = QFileInfo(*first).absolutePath();
    each.meddle(made);
    // This second page sets off the clean-up of the first one.
    ASSERT_TRUE(PhpInfoPage::create(shared));
    QDir place(made);
    // Both this check and the listing below follow a link, so in the link case they see the
    // contents of the precious folder.
    EXPECT_EQ(QFileInfo(made).exists(), !each.left.isEmpty());
    EXPECT_EQ(place.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name), sorted(each.left));
    // The order matters. If a link is in place, this removes the link alone, and the recursive
    // removal then finds nothing. Done the other way round, it could empty the precious folder. On
    // a real folder this call fails and the next one does the work.
    QFile::remove(made);
    place.removeRecursively();
  }
  EXPECT_EQ(QDir(precious).entryList(QDir::Files, QDir::Name), sorted(preciousFiles));
  EXPECT_EQ(contentsOf(precious + QStringLiteral("/notes")), QByteArray("mine"));
}

// A temp folder open to others without the sticky bit would let them put a link in the place of
// our folder: no page is made there.
TEST_F(PhpInfoPageTest, NoPageIsMadeWhereOthersCanMoveIt) {
  const QString open = temp.filePath(QStringLiteral("open"));
  ASSERT_TRUE(QDir().mkpath(open));
  // Set with chmod because the mode given to a new folder is cut down by the umask.
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  EXPECT_EQ(PhpInfoPage::create(open), std::nullopt);
  EXPECT_EQ(QDir(open).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  EXPECT_TRUE(command->calls().empty());
  const QString sticky = temp.filePath(QStringLiteral("sticky"));
  ASSERT_TRUE(QDir().mkpath(sticky));
  // 01777 is the open mode 0777 plus the sticky bit 01000, with which only an entry's owner, the
  // folder's owner or root may rename or delete the entry.
  ASSERT_EQ(::chmod(QFile::encodeName(sticky).constData(), 01777), 0);
  EXPECT_TRUE(PhpInfoPage::create(sticky)) << "as /tmp is";
}

TEST_F(PhpInfoPageTest, AFolderWithHostileCharactersReachesPhpCgiAsOneArgument) {
  const QString hostile = temp.filePath(QStringLiteral("it's a $(touch owned) `x`; dir"));
  ASSERT_TRUE(QDir().mkpath(hostile));
  const std::optional<QString> made = PhpInfoPage::create(hostile);
  ASSERT_TRUE(made);
  const QStringList run = onlyRun();
  // Program, -q and source file. A path split at its blanks would give more than three, and the
  // check also guards the index below.
  ASSERT_EQ(run.size(), 3);
  EXPECT_TRUE(run[2].startsWith(hostile + QStringLiteral("/corvane_phpinfo.")));
  EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("owned"))));
}

TEST_F(PhpInfoPageTest, WhenNoFolderCanBeMadeNothingRunsAndTheUserIsTold) {
  const auto presenter = std::make_shared<RecordingAlertPresenter>();
  const ActiveAlertPresenter::Override presenterGuard(presenter);
  // The action takes no folder as an argument, so the missing one is handed to it through the
  // variable that Qt reads for the temporary path.
  const ScopedEnvironmentVariable tmp("TMPDIR", temp.filePath(QStringLiteral("gone")).toUtf8());
  EXPECT_EQ(PhpInfoPage::create(temp.filePath(QStringLiteral("gone"))), std::nullopt);
  EXPECT_EQ(Actions::createPhpInfoPage(), std::nullopt);
  EXPECT_TRUE(command->calls().empty());
  // The alert comes by way of the event loop, so it need not be there yet when the action returns.
  ASSERT_TRUE(pumpEventsUntil([&] { return presenter->alerts().size() == 1; }));
  EXPECT_EQ(presenter->alerts().front().title,
            localized(QStringLiteral("alert.phpinfo_not_written.title")));
  EXPECT_EQ(presenter->alerts().front().primary.text, localized(QStringLiteral("generic.ok")));
}

}  // namespace
