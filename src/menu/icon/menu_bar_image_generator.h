#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Draws the status item's picture of a version text: the text alone, or the chosen logo at the
// left and the text at the right. Images are black on clear (a template: the tray fit colours
// them) with one pixel per point; every call draws a new one. Main thread.
class MenuBarImageGenerator {
public:
  MenuBarImageGenerator() = delete;

  // The text in the 14-point medium system font, 2 points from the left and 0.5 above the
  // bottom, on a canvas 4 points wider than the text and exactly as high. `scale` pixels stand
  // for one point (the image's device pixel ratio), for a picture that is drawn larger.
  static QImage renderText(const QString& text, qreal scale = 1);
  // Loads what the first drawing of a version needs (the font database, the font, its digits'
  // glyphs) by drawing them, so it can be done while the main thread has nothing else to do. Only
  // the first call draws.
  static void loadVersionFont(qreal scale = 1);

  // The logo of the icon type that the settings name, then a gap of 3 points and the text
  // image stretched to the full height of 18.
  static QImage renderTextWithLogo(const QString& text);
  // The same for the setting's value as given: a missing value, or one that names no logo, is
  // logged and the "php" logo is drawn.
  static QImage renderTextWithLogo(const QString& text, const std::optional<QString>& iconType);

  // An image of the application's resources by its asset name ("StatusBarIcon"); a null image
  // when there is none.
  static QImage asset(const QString& name);

  static constexpr int logoCanvasHeight = 18;
  static constexpr int logoTextGap = 3;

private:
  static QImage logoFor(const std::optional<QString>& iconType);
};
