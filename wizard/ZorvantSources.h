#pragma once
// The rate sources of the wizard and its Hungarian format settings.
//
// Sources by number: 0 central bank, 1 OTP, 2 Budapest Bank, 3 Citibank, 4 K&H,
// 5 MKB, 6 CIB, 7 Sopron Bank, 8 ECB. The source list offers three items: item 0
// is source 0, item 1 source 1, item 2 source 8.

#include "platform/rtl/rtlFormat.h"

#include <QString>

struct TZorvantSource
{
    int Number;
    QString ListItem;      // the source list's text; empty for sources the list no longer offers
    QString Code;          // bank code in VHELY
    QString BankName;      // its name there
    QString ReviewSection; // section of the program's own ini file with the review ticks
};

inline constexpr int ZorvantSourceCount = 9;
inline constexpr int ZorvantSourceListItemCount = 3;

// The source of a number 0..8; raises the list-index error for any other.
const TZorvantSource &ZorvantSource(int number);
// The source number of a list item, -1 for no item (or one out of range).
int ZorvantSourceOfListItem(int item);

// The wizard's format settings: the process settings with the wizard's
// separators, date and time formats and Hungarian names ("Hétfô" with "ô").
TFormatSettings ZorvantFormatSettings(const TFormatSettings &base);
// Makes them the process-wide settings; only the first call does anything
// (DoneZorvantFormatSettings allows it again).
void InitZorvantFormatSettings();
void DoneZorvantFormatSettings();
