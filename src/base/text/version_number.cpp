/*
 * Turns text into version numbers through one anchored pattern for each constraint form, and
 * formats the numbers back into text. make() has VersionExtractor cut a version out of the
 * surrounding text and hands that piece to parse() as versionOnly, while parse() alone demands
 * that the whole text fits the form.
 */
#include "base/text/version_number.h"

#include "base/text/platform_regex.h"
#include "base/text/version_extractor.h"

#include <QRegularExpressionMatch>

#include <limits>

namespace {

using MatchType = VersionNumber::MatchType;

// Only the ASCII digits convert; digits of other scripts, which the patterns accept, do not.
std::optional<std::int64_t> decimalValue(QStringView digits) {
  if (digits.isEmpty()) {
    return std::nullopt;
  }
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
    const int digit = c.unicode() - u'0';
    // Tests for overflow before multiplying, since signed overflow is undefined. After
    // 922337203685477580 a digit 7 gives exactly the largest value and passes; with an 8 the limit
    // drops to 922337203685477579 and the number is refused.
    if (value > (max - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

const QRegularExpression& patternOf(MatchType type) {
  // Compiled once, on first use. The enum value is the index, so the values must run from 0
  // without gaps and allMatchTypes must list each of them.
  static const auto patterns = [] {
    std::array<QRegularExpression, VersionNumber::allMatchTypes.size()> compiled;
    for (const MatchType each : VersionNumber::allMatchTypes) {
      compiled[static_cast<size_t>(each)] = platformRegex(VersionNumber::rawValue(each));
    }
    return compiled;
  }();
  return patterns[static_cast<size_t>(type)];
}

}  // namespace

const char* VersionParseError::what() const noexcept {
  return "VersionParseError";
}

QString VersionNumber::rawValue(MatchType type) {
  // `\z` ends the match at the very end of the text, where `$` would also accept a newline after
  // the last digit.
  const QString tail = QStringLiteral(R"((?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
  switch (type) {
    case MatchType::versionOnly:
      return QStringLiteral("^") + tail;
    case MatchType::caretVersionRange:
      return QStringLiteral(R"(^\^)") + tail;
    case MatchType::tildeVersionRange:
      return QStringLiteral("^~") + tail;
    case MatchType::greaterThanOrEqual:
      return QStringLiteral("^>=") + tail;
    case MatchType::greaterThan:
      // A digit must follow the prefix directly, so ">=8.1" does not fit this form although it
      // starts with ">".
      return QStringLiteral("^>") + tail;
    case MatchType::smallerThanOrEqual:
      return QStringLiteral("^<=") + tail;
    case MatchType::smallerThan:
      return QStringLiteral("^<") + tail;
  }
  return {};
}

std::optional<MatchType> VersionNumber::matchTypeFromRawValue(const QString& raw) {
  for (const MatchType type : allMatchTypes) {
    if (rawValue(type) == raw) {
      return type;
    }
  }
  return std::nullopt;
}

std::optional<VersionNumber> VersionNumber::parse(const QString& text, MatchType type) {
  const QRegularExpressionMatch match = patternOf(type).match(text);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  const auto major = decimalValue(match.capturedView(u"major"));
  const auto minor = decimalValue(match.capturedView(u"minor"));
  if (!major || !minor) {
    return std::nullopt;
  }
  VersionNumber version{.major = *major, .minor = *minor, .patch = std::nullopt};
  // The start is -1 when the group took no part in the match: 8.1 keeps an absent patch, 8.1.0
  // gets 0.
  if (match.capturedStart(u"patch") >= 0) {
    version.patch = decimalValue(match.capturedView(u"patch"));
  }
  return version;
}

VersionNumber VersionNumber::make(const QString& text) {
  const std::optional<QString> found = VersionExtractor::from(text);
  if (!found) {
    throw VersionParseError();
  }
  const std::optional<VersionNumber> version = parse(*found, MatchType::versionOnly);
  // A piece that was found can still fail here, when its major or minor number exceeds 64 bits or
  // uses digits that are not ASCII.
  if (!version) {
    throw VersionParseError();
  }
  return *version;
}

QString VersionNumber::shortText() const {
  return QStringLiteral("%1.%2").arg(major).arg(minor);
}

QString VersionNumber::text() const {
  return patch ? QStringLiteral("%1.%2").arg(shortText()).arg(*patch) : shortText();
}

QString VersionNumber::fullText() const {
  return QStringLiteral("%1.%2").arg(shortText()).arg(patch.value_or(0));
}

size_t qHash(const VersionNumber& version, size_t seed) noexcept {
  // The presence marker keeps 8.1 and 8.1.0 apart.
  if (version.patch) {
    return qHashMulti(seed, version.major, version.minor, 1, *version.patch);
  }
  return qHashMulti(seed, version.major, version.minor, 0);
}
