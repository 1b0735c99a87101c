#pragma once

#include "store/Database.h"
#include "store/GridColumns.h"
#include "store/ImportError.h"

#include <QString>

#include <atomic>
#include <functional>

class TContactGroups;
class TInteraction;

// What the import dialog hands over: the file and the choices made for it.
struct TImportRequest
{
    QString FileName;            // the delimited text file: the chosen one, or the one converted from a spreadsheet
    bool Header = false;         // the first record (below any title records) holds column names
    int PhoneColumn = 0;         // 0-based file column of the phones
    QString PhoneCode;           // replaces a leading 8 of the phones; empty: no replacement
    int BirthdayColumn = -1;     // 0-based file column of birthdays, -1 for none (groups only)
    int ReasonColumn = -1;       // 0-based file column of reasons, -1 for none (black list only)
    bool Append = false;         // add the rows to the group; otherwise the group's table is replaced
    bool KeepDuplicates = false; // replace mode: the new table's phone index is not unique
};

// What an import did.
struct TImportResult
{
    bool FileRead = false;      // false: the file could not be read, nothing was changed
    bool TableReplaced = false; // replace mode made a new table (and Columns holds its grid columns)
    qint64 Imported = 0;        // rows added
    qint64 Duplicates = 0;      // rows refused because their phone is in the table already
    qint64 Rejected = 0;        // rows the engine refused for any other reason
    bool NotAllData = false;    // some value did not fit its column or had none, or a row was refused
    bool Stopped = false;       // the import was stopped: the table is as it was, nothing else was done
    TGridColumns Columns;

    // The report shown after the import ("Информация"), empty when there is nothing to report: the duplicates
    // refused and whether all data were imported.
    QString Report() const;
};

// How a running import is watched and stopped (the progress window's bar and its stop button).
struct TImportControl
{
    // Read between two batches of rows (a few thousand records); once set, the import ends there, rolls back
    // what it wrote and returns with Stopped. Set it from any thread.
    const std::atomic<bool> *Stop = nullptr;
    // Told on the importing thread after each such batch: the lines passed and all lines to pass. A replace
    // import into a group reads the file twice (typing its columns, then writing the rows), so Total is twice
    // the file's lines there.
    std::function<void(qint64 Done, qint64 Total)> Progress;
};

// "В этой группе уже есть данные. ..." — asked (Yes/No) before a replace import wipes a group with rows.
QString ReplaceConfirmationText();

// The state the import dialog needs of the target table: whether it has any row (a contact filter
// notwithstanding), and whether its phone index is unique.
bool TableHasRows(TDatabase &Database, const QString &TableName);
bool IsPhoneIndexUnique(TDatabase &Database, const QString &TableName);

// Reads the request's file into the table, with no view and no message: the data work of ImportFile.
//
// The records are read as the preview reads them (FindRecordLayout, ParseRecord): with a header, the header
// record is the one below any title records, which are skipped. Blank lines are skipped. Replace mode drops the table
// and creates it anew in the import layout: the common columns (the phone index unique unless KeepDuplicates), and for
// a group one column Field0, Field1, ... per file column other than the phone and birthday columns, typed by its values
// (DetectValueType), together with its grid columns. Append mode adds to the table as it is; values for Field columns
// it lacks are lost and reported. Phones are normalised with the phone code, an empty phone is stored as Null;
// birthdays and dates are day.month.year; the black list gets today's CreatedDate and the reason. A row whose phone is
// in a unique table already is counted as a duplicate; a value that does not convert or fit leaves its column empty and
// is reported. Everything is one transaction: a failure (raised; EImportError for a record that cannot be read, see
// ParseRecord) leaves the table as it was, and so does a stop through Control.
TImportResult ImportContacts(TDatabase &Database, const QString &TableName, const TImportRequest &Request,
                             const TImportControl &Control = {});

// The import into the current group of Groups: ImportContacts, then the group reopened with its new grid
// columns saved (replace mode) or both views read again (append mode), and the report shown through
// Interaction (when there is one) as information. False only when the file cannot be read. A stopped import
// (Control) leaves the group and its views as they were and shows nothing.
bool ImportFile(TContactGroups &Groups, const TImportRequest &Request, TInteraction *Interaction,
                TImportResult *Result = nullptr, const TImportControl &Control = {});
