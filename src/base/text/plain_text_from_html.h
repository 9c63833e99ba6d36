#pragma once

#include <QString>

// The text an HTML fragment shows, without its markup: tags and comments are dropped (with the
// contents of script and style elements), character references are decoded, white space collapses
// to single blanks as a browser shows it, a <br> or the edge of a block element (p, div, li, ...)
// becomes a line break, and the result is trimmed. "<b>Fast</b> &amp; light" gives
// "Fast & light". A "<" that cannot open a tag ("a < b") stays text. Never fails.
QString plainTextFromHtml(const QString& html);
