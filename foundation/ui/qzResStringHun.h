#pragma once
// Hungarian texts for the platform's own messages: the 66 rows of the message
// table and the web client's messages, and Qt's own standard texts (message-box
// buttons, the file dialog's filter) through a translator that reads the same
// table, with Qt's Hungarian catalogue of its base module underneath.

#include "platform/rtl/rtlResStrings.h" // the table and ChangeResourceString

#include <QString>

// Applies the 66 Hungarian rows in order, then the web client's messages; when an
// application object exists, installs the Qt translators as well.
void ChangeResourceStringsHun();
// Makes Hungarian the default locale, installs Qt's Hungarian catalogue (when
// found) and, above it, the translator of the message table; once per
// application object. False when no
// application exists.
bool InstallHungarianQtTranslators();
// The file name of Qt's Hungarian catalogue of its base module, empty when missing.
QString QtBaseHungarianCatalogue();
