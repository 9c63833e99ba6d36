#pragma once

// What a switch of the PHP version shows while it runs and once it has ended: the status item
// and its menu implement it. Every call returns at once; the item does its work in jobs of its
// own.
class StatusItemProtocol {
public:
  virtual ~StatusItemProtocol() = default;

  // Shows the busy image in the status item.
  virtual void setBusyImage() = 0;
  // Chooses the status item's image anew from the current state.
  virtual void refreshIcon() = 0;
  // Builds the menu anew from the current state and installs it.
  virtual void rebuildMenu() = 0;
};
