#pragma once

#include <QString>
#include <QStringList>

// The state several parts of the application share for the life of the process. Used on the main
// thread only.
class App {
public:
  static App& shared();

  // The names of the open managed windows, in the order they opened, each at most once.
  const QStringList& openWindows() const { return windows; }
  // A managed window was shown: remember it and set the activation policy.
  void registerWindow(const QString& name);
  // A managed window is about to close: forget every entry of that name, then set the policy.
  void removeWindow(const QString& name);

  static QString shortVersion();
  static QString bundleVersion();
  // "1.2 (345)".
  static QString version();
  static QString architecture();

private:
  void updateActivationPolicy() const;

  QStringList windows;
};
