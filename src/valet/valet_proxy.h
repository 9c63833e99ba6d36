#pragma once

#include "valet/valet_listable.h"

#include <QString>

#include <memory>

// A host under Valet's top-level domain that Nginx forwards to another address, as found in
// "~/.config/valet/Nginx".
class ValetProxy : public ValetListable {
public:
  ValetProxy(QString domain, QString tld, QString target, bool secured);

  // A copy of the same kind, for the Valet operations to change and publish.
  virtual std::shared_ptr<ValetProxy> clone() const { return std::make_shared<ValetProxy>(*this); }

  QString domain;
  QString tld;
  QString target;
  // A certificate key exists for the host.
  bool secured = false;

  // "https://" when secured, else "http://", then domain "." tld; nothing when that is no valid
  // address.
  virtual std::optional<QUrl> makeUrl() const;
  // Looks for "~/.config/valet/Certificates/<domain>.<tld>.key" through the active file system.
  virtual void determineSecured();

  QString getListableName() const override { return domain; }
  bool getListableSecured() const override { return secured; }
  QString getListableAbsolutePath() const override { return domain; }
  QString getListablePhpVersionTarget() const override { return QString(); }
  QString getListableKind() const override { return QStringLiteral("proxy"); }
  QString getListableType() const override { return QStringLiteral("proxy"); }
  std::optional<QUrl> getListableUrl() const override { return makeUrl(); }
};

// The address a site or proxy is served at, or nothing when the text is no valid address.
std::optional<QUrl> valetUrl(bool secured, const QString& host, const QString& tld);
// Whether `valetUrl` gives `host` an address: what a new site or proxy must be named so that the
// list can open it. Logs nothing, so it can be asked as the user types.
bool hasValetAddress(const QString& host, const QString& tld);
