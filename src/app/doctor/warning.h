#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// One problem the doctor looks for. Its texts are string-table keys; `name` is English, for the
// log. Copies share the same check and keep the same identity.
struct Warning {
  // True when the problem is present. Blocks on the shell or the disk: background jobs only.
  using Check = std::function<bool()>;

  QUuid id;
  Check command;
  QString name;
  QString title;
  QStringList paragraphs;
  std::optional<QString> url;  // the documentation page about the problem

  // A warning with a new identity.
  static Warning make(Check command, QString name, QString title, QStringList paragraphs,
                      std::optional<QString> url);
};
