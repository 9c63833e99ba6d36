#pragma once

#include "base/jobs/active_instance.h"
#include "base/text/version_number.h"

#include <QStringList>

#include <memory>
#include <optional>

// What the PHP side reads of the installed Valet, which is built on top of it: the version that
// decides which PHP versions it serves, and what a switch must keep running for isolated sites.
// Valet implements it; its process-wide model puts itself in place when it is made.
class ValetFacts {
public:
  virtual ~ValetFacts() = default;

  virtual std::optional<VersionNumber> version() const = 0;
  // The installed Valet can isolate sites.
  virtual bool isolatesSites() const = 0;
  // The major.minor versions isolated sites run on, one entry per site (repeats allowed).
  virtual QStringList isolatedPhpVersions() const = 0;
};

// Before Valet's model exists it knows nothing yet: no version, no isolation, no sites.
class UnknownValetFacts : public ValetFacts {
public:
  std::optional<VersionNumber> version() const override { return std::nullopt; }
  bool isolatesSites() const override { return false; }
  QStringList isolatedPhpVersions() const override { return {}; }
};

class ActiveValetFacts : public ActiveInstance<ValetFacts, ActiveValetFacts> {
public:
  static std::shared_ptr<ValetFacts> makeDefault() { return std::make_shared<UnknownValetFacts>(); }
};
