/*
 * Walks once through an HTML string and collects the text to be shown. HtmlReader holds the
 * position and hands each step to markup(), reference() or codePoint(); each of them must move
 * `at` forward, or read() would not end. Characters and breaks go to ShownText, which holds back
 * white space and line breaks until another visible character follows. Malformed input has no
 * error path: an unclosed tag or comment runs to the end of the input, and a reference that cannot
 * be decoded stays as text.
 */
#include "base/text/plain_text_from_html.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// The no-break space is left out on purpose of the collapsing: a decoded "&nbsp;" counts as a
// visible character and is neither merged nor trimmed.
bool isHtmlSpace(char32_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Expects a lower-case name, as tagName() gives it. Elements not listed, such as span or b, vanish
// without leaving a break.
bool isBlockElement(const QString& name) {
  static const QSet<QString> names = {
      QStringLiteral("address"),    QStringLiteral("article"), QStringLiteral("aside"),
      QStringLiteral("blockquote"), QStringLiteral("dd"),      QStringLiteral("div"),
      QStringLiteral("dl"),         QStringLiteral("dt"),      QStringLiteral("footer"),
      QStringLiteral("h1"),         QStringLiteral("h2"),      QStringLiteral("h3"),
      QStringLiteral("h4"),         QStringLiteral("h5"),      QStringLiteral("h6"),
      QStringLiteral("header"),     QStringLiteral("hr"),      QStringLiteral("li"),
      QStringLiteral("ol"),         QStringLiteral("p"),       QStringLiteral("pre"),
      QStringLiteral("section"),    QStringLiteral("table"),   QStringLiteral("tr"),
      QStringLiteral("ul"),
  };
  return names.contains(name);
}

// Elements whose contents are never shown.
bool isHiddenElement(const QString& name) {
  return name == u"script" || name == u"style" || name == u"head" || name == u"title";
}

// The lookup is case-sensitive, and a name outside the table gives nothing, so reference() leaves
// it in the text as written.
std::optional<char32_t> namedReference(QStringView name) {
  static const QHash<QString, char32_t> table = {
      {QStringLiteral("amp"), U'&'},        {QStringLiteral("lt"), U'<'},
      {QStringLiteral("gt"), U'>'},         {QStringLiteral("quot"), U'"'},
      {QStringLiteral("apos"), U'\''},      {QStringLiteral("nbsp"), U'\u00a0'},
      {QStringLiteral("copy"), U'\u00a9'},  {QStringLiteral("reg"), U'\u00ae'},
      {QStringLiteral("trade"), U'\u2122'}, {QStringLiteral("hellip"), U'\u2026'},
      {QStringLiteral("ndash"), U'\u2013'}, {QStringLiteral("mdash"), U'\u2014'},
      {QStringLiteral("lsquo"), U'\u2018'}, {QStringLiteral("rsquo"), U'\u2019'},
      {QStringLiteral("ldquo"), U'\u201c'}, {QStringLiteral("rdquo"), U'\u201d'},
      {QStringLiteral("laquo"), U'\u00ab'}, {QStringLiteral("raquo"), U'\u00bb'},
      {QStringLiteral("euro"), U'\u20ac'},  {QStringLiteral("middot"), U'\u00b7'},
      {QStringLiteral("bull"), U'\u2022'},  {QStringLiteral("times"), U'\u00d7'},
      {QStringLiteral("deg"), U'\u00b0'},
  };
  const auto found = table.constFind(name.toString());
  if (found == table.constEnd()) {
    return std::nullopt;
  }
  return *found;
}

std::optional<char32_t> numericReference(QStringView digits) {
  const bool hex = digits.startsWith(u'x') || digits.startsWith(u'X');
  const QStringView number = hex ? digits.mid(1) : digits;
  const auto isDigit = [hex](QChar c) {
    return (c >= u'0' && c <= u'9') ||
           (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
  };
  // Checked by hand because toUInt() would also accept a leading "+".
  if (number.isEmpty() || !std::all_of(number.begin(), number.end(), isDigit)) {
    return std::nullopt;
  }
  bool ok = false;
  const uint value = number.toUInt(&ok, hex ? 16 : 10);
  if (!ok) {
    return std::nullopt;
  }
  // Browsers show the replacement character for what is no character.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return U'\uFFFD';
  }
  return static_cast<char32_t>(value);
}

// Collects the shown text: white space collapses, line breaks are placed between words only.
class ShownText {
public:
  void character(char32_t c) {
    if (isHtmlSpace(c)) {
      pendingSpace = true;
      return;
    }
    // Nothing is written before the first visible character, which trims the start; the end is
    // trimmed because pending space is never flushed. Breaks win over a space, so "a <br> b" gives
    // "a", one line break and "b".
    if (!text.isEmpty()) {
      if (pendingBreaks > 0) {
        text.append(QString(pendingBreaks, u'\n'));
      } else if (pendingSpace) {
        text.append(u' ');
      }
    }
    pendingBreaks = 0;
    pendingSpace = false;
    const char32_t one[] = {c};
    text.append(QString::fromUcs4(one, 1));
  }
  void lineBreak() { ++pendingBreaks; }
  // Takes the maximum instead of adding, so the two edges in "</p><p>" make one line break, while
  // two <br> make two.
  void blockEdge() { pendingBreaks = std::max(pendingBreaks, 1); }
  QString result() const { return text; }

private:
  QString text;
  int pendingBreaks = 0;
  bool pendingSpace = false;
};

class HtmlReader {
public:
  explicit HtmlReader(const QString& html) : html(html) {}

  QString read() {
    while (at < html.size()) {
      const QChar c = html[at];
      if (c == u'<' && opensMarkup()) {
        markup();
      } else if (c == u'&') {
        reference();
      } else {
        codePoint();
      }
    }
    return shown.result();
  }

private:
  bool opensMarkup() const {
    if (at + 1 >= html.size()) {
      return false;
    }
    const QChar next = html[at + 1];
    return isAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?';
  }

  void markup() {
    if (QStringView(html).mid(at).startsWith(u"<!--")) {
      const qsizetype end = html.indexOf(QStringLiteral("-->"), at + 4);
      at = end < 0 ? html.size() : end + 3;
      return;
    }
    const qsizetype start = at + 1;
    const qsizetype end = tagEnd(start);
    const QStringView inner = QStringView(html).mid(start, end - start);
    // tagEnd() returns the size of the input for an unclosed tag, and one step further would leave
    // the string.
    at = end < html.size() ? end + 1 : end;
    const bool closing = inner.startsWith(u'/');
    const QString name = tagName(closing ? inner.mid(1) : inner);
    if (name == u"br") {
      shown.lineBreak();
    } else if (isBlockElement(name)) {
      // Opening and closing tags both count as an edge, so text after a closed block also starts
      // on a new line.
      shown.blockEdge();
    } else if (!closing && isHiddenElement(name)) {
      // Jumping over the contents keeps a "<" inside a script from being read as markup. A stray
      // closing tag is excluded, since it would start a search for a later one and swallow the
      // text between.
      skipPast(QStringLiteral("</") + name);
    }
  }

  // The position of the ">" that ends the tag opened before `from`, outside quoted attributes.
  qsizetype tagEnd(qsizetype from) const {
    // A null `quote` means outside any quoted value. In <a title="x > y"> the first ">" is passed
    // over and the second ends the tag.
    QChar quote;
    for (qsizetype i = from; i < html.size(); ++i) {
      const QChar c = html[i];
      if (!quote.isNull()) {
        if (c == quote) {
          quote = QChar();
        }
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'>') {
        return i;
      }
    }
    return html.size();
  }

  static QString tagName(QStringView inner) {
    qsizetype length = 0;
    // Stops at the first character that is no letter or digit, so "br/" gives "br". For "!doctype
    // html" the name is empty and matches no element, so the tag is simply dropped.
    while (length < inner.size() && (isAsciiLetter(inner[length]) || inner[length].isDigit())) {
      ++length;
    }
    return inner.left(length).toString().toLower();
  }

  void skipPast(const QString& closingTag) {
    // The text sought has no ">", so a closing tag with a blank before its ">" is found as well;
    // tagEnd() then locates the real end.
    const qsizetype found = html.indexOf(closingTag, at, Qt::CaseInsensitive);
    if (found < 0) {
      at = html.size();
      return;
    }
    const qsizetype end = tagEnd(found + 1);
    at = end < html.size() ? end + 1 : end;
  }

  void reference() {
    const qsizetype semicolon = html.indexOf(u';', at + 1);
    // Longer than any reference we know: the "&" is text.
    constexpr qsizetype longestReference = 10;
    // A missing semicolon gives -1 and fails the first test, as does "&;" with nothing between.
    // The distance counts from the "&": it is 7 for "&hellip;".
    if (semicolon > at + 1 && semicolon - at <= longestReference) {
      const QStringView body = QStringView(html).mid(at + 1, semicolon - at - 1);
      const auto decoded =
          body.startsWith(u'#') ? numericReference(body.mid(1)) : namedReference(body);
      if (decoded) {
        // The decoded character goes straight to the output and is not read again, so "&lt;b&gt;"
        // shows as "<b>" instead of opening a tag.
        shown.character(*decoded);
        at = semicolon + 1;
        return;
      }
    }
    // Only the "&" is consumed; what follows is read afresh, so a tag right after it still counts
    // as markup.
    shown.character(U'&');
    ++at;
  }

  void codePoint() {
    const QChar c = html[at];
    // Both halves of a surrogate pair must go out as one code point, because ShownText encodes
    // each character on its own.
    if (c.isHighSurrogate() && at + 1 < html.size() && html[at + 1].isLowSurrogate()) {
      shown.character(QChar::surrogateToUcs4(c, html[at + 1]));
      at += 2;
      return;
    }
    shown.character(c.unicode());
    ++at;
  }

  // Held by reference, so the string must outlive the reader.
  const QString& html;
  qsizetype at = 0;
  ShownText shown;
};

}  // namespace

QString plainTextFromHtml(const QString& html) {
  return HtmlReader(html).read();
}
