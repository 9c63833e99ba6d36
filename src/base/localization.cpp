#include "base/localization.h"

// Placeholder until the string table exists: every key stands for itself.
QString localized(const QString& key) { return key; }
