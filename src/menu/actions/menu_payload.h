#pragma once

#include "base/settings/preset.h"

#include <QString>

#include <memory>
#include <variant>

class Application;
class PhpExtension;

// The object a menu action works on, carried by the entry itself: an action reads it from the
// entry that was chosen and never derives it from the entry's title. Each alternative is a
// snapshot taken when the menu was built.
struct PhpVersionPayload {
  // A major.minor version such as "8.1".
  QString version;
  bool operator==(const PhpVersionPayload&) const = default;
};

struct XdebugModePayload {
  // One of Xdebug::modes().
  QString mode;
  bool operator==(const XdebugModePayload&) const = default;
};

struct ExtensionPayload {
  // Shared with the ini file that was parsed; the entry keeps it after a toggle until the next
  // rebuild replaces the entry.
  std::shared_ptr<PhpExtension> extension;
  bool operator==(const ExtensionPayload&) const = default;
};

struct EditorPayload {
  std::shared_ptr<Application> editor;
  bool operator==(const EditorPayload&) const = default;
};

struct PresetPayload {
  Preset preset;
  bool operator==(const PresetPayload&) const = default;
};

using MenuPayload = std::variant<std::monostate, PhpVersionPayload, XdebugModePayload,
                                 ExtensionPayload, EditorPayload, PresetPayload>;
