/*
 * Lays out real folders, links and owners in a temporary folder and checks which paths
 * GuardedFolder::open accepts and what reason it gives when it refuses. Success is judged by inode
 * number, because a path alone does not tell which folder a link led to. Layouts with a foreign
 * owner are tried only as root. The last test forks a child into a user namespace of its own,
 * where owners show under other ids, and gets the child's finding back as an exit code.
 */
#include "base/files/guarded_folder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

namespace {

// The user a folder of another user belongs to.
constexpr uid_t stranger = 65534;

class GuardedFolderTest : public testing::Test {
protected:
  // A folder under the scratch folder (made with its parents), with `mode` and `owner`.
  QString folder(const QString& relative, mode_t mode = 0700, uid_t owner = ::geteuid()) {
    const QString path = scratch.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(path));
    const QByteArray bytes = QFile::encodeName(path);
    // The owner's number serves as the group id as well.
    EXPECT_EQ(::chown(bytes.constData(), owner, owner), 0);
    // The mode is set by chmod because the umask would take bits away at creation: 0777 under a
    // umask of 022 would become 0755, and the folder would no longer be open to all.
    EXPECT_EQ(::chmod(bytes.constData(), mode), 0);
    return path;
  }
  // The target is stored as given: a relative one counts from the folder that holds the link, and
  // it need not exist yet, which the loop case uses.
  QString link(const QString& relative, const QString& target) {
    const QString path = scratch.filePath(relative);
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
              0);
    return path;
  }
  // stat follows links, so this gives the folder at their end. A nullopt equals no inode number,
  // so an expected folder that does not exist fails the comparison.
  static std::optional<ino_t> inodeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
      return std::nullopt;
    }
    return status.st_ino;
  }

  QTemporaryDir scratch;
};

TEST_F(GuardedFolderTest, OpensAFolderOnlyWhenNobodyElseCanChangeTheWayThere) {
  ASSERT_TRUE(scratch.isValid());
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::function<QString()> lay;  // gives the path to open
    std::optional<QString> opens;  // the folder it must reach, or nothing when refused
    const char* fault = "";        // a part of the reason when refused
    bool needsRoot = false;
  };
  // The rows share one scratch folder, so each needs names of its own: a folder left by an earlier
  // row would otherwise change the layout. `lay` runs only when the row's turn comes, after the
  // check for root.
  const std::vector<Case> cases{
      {.name = "our own folders",
       .lay = [&] { return folder("own/a/b"); },
       .opens = scratch.filePath("own/a/b")},
      {.name = "below a sticky folder open to all",
       .lay =
           [&] {
             // The sticky bit lets others add entries here but not rename or remove ours, so the
             // way to `ours` stays fixed. Plain 0777 is refused in the next case.
             folder("sticky", 01777);
             return folder("sticky/ours");
           },
       .opens = scratch.filePath("sticky/ours")},
      {.name = "below a folder open to all",
       .lay =
           [&] {
             // Although `ours` itself is 0700, whoever can write to its parent could rename it and
             // put another folder in its place.
             folder("open", 0777);
             return folder("open/ours");
           },
       .opens = std::nullopt,
       .fault = "/open is open to writing by others"},
      {.name = "below a folder open to the group",
       .lay =
           [&] {
             // Group write is enough for a refusal: 0770 gives users outside the group nothing,
             // yet its members could change the entries.
             folder("group", 0770);
             return folder("group/ours");
           },
       .opens = std::nullopt,
       .fault = "/group is open to writing by others"},
      {.name = "the folder itself open to all",
       .lay = [&] { return folder("itself", 0777); },
       .opens = std::nullopt,
       .fault = "/itself is open to writing by others"},
      {.name = "through a link to our own folder",
       .lay =
           [&] {
             // The link stands in the middle of the path, so the walk has to go on below its
             // target: to-own/inner must end at target/inner.
             folder("target/inner");
             return link("to-own", scratch.filePath("target")) + "/inner";
           },
       .opens = scratch.filePath("target/inner")},
      {.name = "through a relative link with ..",
       .lay =
           [&] {
             // The link lies in relative/deep, so `../other` climbs from there to relative/other.
             // Counted from the scratch folder it would leave that folder altogether.
             folder("relative/deep");
             folder("relative/other");
             return link("relative/deep/up", "../other");
           },
       .opens = scratch.filePath("relative/other")},
      {.name = "through a link into a folder open to all",
       .lay =
           [&] {
             // The path as given, to-lure, crosses no folder open to all. Only the folders the
             // link leads through do, so they must be checked too.
             folder("lure", 0777);
             folder("lure/inner");
             return link("to-lure", scratch.filePath("lure/inner"));
           },
       .opens = std::nullopt,
       .fault = "/lure is open to writing by others"},
      {.name = "a link in a folder open to all",
       .lay =
           [&] {
             // The other way round: the target is ours alone, but others could replace the link
             // itself, so the folder that holds a link is part of the way.
             folder("hold", 0777);
             folder("safe");
             return link("hold/link", scratch.filePath("safe"));
           },
       .opens = std::nullopt,
       .fault = "/hold is open to writing by others"},
      {.name = "a link loop",
       .lay =
           [&] {
             // The two links name each other and never reach a folder, so open has to give up at
             // some point instead of following them forever.
             link("loop-a", scratch.filePath("loop-b"));
             return link("loop-b", scratch.filePath("loop-a"));
           },
       .opens = std::nullopt,
       .fault = "Could not follow the link"},
      {.name = "a file on the way",
       .lay =
           [&] {
             // Opening for writing creates the file. It exists but is no folder, so nothing can
             // lie below it.
             QFile file(scratch.filePath("file"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return scratch.filePath("file/inner");
           },
       .opens = std::nullopt,
       .fault = "/file"},
      {.name = "a missing folder",
       .lay = [&] { return scratch.filePath("missing/inner"); },
       .opens = std::nullopt,
       .fault = "/missing"},
      {.name = "a relative path",
       .lay = [] { return QStringLiteral("relative/path"); },
       .opens = std::nullopt,
       .fault = "no absolute path"},
      {.name = "below another user's folder",
       .lay =
           [&] {
             // Only the parent is given away; `ours` keeps the test's own user, so the refusal can
             // come from the parent alone.
             folder("theirs", 0755, stranger);
             return folder("theirs/ours");
           },
       .opens = std::nullopt,
       .fault = "/theirs belongs to another user",
       .needsRoot = true},
      {.name = "below another user's sticky folder",
       .lay =
           [&] {
             // The sticky bit does not help here, because the owner of a sticky folder may still
             // rename or remove what others keep in it.
             folder("their-sticky", 01777, stranger);
             return folder("their-sticky/ours");
           },
       .opens = std::nullopt,
       .fault = "/their-sticky belongs to another user",
       .needsRoot = true},
      {.name = "through a link to another user's folder",
       .lay =
           [&] {
             folder("their-target", 0700, stranger);
             return link("to-theirs", scratch.filePath("their-target"));
           },
       .opens = std::nullopt,
       .fault = "/their-target belongs to another user",
       .needsRoot = true},
      {.name = "root's folder",
       .lay = [&] { return folder("roots", 0755, 0); },
       .opens = scratch.filePath("roots"),
       .fault = "",
       .needsRoot = true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    if (each.needsRoot && !root) {
      continue;  // a folder of another user can only be made by root
    }
    const QString path = each.lay();
    QString fault;
    // With false as second argument a missing folder is refused, not made. The reason comes back
    // through `fault`.
    const std::optional<GuardedFolder> opened = GuardedFolder::open(path, false, fault);
    if (each.opens) {
      ASSERT_TRUE(opened) << fault.toStdString();
      EXPECT_EQ(opened->status().st_ino, inodeOf(*each.opens));
      struct stat status {};
      ASSERT_EQ(::fstat(opened->descriptor(), &status), 0);
      EXPECT_EQ(status.st_ino, inodeOf(*each.opens)) << "the descriptor holds that folder";
    } else {
      EXPECT_FALSE(opened);
      // Only a part of the reason is compared, as the full path holds the random name of the
      // scratch folder.
      EXPECT_TRUE(fault.contains(QLatin1String(each.fault))) << fault.toStdString();
    }
  }
}

// With true as second argument open makes the last folder, with mode 0700. A missing parent is
// still refused, and trying `none/made` must not leave `none` behind.
TEST_F(GuardedFolderTest, MakesOnlyTheLastFolderWhenItIsMissing) {
  ASSERT_TRUE(scratch.isValid());
  QString fault;
  const QString made = scratch.filePath(QStringLiteral("made"));
  const auto opened = GuardedFolder::open(made, true, fault);
  ASSERT_TRUE(opened) << fault.toStdString();
  // The mask keeps the permission, set-ID and sticky bits and drops the file type, which st_mode
  // holds as well.
  EXPECT_EQ(opened->status().st_mode & 07777, 0700U);
  EXPECT_EQ(opened->status().st_ino, inodeOf(made));
  EXPECT_FALSE(GuardedFolder::open(scratch.filePath(QStringLiteral("none/made")), true, fault));
  EXPECT_FALSE(QFile::exists(scratch.filePath(QStringLiteral("none"))));
}

// What a child in a user namespace of its own found: "/" shows there as the overflow user's.
enum class InANamespace {
  // The values travel as the child's exit code, of which only the low 8 bits arrive, so each must
  // lie within 0 to 255 and differ from the others.
  rootOpens = 0,
  rootRefused = 1,
  strangersFolderOpens = 2,
  // The steps before the check that can fail: only the last says what the machine lacks.
  notAnotherUser = 71,
  cannotMap = 72,
  // A process of more than one thread makes no user namespace, and the race detector's runtime
  // keeps a thread of its own even in a forked child.
  moreThanOneThread = 76,
  noNamespace = 77
};

// Runs in a forked child because unshare would change the test process itself for all later tests.
// Each way out of the child is _exit, so it never returns into the test runner as a second copy of
// it.
InANamespace openedInAUserNamespace() {
  const pid_t child = ::fork();
  if (child == 0) {
    // Root stays root in a namespace it maps itself into: the child becomes somebody else first.
    const gid_t noGroups[1] = {};
    // The order matters: after setuid has given up root, the process may no longer change its
    // groups or its group id.
    if (::geteuid() == 0 &&
        (::setgroups(0, noGroups) != 0 || ::setgid(65533) != 0 || ::setuid(65533) != 0)) {
      ::_exit(static_cast<int>(InANamespace::notAnotherUser));
    }
    ::prctl(PR_SET_DUMPABLE, 1);  // a change of user hands /proc/self to root otherwise
    // Read before unshare, because in the new namespace the id shows as the overflow user's until
    // a map is written.
    const uid_t outside = ::geteuid();
    if (::unshare(CLONE_NEWUSER) != 0) {
      ::_exit(static_cast<int>(errno == EINVAL ? InANamespace::moreThanOneThread
                                               : InANamespace::noNamespace));
    }
    // Maps one id: 0 inside is `outside` outside, for a run of 1. A child that began as root
    // writes `0 65533 1`. The real root is not in the map, which is why its folders show as the
    // overflow user's.
    const std::string map = "0 " + std::to_string(outside) + " 1\n";
    const int fd = ::open("/proc/self/uid_map", O_WRONLY);
    // The kernel wants the whole map in a single write, so a short write counts as a failure and
    // is not continued.
    if (fd < 0 || ::write(fd, map.data(), map.size()) != static_cast<ssize_t>(map.size())) {
      ::_exit(static_cast<int>(InANamespace::cannotMap));
    }
    ::close(fd);
    QString fault;
    if (!GuardedFolder::open(QStringLiteral("/"), false, fault)) {
      ::_exit(static_cast<int>(InANamespace::rootRefused));
    }
    // Root's /tmp shows as the overflow user's too; below "/" that owner is never taken for root.
    ::_exit(static_cast<int>(GuardedFolder::open(QStringLiteral("/tmp"), false, fault)
                                 ? InANamespace::strangersFolderOpens
                                 : InANamespace::rootOpens));
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  return static_cast<InANamespace>(WEXITSTATUS(status));
}

// Only a machine or runtime that cannot make the namespace leads to a skip. The other failed
// steps, and both wrong findings, fail the last comparison.
TEST(GuardedFolderInAUserNamespace, TheRootOfTheWayCountsAsRootsThereAndNoFolderBelowIt) {
  const InANamespace found = openedInAUserNamespace();
  if (found == InANamespace::noNamespace) {
    GTEST_SKIP() << "this machine makes no user namespaces";
  }
  if (found == InANamespace::moreThanOneThread) {
    GTEST_SKIP() << "this build's runtime keeps a thread of its own in a forked child";
  }
  EXPECT_EQ(found, InANamespace::rootOpens);
}

}  // namespace
