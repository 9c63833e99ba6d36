/*
 * Shows one service as a name over either a button or a spinner. Both controls are built once in
 * the constructor; display() then picks the one to show and restyles the button for each new cell.
 * The last cell displayed is kept, and a click sends it out through the clicked signal, so the
 * receiver learns which service and which state the user pressed.
 */
#include "menu/views/service_view.h"

#include "menu/icon/status_symbols.h"
#include "menu/views/busy_indicator.h"
#include "windows/view_colors.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using Control = ServicesViewModel::Control;

// `shown` starts as a placeholder, so cell() and shownControl() have something valid to return
// before the first display().
ServiceView::ServiceView(QWidget* parent)
    : QWidget(parent),
      label(new QLabel(this)),
      control(new QToolButton(this)),
      spinner(new BusyIndicator(ServicesViewModel::controlSide, this)),
      shown{Service{HomebrewFormula(QString(), false), Service::Status::missing}, QString(),
            Control::missingButton} {
  setMinimumWidth(ServicesViewModel::minimumCellWidth);
  QFont font = label->font();
  font.setPixelSize(10);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumWidth(ServicesViewModel::minimumCellWidth);

  control->setFocusPolicy(Qt::NoFocus);
  control->setAutoRaise(true);
  control->setFixedSize(ServicesViewModel::controlSide, ServicesViewModel::controlSide);
  control->setIconSize(QSize(12, 12));
  connect(control, &QToolButton::clicked, this, [this] { Q_EMIT clicked(shown); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(label, 0, Qt::AlignHCenter);
  layout->addWidget(control, 0, Qt::AlignHCenter);
  // A hidden widget takes no room in a layout, so the spinner and the button, of which one is
  // hidden at a time, share the same place under the name.
  layout->addWidget(spinner, 0, Qt::AlignHCenter);
  spinner->hide();
}

void ServiceView::display(const ServicesViewModel::Cell& cell) {
  shown = cell;
  label->setText(cell.label);
  const bool busy = cell.control == Control::busy;
  spinner->setVisible(busy);
  control->setVisible(!busy);
  // Wipes what the previous state left behind. The tool button shows its text only while it has no
  // icon, so a leftover check mark would hide a later "?".
  control->setIcon(QIcon());
  control->setText(QString());
  control->setStyleSheet(QString());
  const QColor red = ViewColors::named(QStringLiteral("StatusColorRed"));
  switch (cell.control) {
    case Control::busy:
      break;
    case Control::missingButton:
      control->setText(QStringLiteral("?"));
      break;
    case Control::errorButton:
      control->setText(QStringLiteral("E"));
      control->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(red.name()));
      break;
    case Control::activeButton:
      control->setIcon(StatusSymbols::checkmark(palette().color(QPalette::WindowText)));
      break;
    case Control::inactiveButton:
      control->setIcon(StatusSymbols::xmark(red));
      break;
  }
}

QString ServiceView::shownLabel() const {
  return label->text();
}
