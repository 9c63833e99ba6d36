#include "php/xdebug.h"

#include <gtest/gtest.h>

namespace {

TEST(XdebugTest, KnowsTheSixModesInMenuOrder) {
  EXPECT_EQ(Xdebug::modes(),
            (QStringList{"develop", "coverage", "debug", "gcstats", "profile", "trace"}));
}

TEST(XdebugTest, ReadsTheKnownModesOfAValue) {
  const struct {
    const char* value;
    QStringList expected;
  } cases[] = {
      {"debug,develop", {"debug", "develop"}},
      {"debug, develop", {"debug"}},
      {"off", {}},
      {"", {}},
      {"trace,trace", {"trace", "trace"}},
      {"Debug,DEVELOP", {}},
      {",coverage,,profile,", {"coverage", "profile"}},
      {"develop,coverage,debug,gcstats,profile,trace",
       {"develop", "coverage", "debug", "gcstats", "profile", "trace"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Xdebug::modesFromValue(QString::fromLatin1(c.value)), c.expected);
  }
}

TEST(XdebugTest, OffersOneItemPerModeCheckedWhenActive) {
  const QList<XdebugMenuItem> items = Xdebug::modeMenuItems({"trace", "debug", "trace"});
  ASSERT_EQ(items.size(), 6);
  for (qsizetype i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].mode, Xdebug::modes()[i]);
    EXPECT_EQ(items[i].title, items[i].mode);
    EXPECT_EQ(items[i].checked, items[i].mode == "debug" || items[i].mode == "trace");
  }
  for (const XdebugMenuItem& item : Xdebug::modeMenuItems({})) {
    EXPECT_FALSE(item.checked) << item.mode.toStdString();
  }
}

}  // namespace
