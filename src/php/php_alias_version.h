#pragma once

#include "homebrew/homebrew_package.h"

#include <QString>

#include <optional>

// True for a version of the form major.minor in ASCII digits only ("8.3", "8.10"); false for
// anything else ("8", "8.3.1", " 8.3", "8.3; rm -rf /"). A version read from outside has to
// pass this before it goes into a path or a command line.
bool isPlainMajorMinorVersion(const QString& text);

// The version Homebrew's plain php formula stands for: the package's first alias with every
// "php@" removed ("php@8.3" gives "8.3"). No value when there is no alias, or when the alias is
// not a plain major.minor version (that is logged as a warning).
std::optional<QString> aliasVersionOf(const HomebrewPackage& package);

// The Homebrew formula of a major.minor version: "php" for the version the plain php formula
// stands for, "php@" and the version otherwise (also when there is no alias version).
QString phpFormulaName(const QString& majorMinor, const std::optional<QString>& aliasVersion);
