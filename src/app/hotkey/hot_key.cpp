/*
 * Ties a hot key's registration to its lifetime and pause state, while the controller refers back
 * to this object for its combo and handlers.
 */
#include "app/hotkey/hot_key.h"

#include "app/hotkey/hot_keys_controller.h"

HotKey::HotKey(KeyCombo keyCombo, Handler keyDownHandler, Handler keyUpHandler)
    : uuid(QUuid::createUuid()),
      combo(keyCombo),
      keyDown(std::move(keyDownHandler)),
      keyUp(std::move(keyUpHandler)) {
  // Comes last, when the uuid and combo it reads are set.
  HotKeysController::registerHotKey(*this);
}

HotKey::~HotKey() {
  HotKeysController::unregisterHotKey(*this);
}

void HotKey::setPaused(bool value) {
  paused = value;
  if (paused) {
    HotKeysController::unregisterHotKey(*this);
  } else {
    HotKeysController::registerHotKey(*this);
  }
}
