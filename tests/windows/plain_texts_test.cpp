#include "base/text/localization.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Only the onboarding and the warnings windows read their texts as Markdown; every other text
// (alerts, menus, rows, sheets) is shown as it stands, where a back quote would show as itself.
bool isShownAsMarkdown(const QString& key) {
  return key.startsWith(QStringLiteral("onboarding.")) ||
         key.startsWith(QStringLiteral("warnings."));
}

TEST(PlainTextsTest, HoldNoMarkdownCodeMarks) {
  const QHash<QString, QString> table = Localization::readTables(QStringLiteral(":/strings"));
  ASSERT_FALSE(table.isEmpty());
  QStringList marked;
  for (auto entry = table.begin(); entry != table.end(); ++entry) {
    if (!isShownAsMarkdown(entry.key()) && entry.value().contains(u'`')) {
      marked << entry.key();
    }
  }
  marked.sort();
  EXPECT_EQ(marked, QStringList());
}

}  // namespace
