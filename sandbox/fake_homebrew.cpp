/*
 * Builds and drives a pretend Homebrew installation under /usr/local, with PHP kegs, Valet,
 * Composer, service states and casks, so that programs can be run against it without touching the
 * machine's own folders. A process first gets hold of the folders, either by making private mounts
 * itself or by adopting a prefix already mounted for it; until then the stored reason for
 * unavailability makes a reset throw. A reset stores the layout, empties the prefix and the home
 * folder and writes everything anew from script templates read beforehand. After that, the setters
 * and getters exchange plain files in the state folder under the prefix, among them the recorded
 * calls and the service table. The layout, the home folder and the availability are state of the
 * whole process, so the path helpers answer for the latest reset.
 */
#include "fake_homebrew.h"

#include "base/machine_architecture.h"
#include "base/platform_dialect.h"
#include "base/text/build_info.h"

#include <QFile>
#include <QHash>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* debianPhp = "/usr/bin/php8.2";
constexpr const char* debianPhpCgi = "/usr/bin/php-cgi8.2";
constexpr const char* prefixPath = "/usr/local";
constexpr const char* temporaryPath = "/tmp";
constexpr const char* defaultHomeFolder = "/tmp/home";
// The upper and work folders of the overlay that gives the sandbox an /etc of its own.
constexpr const char* etcOverlayPath = "/tmp/.etc-overlay";

// Starts as /tmp/home, which lies on the sandbox's own tmpfs, and is replaced once when an
// existing sandbox is adopted. Paths built from it before that point would name the wrong folder.
QString& homeFolder() {
  static QString folder = QLatin1String(defaultHomeFolder);
  return folder;
}

// Holds the test layout until the first reset, so version lookups work before anything has been
// written.
FakeHomebrew::Layout& currentLayout() {
  static FakeHomebrew::Layout layout = FakeHomebrew::testLayout();
  return layout;
}
constexpr const char* valetVersion = "4.5.0";
constexpr const char* composerVersion = "2.7.2";

// Set by adoptSandbox once it has made sure the prefix path is the sandbox's own folder.
bool adoptedFolders = false;

// The working folder the process started in, opened before the sandbox hides anything.
int startFolder = -1;

// An empty value means the sandbox can be used. It starts out filled so that a process which never
// entered or adopted a sandbox is refused by reset.
std::optional<QString> reasonNotAvailable =
    QStringLiteral("the sandbox was not entered (the test main calls FakeHomebrew::enterSandbox)");

// Reads errno, so it has to be called straight after the failed system call, before another call
// can overwrite the value.
QString errorText(const char* what) {
  return QStringLiteral("%1 failed: %2")
      .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool hasFileSystem(const QString& path, decltype(statfs::f_type) type) {
  // The word struct is needed here because statfs is also the name of the function called on the
  // next line.
  struct statfs info {};
  // A path that cannot be examined counts as not having the file system, so callers that ask
  // before writing or emptying then hold back.
  return statfs(path.toLocal8Bit().constData(), &info) == 0 && info.f_type == type;
}

bool isTmpfs(const QString& path) {
  return hasFileSystem(path, TMPFS_MAGIC);
}

// Only an /etc that is an overlay of this namespace may get the sandbox's sudo rules.
bool etcIsPrivate() {
  return hasFileSystem(QStringLiteral("/etc"), OVERLAYFS_SUPER_MAGIC);
}

fs::path local(const QString& path) {
  return fs::path(path.toStdString());
}

// Makes missing parent folders, replaces the whole content and throws std::runtime_error when the
// file cannot be opened or the write comes up short. Files that are not marked executable keep the
// mode they already have or get from the umask.
void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
  fs::create_directories(local(path).parent_path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(content) != content.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
  file.close();
  if (executable) {
    // Sets the mode to exactly 0755, so the result does not depend on the umask.
    fs::permissions(local(path), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  }
}

// A file that cannot be opened gives the same empty result as an empty file. Callers rely on this:
// a missing service table reads as one without rows, and a missing script is noticed by its empty
// text.
QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return file.readAll();
}

// The target is stored as given, so a relative one is resolved from the folder of the link and not
// from the working folder.
void symlink(const QString& target, const QString& link) {
  fs::create_directories(local(link).parent_path());
  // Creating a link fails when the name is taken, so the old one goes first. Removing a link
  // leaves its target alone, and removing a name that does not exist is no error.
  fs::remove(local(link));
  fs::create_symlink(local(target), local(link));
}

// Empties a folder without following any link inside it.
void emptyFolder(const char* path) {
  for (const auto& entry : fs::directory_iterator(path)) {
    fs::remove_all(entry.path());
  }
}

// The scripts of tests/e2e/fake_homebrew, read before the sandbox's tmpfs covers /tmp: the source
// tree may lie under /tmp, and then it is out of sight afterwards.
QHash<QString, QByteArray>& fakeScripts() {
  static QHash<QString, QByteArray> scripts;
  return scripts;
}

void readFakeScripts() {
  for (const auto& entry : fs::directory_iterator(CORVANE_FAKE_HOMEBREW_DIR)) {
    const QString name = QString::fromStdString(entry.path().filename().string());
    // Keyed by the bare file name, which is what script() looks up later.
    fakeScripts().insert(name, readFile(QString::fromStdString(entry.path().string())));
  }
}

// The sanitizers' suppression files that their options name, read before the tmpfs covers /tmp
// for the same reason: the sanitized programs started inside would fail to read them and end.
struct SanitizerSuppressions {
  QByteArray variable;
  QByteArray text;
};

std::vector<SanitizerSuppressions>& sanitizerSuppressions() {
  static std::vector<SanitizerSuppressions> files;
  return files;
}

void readSanitizerSuppressions() {
  for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    for (const QByteArray& option : qgetenv(variable).split(':')) {
      if (option.startsWith("suppressions=")) {
        // sizeof counts the closing NUL, so 14 - 1 = 13 characters are cut off and only the path
        // is left.
        const QString path = QFile::decodeName(option.mid(int(sizeof("suppressions=")) - 1));
        sanitizerSuppressions().push_back({variable, readFile(path)});
      }
    }
  }
}

// Writes the copies inside the namespace's /tmp and points the options at them.
void placeSanitizerSuppressions() {
  // The copy is named after its variable: the file from ASAN_OPTIONS becomes
  // /tmp/asan_options.supp.
  for (const SanitizerSuppressions& file : sanitizerSuppressions()) {
    const QByteArray copy = "/tmp/" + file.variable.toLower() + ".supp";
    QFile out(QFile::decodeName(copy));
    if (!out.open(QIODevice::WriteOnly) || out.write(file.text) != file.text.size()) {
      // When a copy cannot be written, the variable keeps its old value; the other variables are
      // still handled.
      continue;
    }
    // The value is split and joined again so that the other options in the variable keep their
    // text and order.
    QList<QByteArray> options = qgetenv(file.variable.constData()).split(':');
    for (QByteArray& option : options) {
      if (option.startsWith("suppressions=")) {
        option = "suppressions=" + copy;
      }
    }
    setenv(file.variable.constData(), options.join(':').constData(), 1);
  }
}

// A script of tests/e2e/fake_homebrew with its placeholders filled in.
QByteArray script(const QString& name, const QHash<QString, QString>& values) {
  // Placeholders have the form @NAME@: with VERSION set to 8.2.15, each @VERSION@ becomes 8.2.15.
  // The replacements run one after another in the hash's unspecified order, so a value must not
  // itself contain a placeholder.
  QString text = QString::fromUtf8(fakeScripts().value(name));
  if (text.isEmpty()) {
    throw std::runtime_error("missing fake script " + name.toStdString());
  }
  QHash<QString, QString> all = values;
  // Inserted last, so it wins over a PREFIX given by the caller.
  all.insert(QStringLiteral("PREFIX"), FakeHomebrew::prefix());
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    text.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), it.value());
  }
  return text.toUtf8();
}

// The names that linking places in the prefix's bin folder and unlinking removes again. Both walk
// this one list, so a name added here is handled by both, but writeKeg has to create the file as
// well.
const QStringList kegExecutables = {QStringLiteral("php"), QStringLiteral("php-config"),
                                    QStringLiteral("php-cgi")};

QString cellarKeg(const FakeHomebrew::Version& version) {
  return QStringLiteral("Cellar/%1/%2").arg(version.formula, version.full);
}

QByteArray phpIni(const FakeHomebrew::Version& version) {
  return QStringLiteral(
             "[PHP]\n"
             "; PHP %1 of the fake Homebrew prefix\n"
             "memory_limit = %2\n"
             "upload_max_filesize = 2M\n"
             "post_max_size = 8M\n"
             "display_errors = Off\n"
             "error_reporting = E_ALL\n"
             "\n"
             "[Date]\n"
             "date.timezone = UTC\n")
      .arg(version.majorMinor, version.memoryLimit)
      .toUtf8();
}

// Writes the configuration of one version: php.ini, the conf.d files and two PHP-FPM pools. The
// Valet pool's socket path contains the home folder, so the home has to be settled before this
// runs.
void writeEtc(const FakeHomebrew::Version& version) {
  const QString etc = FakeHomebrew::etcPath(version.majorMinor);
  const QString socket = version.majorMinor;
  writeFile(etc + QStringLiteral("/php.ini"), phpIni(version));
  writeFile(FakeHomebrew::confDPath(version.majorMinor, QStringLiteral("ext-calendar.ini")),
            "[calendar]\nextension=\"calendar.so\"\n");
  // Opcache is a Zend extension, which PHP loads through zend_extension and not through extension.
  writeFile(FakeHomebrew::confDPath(version.majorMinor, QStringLiteral("ext-opcache.ini")),
            "[opcache]\nzend_extension=\"opcache.so\"\n");
  // Off at first: the tests that want Xdebug turn it on (where Debian's package is installed).
  writeFile(FakeHomebrew::confDPath(version.majorMinor, QStringLiteral("ext-xdebug.ini")),
            "[xdebug]\n; zend_extension=\"xdebug.so\"\nxdebug.mode=debug,develop\n");
  writeFile(etc + QStringLiteral("/php-fpm.conf"),
            QStringLiteral("[global]\npid = run/php-fpm.pid\nerror_log = log/php-fpm.log\n"
                           "include=%1/php-fpm.d/*.conf\n")
                .arg(etc)
                .toUtf8());
  writeFile(etc + QStringLiteral("/php-fpm.d/www.conf"),
            "[www]\nuser = _www\ngroup = _www\nlisten = 127.0.0.1:9000\npm = dynamic\n"
            "pm.max_children = 5\npm.start_servers = 2\npm.min_spare_servers = 1\n"
            "pm.max_spare_servers = 3\n");
  // The socket name carries the version without its dot, so 8.2 gives valet82.sock. The removal
  // works in place, hence the copy.
  QString valetSocket = socket;
  valetSocket.remove(QLatin1Char('.'));
  writeFile(etc + QStringLiteral("/php-fpm.d/valet-fpm.conf"),
            QStringLiteral("[valet]\nuser = root\ngroup = staff\n"
                           "listen = %1/.config/valet/valet%2.sock\nlisten.owner = root\n"
                           "listen.group = staff\nlisten.mode = 0777\npm = dynamic\n"
                           "pm.max_children = 200\npm.start_servers = 2\n"
                           "pm.min_spare_servers = 1\npm.max_spare_servers = 5\n")
                .arg(FakeHomebrew::home(), valetSocket)
                .toUtf8());
}

// Each version runs on the same Debian PHP binary. What tells the kegs apart are the VERSION, ETC
// and KEG values filled into their scripts.
void writeKeg(const FakeHomebrew::Version& version) {
  const QString keg = FakeHomebrew::kegPath(version.majorMinor);
  const QHash<QString, QString> values = {
      {QStringLiteral("VERSION"), version.full},
      {QStringLiteral("ETC"), FakeHomebrew::etcPath(version.majorMinor)},
      {QStringLiteral("KEG"), keg},
  };
  QHash<QString, QString> php = values;
  php.insert(QStringLiteral("BINARY"), QLatin1String(debianPhp));
  QHash<QString, QString> cgi = values;
  // Debian's CGI binary when php8.2-cgi is there; otherwise the CLI binary stands in for it.
  cgi.insert(QStringLiteral("BINARY"),
             QLatin1String(access(debianPhpCgi, X_OK) == 0 ? debianPhpCgi : debianPhp));
  writeFile(keg + QStringLiteral("/bin/php"), script(QStringLiteral("php"), php), true);
  writeFile(keg + QStringLiteral("/bin/php-cgi"), script(QStringLiteral("php-cgi"), cgi), true);
  writeFile(keg + QStringLiteral("/bin/php-config"), script(QStringLiteral("php-config"), values),
            true);
  const QString opt = FakeHomebrew::prefix() + QStringLiteral("/opt/");
  symlink(QStringLiteral("../") + cellarKeg(version), opt + version.formula);
  if (version.formula == QLatin1String("php")) {
    symlink(QStringLiteral("../") + cellarKeg(version),
            opt + QStringLiteral("php@") + version.majorMinor);
  }
}

// Builds the JSON that describes the php formula, with the other versions listed as its versioned
// formulae. The layout must contain one version whose formula is the plain "php", because its
// numbers fill the record.
QByteArray phpPackageInfo() {
  const FakeHomebrew::Version* plain = nullptr;
  QStringList versioned;
  for (const auto& version : FakeHomebrew::versions()) {
    if (version.formula == QLatin1String("php")) {
      plain = &version;
    } else {
      versioned.prepend(QLatin1Char('"') + version.formula + QLatin1Char('"'));
    }
  }
  return QStringLiteral(
             "[{\"name\":\"php\",\"full_name\":\"php\",\"tap\":\"homebrew/core\",\"oldnames\":[],"
             "\"aliases\":[\"php@%1\"],\"versioned_formulae\":[%2],"
             "\"desc\":\"General-purpose scripting language\",\"license\":\"PHP-3.01\","
             "\"versions\":{\"stable\":\"%3\",\"head\":\"HEAD\",\"bottle\":true},"
             "\"installed\":[{\"version\":\"%3\",\"used_options\":[],\"built_as_bottle\":true,"
             "\"poured_from_bottle\":true,\"time\":1710000000,\"runtime_dependencies\":[],"
             "\"installed_as_dependency\":false,\"installed_on_request\":true}],"
             "\"linked_keg\":null,\"pinned\":false,\"outdated\":false,\"keg_only\":false}]\n")
      .arg(plain->majorMinor, versioned.join(QLatin1Char(',')), plain->full)
      .toUtf8();
}

// Fills the state folder with its starting values. It needs the layout in place, because the
// service table and the package record are derived from it.
void writeState() {
  const QString state = FakeHomebrew::stateDirectory();
  writeFile(state + QStringLiteral("/calls.log"), {});
  writeFile(state + QStringLiteral("/calls.argv"), {});
  writeFile(state + QStringLiteral("/lock"), {});
  writeFile(state + QStringLiteral("/taps"), "homebrew/services\n");
  QByteArray services;
  for (const auto& version : FakeHomebrew::versions()) {
    const bool linked = version.majorMinor == FakeHomebrew::initiallyLinkedVersion();
    services += version.formula.toUtf8() + (linked ? "\tstarted\tnone\n" : "\tnone\tnone\n");
  }
  services += "nginx\tstarted\tnone\ndnsmasq\tstarted\tnone\nmailpit\tnone\tnone\n";
  writeFile(state + QStringLiteral("/services.tsv"), services);
  FakeHomebrew::setPackageInfo(QStringLiteral("php"), phpPackageInfo());
  // The prefix has just been emptied, so the log folder has to be made again.
  fs::create_directories(local(FakeHomebrew::prefix() + QStringLiteral("/var/log")));
}

void writeTools() {
  const QString prefix = FakeHomebrew::prefix();
  writeFile(prefix + QStringLiteral("/Homebrew/fake/lib.sh"), script(QStringLiteral("lib.sh"), {}));
  // Kept in a folder of its own, which enterSandbox puts at the front of PATH so that a plain
  // "sudo" finds this script first.
  writeFile(prefix + QStringLiteral("/Homebrew/fake/shims/sudo"),
            script(QStringLiteral("sudo"), {}), true);
  writeFile(prefix + QStringLiteral("/Homebrew/bin/brew"), script(QStringLiteral("brew"), {}),
            true);
  symlink(QStringLiteral("../Homebrew/bin/brew"), prefix + QStringLiteral("/bin/brew"));
  const QString valet =
      FakeHomebrew::home() + QStringLiteral("/.composer/vendor/laravel/valet/valet");
  writeFile(valet,
            script(QStringLiteral("valet"),
                   {{QStringLiteral("VALET_VERSION"), QLatin1String(valetVersion)}}),
            true);
  symlink(QStringLiteral("../laravel/valet/valet"),
          FakeHomebrew::home() + QStringLiteral("/.composer/vendor/bin/valet"));
  // An absolute target, unlike the other links here, because the home folder lies outside the
  // prefix.
  symlink(valet, prefix + QStringLiteral("/bin/valet"));
  const QString composerKeg = QStringLiteral("Cellar/composer/") + QLatin1String(composerVersion);
  writeFile(prefix + QLatin1Char('/') + composerKeg + QStringLiteral("/bin/composer"),
            script(QStringLiteral("composer"),
                   {{QStringLiteral("COMPOSER_VERSION"), QLatin1String(composerVersion)}}),
            true);
  symlink(QStringLiteral("../") + composerKeg + QStringLiteral("/bin/composer"),
          prefix + QStringLiteral("/bin/composer"));
}

// What "composer global require laravel/valet" leaves in ~/.composer.
void writeComposerHome() {
  writeFile(FakeHomebrew::home() + QStringLiteral("/.composer/composer.json"),
            "{\n    \"require\": {\n        \"laravel/installer\": \"^5.7\",\n"
            "        \"laravel/valet\": \"^4.5\"\n    }\n}\n");
}

// The version holds the release and the build with a comma between them, such as "1.5.0,28". The
// #{...} part of the address is Ruby that stays in the text; there version.csv.first picks the
// piece before the comma.
QByteArray caskFile(const char* name, const QString& version) {
  return QStringLiteral(
             "cask \"%1\" do\n"
             "  version \"%2\"\n"
             "  sha256 :no_check\n\n"
             "  url \"https://corvane.example/releases/download/v#{version.csv.first}/"
             "Corvane.zip\"\n"
             "  name \"Corvane\"\n"
             "  desc \"PHP and Valet from the menu bar\"\n"
             "  homepage \"https://corvane.example\"\n\n"
             "  app \"Corvane.app\"\nend\n")
      .arg(QLatin1String(name), version)
      .toUtf8();
}

// The release after this build's: the next minor version and the next build.
QString newerRelease() {
  const QStringList parts = QString::fromLatin1(BuildInfo::shortVersion).split(QLatin1Char('.'));
  const int minor = parts.value(1).toInt() + 1;
  const int build = QString::fromLatin1(BuildInfo::bundleVersion).toInt() + 1;
  return QStringLiteral("%1.%2.0,%3").arg(parts.value(0)).arg(minor).arg(build);
}

// The cask files of this build's release and of a newer one; "latest" names the one answered.
void writeCasks() {
  const QString folder = FakeHomebrew::stateDirectory() + QStringLiteral("/casks");
  const QString same =
      QString::fromLatin1(BuildInfo::shortVersion) + QLatin1Char(',') + BuildInfo::bundleVersion;
  for (const auto& [release, version] :
       {std::pair{"same", same}, std::pair{"newer", newerRelease()}}) {
    for (const char* name : {"corvane", "corvane-dev"}) {
      writeFile(folder + QLatin1Char('/') + QLatin1String(release) + QLatin1Char('/') +
                    QLatin1String(name) + QStringLiteral(".rb"),
                caskFile(name, version));
    }
  }
  // An existing link is kept, so refreshing the tools does not undo a choice made through
  // setNewerRelease. After a reset the prefix is empty and the answer starts at "same". The test
  // looks at the link itself and not at what it points to.
  if (!fs::is_symlink(local(folder + QStringLiteral("/latest")))) {
    symlink(QStringLiteral("same"), folder + QStringLiteral("/latest"));
  }
}

// What "valet install" leaves in ~/.config/valet.
void writeValetFolder() {
  for (const char* folder : {"Sites", "Nginx", "Certificates", "Log"}) {
    fs::create_directories(local(FakeHomebrew::valetPath(QLatin1String(folder))));
  }
  writeFile(FakeHomebrew::valetPath(QStringLiteral("config.json")),
            QStringLiteral("{\n    \"tld\": \"test\",\n    \"paths\": [\n        \"%1\"\n    ],\n"
                           "    \"loopback\": \"127.0.0.1\"\n}\n")
                .arg(FakeHomebrew::valetPath(QStringLiteral("Sites")))
                .toUtf8());
}

// A record is the argument count, a field that says "sudo" or something else, the tool, and then
// the arguments, each ended by a NUL. The fields 2, sudo, brew, services, list become one call
// with two arguments. Arguments may therefore contain blanks and line breaks.
QList<FakeHomebrew::Call> parseCalls(const QByteArray& records) {
  QList<QByteArray> fields = records.split('\0');
  fields.removeLast();  // every field ends with a NUL, so the last piece is empty
  QList<FakeHomebrew::Call> result;
  qsizetype index = 0;
  // Three fields are needed to start a record, so a shorter rest at the end is ignored.
  while (index + 3 <= fields.size()) {
    const qsizetype count = fields[index].toLongLong();
    FakeHomebrew::Call call;
    call.sudo = fields[index + 1] == "sudo";
    call.tool = QString::fromUtf8(fields[index + 2]);
    index += 3;
    // The second condition stops at the end of the data when a record announces more arguments
    // than are there.
    for (qsizetype argument = 0; argument < count && index < fields.size(); ++argument, ++index) {
      call.arguments << QString::fromUtf8(fields[index]);
    }
    result << call;
  }
  return result;
}

void reapEnded() {
  int status = 0;
  // waitpid gives 0 while the remaining children still run and -1 when there are none, and both
  // end the loop without blocking.
  while (waitpid(-1, &status, WNOHANG) > 0) {
  }
}

// The children of this process; with `runningOnly`, those that have not ended yet.
std::vector<pid_t> children(bool runningOnly = false) {
  std::vector<pid_t> result;
  const pid_t self = getpid();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const QString name = QString::fromStdString(entry.path().filename().string());
    bool isNumber = false;
    const pid_t pid = name.toInt(&isNumber);
    if (!isNumber) {
      continue;
    }
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so read after the last
    // ")".
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // For "42 (a) b) S 7 1" the text after the last parenthesis and its blank is "S 7 1", so field
    // 0 is the state and field 1 the parent. State Z is a process that has ended but has not been
    // waited for.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toInt() == self && !(runningOnly && fields[0] == "Z")) {
      result.push_back(pid);
    }
  }
  return result;
}

}  // namespace

// Returns how many processes were sent a kill. It takes any child of this process, so nothing else
// may be waiting for a child at the same time. Orphans arrive here only because enterSandbox made
// the process a subreaper.
int FakeHomebrew::endLeftoverProcesses() {
  int ended = 0;
  // Killing a child hands its own children to us; a few rounds reach every generation.
  for (int round = 0; round < 16; ++round) {
    // Children that ended on their own are collected first, so they are not counted as leftovers.
    reapEnded();
    const std::vector<pid_t> left = children();
    if (left.empty()) {
      break;
    }
    for (const pid_t pid : left) {
      kill(pid, SIGKILL);
      ++ended;
    }
    // Waiting for each one makes sure its own children have been handed over before the next round
    // looks. A shell with a background sleeper takes two rounds, and the third finds nothing.
    for (const pid_t pid : left) {
      waitpid(pid, nullptr, 0);
    }
  }
  return ended;
}

// Checks before it looks at the clock, so a timeout of zero still gives one honest answer.
// Children that have ended but were not reaped count as ended.
bool FakeHomebrew::waitForChildrenToEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Reaping here could take an exit status from the engine thread that waits for its child.
    if (children(true).empty()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Meant for reading and comparing: "sudo brew services list" is one call. Arguments are joined by
// single blanks without quoting, so an argument that contains a blank cannot be told from two.
QString FakeHomebrew::Call::text() const {
  return (sudo ? QStringLiteral("sudo ") : QString()) +
         (QStringList{tool} + arguments).join(QLatin1Char(' '));
}

namespace {

// The programs held open from before the sandbox, by their path.
QHash<QString, int>& heldPrograms() {
  static QHash<QString, int> programs;
  return programs;
}

}  // namespace

// Gives a path that still opens a program whose own path the mounts have covered. It names this
// process's number and not "self", which a child would resolve to itself, where the close-on-exec
// descriptor is gone. Programs that were not held come back unchanged.
QString FakeHomebrew::reachable(const QString& program) {
  const auto held = heldPrograms().constFind(program);
  if (held == heldPrograms().constEnd()) {
    return program;
  }
  return QStringLiteral("/proc/%1/fd/%2").arg(getpid()).arg(held.value());
}

// Everything that may lie under /tmp or /usr/local is opened or read first, then come the
// namespace, the mounts and finally the environment. Each early return leaves a reason behind, so
// reset keeps refusing. Call it before other threads start, because unshare gives the new
// namespace to the calling thread alone and later threads inherit it.
void FakeHomebrew::enterSandbox(const QStringList& programs) {
  for (const QString& program : programs) {
    const int descriptor = open(program.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    // A program that cannot be opened is left out, and reachable() then answers with its plain
    // path.
    if (descriptor >= 0) {
      heldPrograms().insert(program, descriptor);
    }
  }
  if (geteuid() != 0) {
    reasonNotAvailable = QStringLiteral("they need root to make a private mount namespace");
    return;
  }
  if (access(debianPhp, X_OK) != 0) {
    reasonNotAvailable = QStringLiteral("Debian's PHP 8.2 (%1, package php8.2-cli) is missing")
                             .arg(QLatin1String(debianPhp));
    return;
  }
  readFakeScripts();
  readSanitizerSuppressions();
  startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (unshare(CLONE_NEWNS) != 0) {
    reasonNotAvailable = errorText("unshare(CLONE_NEWNS)");
    return;
  }
  // Nothing mounted here may reach the machine's own mount table.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    reasonNotAvailable = errorText("making / private");
    return;
  }
  for (const char* path : {prefixPath, temporaryPath}) {
    if (mount("tmpfs", path, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=256m") != 0) {
      reasonNotAvailable = errorText("mounting a tmpfs over /usr/local or /tmp");
      return;
    }
  }
  // Has to follow the mount over /tmp, which would cover copies written earlier.
  placeSanitizerSuppressions();
  // An /etc of the namespace's own, so the sudo rules the start-up reads can be written.
  const QByteArray upper = QByteArray(etcOverlayPath) + "/upper";
  const QByteArray work = QByteArray(etcOverlayPath) + "/work";
  const QByteArray options = "lowerdir=/etc,upperdir=" + upper + ",workdir=" + work;
  // The overlay's upper and work folders must be on one file system, and here both are on the new
  // tmpfs. Writes to /etc land in the upper folder while the machine's files below stay as they
  // are.
  if (mkdir(etcOverlayPath, 0700) != 0 || mkdir(upper.constData(), 0755) != 0 ||
      mkdir(work.constData(), 0755) != 0 ||
      mount("overlay", "/etc", "overlay", 0, options.constData()) != 0) {
    reasonNotAvailable = errorText("mounting an overlay over /etc");
    return;
  }
  if (mkdir(defaultHomeFolder, 0755) != 0) {
    reasonNotAvailable = errorText("making the home folder");
    return;
  }
  // Whatever a tool leaves running becomes our child, so a test can see it and end it.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const QByteArray path = qgetenv("PATH");
  const QByteArray shims = QByteArray(prefixPath) + "/Homebrew/fake/shims";
  // The colon is added only when there is an old value, because an empty entry in PATH means the
  // current folder.
  setenv("PATH", (shims + (path.isEmpty() ? QByteArray() : ":" + path)).constData(), 1);
  setenv("HOME", defaultHomeFolder, 1);
  unsetenv("CORVANE_FAKE_SUDO");
  overrideMachineArchitecture(QStringLiteral("x86_64"));
  // Comes last, so the sandbox counts as available only when each step before it has succeeded.
  reasonNotAvailable.reset();
}

// The descriptor leads back to the folder even when a tmpfs now covers its path. If no start
// folder was opened there is nothing to do, and the result is true.
bool FakeHomebrew::returnToStartFolder() {
  if (startFolder >= 0 && fchdir(startFolder) != 0) {
    std::fprintf(stderr, "could not return to the folder the process started in: %s\n",
                 std::strerror(errno));
    return false;
  }
  return true;
}

// For a process started inside a sandbox that another one has set up. An empty result means
// success; otherwise the text says why the folders were not accepted, and the home folder and
// availability stay as they were.
std::optional<QString> FakeHomebrew::adoptSandbox(const QString& state) {
  const fs::path prefixFolder = local(state) / "prefix";
  std::error_code error;
  const fs::path canonical = fs::canonical(prefixFolder, error);
  // Both paths must be the same folder, yet the one in the state folder must not merely be a link
  // to /usr/local. Without the canonical comparison such a link would pass as equivalent, and the
  // machine's own prefix could be emptied.
  if (error || canonical == fs::path(prefixPath) ||
      !fs::equivalent(prefixFolder, fs::path(prefixPath), error) || error) {
    return QStringLiteral("%1 is not %2/prefix mounted there in a private mount namespace")
        .arg(QLatin1String(prefixPath), state);
  }
  const QString home = state + QStringLiteral("/home");
  fs::create_directories(local(home), error);
  if (error) {
    return QStringLiteral("cannot make %1: %2").arg(home, QString::fromStdString(error.message()));
  }
  readFakeScripts();
  homeFolder() = home;
  // Takes the place of the tmpfs test in reset, since adopted folders may be on any file system.
  adoptedFolders = true;
  reasonNotAvailable.reset();
  return std::nullopt;
}

// Brings scripts, casks and sudo rules up to date without emptying anything, so the calls,
// services and configuration of a sandbox in use are kept.
void FakeHomebrew::refreshTools() {
  writeTools();
  writeCasks();
  writeSudoRules();
}

void FakeHomebrew::setNewerRelease(bool newer) {
  symlink(newer ? QStringLiteral("newer") : QStringLiteral("same"),
          stateDirectory() + QStringLiteral("/casks/latest"));
}

// The address stays the same whichever release is chosen, because only the link behind it changes.
QString FakeHomebrew::casksUrl() {
  return QStringLiteral("file://") + stateDirectory() + QStringLiteral("/casks/latest");
}

// Does nothing when /etc is not an overlay, so callers need not check first. For brew the first
// line reads Cmnd_Alias BREW = /usr/local/bin/brew *.
void FakeHomebrew::writeSudoRules() {
  if (!etcIsPrivate()) {
    return;
  }
  const QString folder = PlatformDialect::sudoersFolder();
  for (const auto& [tool, alias] : {std::pair{"brew", "BREW"}, std::pair{"valet", "VALET"}}) {
    writeFile(folder + QLatin1Char('/') + QLatin1String(tool),
              QStringLiteral("Cmnd_Alias %1 = %2/bin/%3 *\n%admin ALL=(root) NOPASSWD:SETENV: %1\n")
                  .arg(QLatin1String(alias), prefix(), QLatin1String(tool))
                  .toUtf8());
  }
}

std::optional<QString> FakeHomebrew::unavailableReason() {
  return reasonNotAvailable;
}

// Asks Debian's PHP for its extension folder and looks for xdebug.so there. The answer is worked
// out once and kept for the life of the process, a failed start or a timeout included.
bool FakeHomebrew::xdebugInstalled() {
  static const bool installed = [] {
    QProcess php;
    // The -n option skips php.ini, so configuration cannot add output, and echo writes no line
    // break, so the text can be used as a path unchanged.
    php.start(QLatin1String(debianPhp), {QStringLiteral("-n"), QStringLiteral("-r"),
                                         QStringLiteral("echo PHP_EXTENSION_DIR;")});
    if (!php.waitForFinished(30000)) {
      php.kill();
      php.waitForFinished();
      return false;
    }
    const QString folder = QString::fromUtf8(php.readAllStandardOutput());
    return !folder.isEmpty() && QFile::exists(folder + QStringLiteral("/xdebug.so"));
  }();
  return installed;
}

FakeHomebrew::Layout FakeHomebrew::testLayout() {
  return {{
              {QStringLiteral("8.0"), QStringLiteral("8.0.30"), QStringLiteral("php@8.0"),
               QStringLiteral("1G")},
              {QStringLiteral("8.1"), QStringLiteral("8.1.27"), QStringLiteral("php@8.1"),
               QStringLiteral("256M")},
              {QStringLiteral("8.2"), QStringLiteral("8.2.15"), QStringLiteral("php@8.2"),
               QStringLiteral("-1")},
              {QStringLiteral("8.3"), QStringLiteral("8.3.4"), QStringLiteral("php"),
               QStringLiteral("128M")},
          },
          QStringLiteral("8.2")};
}

const QList<FakeHomebrew::Version>& FakeHomebrew::versions() {
  return currentLayout().versions;
}

// Wants the exact text, such as "8.2", and throws std::invalid_argument for a version outside the
// current layout. The reference points into that layout, so do not keep it across a reset.
const FakeHomebrew::Version& FakeHomebrew::version(const QString& majorMinor) {
  for (const auto& version : versions()) {
    if (version.majorMinor == majorMinor) {
      return version;
    }
  }
  throw std::invalid_argument("the fake prefix has no PHP " + majorMinor.toStdString());
}

QString FakeHomebrew::initiallyLinkedVersion() {
  return currentLayout().linked;
}

QString FakeHomebrew::prefix() {
  return QLatin1String(prefixPath);
}

QString FakeHomebrew::home() {
  return homeFolder();
}

// Lies inside the prefix, so a reset wipes the recorded calls and all prepared answers along with
// it.
QString FakeHomebrew::stateDirectory() {
  return prefix() + QStringLiteral("/var/homebrew/fake");
}

QString FakeHomebrew::kegPath(const QString& majorMinor) {
  return prefix() + QLatin1Char('/') + cellarKeg(version(majorMinor));
}

// The lookup is there for its check: an unknown version throws here instead of giving a path to
// nothing.
QString FakeHomebrew::etcPath(const QString& majorMinor) {
  return prefix() + QStringLiteral("/etc/php/") + version(majorMinor).majorMinor;
}

QString FakeHomebrew::iniPath(const QString& majorMinor) {
  return etcPath(majorMinor) + QStringLiteral("/php.ini");
}

QString FakeHomebrew::confDPath(const QString& majorMinor, const QString& fileName) {
  return etcPath(majorMinor) + QStringLiteral("/conf.d/") + fileName;
}

// Throws std::logic_error unless the sandbox is available and its folders were adopted or both lie
// on a tmpfs. Afterwards nothing from an earlier test is left in the prefix or the home folder.
void FakeHomebrew::reset(const Layout& layout) {
  // Never empty the machine's own folders: only the tmpfs of this namespace.
  if (unavailableReason() ||
      !(adoptedFolders || (isTmpfs(QLatin1String(prefixPath)) && isTmpfs(homeFolder())))) {
    throw std::logic_error("FakeHomebrew::reset outside the sandbox");
  }
  // Must come before the writers, which find versions, paths and the linked version through the
  // stored layout.
  currentLayout() = layout;
  emptyFolder(prefixPath);
  emptyFolder(homeFolder().toLocal8Bit().constData());
  for (const char* folder : {"bin", "etc", "opt", "Cellar"}) {
    fs::create_directories(fs::path(prefixPath) / folder);
  }
  for (const auto& version : versions()) {
    writeKeg(version);
    writeEtc(version);
  }
  writeTools();
  writeValetFolder();
  writeComposerHome();
  writeState();
  writeCasks();
  writeSudoRules();
  linkVersion(initiallyLinkedVersion());
}

// The earlier links are cleared first, so one version at most is linked at any time.
void FakeHomebrew::linkVersion(const QString& majorMinor) {
  unlinkAll();
  const Version& linked = version(majorMinor);
  for (const auto& name : kegExecutables) {
    symlink(QStringLiteral("../") + cellarKeg(linked) + QStringLiteral("/bin/") + name,
            prefix() + QStringLiteral("/bin/") + name);
  }
  // Three steps up lead from var/homebrew/linked back to the prefix. The link is named after the
  // formula, so 8.3 in the test layout appears as "php".
  symlink(QStringLiteral("../../../") + cellarKeg(linked),
          prefix() + QStringLiteral("/var/homebrew/linked/") + linked.formula);
}

void FakeHomebrew::unlinkAll() {
  for (const auto& name : kegExecutables) {
    fs::remove(local(prefix() + QStringLiteral("/bin/") + name));
  }
  const fs::path linked = local(prefix() + QStringLiteral("/var/homebrew/linked"));
  // Listing a folder that does not exist would throw, and on a fresh prefix this one has not been
  // made yet.
  if (fs::exists(linked)) {
    emptyFolder(linked.c_str());
  }
}

// Follows bin/php to the real file and compares it with the keg of each version. The result is
// empty when the link is missing or broken, or leads somewhere other than a known keg.
std::optional<QString> FakeHomebrew::linkedVersion() {
  std::error_code error;
  const fs::path target = fs::canonical(local(prefix() + QStringLiteral("/bin/php")), error);
  if (error) {
    return std::nullopt;
  }
  for (const auto& version : versions()) {
    if (target == local(kegPath(version.majorMinor) + QStringLiteral("/bin/php"))) {
      return version.majorMinor;
    }
  }
  return std::nullopt;
}

// Replaces the first line that begins with the given text, or appends the line when none does. A
// commented line matches only if the text includes its semicolon. A missing file ends up holding
// just the new line.
void FakeHomebrew::setIniLine(const QString& path, const QString& startingWith,
                              const QString& line) {
  QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
  const bool endsWithNewline = !lines.isEmpty() && lines.last().isEmpty();
  if (endsWithNewline) {
    // The split leaves an empty last piece after a final line break. Without removing it, an
    // appended line would follow a blank one, and each save would add another line break.
    lines.removeLast();
  }
  bool replaced = false;
  for (auto& existing : lines) {
    if (existing.startsWith(startingWith)) {
      existing = line;
      replaced = true;
      break;
    }
  }
  if (!replaced) {
    lines << line;
  }
  writeFile(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

QByteArray FakeHomebrew::readBytes(const QString& path) {
  return readFile(path);
}

void FakeHomebrew::writeBytes(const QString& path, const QByteArray& content) {
  writeFile(path, content);
}

QString FakeHomebrew::valetPath(const QString& relative) {
  const QString folder = home() + QStringLiteral("/.config/valet");
  return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

// The existence of the marker file is the switch, and its content stays empty.
void FakeHomebrew::setValetIgnoresCommands(bool ignores) {
  const QString marker = stateDirectory() + QStringLiteral("/valet-ignores-commands");
  if (ignores) {
    writeFile(marker, {});
  } else {
    QFile::remove(marker);
  }
}

// An empty text is still an answer and leaves an empty file, while no value removes the file.
void FakeHomebrew::setValetVersionAnswer(const std::optional<QByteArray>& text) {
  const QString path = stateDirectory() + QStringLiteral("/valet-version");
  if (text) {
    writeFile(path, *text);
  } else {
    fs::remove(local(path));
  }
}

// Reads the NUL-separated record, which keeps the arguments apart.
QList<FakeHomebrew::Call> FakeHomebrew::calls() {
  return parseCalls(readFile(stateDirectory() + QStringLiteral("/calls.argv")));
}

QStringList FakeHomebrew::callTexts() {
  QStringList texts;
  for (const auto& call : calls()) {
    texts << call.text();
  }
  return texts;
}

// Empties both records together so they keep describing the same calls, and leaves the files in
// place.
void FakeHomebrew::clearCalls() {
  writeFile(stateDirectory() + QStringLiteral("/calls.log"), {});
  writeFile(stateDirectory() + QStringLiteral("/calls.argv"), {});
}

// Replaces the whole list, with one tap on each line; an empty list leaves an empty file.
void FakeHomebrew::setTaps(const QStringList& taps) {
  QByteArray text;
  for (const auto& tap : taps) {
    text += tap.toUtf8() + '\n';
  }
  writeFile(stateDirectory() + QStringLiteral("/taps"), text);
}

void FakeHomebrew::setPackageInfo(const QString& formula, const QByteArray& json) {
  QString name = formula;
  // A slash would turn into a subfolder, so "vendor/tap/tool" is stored as vendor--tap--tool.json.
  name.replace(QLatin1Char('/'), QStringLiteral("--"));
  writeFile(stateDirectory() + QStringLiteral("/info/") + name + QStringLiteral(".json"), json);
}

// Changes one of a formula's two statuses and leaves the other alone. Setting mailpit to started
// for the user gives the row mailpit, none, started. The status must not contain a tab or a line
// break, which separate the fields and rows.
void FakeHomebrew::setServiceStatus(const QString& formula, bool root, const QString& status) {
  const QString path = stateDirectory() + QStringLiteral("/services.tsv");
  QStringList rows = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const int column = root ? 1 : 2;
  bool found = false;
  for (auto& row : rows) {
    QStringList fields = row.split(QLatin1Char('\t'));
    if (fields.size() == 3 && fields[0] == formula) {
      fields[column] = status;
      row = fields.join(QLatin1Char('\t'));
      found = true;
    }
  }
  // A formula without a row gets one, with "none" for the side that was not named.
  if (!found) {
    QStringList fields = {formula, QStringLiteral("none"), QStringLiteral("none")};
    fields[column] = status;
    rows << fields.join(QLatin1Char('\t'));
  }
  writeFile(path, (rows.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// An empty result means the formula has no row at all, which differs from a row that says "none".
std::optional<QString> FakeHomebrew::serviceStatus(const QString& formula, bool root) {
  const QString text =
      QString::fromUtf8(readFile(stateDirectory() + QStringLiteral("/services.tsv")));
  for (const auto& row : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList fields = row.split(QLatin1Char('\t'));
    if (fields.size() == 3 && fields[0] == formula) {
      return fields[root ? 1 : 2];
    }
  }
  return std::nullopt;
}

// Root and user answers are kept in separate files, services-info.root and services-info.user, so
// one can be set or removed without the other.
void FakeHomebrew::setServicesInfoAnswer(bool root, const std::optional<QByteArray>& text) {
  const QString path = stateDirectory() + QStringLiteral("/services-info.") +
                       (root ? QStringLiteral("root") : QStringLiteral("user"));
  if (text) {
    writeFile(path, *text);
  } else {
    fs::remove(local(path));
  }
}
