#pragma once

#include "base/jobs/active_instance.h"

#include <QString>

#include <memory>

class ValetProxy;
class ValetSite;

// Runs the Valet commands behind the domain list's actions. Linking, unlinking and the proxy
// commands are not checked (the next scan shows what became of them); the four that change a
// site's or a proxy's state read that state back from Valet's files and throw
// ValetInteractionError when it is not the state asked for.
//
// Each operation blocks until its commands have ended: background jobs only. An operation that
// changes a site or a proxy works on a copy, determines its new fields in the job, and puts the
// copy in place of the original in Valet::shared()'s lists on the main thread before it returns
// (or throws), so readers of the lists never see an object change under them.
//
// A site name or proxy domain is refused with ValetNameError before any command runs when Valet
// would misread it; every value enters a command line as one quoted word.
//
// The process's one interactor is ValetInteractor::shared(); demonstration mode puts the
// demonstration interactor in its place.
class ValetInteractor : public ActiveInstance<ValetInteractor, ValetInteractor> {
public:
  using Site = std::shared_ptr<const ValetSite>;
  using Proxy = std::shared_ptr<const ValetProxy>;

  static std::shared_ptr<ValetInteractor> makeDefault();

  virtual ~ValetInteractor() = default;

  // In the folder, "valet link <name>", then "valet links". A blank folder (or one that names
  // the working folder, such as ".") is refused with ValetInteractionError before any command.
  virtual void linkFolder(const QString& path, const QString& name);
  virtual void unlinkSite(const Site& site);
  // Then restarts nginx and waits for it, whatever became of the proxy, so that the proxy is
  // served once the operation returns; also when no status menu is there.
  virtual void createProxy(const QString& domain, const QString& target, bool secure);
  virtual void removeProxy(const Proxy& proxy);
  // Each returns the changed copy it published. A site without a folder of its own is refused as
  // linkFolder refuses it.
  virtual Site toggleSecureSite(const Site& site);
  // Removes the proxy and adds it again with the other HTTPS state; nginx is restarted (and
  // waited for) only when the change was seen. A target Valet cannot be given is refused with
  // ValetProxyTargetError before anything runs; when Valet does not add the proxy again, it is put
  // back as it was and ValetInteractionError reports the failure, so a toggle never loses a proxy.
  virtual Proxy toggleSecureProxy(const Proxy& proxy);
  // `version` is a major.minor text ("8.1"); the version read back must be that one.
  virtual Site isolateSite(const Site& site, const QString& version);
  virtual Site unisolateSite(const Site& site);

protected:
  // Adds `proxy` again as it was before a toggle removed it, and publishes what is on the disk.
  static void putBack(const Proxy& proxy);
  // Put `updated` in place of `previous` in Valet::shared()'s lists, on the main thread, and wait
  // for it.
  static void publish(const Site& previous, const Site& updated);
  static void publish(const Proxy& previous, const Proxy& updated);
};
