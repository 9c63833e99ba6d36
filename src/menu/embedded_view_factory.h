#pragma once

#include "menu/embedded_view.h"

class QWidget;

// The widget of one embedded view (section heading, limits, services grid), owned by `parent`.
// One function, so the real views can take the place of the stand-ins without touching the
// renderer.
QWidget* makeEmbeddedView(const EmbeddedView& view, QWidget* parent);
