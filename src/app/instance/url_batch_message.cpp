/*
 * Converts URL batches to JSON bytes and back; only decode enforces maximumSize, so a sender must
 * check the size of encode's result itself.
 */
#include "app/instance/url_batch_message.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace UrlBatchMessage {

QByteArray encode(const QStringList& urls) {
  return QJsonDocument(QJsonArray::fromStringList(urls)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> decode(const QByteArray& message) {
  // Oversized input is refused before any parsing; exactly 65536 bytes still pass.
  if (message.size() > maximumSize) {
    return std::nullopt;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(message, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    return std::nullopt;
  }
  QStringList urls;
  for (const QJsonValue& each : document.array()) {
    // One non-text element rejects the whole batch, while [] yields an empty list, not nullopt.
    if (!each.isString()) {
      return std::nullopt;
    }
    urls << each.toString();
  }
  return urls;
}

}  // namespace UrlBatchMessage
