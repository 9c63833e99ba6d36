#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// Turns a drawn status picture (black on clear, as the menu bar's template images are) into what
// the tray shows. macOS colours a template itself, so the picture goes as a mask. A Linux tray
// draws square icons and knows nothing of templates: the picture is scaled to fit a square,
// centred, and painted in a colour of the palette.
class TrayIconFit {
public:
  TrayIconFit() = delete;

  // The side of the square canvas; the tray scales it down to its own size.
  static constexpr int squareSide = 64;
  // The side in pixels of the icons a Linux panel commonly shows, at which a picture is judged.
  static constexpr int traySide = 22;
  // The least height in pixels, at the tray's side, at which a version's digits stay readable.
  static constexpr qreal legibleTextHeight = 9;
  // Pixels per point of a text drawn for the square, so that it is scaled down, never up.
  static constexpr qreal textScale = 4;

  // The visible part of `drawn` (its clear margins cut off) scaled to fit a square of `side`
  // (never past its width or height), centred, every pixel painted in `colour` with its own
  // opacity.
  static QImage fitSquare(const QImage& drawn, const QColor& colour, int side = squareSide);

  // How high the visible part of `drawn` stands once fitted into a square of `side` pixels.
  static qreal fittedHeight(const QImage& drawn, int side = traySide);
  // Whether a drawn text, fitted into the tray's square, stands at least legibleTextHeight high.
  static bool isLegibleInTray(const QImage& drawn);

  // Every pixel of `drawn` painted in `colour`, keeping its opacity.
  static QImage tinted(const QImage& drawn, const QColor& colour);

  // The smallest rectangle holding every pixel of `drawn` that is not fully clear; empty when
  // there is none.
  static QRect visibleBounds(const QImage& drawn);

  // The tray's icon of this platform for `drawn`.
  static QIcon iconFor(const QImage& drawn);

  // The colour a Linux tray's picture is painted in: the palette's window text.
  static QColor trayColour();
};
