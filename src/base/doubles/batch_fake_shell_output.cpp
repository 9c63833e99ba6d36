/*
 * Converts canned shell answers to and from JSON and plays them back as gathered output. Decoding
 * works inwards from batch to item to stream, and an error picks up the enclosing member name or
 * array index on its way out. Playback walks the items in order, waits through a replaceable
 * function and appends each text to the output of its stream.
 */
#include "base/doubles/batch_fake_shell_output.h"

#include "base/text/json_decoding.h"

#include <QJsonArray>

#include <cmath>
#include <limits>
#include <thread>

namespace {

// The position of a name must equal the numeric value of its ShellStream, because both conversions
// cast between the two. Reordering either side alone would swap streams without any error.
const QStringList& streamNames() {
  static const QStringList names{QStringLiteral("stdOut"), QStringLiteral("stdErr"),
                                 QStringLiteral("stdIn")};
  return names;
}

// Decodes a required member, so that an error deep inside it says which member it came from.
template <class Decode>
auto decodeMember(const QJsonObject& object, const QString& name, Decode decode) {
  // Looked up outside the try, so only errors thrown by decode get the member name added here.
  const QJsonValue value = Json::requireMember(object, name);
  try {
    return decode(value);
  } catch (const JsonDecodeError& error) {
    throw error.within(name);
  }
}

}  // namespace

QJsonObject shellStreamToJson(ShellStream stream) {
  return Json::encodeSingleKeyCase(streamNames().at(static_cast<int>(stream)));
}

ShellStream shellStreamFromJson(const QJsonValue& value) {
  return static_cast<ShellStream>(Json::decodeSingleKeyCase(value, streamNames()));
}

FakeShellOutput FakeShellOutput::fromJson(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  FakeShellOutput item;
  item.delay = Json::requireNumber(object, QStringLiteral("delay"));
  item.output = Json::requireString(object, QStringLiteral("output"));
  item.stream = decodeMember(object, QStringLiteral("stream"), shellStreamFromJson);
  return item;
}

QJsonObject FakeShellOutput::toJson() const {
  return QJsonObject{{QStringLiteral("delay"), delay},
                     {QStringLiteral("output"), output},
                     {QStringLiteral("stream"), shellStreamToJson(stream)}};
}

BatchFakeShellOutput BatchFakeShellOutput::fromJson(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  BatchFakeShellOutput batch;
  batch.items = decodeMember(object, QStringLiteral("items"), [](const QJsonValue& items) {
    if (!items.isArray()) {
      throw JsonDecodeError(QStringLiteral("Expected an array."));
    }
    QList<FakeShellOutput> decoded;
    const QJsonArray array = items.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
      try {
        decoded.append(FakeShellOutput::fromJson(array.at(i)));
      } catch (const JsonDecodeError& error) {
        // The index becomes part of the error's path: a bad delay in the first item is reported as
        // "items.0.delay".
        throw error.within(QString::number(i));
      }
    }
    return decoded;
  });
  return batch;
}

QJsonObject BatchFakeShellOutput::toJson() const {
  QJsonArray array;
  for (const FakeShellOutput& item : items) {
    array.append(item.toJson());
  }
  return QJsonObject{{QStringLiteral("items"), array}};
}

std::chrono::nanoseconds BatchFakeShellOutput::delayDuration(double seconds) {
  // The finite check is needed for a NaN, which would pass the comparison with zero and reach the
  // integer conversion.
  if (!std::isfinite(seconds) || seconds <= 0) {
    return std::chrono::nanoseconds::zero();
  }
  const double nanoseconds = seconds * 1e9;
  // Converting a value at or past the clock's limit would overflow.
  constexpr auto longest = std::chrono::nanoseconds::max().count();
  // With a 64-bit count the limit, 2^63 - 1, rounds up to 2^63 as a double. The test therefore has
  // to be "at or above": a value of exactly 2^63 no longer fits.
  if (nanoseconds >= static_cast<double>(longest)) {
    return std::chrono::nanoseconds::max();
  }
  // The cast drops any fraction of a nanosecond; 0.5 seconds becomes 500000000.
  return std::chrono::nanoseconds(static_cast<std::chrono::nanoseconds::rep>(nanoseconds));
}

ShellOutput BatchFakeShellOutput::replay(bool skipDelays) const {
  return replay(skipDelays,
                [](std::chrono::nanoseconds wait) { std::this_thread::sleep_for(wait); });
}

ShellOutput BatchFakeShellOutput::replay(bool skipDelays, const Sleeper& sleep) const {
  ShellOutput result;
  for (const FakeShellOutput& item : items) {
    if (!skipDelays) {
      // The sleeper is called only for a positive wait, so a test that records waits sees no entry
      // for an item with delay 0.
      if (const auto wait = delayDuration(item.delay); wait > wait.zero()) {
        sleep(wait);
      }
    }
    // Order is kept within one stream, but how standard output and standard error were interleaved
    // is lost.
    switch (item.stream) {
      case ShellStream::stdOut:
        result.out += item.output;
        break;
      case ShellStream::stdErr:
        result.err += item.output;
        break;
      // The text is dropped, but the item's delay has already been waited for.
      case ShellStream::stdIn:
        break;
    }
  }
  return result;
}
