#pragma once

#include "app/hotkey/key_combo.h"

#include <QUuid>

#include <functional>

// One system-wide shortcut. It is registered from creation until it is paused or destroyed; a
// refused registration leaves a hot key that simply never fires. Main thread only.
class HotKey {
public:
  using Handler = std::function<void()>;

  explicit HotKey(KeyCombo keyCombo, Handler keyDownHandler = {}, Handler keyUpHandler = {});
  ~HotKey();
  HotKey(const HotKey&) = delete;
  HotKey& operator=(const HotKey&) = delete;

  // Made anew for each hot key; its registration is found by it.
  const QUuid& identifier() const { return uuid; }
  const KeyCombo& keyCombo() const { return combo; }

  const Handler& keyDownHandler() const { return keyDown; }
  void setKeyDownHandler(Handler handler) { keyDown = std::move(handler); }
  const Handler& keyUpHandler() const { return keyUp; }
  void setKeyUpHandler(Handler handler) { keyUp = std::move(handler); }

  bool isPaused() const { return paused; }
  // Every assignment acts, even of the current value: true unregisters, false registers again
  // (under a new id). The status menu pauses the hot key while its menu is open.
  void setPaused(bool value);

private:
  QUuid uuid;
  KeyCombo combo;
  Handler keyDown;
  Handler keyUp;
  bool paused = false;
};
