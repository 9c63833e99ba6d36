#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Paths are text, but the system's paths are bytes. A name whose bytes are not valid UTF-8
// decodes to replacement characters, and the decoded text names another item (or none): acting on
// it would touch a sibling of the real one. Such names are refused, and a home folder whose name
// does not decode is recognised wherever its decoded form turns up.
namespace UndecodableHome {

// Whether `bytes` decode to a text that encodes back to the very same bytes.
bool roundTrips(const QByteArray& bytes);

// The decoded form of HOME when its bytes do not decode; nothing otherwise. The first time it is
// seen, a warning says so.
std::optional<QString> lossyForm();

// Whether `path` is the lossy home or lies under it.
bool isUnderLossyHome(const QString& path);
// Whether a command line names the lossy home anywhere.
bool appearsIn(const QString& commandLine);

}  // namespace UndecodableHome
