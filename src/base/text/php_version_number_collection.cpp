/*
 * Picks from a list of parsed versions those that satisfy a constraint. matching() tries the
 * constraint forms in the order of VersionNumber::allMatchTypes; the first one that can read the
 * constraint decides, even when no version then passes. satisfies() compares major and minor
 * first, and the patch can matter only where both agree.
 */
#include "base/text/php_version_number_collection.h"

namespace {

using MatchType = VersionNumber::MatchType;

// These stand in for an absent patch. Version 8.1 against ">8.1.5" is compared as 0 > 5 when
// strict, which fails, and as 999 > 5 when lenient, which holds.
constexpr std::int64_t strictPatchFallback = 0;
constexpr std::int64_t lenientPatchFallback = 999;

// Compares major and minor only.
int compareMajorMinor(const VersionNumber& v, const VersionNumber& c) {
  if (v.major != c.major) {
    return v.major < c.major ? -1 : 1;
  }
  if (v.minor != c.minor) {
    return v.minor < c.minor ? -1 : 1;
  }
  return 0;
}

bool satisfies(const VersionNumber& v, MatchType form, const VersionNumber& c, bool strict) {
  const std::int64_t fallback = strict ? strictPatchFallback : lenientPatchFallback;
  const std::int64_t vp = v.patch.value_or(fallback);
  const std::int64_t cp = c.patch.value_or(fallback);
  const std::int64_t vZero = v.patch.value_or(0);
  const std::int64_t cZero = c.patch.value_or(0);
  const int order = compareMajorMinor(v, c);

  switch (form) {
    case MatchType::versionOnly:
      // When strict, an absent patch equals 0, so 8.1 and 8.1.0 match each other.
      return order == 0 && (!strict || vZero == cZero);
    case MatchType::caretVersionRange:
      // For ^8.1.5, 8.2.0 passes by its minor whatever its patch, 8.1.4 fails on the patch and
      // 9.0.0 on the major.
      return v.major == c.major &&
             (v.minor > c.minor || (v.minor == c.minor && (!c.patch || vp >= *c.patch)));
    case MatchType::tildeVersionRange:
      // Without a patch the tilde leaves the minor open upwards: ~8.1 takes 8.3 but not 9.0. With
      // one it pins the minor: ~8.1.5 takes 8.1.7 but not 8.2.0.
      if (!c.patch) {
        return v.major == c.major && v.minor >= c.minor;
      }
      return order == 0 && v.patch.value_or(strict ? 0 : *c.patch) >= *c.patch;
    case MatchType::greaterThanOrEqual:
      return order > 0 || (order == 0 && (!strict || vZero >= cZero));
    case MatchType::greaterThan:
      return order > 0 || (order == 0 && vp > cp);
    case MatchType::smallerThanOrEqual:
      return order < 0 || (order == 0 && (!strict || vZero <= cZero));
    case MatchType::smallerThan:
      return order < 0 || (order == 0 && vp < cp);
  }
  return false;
}

}  // namespace

PhpVersionNumberCollection PhpVersionNumberCollection::make(const QStringList& texts) {
  PhpVersionNumberCollection collection;
  for (const QString& text : texts) {
    try {
      collection.versions.append(VersionNumber::make(text));
    } catch (const VersionParseError&) {
      // Callers pass version texts only; a stray one must not cost the others.
    }
  }
  return collection;
}

QList<VersionNumber> PhpVersionNumberCollection::matching(const QString& constraint,
                                                          bool strict) const {
  for (const MatchType form : VersionNumber::allMatchTypes) {
    const std::optional<VersionNumber> c = VersionNumber::parse(constraint, form);
    if (!c) {
      continue;
    }
    QList<VersionNumber> result;
    for (const VersionNumber& v : versions) {
      if (satisfies(v, form, *c, strict)) {
        result.append(v);
      }
    }
    return result;
  }
  return {};
}

std::optional<VersionNumber> PhpVersionNumberCollection::first() const {
  if (versions.isEmpty()) {
    return std::nullopt;
  }
  return versions.first();
}
