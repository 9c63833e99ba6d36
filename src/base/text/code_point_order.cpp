#include "base/text/code_point_order.h"

#include <algorithm>

namespace {

// Moves the surrogates (U+D800 to U+DFFF) above U+E000 to U+FFFF. Two texts that first differ in
// a pair of units compare in code point order after this, since a surrogate only ever stands for
// a code point past U+FFFF.
char16_t inCodePointOrder(char16_t unit) {
  if (unit >= 0xE000) {
    return static_cast<char16_t>(unit - 0x800);
  }
  if (unit >= 0xD800) {
    return static_cast<char16_t>(unit + 0x2000);
  }
  return unit;
}

}  // namespace

int compareByCodePoint(QStringView a, QStringView b) {
  const auto* left = a.utf16();
  const auto* right = b.utf16();
  const qsizetype shorter = std::min(a.size(), b.size());
  const auto mismatch = std::mismatch(left, left + shorter, right);
  if (mismatch.first != left + shorter) {
    return inCodePointOrder(*mismatch.first) < inCodePointOrder(*mismatch.second) ? -1 : 1;
  }
  if (a.size() == b.size()) {
    return 0;
  }
  return a.size() < b.size() ? -1 : 1;
}
