#pragma once

#include "menu/views/embedded_view.h"

#include <functional>

class QWidget;
class ServicesManager;

// The widget of one embedded view (section heading, limits, services grid), owned by `parent`.
// One function, so the real views can take the place of the stand-ins without touching the
// renderer.
QWidget* makeEmbeddedView(const EmbeddedView& view, QWidget* parent);

// The services model the grid shows: the application's, unless a test or a preview gives another.
std::function<ServicesManager&()>& embeddedServicesModel();
