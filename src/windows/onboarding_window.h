#pragma once

#include <QWidget>

#include <functional>

class LineLimitedLabel;

// The welcome a first-time user sees: the application's icon, four short tour items on the main
// features, a pointer to further help and a close button, in a window of fixed size. Each text
// keeps to its number of lines and is cut after it; should the tour still need more room than
// the window has (long translations), the tour scrolls. Kept for the rest of the process once
// made; closing it gives its native window and picture memory back, and the next show makes them
// again for the same window.
class OnboardingWindow : public QWidget {
  Q_OBJECT

public:
  struct TourItem {
    const char* icon;
    const char* title;
    const char* description;
  };
  static const TourItem tour[4];

  // The most lines each text shows.
  static constexpr int titleLines = 3;
  static constexpr int descriptionLines = 4;
  static constexpr int faqHintLines = 5;
  static constexpr int noteLines = 3;

  using TextOf = std::function<QString(const QString& key)>;

  // `textOf` gives the text of a key of the string table (the localised one by default).
  explicit OnboardingWindow(TextOf textOf = {}, QWidget* parent = nullptr);

protected:
  void hideEvent(QHideEvent* event) override;

private:
  QWidget* tourItem(const TourItem& item);
  LineLimitedLabel* styled(const QString& key, int maxLines, QWidget* parent) const;

  TextOf textOf;
};
