#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <optional>

// No version was found in a text. Carries nothing: callers decide what to report.
struct VersionParseError : std::exception {
  const char* what() const noexcept override;
};

// A PHP or Valet version: major and minor, and the patch when the text had one. 8.1 and 8.1.0
// are different versions.
struct VersionNumber {
  // The constraint forms, in the order in which a constraint is tried.
  enum class MatchType {
    versionOnly,
    caretVersionRange,
    tildeVersionRange,
    greaterThanOrEqual,
    greaterThan,
    smallerThanOrEqual,
    smallerThan,
  };
  static constexpr std::array<MatchType, 7> allMatchTypes = {
      MatchType::versionOnly,        MatchType::caretVersionRange, MatchType::tildeVersionRange,
      MatchType::greaterThanOrEqual, MatchType::greaterThan,       MatchType::smallerThanOrEqual,
      MatchType::smallerThan,
  };

  // The pattern of a form. Its "." is a wildcard: 8-1 reads as 8.1.
  static QString rawValue(MatchType type);
  // The form whose pattern is exactly `raw`.
  static std::optional<MatchType> matchTypeFromRawValue(const QString& raw);

  // Reads `text` with the pattern of `type`; nothing when it does not match or a number does not
  // fit. A patch that does not fit is left out and the version is still given.
  static std::optional<VersionNumber> parse(const QString& text, MatchType type);
  // The first version anywhere in `text`; throws VersionParseError when there is none.
  static VersionNumber make(const QString& text);

  // Major and minor: 8.1 for 8.1.12.
  QString shortText() const;
  // Major and minor, then the patch when there is one.
  QString text() const;
  // Always three numbers, 0 for an absent patch.
  QString fullText() const;

  bool operator==(const VersionNumber&) const = default;

  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::optional<std::int64_t> patch;
};

size_t qHash(const VersionNumber& version, size_t seed = 0) noexcept;
