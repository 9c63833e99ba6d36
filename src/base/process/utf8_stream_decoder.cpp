#include "base/process/utf8_stream_decoder.h"

#include <QStringDecoder>

#include <utility>

namespace {

// How many bytes a sequence has that starts with `lead`, or 0 when it cannot start one.
int sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the tail that begins a character but does not finish it (0 to 3 bytes).
qsizetype unfinishedTailLength(QByteArrayView bytes) {
  const qsizetype size = bytes.size();
  for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if (isContinuation(byte)) {
      continue;
    }
    return sequenceLength(byte) > back ? back : 0;
  }
  return 0;
}

QString decodeWhole(QByteArrayView bytes) {
  // Stateless: the piece is complete, so anything unfinished in it is invalid. An initial byte
  // order mark is text like any other and is kept.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

}  // namespace

QString Utf8StreamDecoder::decode(QByteArrayView bytes) {
  if (pending.isEmpty()) {
    return decodeComplete(bytes);
  }
  const QByteArray joined = std::exchange(pending, {}) + bytes.toByteArray();
  return decodeComplete(joined);
}

QString Utf8StreamDecoder::decodeComplete(QByteArrayView bytes) {
  const qsizetype keep = unfinishedTailLength(bytes);
  pending = bytes.last(keep).toByteArray();
  return decodeWhole(bytes.first(bytes.size() - keep));
}

QString Utf8StreamDecoder::finish() {
  const QString text = decodeWhole(pending);
  pending.clear();
  return text;
}
