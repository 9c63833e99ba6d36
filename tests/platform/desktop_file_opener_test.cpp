/*
 * Tests opening and revealing files at two levels. RecordedDesktop replaces the desktop with
 * callbacks that record each request and play scripted answers, while FakeFileManager answers real
 * D-Bus calls on a private bus. Results can arrive through the main thread's queue, so tests drain
 * it or pump events before checking. The moc include at the end is needed because a class with
 * Q_OBJECT is defined in this source file.
 */
#include "platform/desktop_file_opener.h"

#include "base/jobs/jobs.h"
#include "base/platform_dialect.h"
#include "support/private_bus.h"
#include "support/pump_events.h"

#include <gtest/gtest.h>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// Runs the main thread's queue until everything posted before this call has run.
void drainMainThreadQueue() {
  // Only jobs queued ahead of the marker are sure to have run; one that they post in turn may land
  // behind it.
  bool reached = false;
  Jobs::onMainThread([&reached] { reached = true; });
  ASSERT_TRUE(pumpEventsUntil([&reached] { return reached; }));
}

// What the opener asked of the desktop, with scripted answers from the file manager.
struct RecordedDesktop {
  QList<QUrl> opened;
  // One entry per request, each with the items of that request.
  QList<QList<QUrl>> shown;
  // The two flags fail differently: without a file manager the request returns false at once and
  // is not recorded, while a failing one records it, returns true and reports the failure later.
  bool fileManagerThere = true;
  bool fileManagerFails = false;

  // The callbacks hold this object's address, so it must outlive the opener that gets them; the
  // tests declare it first.
  DesktopFileOpener::Desktop desktop() {
    return {[this](const QUrl& url) { opened << url; },
            [this](const QList<QUrl>& items, std::function<void()> failed) {
              if (!fileManagerThere) {
                return false;
              }
              shown << items;
              if (fileManagerFails) {
                // Posted and not called directly, so the failure arrives after the request has
                // returned, as an answer over a bus would.
                Jobs::onMainThread(failed);
              }
              return true;
            }};
  }
};

// In an address a bare # would start the fragment and a bare ? the query, cutting the path short;
// the blanks need encoding too.
const QString awkward = QStringLiteral("/home/dev/My Sites/#1 shop?/php.ini");

TEST(DesktopFileOpenerTest, PathsBecomeFileAddressesWithBlanksAndHashesIntact) {
  RecordedDesktop desktop;
  DesktopFileOpener opener(desktop.desktop());
  opener.openWithDefaultApplication(awkward);
  drainMainThreadQueue();
  ASSERT_EQ(desktop.opened.size(), 1);
  EXPECT_EQ(desktop.opened.front().toLocalFile(), awkward);
  // The blank becomes %20, # becomes %23 and ? becomes %3F, while the slashes stay.
  EXPECT_EQ(desktop.opened.front().toEncoded(),
            QByteArray("file:///home/dev/My%20Sites/%231%20shop%3F/php.ini"));
}

TEST(DesktopFileOpenerTest, RevealsThroughTheFileManagerOrElseOpensTheFolder) {
  if constexpr (PlatformDialect::isMacOS) {
    GTEST_SKIP() << "macOS reveals with its open tool";
  }
  const struct {
    const char* name;
    bool there;
    bool fails;
    int shown;
    bool folderOpened;
  } cases[] = {
      {"a file manager shows it", true, false, 1, false},
      {"no file manager on the bus", false, false, 0, true},
      {"the file manager refuses", true, true, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedDesktop desktop;
    desktop.fileManagerThere = c.there;
    desktop.fileManagerFails = c.fails;
    DesktopFileOpener opener(desktop.desktop());
    opener.revealInFileManager(awkward);
    drainMainThreadQueue();
    // A failure posted during the first drain may sit behind that drain's marker, so a second one
    // is needed to reach it.
    drainMainThreadQueue();
    ASSERT_EQ(desktop.shown.size(), c.shown);
    if (c.shown) {
      EXPECT_EQ(desktop.shown.front(), QList<QUrl>{QUrl::fromLocalFile(awkward)});
    }
    // When the file manager refuses, both happen: the request is recorded and the folder is opened
    // after it.
    if (c.folderOpened) {
      ASSERT_EQ(desktop.opened.size(), 1);
      EXPECT_EQ(desktop.opened.front().toLocalFile(),
                QStringLiteral("/home/dev/My Sites/#1 shop?"));
    } else {
      EXPECT_TRUE(desktop.opened.isEmpty());
    }
  }
}

// An existing folder is returned as it is even without a closing slash, a path ending in a slash
// is returned unchanged, and a file's path loses its last part.
TEST(DesktopFileOpenerTest, TheFolderOpenedInPlaceOfARevealIsTheFolderItself) {
  QTemporaryDir temp;
  EXPECT_EQ(DesktopFileOpener::folderToOpen(temp.path()), temp.path());
  EXPECT_EQ(DesktopFileOpener::folderToOpen(QStringLiteral("/opt/homebrew/etc/php/")),
            QStringLiteral("/opt/homebrew/etc/php/"));
  EXPECT_EQ(DesktopFileOpener::folderToOpen(QStringLiteral("/opt/homebrew/etc/php/8.1/php.ini")),
            QStringLiteral("/opt/homebrew/etc/php/8.1"));
}

// The freedesktop file manager as far as the opener uses it.
class FakeFileManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
  QList<QStringList> calls;
  QList<QString> startupIds;
  bool refuses = false;

public Q_SLOTS:
  // The parameter types set the D-Bus signature, a string list and a string, which has to match
  // the caller's. The call is recorded before a refusal, so refused calls are listed as well.
  void ShowItems(const QStringList& uris, const QString& startupId) {
    calls << uris;
    startupIds << startupId;
    if (refuses) {
      // Sends an error in place of the normal reply.
      sendErrorReply(QDBusError::Failed, QStringLiteral("no"));
    }
  }
};

TEST(DesktopFileOpenerOnABusTest, AsksTheFreedesktopFileManagerToShowTheItems) {
  PrivateBus bus;
  if (bus.unavailable()) {
    GTEST_SKIP() << "No private session bus: " << *bus.unavailable();
  }
  // Client and service use separate connections, so the request really travels over the bus.
  QDBusConnection client = bus.connect();
  bool failed = false;
  const auto onFailure = [&failed] { failed = true; };
  // No file manager yet: nothing is asked.
  EXPECT_FALSE(
      DesktopFileOpener::showItemsOverDBus(client, {QUrl::fromLocalFile(awkward)}, onFailure));

  FakeFileManager manager;
  QDBusConnection service = bus.connect();
  // The object is registered before the service name, so whoever sees the name also finds the
  // object.
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  EXPECT_TRUE(
      DesktopFileOpener::showItemsOverDBus(client, {QUrl::fromLocalFile(awkward)}, onFailure));
  ASSERT_TRUE(pumpEventsUntil([&] { return !manager.calls.isEmpty(); }));
  EXPECT_EQ(manager.calls.front(),
            QStringList{QStringLiteral("file:///home/dev/My%20Sites/%231%20shop%3F/php.ini")});
  // Gives a wrongly posted failure the chance to run before the flag is checked.
  drainMainThreadQueue();
  EXPECT_FALSE(failed);

  manager.refuses = true;
  // Still true, because the request was sent; the refusal arrives later, through the failure
  // callback.
  EXPECT_TRUE(
      DesktopFileOpener::showItemsOverDBus(client, {QUrl::fromLocalFile(awkward)}, onFailure));
  ASSERT_TRUE(pumpEventsUntil([&] { return failed; }));
}

}  // namespace

#include "desktop_file_opener_test.moc"
