#pragma once

#include <QLabel>

#include <optional>

// A wrapped text that shows at most a given number of lines at the width it is given: a longer
// text is cut after its last whole word that fits and ends with "…". Markdown keeps its
// emphasis and its links, which stay clickable. The label asks the layout for the height of the
// lines it shows, so none of them is clipped.
class LineLimitedLabel : public QLabel {
  Q_OBJECT

public:
  LineLimitedLabel(QString text, Qt::TextFormat format, int maxLines, QWidget* parent = nullptr);

  int maxLines() const { return lineLimit; }
  const QString& fullText() const { return full; }
  // Whether the text is cut at the label's present width.
  bool isElided() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct Fit {
    QString text;
    Qt::TextFormat format;
    int height;
    bool elided;
  };

  // The text as shown in `textWidth` pixels; the last answer is kept.
  const Fit& fitFor(int textWidth) const;
  Fit computeFit(int textWidth) const;
  Fit computePlainFit(int textWidth) const;
  int textWidthFor(int width) const;
  void showFitting();

  QString full;
  Qt::TextFormat fullFormat;
  int lineLimit;
  mutable std::optional<std::pair<int, Fit>> lastFit;
};
