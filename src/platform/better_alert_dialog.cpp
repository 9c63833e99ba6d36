/*
 * Builds a fixed-size alert from its content and lets the content decide what a pressed button
 * does. The constructor creates all three buttons and hides those the content does not show, so
 * later code can rely on every button pointer. A click goes to the content together with this
 * dialog, which can be ended through closeWithResponse. Showing the window places it on its
 * screen, brings it to the front and focuses the primary button. Both ways of ending call done(),
 * because reject() is deliberately empty.
 */
#include "platform/better_alert_dialog.h"

#include "base/log.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 64;
constexpr int helpButtonSize = 24;
constexpr int marginAboveButtons = 16;
constexpr int raiseAboveCentre = 70;

// Plain text keeps markup characters in a message visible as typed instead of being rendered, and
// the user can select the text with the mouse to copy it. The parent owns the label.
QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

BetterAlertDialog::BetterAlertDialog(BetterAlertContent alert, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      content(std::move(alert)) {
  setWindowTitle(QGuiApplication::applicationDisplayName());
  setWindowModality(Qt::ApplicationModal);

  imageView = new QLabel(this);
  imageView->setObjectName(QStringLiteral("imageView"));
  imageView->setFixedSize(iconSize, iconSize);
  imageView->setPixmap(QApplication::windowIcon().pixmap(iconSize, iconSize));

  labelTitle = makeLabel(content.title, QStringLiteral("labelTitle"), this);
  QFont titleFont = labelTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
  labelTitle->setFont(titleFont);
  labelSubtitle = makeLabel(content.subtitle, QStringLiteral("labelSubtitle"), this);
  labelDescription = makeLabel(content.description, QStringLiteral("labelDescription"), this);
  labelDescription->setVisible(!content.description.isEmpty());

  // The content member is already filled by the initialiser list, which makeButton depends on: it
  // reads the button texts and visibility from there, not from the moved-from parameter.
  buttonPrimary = makeButton(AlertButtonRole::primary, QStringLiteral("buttonPrimary"));
  buttonSecondary = makeButton(AlertButtonRole::secondary, QStringLiteral("buttonSecondary"));
  buttonTertiary = makeButton(AlertButtonRole::tertiary, QStringLiteral("buttonTertiary"));
  if (content.tertiaryHasHelpStyle) {
    makeHelpStyle(buttonTertiary);
  }

  // The primary button sits on the right, as the platform's own alerts have it; the help button
  // stands apart on the left.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(buttonTertiary);
  buttons->addStretch();
  buttons->addWidget(buttonSecondary);
  buttons->addWidget(buttonPrimary);

  // Without a description the extra gap shrinks to 0, so the buttons do not sit 16 pixels lower
  // for a text that is hidden.
  const int aboveButtons = content.description.isEmpty() ? 0 : marginAboveButtons;
  primaryButtonTopMargin =
      new QSpacerItem(0, aboveButtons, QSizePolicy::Minimum, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout;
  column->addWidget(labelTitle);
  column->addWidget(labelSubtitle);
  column->addWidget(labelDescription);
  column->addSpacerItem(primaryButtonTopMargin);
  column->addLayout(buttons);

  auto* root = new QHBoxLayout(this);
  root->addWidget(imageView, 0, Qt::AlignTop);
  root->addLayout(column, 1);
  // The window follows the size its layout asks for and the user cannot resize it; the minimum
  // title width below keeps short alerts from becoming too narrow.
  root->setSizeConstraint(QLayout::SetFixedSize);
  labelTitle->setMinimumWidth(320);
}

BetterAlertDialog::~BetterAlertDialog() {
  // Inside this destructor body the object still counts as a BetterAlertDialog, so metaObject()
  // gives that class name even if a subclass is being destroyed. The address in hexadecimal tells
  // several alerts apart in the log.
  const QString description = QStringLiteral("%1(0x%2)")
                                  .arg(QString::fromUtf8(metaObject()->className()))
                                  .arg(reinterpret_cast<quintptr>(this), 0, 16);
  Log::performance(QStringLiteral("deinit: ") + description + QStringLiteral(".deinit"));
}

QPushButton* BetterAlertDialog::makeButton(AlertButtonRole role, const QString& objectName) {
  const BetterAlertButton& source = role == AlertButtonRole::primary     ? content.primary
                                    : role == AlertButtonRole::secondary ? content.secondary
                                                                         : content.tertiary;
  auto* button = new QPushButton(source.text, this);
  button->setObjectName(objectName);
  button->setVisible(content.shows(role));
  // The role is captured by value, as the click comes long after this method has returned.
  // Clicking does not close the window by itself; that is left to the content's press.
  connect(button, &QPushButton::clicked, this, [this, role] { content.press(role, *this); });
  return button;
}

void BetterAlertDialog::makeHelpStyle(QPushButton* button) {
  button->setProperty("helpStyle", true);
  button->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton, nullptr, button));
  button->setFixedSize(helpButtonSize, helpButtonSize);
  // The elliptical mask on a square button leaves a circle, and clicks outside it do not reach the
  // button.
  button->setMask(QRegion(0, 0, helpButtonSize, helpButtonSize, QRegion::Ellipse));
  // Push buttons in a dialog are auto-default, so this one would otherwise become the default
  // button on receiving focus.
  button->setAutoDefault(false);
}

void BetterAlertDialog::closeWithResponse(int code) {
  // Calls done() directly, which hides the window and sets the result without passing through
  // reject().
  done(code);
}

// QDialog sends both Escape and a close request here. Calling the base method would end the alert
// with the Rejected code, which belongs to no button.
void BetterAlertDialog::reject() {
}

int BetterAlertDialog::lastButtonResponse(const BetterAlertContent& alert) {
  // Checked from the last button to the first: with a primary and a secondary button shown, the
  // result is secondButton.
  if (alert.shows(AlertButtonRole::tertiary)) {
    return ModalResponse::thirdButton;
  }
  if (alert.shows(AlertButtonRole::secondary)) {
    return ModalResponse::secondButton;
  }
  return ModalResponse::firstButton;
}

void BetterAlertDialog::closeAsByLastButton() {
  done(lastButtonResponse(content));
}

// For a visible frame at (0, 25) of 1440 by 875 and a window of 400 by 200, x is 1040 / 2 = 520
// and y is 25 + 675 / 2 - 70 = 292, with the half pixel dropped.
QPoint BetterAlertDialog::placement(const QRect& visibleFrame, const QSize& window) {
  // The visible frame's own origin counts, so that the alert lands on the screen it belongs to
  // and below a menu bar at the top.
  return {visibleFrame.x() + (visibleFrame.width() - window.width()) / 2,
          visibleFrame.y() + (visibleFrame.height() - window.height()) / 2 - raiseAboveCentre};
}

void BetterAlertDialog::placeOnScreen() {
  // The size it will be shown with: polished by the style and laid out.
  ensurePolished();
  // Activating the layout applies pending size changes now; otherwise the position would be worked
  // out from an outdated window size.
  layout()->activate();
  const QScreen* onScreen = screen();
  if (onScreen == nullptr) {
    return;
  }
  move(placement(onScreen->availableGeometry(), frameGeometry().size()));
}

QAbstractButton* BetterAlertDialog::button(AlertButtonRole role) const {
  switch (role) {
    case AlertButtonRole::primary:
      return buttonPrimary;
    case AlertButtonRole::secondary:
      return buttonSecondary;
    case AlertButtonRole::tertiary:
      return buttonTertiary;
  }
  // Reached only for a value outside the enumeration. A hidden button is still returned, so a
  // non-null result does not mean that the alert shows it.
  return nullptr;
}

void BetterAlertDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Again now that the window has its frame, whose size counts as well.
  placeOnScreen();
  raise();
  activateWindow();
  buttonPrimary->setFocus(Qt::ActiveWindowFocusReason);
}
