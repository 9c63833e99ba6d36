/*
 * Decides from its arguments alone; the early returns leave text and iconType empty, so two busy
 * results compare equal whatever version or icon type was passed.
 */
#include "menu/icon_state.h"

IconState IconState::choose(bool busy, bool dynamicIcon, bool fullVersion,
                            const std::optional<VersionNumber>& version, const QString& iconType) {
  if (busy) {
    return {Kind::busy, {}, {}};
  }
  if (!dynamicIcon || !version) {
    return {Kind::staticIcon, {}, {}};
  }
  const QString text = fullVersion ? version->fullText() : version->shortText();
  if (iconType == QLatin1String("none")) {
    return {Kind::text, text, iconType};
  }
  return {Kind::textWithLogo, text, iconType};
}
