#pragma once
// The central bank's rate page: its error text and its sample properties.

#include "rates/SampleFuncs.h"

#include <QString>
#include <QStringList>

// The text of the first span after "MNBRatesTable_Error_Main" in the lines; empty
// without lines, without the marker or without a span.
void GetMNBPageError(const QStringList &lines, QString &text);
// The same in a page's whole text.
void GetMNBPageErrorInText(const QString &page, QString &text);
// Appends the central bank's four sample properties.
void FillMNBSampleProperties(TCurrencySamplePropertyList &list);
