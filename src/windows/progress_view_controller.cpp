/*
 * Lays out a status picture beside a title and description, with a read-only console below that
 * fills the remaining height. The constructor creates all the widgets first, as each setter uses
 * them unchecked. Output reaches the console through append, which adds to the document's end and
 * then scrolls down.
 */
#include "windows/progress_view_controller.h"

#include "base/log.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int imageSize = 48;

}  // namespace

ProgressViewController::ProgressViewController(QWidget* parent) : QWidget(parent) {
  imageViewType = new QLabel(this);
  imageViewType->setObjectName(QStringLiteral("imageViewType"));
  imageViewType->setFixedSize(imageSize, imageSize);

  labelTitle = new QLabel(this);
  labelTitle->setObjectName(QStringLiteral("labelTitle"));
  // Scaled from the label's own font, so the title follows the system's text size: 12 points
  // become 15.
  QFont titleFont = labelTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  labelTitle->setFont(titleFont);
  labelTitle->setWordWrap(true);

  labelDescription = new QLabel(this);
  labelDescription->setObjectName(QStringLiteral("labelDescription"));
  labelDescription->setWordWrap(true);

  textView = new QPlainTextEdit(this);
  textView->setObjectName(QStringLiteral("textView"));
  textView->setReadOnly(true);
  textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  textView->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: #1e1e1e; color: #e6e6e6; }"));

  // This layout and the next start without a parent; addLayout hands them to the enclosing layout,
  // and the labels keep this widget as their parent.
  auto* texts = new QVBoxLayout;
  texts->addWidget(labelTitle);
  texts->addWidget(labelDescription);
  // Takes up spare height below the description, keeping both texts level with the top of the
  // picture.
  texts->addStretch();
  auto* heading = new QHBoxLayout;
  heading->addWidget(imageViewType, 0, Qt::AlignTop);
  heading->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(heading);
  layout->addWidget(textView, 1);

  // The status field already holds info, but the picture label stays empty until this call. It has
  // to come after the label is created.
  setStatus(ProgressWindow::Status::info);
}

ProgressViewController::~ProgressViewController() {
  Log::performance(QStringLiteral("deinit: <Corvane.ProgressViewController: 0x%1>.deinit")
                       .arg(reinterpret_cast<quintptr>(this), 0, 16));
}

void ProgressViewController::setTitle(const QString& title) {
  labelTitle->setText(title);
}

void ProgressViewController::setDescription(const QString& description) {
  labelDescription->setText(description);
}

void ProgressViewController::setStatus(ProgressWindow::Status status) {
  shownStatus = status;
  // Any status other than info shows the warning picture.
  const QStyle::StandardPixmap image = status == ProgressWindow::Status::info
                                           ? QStyle::SP_MessageBoxInformation
                                           : QStyle::SP_MessageBoxWarning;
  imageViewType->setPixmap(style()->standardIcon(image).pixmap(imageSize, imageSize));
}

void ProgressViewController::append(const QString& text) {
  // Inserted at the end rather than the whole text set anew, so a long run stays cheap.
  QTextCursor end(textView->document());
  // A separate cursor does the inserting, so text the user has selected in the view is not
  // replaced.
  end.movePosition(QTextCursor::End);
  // No line break is added: "ab" followed by "c" reads "abc", so output arriving in pieces joins
  // up again.
  end.insertText(text);
  // Done after the insertion, since the new text can raise the maximum. It also brings the view
  // back down if the user had scrolled up.
  textView->verticalScrollBar()->setValue(textView->verticalScrollBar()->maximum());
}

QString ProgressViewController::consoleText() const {
  return textView->toPlainText();
}

// When all the text fits, value and maximum are both 0 and the answer is true.
bool ProgressViewController::isScrolledToEnd() const {
  const QScrollBar* bar = textView->verticalScrollBar();
  return bar->value() == bar->maximum();
}
