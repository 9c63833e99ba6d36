/*
 * Builds the texts that present a preset to the user: a small HTML title for the menu and a
 * line-by-line description for the revert confirmation. The title gives only counts, through
 * summary, while the description walks the extension and configuration maps and names each entry.
 * Both leave out the version part when the preset has none, and neither changes the preset.
 */
#include "php/preset_texts.h"

#include "base/text/localization.h"
#include "base/text/plain_text_from_html.h"

namespace {

const QString bullet = QStringLiteral("\u2022 ");

// "%1 extension" for exactly one entry, the plural key for any other count (0 included).
QString countText(qsizetype count, const QString& singularKey, const QString& pluralKey) {
  return localized(count == 1 ? singularKey : pluralKey, {QString::number(count)});
}

// Counts each map on its own, so one extension and three ini values take the singular key for the
// first part and the plural key for the second.
QString summary(const Preset& preset) {
  return countText(preset.extensions.size(), QStringLiteral("preset.extension"),
                   QStringLiteral("preset.extensions")) +
         QStringLiteral(", ") +
         countText(preset.configuration.size(), QStringLiteral("preset.preference"),
                   QStringLiteral("preset.preferences"));
}

QString extensionLines(const Preset& preset) {
  QString text;
  for (auto it = preset.extensions.constBegin(); it != preset.extensions.constEnd(); ++it) {
    text += bullet + it.key() + QStringLiteral(": ") +
            localized(it.value() ? QStringLiteral("alert.preset_description.enabled")
                                 : QStringLiteral("alert.preset_description.disabled")) +
            QLatin1Char('\n');
  }
  return text;
}

QString configurationLines(const Preset& preset) {
  QString text;
  for (auto it = preset.configuration.constBegin(); it != preset.configuration.constEnd(); ++it) {
    // An entry without a value gets a localized placeholder, so the reader does not see a bare
    // "=".
    const QString value =
        it.value() ? *it.value() : localized(QStringLiteral("alert.preset_description.empty"));
    text += bullet + it.key() + QLatin1Char('=') + value + QStringLiteral(" \n");
  }
  return text;
}

}  // namespace

QString attributedMenuTitle(const Preset& preset) {
  // The name is reduced to its text first, so a name such as "A &amp; B" shows as "A & B"; that
  // text is escaped again before it goes back into HTML, or a decoded "<" would open a tag.
  QString title = QStringLiteral("<span style=\"font-family: '-apple-system'; font-size: 12px;\">");
  title += QStringLiteral("<b>") + plainTextFromHtml(preset.name).toHtmlEscaped() +
           QStringLiteral("</b><br/>");
  // The italic part opens before the optional version line and closes after the counts, so the
  // tags balance with or without a version.
  title += QStringLiteral("<i style=\"font-size: 11px;\">");
  if (preset.version) {
    title += QStringLiteral("Switches to PHP ") + preset.version->toHtmlEscaped() +
             QStringLiteral("<br/>");
  }
  title += summary(preset);
  title += QStringLiteral("</i></span>");
  return title;
}

QString revertDescription(const Preset& preset) {
  QString text;
  if (preset.version) {
    text +=
        localized(QStringLiteral("alert.preset_description.switcher_version"), {*preset.version});
  }
  if (!preset.extensions.isEmpty()) {
    text += localized(QStringLiteral("alert.preset_description.applying_extensions"));
    text += extensionLines(preset);
  }
  if (!preset.configuration.isEmpty()) {
    // Each extension line already ends in a line break, so one more leaves a blank line between
    // the sections; without extensions there is nothing to set apart.
    if (!preset.extensions.isEmpty()) {
      text += QLatin1Char('\n');
    }
    text += localized(QStringLiteral("alert.preset_description.applying_config"));
    text += configurationLines(preset);
  }
  return text;
}
