#pragma once

#include <QWidget>

class QLabel;

// The application's about panel: its icon, its name, and its version with the build number as
// App gives them ("Version 0.1.0 (1)"). There is one panel, made when it is first presented;
// closing it only hides it, and it goes when the application quits. Main thread.
class AboutPanel : public QWidget {
  Q_OBJECT

public:
  // Shows the panel in front of the other windows, making it on first use.
  static AboutPanel& present();
  // The panel, once made; null before the first presentation and after the application has quit.
  static AboutPanel* existing();

  QString shownName() const;
  QString shownVersion() const;
  // The icon as shown; null when the application has none.
  QPixmap shownIcon() const;

private:
  AboutPanel();

  QLabel* icon;
  QLabel* name;
  QLabel* version;
};
