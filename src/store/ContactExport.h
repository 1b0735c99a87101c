#pragma once

#include "store/GridColumns.h"

#include <QList>
#include <QString>

class TTableView;
class TInteraction;

// Exports of a contact group: the rows of its processing view (so a contact filter limits them), with the
// grid columns the user ticks, to a CSV file or to a spreadsheet workbook.

// One exported column: the grid column it comes from and the heading it gets.
struct TExportColumn
{
    int Position = 0; // in the grid
    QString FieldName;
    QString Heading;

    bool operator==(const TExportColumn &) const = default;
};

// The columns a choice of grid positions exports, in export order: ID first (when the first grid column
// bound to ID is ticked), then the ticked contact columns (Phone, Birthday, LName, FName, MName, Notes,
// Rest..., Field...) in grid order, then the other ticked columns in grid order. DeliveredDate,
// DeliveredTime, ComPort, MessageIds and ToSend are never exported. The heading of ID is its whole title
// ("Код"), of any other column the part of its title after the first " - " (empty when there is none).
QList<TExportColumn> ExportColumns(const TGridColumns &Columns, const QList<int> &Choice);

// The CSV rule: a value holding ",", a double quote, a carriage return or a line feed is put in double quotes,
// inner quotes doubled (so that every CSV reader keeps it one field); a value a spreadsheet would evaluate as
// a formula (starting with "=", "+", "-", "@", a tab or a carriage return) gets a "'" in front, unless it is
// a plain number or phone ("+79001234567", "-5", "1,5"); any other value is written as it is.
QString CsvQuote(const QString &Value);
// The same for a UTF-8 value, appended to Out.
void AppendCsvField(QByteArray &Out, QByteArrayView Value);

// "Ошибка при записи в файл."
QString ExportWriteErrorMessage();
// The message of the spreadsheet export when the build has no spreadsheet support.
QString NoSpreadsheetExportMessage();

// Writes the view's rows (refreshed, all that pass its filter, in ID order) to FileName, replaced when it
// exists: a heading line and one line per row, values by the CSV rule separated by ",", lines ending CR LF.
// The file is UTF-8 with a byte-order mark, so that spreadsheet programs show Cyrillic texts correctly.
// Values are as the grid shows them: DeliveredString "Да", "Нет" or nothing, dates dd.MM.yyyy, times
// hh:mm:ss, numbers with the locale's decimal separator, Null as nothing. A failure while writing raises
// EInOutError with ExportWriteErrorMessage(); what was written stays.
void ExportToCsv(TTableView &View, const TGridColumns &Columns, const QList<int> &Choice, const QString &FileName);
// The same, showing a failure through Interaction (title "Ошибка", error icon); false after a failure.
bool ExportToCsv(TTableView &View, const TGridColumns &Columns, const QList<int> &Choice, const QString &FileName,
                 TInteraction &Interaction);

// A worksheet name made of a group name: the characters a worksheet name cannot hold ([ ] : * ? / \) dropped,
// no apostrophe at either end, at most 31 characters, never empty or "History".
QString WorksheetName(const QString &GroupName);

// Writes the view's rows as a new workbook (.xlsx) of one worksheet named after the group: headings in bold
// in row 1, one row per contact from row 2. Texts stay texts (a leading "+" or zero is kept), dates are
// dates shown dd.mm.yyyy, numbers are numbers, Null cells stay empty. Opening the workbook is the caller's
// business. A failure raises EInOutError with ExportWriteErrorMessage() and the reason.
void ExportToSpreadsheet(TTableView &View, const TGridColumns &Columns, const QList<int> &Choice,
                         const QString &GroupName, const QString &FileName);
