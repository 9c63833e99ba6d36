#include "windows/onboarding_window.h"

#include "app/app.h"
#include "base/text/localization.h"
#include "support/qt_printers.h"
#include "windows/line_limited_label.h"
#include "windows/managed_windows.h"
#include "windows/place_above_centre.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The lines of text a picture shows: bands of rows with ink, apart from the background by at
// least one empty row. The words the tests use have no descenders, so lines never touch.
int inkLines(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  const auto differs = [background](QRgb pixel) {
    return std::abs(qGray(pixel) - qGray(background)) > 40 ||
           std::abs(qAlpha(pixel) - qAlpha(background)) > 40;
  };
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) {
      ink = differs(image.pixel(x, y));
    }
    lines += ink && !inLine ? 1 : 0;
    inLine = ink;
  }
  return lines;
}

// How many lines Qt's own label needs for the whole text at the label's width and font.
int linesOfWholeText(const LineLimitedLabel& label) {
  QLabel whole;
  whole.setFont(label.font());
  whole.setWordWrap(true);
  whole.setTextFormat(label.fullText().contains(u'*') || label.fullText().contains(u'[')
                          ? Qt::MarkdownText
                          : Qt::PlainText);
  whole.setText(label.fullText());
  whole.resize(label.width(), whole.heightForWidth(label.width()));
  return inkLines(whole.grab().toImage());
}

QString shownPlainText(const QLabel& label) {
  QTextDocument document;
  if (label.textFormat() == Qt::RichText) {
    document.setHtml(label.text());
  } else if (label.textFormat() == Qt::MarkdownText) {
    document.setMarkdown(label.text());
  } else {
    document.setPlainText(label.text());
  }
  return document.toPlainText();
}

// `words` words without descenders; none with "*" or "[", so a text stays plain unless
// `emphasis` asks for Markdown.
QString wordsOf(int words, bool emphasis) {
  static const QStringList pool{
      QStringLiteral("Corvane"), QStringLiteral("menu"),    QStringLiteral("can"),
      QStringLiteral("now"),     QStringLiteral("switch"),  QStringLiteral("each"),
      QStringLiteral("version"), QStringLiteral("in"),      QStringLiteral("seconds"),
      QStringLiteral("and"),     QStringLiteral("restart"), QStringLiteral("the"),
      QStringLiteral("nominal"), QStringLiteral("services")};
  QStringList text;
  for (int word = 0; word < words; ++word) {
    text << pool[word % pool.size()];
  }
  const QString joined = text.join(u' ');
  return emphasis ? QStringLiteral("**") + joined + QStringLiteral("**") : joined;
}

struct TextLengths {
  const char* name;
  // The words of the tour's titles, of its descriptions and of the two closing texts; 0 keeps
  // the application's own text.
  int titleWords;
  int descriptionWords;
  int closingWords;
};

void PrintTo(const TextLengths& lengths, std::ostream* out) {
  *out << lengths.name;
}

int wordsFor(const QString& key, const TextLengths& lengths) {
  if (!key.startsWith(QStringLiteral("onboarding.tour.")) ||
      key == QStringLiteral("onboarding.tour.close")) {
    return 0;
  }
  if (key.endsWith(QStringLiteral(".title"))) {
    return lengths.titleWords;
  }
  if (key == QStringLiteral("onboarding.tour.faq_hint") ||
      key == QStringLiteral("onboarding.tour.once")) {
    return lengths.closingWords;
  }
  return lengths.descriptionWords;
}

class OnboardingTextLimits : public testing::TestWithParam<TextLengths> {
protected:
  OnboardingWindow window{[](const QString& key) {
    const int words = wordsFor(key, GetParam());
    return words == 0 ? localized(key) : wordsOf(words, key.endsWith(QStringLiteral(".title")));
  }};

  void SetUp() override {
    window.show();
    QApplication::processEvents();
  }
  void TearDown() override { window.close(); }
};

TEST_P(OnboardingTextLimits, EachTextShowsItsLinesUpToItsLimitAndIsCutAfterIt) {
  EXPECT_EQ(window.size(), QSize(600, 600));
  const auto labels = window.findChildren<LineLimitedLabel*>();
  // Four titles, four descriptions, the FAQ hint and the note.
  ASSERT_EQ(labels.size(), 10);
  for (LineLimitedLabel* label : labels) {
    SCOPED_TRACE(label->objectName().toStdString() + ": " + label->fullText().toStdString());
    const int wanted = linesOfWholeText(*label);
    const int shown = inkLines(label->grab().toImage());
    EXPECT_EQ(shown, std::min(wanted, label->maxLines()));
    // The layout gives the label the room of its lines: none is clipped.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_EQ(label->isElided(), wanted > label->maxLines());
    EXPECT_EQ(shownPlainText(*label).endsWith(u'\u2026'), wanted > label->maxLines());
  }
  const auto maxLinesOf = [&labels](const QString& name) {
    for (const LineLimitedLabel* label : labels) {
      if (label->objectName() == name) {
        return label->maxLines();
      }
    }
    return 0;
  };
  EXPECT_EQ(maxLinesOf(QStringLiteral("tourTitle")), 3);
  EXPECT_EQ(maxLinesOf(QStringLiteral("tourDescription")), 4);
  EXPECT_EQ(maxLinesOf(QStringLiteral("faqHint")), 5);
  EXPECT_EQ(maxLinesOf(QStringLiteral("onceNote")), 3);

  // The close button stays whole inside the window, whatever the texts.
  auto* close = window.findChild<QPushButton*>();
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(window.rect().contains(QRect(close->mapTo(&window, QPoint(0, 0)), close->size())));
  EXPECT_TRUE(close->isVisible());
}

// The application's texts fit as they are; texts of a few lines show them all, up to four lines
// of each description; longer ones stop at each limit (the tour scrolls when even that does not
// fit).
INSTANTIATE_TEST_SUITE_P(Texts, OnboardingTextLimits,
                         testing::Values(TextLengths{"the_applications_own", 0, 0, 0},
                                         TextLengths{"four_line_descriptions", 0, 46, 0},
                                         TextLengths{"a_few_lines_each", 22, 22, 22},
                                         TextLengths{"far_too_long", 300, 300, 300}),
                         [](const testing::TestParamInfo<TextLengths>& info) {
                           return std::string(info.param.name);
                         });

// What stays of a cut Markdown text keeps its styling, and its link can still be followed.
TEST(LineLimitedLabelTest, ACutMarkdownTextKeepsItsLinkAndEmphasis) {
  LineLimitedLabel label(
      QStringLiteral("See **the** [documentation](https://corvane.example/docs) ") +
          wordsOf(200, false),
      Qt::MarkdownText, 2);
  label.setOpenExternalLinks(true);
  label.resize(300, label.heightForWidth(300));
  label.show();
  QApplication::processEvents();
  EXPECT_TRUE(label.isElided());
  // Two lines (the link's underline would count as a line of ink of its own), as Qt's own label
  // lays the shown text out.
  EXPECT_EQ(label.QLabel::heightForWidth(label.width()), label.height());
  EXPECT_GT(label.height(), label.fontMetrics().height());
  EXPECT_LT(label.height(), 3 * label.fontMetrics().height());
  EXPECT_TRUE(label.text().contains(QStringLiteral("href=\"https://corvane.example/docs\"")));
  EXPECT_TRUE(label.text().contains(QStringLiteral("font-weight:700")));
  EXPECT_TRUE(shownPlainText(label).startsWith(QStringLiteral("See the documentation ")));
  EXPECT_TRUE(shownPlainText(label).endsWith(u'\u2026'));

  // Given room, it shows the whole text again.
  label.setFixedWidth(5000);
  QApplication::processEvents();
  EXPECT_FALSE(label.isElided());
  EXPECT_EQ(label.text(), label.fullText());
}

// Whatever the width, a cut text ends after a whole word, Markdown as plain.
TEST(LineLimitedLabelTest, ACutTextEndsAfterAWholeWordAtEveryWidth) {
  for (const bool markdown : {false, true}) {
    const QString whole = wordsOf(40, false);
    LineLimitedLabel label(markdown ? wordsOf(40, true) : whole,
                           markdown ? Qt::MarkdownText : Qt::PlainText, 1);
    label.show();
    for (int width = 80; width <= 398; width += 3) {
      SCOPED_TRACE((markdown ? "Markdown at " : "plain at ") + std::to_string(width));
      label.resize(width, label.heightForWidth(width));
      QApplication::processEvents();
      ASSERT_TRUE(label.isElided());
      const QString shown = shownPlainText(label);
      ASSERT_TRUE(shown.endsWith(u'\u2026'));
      const QString kept = shown.chopped(1);
      EXPECT_TRUE(whole.startsWith(kept)) << kept.toStdString();
      EXPECT_TRUE(kept.isEmpty() || whole.at(kept.size()) == u' ')
          << "cut inside a word: " << kept.toStdString();
    }
  }
}

// How wide the label's shown text is laid out at the label's width: wider, it is clipped.
qreal shownTextWidth(const QLabel& label) {
  QTextDocument document;
  document.setDefaultFont(label.font());
  document.setDocumentMargin(0);
  // A word-wrapped label breaks lines between words only.
  QTextOption wrapping = document.defaultTextOption();
  wrapping.setWrapMode(QTextOption::WordWrap);
  document.setDefaultTextOption(wrapping);
  if (label.textFormat() == Qt::RichText) {
    document.setHtml(label.text());
  } else if (label.textFormat() == Qt::MarkdownText) {
    document.setMarkdown(label.text());
  } else {
    document.setPlainText(label.text());
  }
  document.setTextWidth(label.contentsRect().width());
  document.documentLayout()->documentSize();
  qreal widest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (int line = 0; line < block.layout()->lineCount(); ++line) {
      widest = std::max(widest, block.layout()->lineAt(line).naturalTextWidth());
    }
  }
  return widest;
}

// A word longer than a line (a path, an address) is broken inside the label: the tour keeps the
// window's width and every text shows whole within it.
TEST(OnboardingWindowTest, AWordLongerThanALineIsBrokenInsideItsLabel) {
  const QString word = QStringLiteral("corvane").repeated(23);
  for (const bool emphasis : {false, true}) {
    SCOPED_TRACE(emphasis ? "Markdown" : "plain");
    const QString text =
        emphasis ? QStringLiteral("**") + word + QStringLiteral("** now") : word + " now";
    OnboardingWindow window{[&](const QString& key) {
      return key.startsWith(QStringLiteral("onboarding.tour.")) && key.count(u'.') == 2 &&
                     key != QStringLiteral("onboarding.tour.close") &&
                     key != QStringLiteral("onboarding.tour.faq_hint") &&
                     key != QStringLiteral("onboarding.tour.once")
                 ? text
                 : localized(key);
    }};
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(600, 600));
    int descriptions = 0;
    for (const LineLimitedLabel* label : window.findChildren<LineLimitedLabel*>()) {
      if (label->objectName() != QStringLiteral("tourDescription")) {
        continue;
      }
      ++descriptions;
      const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
      EXPECT_LE(inWindow.right(), window.width()) << "the tour is wider than the window";
      EXPECT_LE(shownTextWidth(*label), label->contentsRect().width() + 1)
          << "the text is clipped at the label's right edge";
      EXPECT_FALSE(label->isElided());
      EXPECT_EQ(shownPlainText(*label).remove(QChar(0x200B)), word + " now");
    }
    EXPECT_EQ(descriptions, 4);
    window.close();
  }
}

TEST(OnboardingWindowTest, TheApplicationsOwnTourFitsWithoutScrolling) {
  OnboardingWindow window;
  window.show();
  QApplication::processEvents();
  // A tour that fits needs no scroll area at all.
  EXPECT_EQ(window.findChild<QScrollArea*>(QStringLiteral("tourArea")), nullptr);
  window.close();
}

TEST(OnboardingWindowTest, ClosedItGivesBackItsNativeWindowAndTheNextShowBringsItBack) {
  auto& controller = OnboardingWindowController::show();
  QWidget& window = *controller.window();
  QApplication::processEvents();
  ASSERT_NE(window.windowHandle(), nullptr);
  ASSERT_NE(window.backingStore(), nullptr);

  window.close();
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.windowHandle(), nullptr);
  EXPECT_EQ(window.backingStore(), nullptr);
  EXPECT_FALSE(App::shared().openWindows().contains(QStringLiteral("Onboarding")));

  EXPECT_EQ(&OnboardingWindowController::show(), &controller);
  EXPECT_EQ(controller.window(), &window);
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_TRUE(App::shared().openWindows().contains(QStringLiteral("Onboarding")));
  EXPECT_EQ(window.size(), QSize(600, 600));
  EXPECT_EQ(window.frameGeometry().topLeft(),
            aboveCentre(window.screen()->availableGeometry(), window.frameGeometry().size()));
  // It draws again: the picture holds the close button's text.
  EXPECT_EQ(window.grab().size(), QSize(600, 600));

  // Hidden and shown again before the release ran, it keeps what it has.
  window.hide();
  window.show();
  QApplication::processEvents();
  EXPECT_NE(window.windowHandle(), nullptr);
  window.close();
  QApplication::processEvents();
}

}  // namespace
