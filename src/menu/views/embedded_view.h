#pragma once

#include <QString>

// A widget shown inside the menu in place of an entry's title: a section heading, the active
// installation's limits, or the services grid. The menu tree holds only what the view shows; the
// renderer makes the widget (makeEmbeddedView).
struct EmbeddedView {
  enum class Kind { header, limits, services };

  Kind kind = Kind::header;
  // The heading's text (header).
  QString text;
  // memory_limit, post_max_size and upload_max_filesize, in that order (limits).
  QString memoryLimit;
  QString postMaxSize;
  QString uploadMaxFilesize;
  // Services per row of the grid (services).
  int servicesPerRow = 4;
  // The least width in points; 0 keeps the view's own (the version header asks for 280).
  int minimumWidth = 0;
  // The height in points; 0 takes the view's own computed height (services).
  int height = 0;

  bool operator==(const EmbeddedView&) const = default;
};
