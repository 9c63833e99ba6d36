/*
 * Keeps a map from numeric id to hot key and stands between HotKey objects and the desktop's
 * shortcut service. Registering draws the next id, offers the shortcut to the service and enters a
 * box either way; an accepted one also makes sure the event callback is installed. An event comes
 * back with that id, is looked up in the map and ends in the hot key's own handler. The boxes hold
 * plain pointers, so a hot key must unregister before it dies, as its destructor does.
 */
#include "app/hotkey/hot_keys_controller.h"

#include "app/hotkey/hot_key.h"
#include "base/jobs/thread_contract.h"

#include <QUuid>

#include <algorithm>
#include <map>
#include <memory>

namespace {

struct HotKeyBox {
  QUuid identifier;
  // Cleared when the hot key is unregistered; the box does not own it.
  HotKey* hotKey = nullptr;
  std::uint32_t hotKeyId = 0;
  // The service that accepted the registration; empty when it was refused.
  std::shared_ptr<GlobalHotkeyService> registeredWith;
};

struct Registry {
  std::map<std::uint32_t, HotKeyBox> hotKeys;
  // Only grows, even when hot keys leave, so a late event for an old id cannot reach a newer hot
  // key.
  std::uint32_t hotKeysCount = 0;
  // The service our event handler is installed on.
  std::weak_ptr<GlobalHotkeyService> eventHandlerTarget;
};

// Never deleted, so a hot key destroyed while the process exits still finds its map.
Registry& registry() {
  static Registry* const instance = new Registry;  // lives until the process ends
  return *instance;
}

// Searches every box, since the map is ordered by numeric id while a hot key knows only its uuid.
std::map<std::uint32_t, HotKeyBox>::iterator findBox(const QUuid& identifier) {
  auto& hotKeys = registry().hotKeys;
  return std::find_if(hotKeys.begin(), hotKeys.end(), [&identifier](const auto& entry) {
    return entry.second.identifier == identifier;
  });
}

}  // namespace

void HotKeysController::registerHotKey(HotKey& hotKey) {
  assertOnMainThread("HotKeysController::registerHotKey");
  auto& state = registry();
  if (findBox(hotKey.identifier()) != state.hotKeys.end()) {
    return;
  }
  // The id is spent even on a refusal: if 1 is refused, the next hot key still gets 2.
  HotKeyBox box{hotKey.identifier(), &hotKey, ++state.hotKeysCount, nullptr};
  const HotKeyId id{signature, box.hotKeyId};
  auto service = ActiveGlobalHotkeyService::shared();
  const bool accepted = service->registerHotkey(hotKey.keyCombo().carbonKeyCode,
                                                hotKey.keyCombo().carbonModifiers, id);
  if (accepted) {
    box.registeredWith = std::move(service);
  }
  state.hotKeys.emplace(box.hotKeyId, std::move(box));
  if (accepted) {
    installEventHandler();
  }
}

void HotKeysController::unregisterHotKey(HotKey& hotKey) {
  assertOnMainThread("HotKeysController::unregisterHotKey");
  auto& hotKeys = registry().hotKeys;
  const auto found = findBox(hotKey.identifier());
  if (found == hotKeys.end()) {
    return;
  }
  // The box leaves the map before the service is called. The release goes to the service that
  // accepted the shortcut, even if another is active by now.
  HotKeyBox box = std::move(found->second);
  hotKeys.erase(found);
  if (box.registeredWith) {
    box.registeredWith->unregisterHotkey(HotKeyId{signature, box.hotKeyId});
  }
}

void HotKeysController::installEventHandler() {
  auto& state = registry();
  const auto service = ActiveGlobalHotkeyService::shared();
  // Installs once per service: a target that has expired or differs from the active service gets
  // the callback anew.
  if (state.hotKeysCount == 0 || state.eventHandlerTarget.lock() == service) {
    return;
  }
  service->setEventHandler([](HotKeyId id, bool pressed) {
    handleEvent(HotKeyEvent{id, pressed ? HotKeyEvent::pressedKind : HotKeyEvent::releasedKind});
  });
  state.eventHandlerTarget = service;
}

std::int32_t HotKeysController::handleEvent(const std::optional<HotKeyEvent>& event) {
  assertOnMainThread("HotKeysController::handleEvent");
  if (!event || event->hotKeyId.signature != signature) {
    return eventNotHandledErr;
  }
  auto& hotKeys = registry().hotKeys;
  const auto found = hotKeys.find(event->hotKeyId.id);
  if (found == hotKeys.end()) {
    return eventNotHandledErr;
  }
  const HotKey* hotKey = found->second.hotKey;
  if (hotKey == nullptr) {
    hotKeys.erase(found);
    return eventNotHandledErr;
  }
  if (event->kind != HotKeyEvent::pressedKind && event->kind != HotKeyEvent::releasedKind) {
    return eventNotHandledErr;
  }
  // A copy runs: the key-down action opens the menu, which pauses this very hot key, and a new
  // shortcut recorded meanwhile destroys it, handler and all.
  const HotKey::Handler handler =
      event->kind == HotKeyEvent::pressedKind ? hotKey->keyDownHandler() : hotKey->keyUpHandler();
  if (hotKey->isPaused() || !handler) {
    return eventNotHandledErr;
  }
  // The handler may destroy the hot key or change the map, so neither hotKey nor found may be used
  // after this call.
  handler();
  return noErr;
}

std::optional<std::uint32_t> HotKeysController::registeredId(const HotKey& hotKey) {
  const auto found = findBox(hotKey.identifier());
  if (found == registry().hotKeys.end()) {
    return std::nullopt;
  }
  return found->second.hotKeyId;
}

bool HotKeysController::isAccepted(const HotKey& hotKey) {
  const auto found = findBox(hotKey.identifier());
  return found != registry().hotKeys.end() && found->second.registeredWith != nullptr;
}

std::uint32_t HotKeysController::hotKeysCount() {
  return registry().hotKeysCount;
}
