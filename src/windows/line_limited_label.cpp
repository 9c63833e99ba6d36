#include "windows/line_limited_label.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// Any format other than Markdown or rich text is laid out as plain text.
std::unique_ptr<QTextDocument> layOut(const QString& text, Qt::TextFormat format, const QFont& font,
                                      int textWidth) {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(font);
  // The label draws its text without a margin of its own.
  document->setDocumentMargin(0);
  if (format == Qt::MarkdownText) {
    document->setMarkdown(text);
  } else if (format == Qt::RichText) {
    document->setHtml(text);
  } else {
    document->setPlainText(text);
  }
  document->setTextWidth(textWidth);
  document->documentLayout()->documentSize();  // lays out every block
  return document;
}

// Counts wrapped lines, not paragraphs: one block wrapped into 3 lines and another into 2 give 5.
// The document must have been laid out first.
int lineCount(const QTextDocument& document) {
  int lines = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    lines += block.layout()->lineCount();
  }
  return lines;
}

// The document position just after the last character of line `line` (counted from 1).
int endOfLine(const QTextDocument& document, int line) {
  int seen = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    if (seen + layout->lineCount() >= line) {
      const QTextLine found = layout->lineAt(line - seen - 1);
      return block.position() + found.textStart() + found.textLength();
    }
    seen += layout->lineCount();
  }
  // With fewer lines than asked for, this is the last cursor position; characterCount() includes
  // the final paragraph separator.
  return document.characterCount() - 1;
}

// Whether the document's text up to `position` ends with a whole word: the character there is
// a blank or a paragraph's end, and the one before it is not.
bool endsAWord(const QTextDocument& document, int position) {
  return document.characterAt(position).isSpace() && !document.characterAt(position - 1).isSpace();
}

int heightOf(const QTextDocument& document) {
  return static_cast<int>(std::ceil(document.size().height()));
}

// Where a word is wider than a line, a word-wrapped QLabel does not break it: the word runs past
// the label's edge and is clipped. A zero-width space is a place where the line may break.
const QChar lineBreakOpportunity(0x200B);

// Marks each place where the document's layout broke a line inside a word (its default wrapping
// breaks a word that does not fit a line anywhere), so that the label breaks it there too.
// Whether there was any.
bool markBreaksInsideWords(QTextDocument& document) {
  QList<int> insideWords;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int line = 1; line < layout->lineCount(); ++line) {
      const int position = block.position() + layout->lineAt(line).textStart();
      if (!document.characterAt(position - 1).isSpace() &&
          !document.characterAt(position).isSpace()) {
        insideWords.append(position);
      }
    }
  }
  QTextCursor cursor(&document);
  for (auto each = insideWords.crbegin(); each != insideWords.crend(); ++each) {
    cursor.setPosition(*each);
    cursor.insertText(QString(lineBreakOpportunity));
  }
  if (!insideWords.isEmpty()) {
    document.documentLayout()->documentSize();
  }
  return !insideWords.isEmpty();
}

// The characters of `word` with a break opportunity between each two, never inside one that is
// written with several code units (a pair of surrogates, a letter with its accents).
QString breakableAnywhere(const QString& word) {
  QString broken;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
  qsizetype start = 0;
  for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
    if (start > 0) {
      broken.append(lineBreakOpportunity);
    }
    broken.append(word.mid(start, end - start));
    start = end;
  }
  return broken;
}

// `text` with each word wider than `textWidth` made breakable between its characters.
QString withLongWordsBreakable(const QString& text, const QFontMetrics& metrics, int textWidth) {
  QString result;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text.at(end).isSpace()) {
      ++end;
    }
    const QString word = text.mid(start, end - start);
    result.append(metrics.horizontalAdvance(word) > textWidth ? breakableAnywhere(word) : word);
    while (end < text.size() && text.at(end).isSpace()) {
      result.append(text.at(end++));
    }
    start = end;
  }
  return result;
}

// Plain text is measured as a word-wrapped QLabel measures it, without a text document.
QRect plainBounds(const QFontMetrics& metrics, const QString& text, int textWidth) {
  return metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text);
}

// The height need not be an exact multiple of the line spacing, hence the rounding: 50 pixels at a
// spacing of 17 is 2.94, so 3 lines. Empty text counts as one line.
int plainLines(const QFontMetrics& metrics, const QString& text, int textWidth) {
  const int height = plainBounds(metrics, text, textWidth).height();
  return std::max(1, static_cast<int>(std::lround(double(height) / metrics.lineSpacing())));
}

}  // namespace

LineLimitedLabel::LineLimitedLabel(QString text, Qt::TextFormat format, int maxLines,
                                   QWidget* parent)
    : QLabel(parent), full(std::move(text)), fullFormat(format), lineLimit(std::max(maxLines, 1)) {
  setWordWrap(true);
  setTextFormat(format);
  setText(full);
}

bool LineLimitedLabel::isElided() const {
  return fitFor(textWidthFor(width())).elided;
}

// A width of 200 with side margins of 5 and a margin() of 2 leaves 186 for the text. The floor of
// 1 keeps the wrapping width positive in a very narrow label.
int LineLimitedLabel::textWidthFor(int width) const {
  const QMargins margins = contentsMargins();
  return std::max(width - margins.left() - margins.right() - 2 * margin(), 1);
}

int LineLimitedLabel::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return fitFor(textWidthFor(width)).height + margins.top() + margins.bottom() + 2 * margin();
}

QSize LineLimitedLabel::sizeHint() const {
  // The width comes from the text shown at the moment, which may be the cut one.
  const int width = QLabel::sizeHint().width();
  return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
  // The height follows the width (heightForWidth); at no width is it less than one line. The
  // label breaks a word wider than itself, so not even the longest word sets a minimum width.
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + margins.left() +
              margins.right() + 2 * margin(),
          fontMetrics().height() + margins.top() + margins.bottom() + 2 * margin()};
}

// The width is the only key, as the text and the limit stay fixed after construction; a font
// change has to reset the entry. The returned reference holds until a call with another width or a
// reset.
const LineLimitedLabel::Fit& LineLimitedLabel::fitFor(int textWidth) const {
  if (!lastFit || lastFit->first != textWidth) {
    lastFit.emplace(textWidth, computeFit(textWidth));
  }
  return lastFit->second;
}

LineLimitedLabel::Fit LineLimitedLabel::computeFit(int textWidth) const {
  if (fullFormat == Qt::PlainText) {
    return computePlainFit(textWidth);
  }
  const auto whole = layOut(full, fullFormat, font(), textWidth);
  if (lineCount(*whole) <= lineLimit) {
    if (markBreaksInsideWords(*whole)) {
      return {whole->toHtml(), Qt::RichText, heightOf(*whole), false};
    }
    return {full, fullFormat, heightOf(*whole), false};
  }
  // Cut after the last whole word of the last allowed line, then a word further back each time
  // until the ellipsis fits on it too; the cut keeps the formats (bold, links) of what stays.
  for (int cut = endOfLine(*whole, lineLimit); cut > 0; --cut) {
    if (!endsAWord(*whole, cut)) {
      continue;
    }
    auto shortened = layOut(full, fullFormat, font(), textWidth);
    QTextCursor cursor(shortened.get());
    cursor.setPosition(cut);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    while (cursor.position() > 0 && shortened->characterAt(cursor.position() - 1).isSpace()) {
      cursor.deletePreviousChar();
    }
    cursor.insertText(QStringLiteral("\u2026"));
    shortened->documentLayout()->documentSize();
    if (lineCount(*shortened) <= lineLimit) {
      markBreaksInsideWords(*shortened);
      return {shortened->toHtml(), Qt::RichText, heightOf(*shortened), true};
    }
  }
  return {QStringLiteral("\u2026"), Qt::PlainText, fontMetrics().height(), true};
}

LineLimitedLabel::Fit LineLimitedLabel::computePlainFit(int textWidth) const {
  const QFontMetrics metrics(font());
  const QString breakable = withLongWordsBreakable(full, metrics, textWidth);
  if (plainLines(metrics, breakable, textWidth) <= lineLimit) {
    return {breakable, Qt::PlainText, plainBounds(metrics, breakable, textWidth).height(), false};
  }
  // The longest run of whole words that fits with the ellipsis, found by halving: a longer run
  // never takes fewer lines.
  QList<int> cuts;
  for (int index = 1; index < breakable.size(); ++index) {
    if (breakable.at(index).isSpace() && !breakable.at(index - 1).isSpace()) {
      cuts.append(index);
    }
  }
  const auto shortened = [&breakable](int cut) {
    return breakable.left(cut) + QStringLiteral("\u2026");
  };
  int fitting = -1;
  for (int low = 0, high = int(cuts.size()) - 1; low <= high;) {
    const int middle = (low + high) / 2;
    if (plainLines(metrics, shortened(cuts.at(middle)), textWidth) <= lineLimit) {
      fitting = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  if (fitting < 0) {
    return {QStringLiteral("\u2026"), Qt::PlainText, metrics.height(), true};
  }
  const QString text = shortened(cuts.at(fitting));
  return {text, Qt::PlainText, plainBounds(metrics, text, textWidth).height(), true};
}

void LineLimitedLabel::showFitting() {
  const Fit& fit = fitFor(textWidthFor(width()));
  if (text() != fit.text) {
    // The format goes first, so that the HTML of a cut text is never read as Markdown.
    setTextFormat(fit.format);
    setText(fit.text);
  }
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  showFitting();
}

void LineLimitedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The kept fit was measured in the old font. It goes before the layout asks for a new height
    // and the text is fitted again.
    lastFit.reset();
    updateGeometry();
    showFitting();
  }
}
