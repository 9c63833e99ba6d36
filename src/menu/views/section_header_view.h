#pragma once

#include <QLabel>

// The caption above one limit in the limits block: the text as given (the caller upper-cases
// it), 11-point medium, in the secondary colour, only as wide as it needs.
class SectionHeaderView : public QLabel {
  Q_OBJECT

public:
  explicit SectionHeaderView(const QString& text, QWidget* parent = nullptr);
};
