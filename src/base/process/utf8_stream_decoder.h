#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Decodes a byte stream that arrives in pieces as UTF-8. A character split between two pieces
// arrives whole with the second; an invalid byte becomes U+FFFD and nothing around it is lost.
//
// Qt's own stateful decoder drops the byte that follows a sequence cut short at the end of a
// piece, so the unfinished tail is held back here and each piece is decoded complete.
class Utf8StreamDecoder {
public:
  QString decode(QByteArrayView bytes);

  // The end of the stream: a sequence still unfinished becomes U+FFFD.
  QString finish();

private:
  // Decodes `bytes` up to an unfinished tail, which it keeps for the next piece.
  QString decodeComplete(QByteArrayView bytes);

  QByteArray pending;
};
