#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The fake Homebrew of the end-to-end tests: a prefix laid out as Homebrew lays it out on an
// Intel Mac, built at /usr/local on a tmpfs inside this process's own mount namespace, so the
// engine's real shell, command runner and file system run against it with their real paths.
//
//   bin/                   brew, php, php-config, php-cgi (links into the linked keg), valet,
//                          composer (a fake of its own: "global update" takes a few seconds)
//   Cellar/<formula>/<version>/bin/   php, php-config, php-cgi: wrappers around Debian's PHP 8.2
//                          with -c at the version's php.ini and PHP_INI_SCAN_DIR at its conf.d
//   opt/<formula>          links to the kegs (opt/php@8.3 is the plain formula's alias link)
//   etc/php/X.Y/           php.ini, conf.d/ext-*.ini, php-fpm.conf, php-fpm.d/www.conf and
//                          php-fpm.d/valet-fpm.conf
//   Homebrew/bin/brew      the fake brew; Homebrew/fake/ its shared shell code and the sudo shim
//   var/homebrew/fake/     the fake's state: info/<formula>.json, taps, services.tsv, the call
//                          logs, casks/ (the release announced), composer-fails (a switch)
//
// HOME is a fresh folder on a second tmpfs (over /tmp); Valet's executable sits where Composer
// puts it (~/.composer/vendor/laravel/valet/valet), and its folder ~/.config/valet is laid out as
// "valet install" leaves it. The scripts live in tests/e2e/fake_homebrew/.
namespace FakeHomebrew {

struct Version {
  QString majorMinor;   // "8.1"
  QString full;         // what php-config --version prints, "8.1.27"
  QString formula;      // "php@8.1", or "php" for the version the plain formula installs
  QString memoryLimit;  // memory_limit in the version's php.ini
};

// One call of a fake tool, with the arguments exactly as they arrived.
struct Call {
  bool sudo = false;  // it came through the sudo shim
  QString tool;       // "brew", "valet"
  QStringList arguments;

  // "sudo brew services start php@8.1": the arguments joined by blanks, for readable checks.
  QString text() const;
  bool operator==(const Call&) const = default;
};

// The PHP versions of a prefix, oldest first, and the one linked after reset().
struct Layout {
  QList<Version> versions;
  QString linked;
};

// 8.0, 8.1, 8.2 (linked) and 8.3, which is the plain "php" formula: what the tests expect.
Layout testLayout();

// Called by main before any thread exists (a new mount namespace needs a single-threaded
// process): enters the namespace, mounts the two tmpfs, sets HOME and PATH (the sudo shim first)
// and fixes the architecture to Intel. Where that is impossible it remembers why, and every
// test skips with that reason.
void enterSandbox(const QStringList& programs = {});
// The path to start one of the `programs` given to enterSandbox by: a checkout under /tmp is
// covered by the sandbox, so each is held open from before and started through that descriptor.
// Any other path is answered as it is.
QString reachable(const QString& program);
// Makes the folder the process started in the working folder again. It is held as a descriptor
// from before the sandbox, so this works also when the tmpfs hides its path (a start under /tmp)
// or the path now names another folder; a test that changes the working folder calls it.
// False (with a line on standard error) when that folder cannot be entered.
bool returnToStartFolder();
// For a process started inside a namespace someone else made (scripts/run): `state` is the
// sandbox's own folder, kept between runs, whose "prefix" is mounted over the prefix path and
// whose "home" is the home folder. Checks that the prefix path is that folder (so nothing of the
// machine's own prefix is touched) and uses the home. The reason when it is not.
std::optional<QString> adoptSandbox(const QString& state);

// Ends every process that the tests left behind and returns how many there were. The sandbox
// makes this process the reaper of orphans, so a daemon that a tool left running is one of its
// children; those that already ended are reaped and not counted.
int endLeftoverProcesses();
// Waits until no process that the tests started runs any more, for work the engine leaves to a
// background job nobody waits for; false when some still ran after `timeout`.
bool waitForChildrenToEnd(std::chrono::milliseconds timeout);
// Why the end-to-end tests cannot run here; nothing when they can.
std::optional<QString> unavailableReason();
// Whether Debian's Xdebug for PHP 8.2 is installed (package php8.2-xdebug).
bool xdebugInstalled();

// The versions of the layout last given to reset() (the test layout before).
const QList<Version>& versions();
const Version& version(const QString& majorMinor);
// The version linked after reset().
QString initiallyLinkedVersion();

QString prefix();
QString home();
QString stateDirectory();
QString kegPath(const QString& majorMinor);
QString etcPath(const QString& majorMinor);  // etc/php/X.Y
QString iniPath(const QString& majorMinor);  // etc/php/X.Y/php.ini
QString confDPath(const QString& majorMinor, const QString& fileName);

// Lays the prefix and the home folder out anew: every version of `layout` installed, its linked
// version linked, the default taps, package information and services, empty call logs, and,
// where /etc is the namespace's own overlay, sudo's rules for brew and valet.
void reset(const Layout& layout = testLayout());

// For a prefix laid out before: the fake tools written anew from this checkout's scripts, and the
// cask files for this build's release; the state is kept.
void refreshTools();

// Which release the cask files at casksUrl() announce: this build's own (at first), or a newer
// one. The update check of a build whose CORVANE_UPDATE_URL is casksUrl() reads them.
void setNewerRelease(bool newer);
QString casksUrl();

// Writes sudo's rules for the prefix's brew and valet, as "valet trust" does; only into an /etc
// that is an overlay of the sandbox's namespace.
void writeSudoRules();

// Link or unlink as "brew link --overwrite --force" / "brew unlink" would, without a logged call.
void linkVersion(const QString& majorMinor);
void unlinkAll();
// The version whose keg bin/php points into, if any.
std::optional<QString> linkedVersion();

// Replaces the first line of the ini file that starts with `startingWith` by `line`, or appends
// `line` when no line does.
void setIniLine(const QString& path, const QString& startingWith, const QString& line);

// A file's bytes exactly as they are on disk (empty when it cannot be read), and a file written
// with exactly these bytes, its folder made first: for checks of an edit byte for byte.
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& content);

// A path under ~/.config/valet: config.json (top-level domain "test", the folder Sites as its one
// path), Sites/ (the links), Nginx/ and Certificates/.
QString valetPath(const QString& relative = {});
// With true the fake valet logs each call as ever, but every command other than --version then
// does nothing and succeeds: a Valet whose changes do not take.
void setValetIgnoresCommands(bool ignores);

// What "valet --version" prints in place of "Laravel Valet 4.5.0"; nothing goes back to that.
void setValetVersionAnswer(const std::optional<QByteArray>& text);

QList<Call> calls();
QStringList callTexts();
void clearCalls();

// The lines "brew tap" prints.
void setTaps(const QStringList& taps);
// What "brew info <formula> --json" prints; a formula without it is unknown to the fake.
void setPackageInfo(const QString& formula, const QByteArray& json);
// A service's state as root (through sudo) or as the user: "none", "started" or "error". A
// formula not yet listed gets a row, so it becomes a known service.
void setServiceStatus(const QString& formula, bool root, const QString& status);
std::optional<QString> serviceStatus(const QString& formula, bool root);
// What "brew services info" prints as root (through sudo) or as the user, in place of the
// information made from the services' states, for answers Homebrew should not give; nothing
// goes back to the made information.
void setServicesInfoAnswer(bool root, const std::optional<QByteArray>& text);

}  // namespace FakeHomebrew
