#pragma once

#include <QWidget>

// The welcome a first-time user sees: the application's icon, four short tour items on the main
// features, a pointer to further help and a close button. Kept for the rest of the process once
// made; every show places it anew.
class OnboardingWindow : public QWidget {
  Q_OBJECT

public:
  struct TourItem {
    const char* icon;
    const char* title;
    const char* description;
  };
  static const TourItem tour[4];

  explicit OnboardingWindow(QWidget* parent = nullptr);
};
