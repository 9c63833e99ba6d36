/*
 * Checks the conversion of HTML into plain text: tags go, entities are decoded, and breaks and
 * blocks become line breaks. Malformed input still yields text.
 */
#include "base/text/plain_text_from_html.h"

#include <gtest/gtest.h>

namespace {

TEST(PlainTextFromHtmlTest, ShowsTheTextWithoutMarkup) {
  // Decoded entities are not read as markup, so &lt;i&gt; ends up as a visible <i>. Ordinary white
  // space folds to one blank, even when written as &#10;, but no-break spaces stay. Numbers that
  // are no valid character become U+FFFD, while unknown entities stay as typed.
  const struct {
    QString html;
    QString expected;
  } cases[] = {
      {"My preset", "My preset"},
      {"", ""},
      {"<b>Fast</b> &amp; light", "Fast & light"},
      {"<span style=\"a>b\">x</span>", "x"},
      {"a < b > c", "a < b > c"},
      {"&lt;i&gt;not markup&lt;/i&gt;", "<i>not markup</i>"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#0;&#xD800;&#x110000;", QString::fromUtf8("\uFFFD\uFFFD\uFFFD")},
      {"&unknown; & &amp &#xZZ;", "&unknown; & &amp &#xZZ;"},
      {"  lots   of \n\t space  ", "lots of space"},
      {"a&#10;&#32;b", "a b"},
      {"a&nbsp;&nbsp;b", QString::fromUtf8("a\u00a0\u00a0b")},
      {"one<br>two<br/><br />three", "one\ntwo\n\nthree"},
      {"<p>one</p><p>two</p>", "one\ntwo"},
      {"<div><ul><li>a</li><li>b</li></ul></div>", "a\nb"},
      {"x<!-- <b>hidden</b> -->y", "xy"},
      {"x<!-- never closed", "x"},
      {"<script>alert('<b>')</script>shown<style>b{}</style>", "shown"},
      {"<b>unterminated", "unterminated"},
      {"x <b", "x"},
      {QString::fromUtf8("caf\u00e9 <i>\U0001F418</i>"), QString::fromUtf8("caf\u00e9 \U0001F418")},
      {"&#x1F418;", QString::fromUtf8("\U0001F418")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html.toStdString());
    EXPECT_EQ(plainTextFromHtml(c.html), c.expected);
  }
}

}  // namespace
