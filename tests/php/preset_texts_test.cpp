/*
 * Checks the texts built from a preset: the HTML title of its menu item and the plain list of
 * changes shown for a revert. The expected strings are put together from fixed markup and the same
 * localized() lookups the texts use, so the tests hold whatever the wording in the string table
 * is. A lookup that fails would look alike on both sides of such a comparison, which is why the
 * last test checks the keys themselves.
 */
#include "php/preset_texts.h"

#include "base/text/localization.h"

#include <gtest/gtest.h>

namespace {

// The title is compared as one string, so these three pieces must match its markup to the
// character. This one leaves a span and a bold element open; afterName closes the bold and opens
// an italic, and closing ends the italic and the span.
const QString opening =
    QStringLiteral("<span style=\"font-family: '-apple-system'; font-size: 12px;\"><b>");
const QString afterName = QStringLiteral("</b><br/><i style=\"font-size: 11px;\">");
const QString closing = QStringLiteral("</i></span>");

// The caller names the singular or plural key itself, so each expected title states which form is
// right for its number and does not work it out as the tested code does.
QString count(const char* key, int n) {
  return localized(QString::fromLatin1(key), {QString::number(n)});
}

// Builds a preset with the given number of entries. The index in each name, such as ext0 and ext1,
// keeps the keys distinct; equal keys would overwrite one another and the counts would come out
// too low.
Preset preset(const QString& name, std::optional<QString> version, int extensions,
              int configuration) {
  Preset result{name, std::move(version), {}, {}};
  for (int i = 0; i < extensions; ++i) {
    result.extensions.insert(QStringLiteral("ext%1").arg(i), true);
  }
  for (int i = 0; i < configuration; ++i) {
    result.configuration.insert(QStringLiteral("key%1").arg(i), QStringLiteral("v"));
  }
  return result;
}

// The singular is used for exactly one, and zero takes the plural. The line about the version,
// with its line break, is there only if the preset has a version.
TEST(PresetTextsTest, MenuTitleShowsTheNameTheVersionAndTheCounts) {
  const struct {
    const char* name;
    Preset preset;
    QString expected;
  } cases[] = {
      {"version, one extension, two keys",
       preset(QStringLiteral("Xdebug on 8.1"), QStringLiteral("8.1"), 1, 2),
       opening + QStringLiteral("Xdebug on 8.1") + afterName +
           QStringLiteral("Switches to PHP 8.1<br/>") + count("preset.extension", 1) +
           QStringLiteral(", ") + count("preset.preferences", 2) + closing},
      {"no version, one extension, no keys", preset(QStringLiteral("Fast"), std::nullopt, 1, 0),
       opening + QStringLiteral("Fast") + afterName + count("preset.extension", 1) +
           QStringLiteral(", ") + count("preset.preferences", 0) + closing},
      {"nothing at all", preset(QStringLiteral("Empty"), std::nullopt, 0, 0),
       opening + QStringLiteral("Empty") + afterName + count("preset.extensions", 0) +
           QStringLiteral(", ") + count("preset.preferences", 0) + closing},
      {"several extensions, one key", preset(QStringLiteral("Many"), std::nullopt, 3, 1),
       opening + QStringLiteral("Many") + afterName + count("preset.extensions", 3) +
           QStringLiteral(", ") + count("preset.preference", 1) + closing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(attributedMenuTitle(c.preset), c.expected);
  }
}

// The name is shown as the plain text of its HTML, and neither it nor the version can put markup
// of its own into the title.
TEST(PresetTextsTest, MenuTitleEscapesTheNameAndTheVersion) {
  // The name is first reduced to plain text and then escaped: "A &amp; B" becomes "A & B" and then
  // "A &amp; B" again, while tags vanish and a script element goes with its content. The version
  // is escaped only, so its tags stay visible as text.
  const struct {
    const char* name;
    QString presetName;
    QString version;
    QString shownName;
    QString shownVersion;
  } cases[] = {
      {"entity in the name", QStringLiteral("A &amp; B"), QStringLiteral("8.1"),
       QStringLiteral("A &amp; B"), QStringLiteral("8.1")},
      {"markup in the name", QStringLiteral("<i>Fast</i> <script>x</script>one"),
       QStringLiteral("8.1"), QStringLiteral("Fast one"), QStringLiteral("8.1")},
      {"a lone less-than", QStringLiteral("a < b > c"), QStringLiteral("8.1"),
       QStringLiteral("a &lt; b &gt; c"), QStringLiteral("8.1")},
      {"markup hidden in references", QStringLiteral("&lt;img src=x onerror=go()&gt;"),
       QStringLiteral("8.1"), QStringLiteral("&lt;img src=x onerror=go()&gt;"),
       QStringLiteral("8.1")},
      {"quotes", QStringLiteral("Tom's \"fast\" one"), QStringLiteral("8.1"),
       QStringLiteral("Tom's &quot;fast&quot; one"), QStringLiteral("8.1")},
      {"markup in the version", QStringLiteral("P"), QStringLiteral("8.1</i><b>&x\""),
       QStringLiteral("P"), QStringLiteral("8.1&lt;/i&gt;&lt;b&gt;&amp;x&quot;")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The preset has no extensions or keys, so the end of the title is the same in each case and a
    // difference can only come from the name or the version.
    const Preset p{c.presetName, c.version, {}, {}};
    EXPECT_EQ(attributedMenuTitle(p),
              opening + c.shownName + afterName + QStringLiteral("Switches to PHP ") +
                  c.shownVersion + QStringLiteral("<br/>") + count("preset.extensions", 0) +
                  QStringLiteral(", ") + count("preset.preferences", 0) + closing);
  }
}

// The sections come in a fixed order, version, extensions, configuration, with a blank line
// between the last two. Within a section the lines follow the sorted keys, so "empty" comes before
// "error_log" although it is given second. A configuration line has a space before its line break
// and an extension line has none.
TEST(PresetTextsTest, RevertDescriptionListsEachChange) {
  const QString version =
      localized(QStringLiteral("alert.preset_description.switcher_version"), {"8.1"});
  const QString extensions =
      localized(QStringLiteral("alert.preset_description.applying_extensions"));
  const QString config = localized(QStringLiteral("alert.preset_description.applying_config"));
  const QString on = localized(QStringLiteral("alert.preset_description.enabled"));
  const QString off = localized(QStringLiteral("alert.preset_description.disabled"));
  // This text stands for a null value only; a key set to an empty string shows nothing after the
  // equals sign, as in "empty= ".
  const QString empty = localized(QStringLiteral("alert.preset_description.empty"));

  const struct {
    const char* name;
    Preset preset;
    QString expected;
  } cases[] = {
      {"nothing", Preset{QStringLiteral("AutomaticRevertSnapshot"), std::nullopt, {}, {}},
       QString()},
      {"only a version", Preset{QStringLiteral("R"), QStringLiteral("8.1"), {}, {}}, version},
      {"configuration only, with a null value",
       Preset{QStringLiteral("R"),
              std::nullopt,
              {},
              {{QStringLiteral("memory_limit"), QStringLiteral("512M")},
               {QStringLiteral("xdebug.mode"), std::nullopt}}},
       config + QStringLiteral("\u2022 memory_limit=512M \n\u2022 xdebug.mode=") + empty +
           QStringLiteral(" \n")},
      {"extensions only",
       Preset{QStringLiteral("R"),
              std::nullopt,
              {{QStringLiteral("opcache"), true}, {QStringLiteral("xdebug"), false}},
              {}},
       extensions + QStringLiteral("\u2022 opcache: ") + on + QStringLiteral("\n\u2022 xdebug: ") +
           off + QStringLiteral("\n")},
      {"everything, values kept as written",
       Preset{QStringLiteral("R"),
              QStringLiteral("8.1"),
              {{QStringLiteral("xdebug"), true}},
              {{QStringLiteral("error_log"), QStringLiteral("<b>&amp;\"a=b\"</b>")},
               {QStringLiteral("empty"), QString()}}},
       version + extensions + QStringLiteral("\u2022 xdebug: ") + on + QStringLiteral("\n") +
           QStringLiteral("\n") + config + QStringLiteral("\u2022 empty= \n") +
           QStringLiteral("\u2022 error_log=<b>&amp;\"a=b\"</b> \n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike the menu title, this text is not escaped: the value <b>&amp;"a=b"</b> must come out
    // exactly as it was written.
    EXPECT_EQ(revertDescription(c.preset), c.expected);
  }
}

TEST(PresetTextsTest, EveryTextIsInTheStringTable) {
  for (const char* key :
       {"preset.extension", "preset.extensions", "preset.preference", "preset.preferences",
        "alert.preset_description.switcher_version", "alert.preset_description.applying_extensions",
        "alert.preset_description.enabled", "alert.preset_description.disabled",
        "alert.preset_description.applying_config", "alert.preset_description.empty"}) {
    SCOPED_TRACE(key);
    // A key missing from the table comes back as the key itself, so a text that differs from its
    // key shows that an entry exists. A new text used by the title or the description needs its
    // key in the list above.
    EXPECT_NE(localized(QString::fromLatin1(key)), QString::fromLatin1(key));
  }
}

}  // namespace
