/*
 * Checks that addresses opened on the main thread and on another one both reach the desktop's
 * handler, in order and on the main thread.
 */
#include "platform/desktop_url_opener.h"

#include "base/jobs/jobs.h"
#include "support/pump_events.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QObject>

#include <thread>

namespace {

// Stands in for the browser: Qt hands it every address of its scheme.
class Browser : public QObject {
  Q_OBJECT

public:
  QList<QUrl> opened;
  // Once false it stays false, so one call on a wrong thread is enough to fail the test.
  bool onMainThread = true;

public Q_SLOTS:
  void open(const QUrl& address) {
    onMainThread = onMainThread && Jobs::isMainThread();
    opened << address;
  }
};

TEST(DesktopUrlOpenerTest, HandsTheAddressToTheDesktopOnTheMainThread) {
  Browser browser;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
  DesktopUrlOpener opener;
  const QUrl address(QStringLiteral("https://corvane.example/releases/tag/v6.1"));
  opener.open(address);
  // The join blocks the main thread, so open must return here without waiting for that thread to
  // act.
  std::thread([&opener] {
    opener.open(QUrl(QStringLiteral("https://corvane.example/faq")));
  }).join();
  EXPECT_TRUE(pumpEventsUntil([&] { return browser.opened.size() == 2; }));
  // Qt's handler table is global and must not keep pointing at the local browser.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  EXPECT_EQ(browser.opened,
            (QList<QUrl>{address, QUrl(QStringLiteral("https://corvane.example/faq"))}));
  EXPECT_TRUE(browser.onMainThread);
}

}  // namespace

#include "desktop_url_opener_test.moc"
