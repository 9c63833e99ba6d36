#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class App;
class Log;
class MainMenuProtocol;
class Paths;
class Valet;

// Where the program begins: the console set-up and banner when it is made, the notification
// permission and the start-up once the event loop runs, and the URLs the platform delivers.
// Made and used on the main thread, once.
class AppDelegate {
public:
  // The start-up sequence: called on the main thread once the login name is known; returns at
  // once and does its work in jobs of its own.
  using StartupSequence = std::function<void()>;

  // The presentation option "banner": how a notification shows while the application is in front.
  static constexpr int bannerPresentation = 16;

  // Sets the log to info (performance with "--v" among `arguments`), prints the banner and takes
  // the shared application state, status menu, paths and Valet model, making each that is new.
  AppDelegate(const QStringList& arguments, StartupSequence startup);
  // The same, for a log that prepareLog has set up already, before anything else could log.
  explicit AppDelegate(StartupSequence startup);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // Sets the log to info (performance with "--v" among `arguments`) and prints the banner.
  static void prepareLog(const QStringList& arguments);
  // Only an argument that is exactly "--v" counts.
  static bool asksForExtraVerbosity(const QStringList& arguments);
  // The four lines printed at start: separator, title, "Version " and App::version(), separator.
  static QStringList banner();

  // Asks for permission to show notifications, then starts the launch job: "id -un" in the
  // background, then the start-up sequence on the main thread. Returns at once.
  void applicationDidFinishLaunching();

  // A notification that arrives while the application is in front shows as a banner only.
  static int willPresentNotification() { return bannerPresentation; }

  // URLs of the "corvane://" scheme sent to the application (InterApp::shared()).
  void openUrls(const QStringList& urls);
  void openUrls(const QList<QUrl>& urls);

  App& state;
  std::shared_ptr<MainMenuProtocol> menu;
  Paths& paths;
  Valet& valet;
  Log& logger;

private:
  StartupSequence startup;
};
