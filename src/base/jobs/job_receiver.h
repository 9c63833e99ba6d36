#pragma once

#include <QObject>
#include <QPointer>

#include <concepts>
#include <memory>
#include <type_traits>

// Whom a job's continuation works on. A QObject is watched and a weak owner is held weakly: once
// the receiver has ended, the continuation is dropped unrun. A shared owner is kept alive until
// the continuation has run. `Jobs::noReceiver` is for a continuation that touches no object.
template <class Receiver>
class JobReceiver;

struct NoJobReceiver {};

template <class T>
requires std::derived_from<std::remove_const_t<T>, QObject>
class JobReceiver<T*> {
public:
  explicit JobReceiver(T* object) : watched(object) {}
  // Truthy while the receiver lives; kept across the continuation's run.
  QPointer<T> hold() const { return watched; }

private:
  QPointer<T> watched;
};

template <class T>
class JobReceiver<std::weak_ptr<T>> {
public:
  explicit JobReceiver(std::weak_ptr<T> owner) : owner(std::move(owner)) {}
  std::shared_ptr<T> hold() const { return owner.lock(); }

private:
  std::weak_ptr<T> owner;
};

template <class T>
class JobReceiver<std::shared_ptr<T>> {
public:
  explicit JobReceiver(std::shared_ptr<T> owner) : owner(std::move(owner)) {}
  std::shared_ptr<T> hold() const { return owner; }

private:
  std::shared_ptr<T> owner;
};

template <>
class JobReceiver<NoJobReceiver> {
public:
  explicit JobReceiver(NoJobReceiver) {}
  bool hold() const { return true; }
};

template <class T>
class JobReceiver<QPointer<T>> {
public:
  // A copy, never the pointer it holds, which another thread may be deleting.
  explicit JobReceiver(QPointer<T> object) : watched(std::move(object)) {}
  QPointer<T> hold() const { return watched; }

private:
  QPointer<T> watched;
};
