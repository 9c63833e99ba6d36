#pragma once

#include "php/php_configuration_file.h"

#include <QList>
#include <QString>

#include <memory>

using IniFiles = QList<std::shared_ptr<PhpConfigurationFile>>;

// The extension lines of every file, file after file, each file's in line order.
QList<std::shared_ptr<PhpExtension>> allExtensions(const IniFiles& files);

// The last file of the list that holds `key`, or null: later files override earlier ones.
std::shared_ptr<PhpConfigurationFile> lastIniFileWithKey(const IniFiles& files, const QString& key);
