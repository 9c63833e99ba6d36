/*
 * Converts a shortcut between its stored JSON text and a record, and writes it out for display.
 * Decoding is all or nothing: fromJson() reads the required fields through two strict helpers, and
 * one missing or mistyped field rejects the whole text. toJson() writes the same keys with the
 * types those helpers expect.
 */
#include "app/hotkey/global_keybind_preference.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// A missing key yields an undefined value, which is not a bool, so absence and a wrong type such
// as 1 both give nothing instead of passing for false.
std::optional<bool> boolean(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isBool()) {
    return std::nullopt;
  }
  return value.toBool();
}

// JSON numbers arrive as doubles: a fraction, a sign or a value past 32 bits is no key code.
std::optional<std::uint32_t> unsigned32(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble()) {
    return std::nullopt;
  }
  const double number = value.toDouble();
  // The range is tested before the cast, since converting an out-of-range double to an integer is
  // undefined. 4294967295 passes; 4294967296 and 1.5 do not.
  if (!std::isfinite(number) || number < 0 || number > std::numeric_limits<std::uint32_t>::max() ||
      std::trunc(number) != number) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

}  // namespace

std::optional<GlobalKeybindPreference> GlobalKeybindPreference::fromJson(
    const std::optional<QString>& text) {
  if (!text) {
    return std::nullopt;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
  // Valid JSON of another shape, such as an array, is refused as well.
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return std::nullopt;
  }
  const QJsonObject object = document.object();
  const auto function = boolean(object, "function");
  const auto control = boolean(object, "control");
  const auto command = boolean(object, "command");
  const auto shift = boolean(object, "shift");
  const auto option = boolean(object, "option");
  const auto capsLock = boolean(object, "capsLock");
  const auto carbonFlags = unsigned32(object, "carbonFlags");
  const auto keyCode = unsigned32(object, "keyCode");
  if (!function || !control || !command || !shift || !option || !capsLock || !carbonFlags ||
      !keyCode) {
    return std::nullopt;
  }
  // Values go by position, so this order must match the record's fields; the first six are all
  // booleans, and a swapped pair would compile unnoticed.
  GlobalKeybindPreference record{*function, *control,     *command,     *shift,  *option,
                                 *capsLock, *carbonFlags, std::nullopt, *keyCode};
  // An optional key may be absent or null; any other value must be text.
  const QJsonValue characters = object.value(QLatin1String("characters"));
  if (characters.isString()) {
    record.characters = characters.toString();
  } else if (!characters.isUndefined() && !characters.isNull()) {
    return std::nullopt;
  }
  return record;
}

QString GlobalKeybindPreference::toJson() const {
  // The 32-bit numbers are widened to qint64 because int could not hold the upper half of their
  // range.
  QJsonObject object{
      {QStringLiteral("function"), function},
      {QStringLiteral("control"), control},
      {QStringLiteral("command"), command},
      {QStringLiteral("shift"), shift},
      {QStringLiteral("option"), option},
      {QStringLiteral("capsLock"), capsLock},
      {QStringLiteral("carbonFlags"), static_cast<qint64>(carbonFlags)},
      {QStringLiteral("keyCode"), static_cast<qint64>(keyCode)},
  };
  // Without characters the key is left out rather than written as null; fromJson() accepts either.
  if (characters) {
    object.insert(QStringLiteral("characters"), *characters);
  }
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Control and command with the character "k" read "⌃⌘K". Command comes before shift here, unlike
// in CarbonModifiers::description().
QString GlobalKeybindPreference::description() const {
  QString text;
  if (function) {
    text += QStringLiteral("Fn");
  }
  if (control) {
    text += QChar(0x2303);
  }
  if (option) {
    text += QChar(0x2325);
  }
  if (command) {
    text += QChar(0x2318);
  }
  if (shift) {
    text += QChar(0x21E7);
  }
  if (capsLock) {
    text += QChar(0x21EA);
  }
  if (characters) {
    text += characters->toUpper();
  }
  return text;
}
