#pragma once
// Output of a prepared report: the PDF export filter of the preview (with its
// file dialog), the system's printer list and printing.

#include <QString>
#include <QStringList>

class QWidget;
class TReportPages;

class TReportPdfExport
{
public:
    // Ask the user for the file in a save dialog; without it FileName is used.
    bool ShowDialog = true;
    // Open the written file with the desktop's viewer afterwards.
    bool OpenAfterExport = false;
    // The file of the last export, and the dialog's first proposal.
    QString FileName;
    // The PDF document's title.
    QString Title;

    // Writes the pages as PDF. Returns the file name as chosen (the written file
    // carries ".pdf" when the name lacks it); an empty text when the dialog was
    // cancelled. A failed write raises an Exception.
    QString Export(const TReportPages &pages, QWidget *parent);
};

// True when the name ends with ".pdf", ignoring case.
bool HasPdfExtension(const QString &fileName);
// The name with ".pdf" appended when it lacks it; an empty name stays empty.
QString WithPdfExtension(const QString &fileName);

// Writes the pages as a PDF file; raises an Exception when it cannot.
void WriteReportPdf(const TReportPages &pages, const QString &fileName, const QString &title);

// The names of the system's printers.
QStringList SystemPrinterNames();
// Prints every page on the named printer (the system's default for ''); raises
// an Exception when the printer cannot be used.
void PrintReport(const TReportPages &pages, const QString &printerName, const QString &title);
