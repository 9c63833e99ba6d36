#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What the domain list shows, sorts and searches of a site or a proxy.
class ValetListable {
public:
  virtual ~ValetListable() = default;

  virtual QString getListableName() const = 0;
  virtual bool getListableSecured() const = 0;
  // The Domain column sorts on it.
  virtual QString getListableAbsolutePath() const = 0;
  virtual QString getListablePhpVersionTarget() const = 0;
  // "linked", "parked" or "proxy".
  virtual QString getListableKind() const = 0;
  virtual QString getListableType() const = 0;
  virtual std::optional<QUrl> getListableUrl() const = 0;
};
