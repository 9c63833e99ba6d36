#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The one message a second start sends the running instance: its URLs as a compact JSON array
// of texts, UTF-8, at most 64 KiB. The running instance answers an accepted batch with "ok\n".
namespace UrlBatchMessage {

inline constexpr qsizetype maximumSize = 64 * 1024;
inline constexpr char acknowledgement[] = "ok\n";

QByteArray encode(const QStringList& urls);
// Nothing for anything but a JSON array of texts within the size limit.
std::optional<QStringList> decode(const QByteArray& message);

}  // namespace UrlBatchMessage
