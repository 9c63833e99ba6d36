/*
 * Checks how lines of the form KEY=value become a hash, and that the given path is kept beside it.
 * A line without a usable key or value is skipped, and reading goes on with the next one.
 */
#include "base/text/key_value_text.h"

#include <gtest/gtest.h>

namespace {

using Values = QHash<QString, QString>;

TEST(KeyValueTextTest, ReadsKeysAndValues) {
  // Empty pieces around the equals signs do not count: A==b gives b, and A=b=c keeps only the
  // first two pieces. Double quotes vanish wherever they stand. Only a line feed ends a line, so
  // the carriage return of a Windows file stays in the value.
  const struct {
    const char* name;
    QString text;
    Values expected;
  } cases[] = {
      {"empty", "", {}},
      {"comments only", "# PHP=7.4\n#OTHER=1\n", {}},
      {"example", "PHP=8.1\n# PHP=7.4\nOTHER = x\n", {{"PHP", "8.1"}, {"OTHER", "x"}}},
      {"quoted", "PHP=\"8.1\"\n", {{"PHP", "8.1"}}},
      {"quotes anywhere", "\"K\"=a\"b\"c", {{"K", "abc"}}},
      {"blanks and tabs", " \tPHP \t=\t 8.1 \t\n", {{"PHP", "8.1"}}},
      {"wide blank", QString::fromUtf8("PHP=\u30008.1\u3000"), {{"PHP", "8.1"}}},
      {"empty value skipped", "A=\nB=2", {{"B", "2"}}},
      {"empty key skipped", "=1\nB=2", {{"B", "2"}}},
      {"equals only", "=\n==\nB=2", {{"B", "2"}}},
      {"no equals", "just words\nB=2", {{"B", "2"}}},
      {"third piece dropped", "A=b=c", {{"A", "b"}}},
      {"doubled equals", "A==b", {{"A", "b"}}},
      {"later wins", "A=1\nA=2", {{"A", "2"}}},
      {"case-sensitive", "php=1\nPHP=2", {{"php", "1"}, {"PHP", "2"}}},
      {"single quotes stay", "A='x'", {{"A", "'x'"}}},
      {"windows line ends", "PHP=8.1\r\nB=2\r\n", {{"PHP", "8.1\r"}, {"B", "2\r"}}},
      {"blank lines", "\n\nA=1\n\n", {{"A", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseKeyValueText("/srv/site/.valetrc", c.text).values, c.expected);
  }
}

TEST(KeyValueTextTest, KeepsThePathAsGiven) {
  // The tilde is not expanded.
  EXPECT_EQ(parseKeyValueText("~/site/.valetrc", "A=1").path, "~/site/.valetrc");
}

}  // namespace
