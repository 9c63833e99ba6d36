#pragma once

#include <QString>

#include <optional>

// The phpinfo page of the linked PHP, made in a folder of our own: a new folder under the temp
// folder (mode 0700, a name nobody could have taken), the source and the page created there
// exclusively without following links, and php-cgi's output written by us into the page we
// created. Nothing another user planted in a shared temp folder is ever run or written through.
// The temp folder and every folder above it must be ours or root's and closed to others (or
// sticky, as /tmp is), so that nobody else can move our folder aside and put a link in its place;
// removing the previous page's folder removes just the two files we made and the folder, and only
// while it is the very folder we made.
class PhpInfoPage {
public:
  PhpInfoPage() = delete;

  static constexpr const char* source = "<?php phpinfo();";
  static constexpr const char* sourceName = "corvane_phpinfo.php";
  static constexpr const char* pageName = "corvane_phpinfo.html";

  // Blocks: background jobs only. Makes the page with the linked PHP's php-cgi (through
  // ActiveCommand) and returns its real path; the folder of the previous page is removed.
  // Nothing, with an error line, when the folder or the source could not be made, or the temp
  // folder is one another user could change. A php-cgi that fails leaves an empty page, which is
  // still returned.
  static std::optional<QString> create(const QString& tempFolder);
  static std::optional<QString> create();

  // The php-cgi of the Homebrew prefix.
  static QString phpCgi();
};
