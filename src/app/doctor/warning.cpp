/*
 * Builds a warning under a fresh random identity, so two calls with equal arguments still give
 * different ids.
 */
#include "app/doctor/warning.h"

#include <utility>

Warning Warning::make(Check command, QString name, QString title, QStringList paragraphs,
                      std::optional<QString> url) {
  return Warning{QUuid::createUuid(), std::move(command),    std::move(name),
                 std::move(title),    std::move(paragraphs), std::move(url)};
}
