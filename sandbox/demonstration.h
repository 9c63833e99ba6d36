#pragma once

#include "fake_homebrew.h"

// The fuller state of the demonstration sandbox that scripts/run starts Corvane in: five PHP
// versions, about a dozen Valet sites of several kinds, three proxies and a configuration file
// with presets and a custom service. Built on the fake Homebrew prefix.
namespace Demonstration {

// 7.4, 8.1, 8.2 (linked), 8.3 and 8.4, which is the plain "php" formula.
FakeHomebrew::Layout layout();

// After FakeHomebrew::reset(layout()): the sites under ~/Sites (parked) and ~/Code (linked), the
// proxies, HTTPS and isolation as Valet writes them, PHP-FPM of the isolated site's version
// running, and ~/.config/corvane/config.json.
void populate();

struct Site {
  const char* name;
  const char* kind;        // "laravel", "symfony", "statamic", "craft", "wordpress", "plain"
  const char* constraint;  // composer.json's "require" "php", or nullptr for none
  bool secured;
  const char* isolatedOn;  // "8.1", or nullptr
  bool linked;             // in ~/Code, linked through Valet; otherwise parked in ~/Sites
};

const QList<Site>& sites();

}  // namespace Demonstration
