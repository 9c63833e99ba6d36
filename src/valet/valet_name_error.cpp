/*
 * Tests a name for one problem after another and turns the first one found into an exception.
 * refuseUnsafe throws only when problemOf gives a reason, and key maps that reason to the
 * localized text that both the constructor and message() use.
 */
#include "valet/valet_name_error.h"

#include "base/text/localization.h"
#include "base/text/utf8_round_trip.h"

#include <optional>

namespace {

QString key(ValetNameError::Reason reason) {
  switch (reason) {
    case ValetNameError::leadingDash:
      return QStringLiteral("valet.name_refused.leading_dash");
    case ValetNameError::slash:
      return QStringLiteral("valet.name_refused.slash");
    case ValetNameError::notUtf8:
      return QStringLiteral("valet.name_refused.not_utf8");
    // Leaves the switch for the return below, so a value outside the enumerators still gets a key.
    case ValetNameError::controlCharacter:
      break;
  }
  return QStringLiteral("valet.name_refused.control_character");
}

// The order decides which reason is reported: "-a/b" gives leadingDash, although it holds a slash
// too.
std::optional<ValetNameError::Reason> problemOf(const QString& value) {
  if (value.startsWith(QLatin1Char('-'))) {
    return ValetNameError::leadingDash;
  }
  for (const QChar character : value) {
    // The Cc category holds NUL, the line breaks and tabs, DEL and the C1 controls.
    if (character.category() == QChar::Other_Control) {
      return ValetNameError::controlCharacter;
    }
  }
  if (!survivesUtf8(value)) {
    return ValetNameError::notUtf8;
  }
  if (value.contains(QLatin1Char('/'))) {
    return ValetNameError::slash;
  }
  return std::nullopt;
}

}  // namespace

// The base is built before the members, so its text comes from the parameters.
ValetNameError::ValetNameError(const QString& value, Reason reason)
    : std::runtime_error(localized(key(reason), {afterUtf8(value)}).toStdString()),
      value(value),
      reason(reason) {
}

void ValetNameError::refuseUnsafe(const QString& value) {
  if (const auto reason = problemOf(value)) {
    throw ValetNameError(value, *reason);
  }
}

QString ValetNameError::message() const {
  return localized(key(reason), {afterUtf8(value)});
}
