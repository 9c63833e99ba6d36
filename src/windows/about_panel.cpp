/*
 * Shows one small window with the application's icon, name and version, and reuses it. present()
 * builds the panel on first use, then shows it and brings it to the front; existing() only looks
 * it up. Both go through the pointer held by instance(), which turns null once the panel is
 * deleted, so a later present() builds a new one.
 */
#include "windows/about_panel.h"

#include "app/app.h"
#include "base/text/localization.h"
#include "platform/png_images.h"
#include "windows/place_above_centre.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int iconSide = 96;

QPointer<AboutPanel>& instance() {
  static QPointer<AboutPanel> panel;
  return panel;
}

void setPixelFont(QLabel& label, int pixels, bool bold) {
  QFont font = label.font();
  font.setPixelSize(pixels);
  font.setBold(bold);
  label.setFont(font);
}

}  // namespace

AboutPanel::AboutPanel()
    : icon(new QLabel(this)),
      name(new QLabel(QStringLiteral("Corvane"), this)),
      version(new QLabel(localized(QStringLiteral("about.version"), {App::version()}), this)) {
  setWindowTitle(localized(QStringLiteral("mi_about")));
  // Closing this panel, even as the last visible window, does not make the application quit.
  setAttribute(Qt::WA_QuitOnClose, false);
  icon->setPixmap(PngImages::applicationIcon().pixmap(iconSide, iconSide));
  setPixelFont(*name, 18, true);
  setPixelFont(*version, 12, false);
  version->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 24, 40, 24);
  layout->setSpacing(8);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addWidget(name, 0, Qt::AlignHCenter);
  layout->addWidget(version, 0, Qt::AlignHCenter);
  // Ties the window to the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

AboutPanel& AboutPanel::present() {
  QPointer<AboutPanel>& panel = instance();
  if (!panel) {
    panel = new AboutPanel();
    // Gives the panel its final size first, since a position worked out from the centre depends on
    // it.
    panel->adjustSize();
    // Where the desktop leaves the placing to the window, as the other small windows stand.
    placeAboveCentre(*panel);
    // A widget must go before the application object does.
    if (QCoreApplication* application = QCoreApplication::instance()) {
      // Looks the panel up at quit time instead of capturing it: if it is already gone, the
      // pointer is null and delete does nothing.
      connect(application, &QCoreApplication::aboutToQuit, application,
              [] { delete instance().data(); });
    }
  }
  panel->show();
  panel->raise();
  panel->activateWindow();
  return *panel;
}

// Null until present() has built a panel; a closed one is still returned, as closing only hides
// it.
AboutPanel* AboutPanel::existing() {
  return instance();
}

QString AboutPanel::shownName() const {
  return name->text();
}

QString AboutPanel::shownVersion() const {
  return version->text();
}

QPixmap AboutPanel::shownIcon() const {
  return icon->pixmap();
}
