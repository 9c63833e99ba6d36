/*
 * Checks that a window frame set under one controller is restored by the next, with in-memory user
 * defaults standing between the two launches.
 */
#include "domain_list/domain_list_controller.h"

#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "support/qt_printers.h"
#include "valet/demo/fake_valet_site.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

DomainList::Source oneSite() {
  return [] {
    return DomainList::Domains{{std::make_shared<const FakeValetSite>(
                                   QStringLiteral("shop"), QStringLiteral("test"), false,
                                   QStringLiteral("/srv/shop"), true, std::nullopt, QString())},
                               {}};
  };
}

TEST(DomainListControllerTest, TheWindowsFrameComesBackOnTheNextLaunch) {
  auto defaults = std::make_shared<InMemoryUserDefaults>();
  // Declared before both controllers and so destroyed after them: whatever they read or write
  // during their lifetime goes to these defaults.
  const ActiveUserDefaults::Override defaultsOverride(defaults);
  const QRect frame(60, 70, 640, 320);
  QSize firstSize;
  {
    DomainListController first(std::make_shared<TimerDelayedCalls>(), oneSite());
    // Read before the window is shown or moved, and kept outside the block because the first
    // controller is gone when it is compared.
    firstSize = first.window().size();
    first.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first.window()));
    first.window().setGeometry(frame);
    // Kept as it changes: a quit with the window open loses nothing.
    EXPECT_TRUE(defaults->storedValues().contains(DomainListController::frameKey()));
    first.window().close();
  }
  EXPECT_EQ(firstSize, QSize(860, 420));  // the first launch has nothing to restore

  DomainListController next(std::make_shared<TimerDelayedCalls>(), oneSite());
  EXPECT_EQ(next.window().geometry(), frame);
  next.window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next.window()));
  // Compared a second time because showing a window can still move or resize it.
  EXPECT_EQ(next.window().geometry(), frame);
  next.window().close();
}

}  // namespace
