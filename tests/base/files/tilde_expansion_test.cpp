/*
 * Runs expandTilde over a table of paths with a fixed home folder, so the result doesn't depend on
 * the user's environment. A tilde counts only when alone or followed by a slash, so ~user/file
 * stays untouched.
 */
#include "base/files/tilde_expansion.h"

#include <gtest/gtest.h>

namespace {

TEST(TildeExpansionTest, OnlyALeadingTildeComponentIsTheHomeFolder) {
  const QString home = QStringLiteral("/home/dev");
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"~", "/home/dev"},
      {"~/", "/home/dev/"},
      {"~/.config/valet", "/home/dev/.config/valet"},
      {"/srv/my~app", "/srv/my~app"},
      {"/etc/php.ini~", "/etc/php.ini~"},
      {"~user/file", "~user/file"},
      {"a/~/b", "a/~/b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(expandTilde(QString::fromUtf8(c.path), home), QString::fromUtf8(c.expected));
  }
}

}  // namespace
