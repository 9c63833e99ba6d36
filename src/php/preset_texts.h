#pragma once

#include "base/settings/preset.h"

#include <QString>

// The HTML source of a preset's menu title: the name in bold and, below it in small italics, the
// version it switches to and how many extensions and ini values it sets. The menu uses it as the
// item's plain title and, imported as HTML, as its displayed title. Markup in the name shows as
// its text, and the name and version are escaped, so neither can add markup of its own.
QString attributedMenuTitle(const Preset& preset);

// The body of the confirmation before a revert: one line per change the revert will make, in the
// maps' order. Empty for a preset with no version, no extensions and no configuration.
QString revertDescription(const Preset& preset);
