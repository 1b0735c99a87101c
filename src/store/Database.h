#pragma once

#include "store/DbValue.h"
#include "store/TableDefinition.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_mutex;

// Named parameters of a statement, e.g. {{u":Phone"_s, Phone}}; positional ones are named "?1", "?2"...
using TDbParams = std::vector<std::pair<QString, TDbValue>>;

// The rows of a query, each a list of cells in the order of Columns.
struct TDbRows
{
    QStringList Columns;
    std::vector<std::vector<TDbValue>> Rows;

    qsizetype Count() const { return qsizetype(Rows.size()); }
    // The cell of the named column (any letter case); EDatabaseError when there is no such column.
    const TDbValue &Value(qsizetype Row, const QString &Column) const;
};

// Why the password is asked for.
enum class TPasswordReason
{
    Required, // the file is encrypted and no password was given
    Wrong     // the password given does not open the file
};

// The answer of the password callback.
struct TPasswordAnswer
{
    enum TAction
    {
        Retry,    // try again with Password
        Cancel,   // give up: opening fails
        CreateNew // the file is deleted; opening fails and the caller creates a new database
    };
    TAction Action = Cancel;
    QString Password;
};

using TPasswordCallback = std::function<TPasswordAnswer(TPasswordReason Reason)>;

class TDatabase;

// A prepared statement: bind, run, reset, run again. Owned by the caller; must not outlive its database.
class TDbStatement
{
public:
    // Statements are kept prepared by the database for the next TDbStatement of the same text (the common
    // statements of the program run again and again); Cached = false for a text that will not come again.
    TDbStatement(TDatabase &Database, const QString &Sql, bool Cached = true);
    ~TDbStatement();
    TDbStatement(const TDbStatement &) = delete;
    TDbStatement &operator=(const TDbStatement &) = delete;

    void Bind(int Position, const TDbValue &Value); // 1-based
    void Bind(const QString &Name, const TDbValue &Value);
    void Bind(const TDbParams &Params);
    // Runs a statement that returns no rows; the number of rows changed.
    int Execute();
    // Runs a query and collects all its rows.
    TDbRows Query();
    // Runs a query and collects the first column of its rows as integers (Null as 0): the cheap way to read a
    // long list of identifiers.
    std::vector<qint64> QueryIntegers();
    // Clears the bindings and makes the statement ready to run again.
    void Reset();

    // Row by row: Step moves to the next row of the result (false at its end, after which the statement is
    // reset); the Column functions read a column of that row.
    bool Step();
    int ColumnCount() const;
    TDbValue ColumnValue(int Column) const;
    qint64 ColumnInt64(int Column) const;

private:
    TDatabase &FDatabase;
    sqlite3_stmt *FStatement = nullptr;
    QString FSql; // empty when the statement is not to be kept
};

// One connection to the contact database: a file of the embedded SQL engine (SQLCipher), optionally
// encrypted with a password, shared by several program instances. The connection uses the write-ahead
// log with synchronous=FULL: every committed transaction is on the disk before the commit returns, so a
// mailing that writes a row right after its message left never forgets it after a power cut, and readers
// in other instances are not blocked by a writer (measured on ext4 with the key set: about 0.25 ms per
// committed one-row update, against 0.01 ms with synchronous=NORMAL, which may lose the last commits, and
// 0.9 ms with the rollback journal; nothing next to the time a message takes to leave). Waits up to BusyTimeoutMs for a
// lock held by another instance before failing with "database is locked".
class TDatabase
{
public:
    static constexpr int BusyTimeoutMs = 5000;

    TDatabase() = default;
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // Opens an existing file. When the file is encrypted and Password is missing or wrong, PasswordCallback
    // is asked (again and again while the password stays wrong) until it gives the right one, cancels
    // (EDatabaseError) or asks for a new database: then the file is deleted and EDatabaseError is raised,
    // and the caller creates the new database. Without a callback a wrong password raises at once.
    void Open(const QString &FileName, const QString &Password = QString(),
              const TPasswordCallback &PasswordCallback = {});
    // Creates a new, empty database file (and its folder), encrypted when Password is not empty, and opens
    // it. An existing file is an error.
    void Create(const QString &FileName, const QString &Password = QString());
    void Close();
    bool IsOpen() const { return FHandle != nullptr; }
    const QString &FileName() const { return FFileName; }
    // The current password; lives only in memory.
    const QString &Password() const { return FPassword; }
    bool HasPassword() const { return !FPassword.isEmpty(); }

    int Execute(const QString &Sql, const TDbParams &Params = {});
    TDbRows Query(const QString &Sql, const TDbParams &Params = {});
    // The first cell of the first row, Null when there is no row.
    TDbValue QueryValue(const QString &Sql, const TDbParams &Params = {});
    qint64 LastInsertId() const;
    // Changes with every change of the data or the schema, by this connection or a committed one of another:
    // equal stamps mean that a query would read what it read before.
    struct TChangeStamp
    {
        qint64 DataVersion = -1;
        qint64 SchemaVersion = -1;
        qint64 TotalChanges = -1;
        bool operator==(const TChangeStamp &) const = default;
    };
    TChangeStamp ChangeStamp();
    bool InTransaction() const;

    bool TableExists(const QString &TableName);
    void CreateTable(const TTableDef &Table);
    void DropTable(const QString &TableName);
    // The table's columns (in their stored order) and its indexes, as created by CreateTable.
    TTableDef ReadTableDef(const QString &TableName);
    QList<TColumnDef> ListColumns(const QString &TableName) { return ReadTableDef(TableName).Columns; }
    // Gives the table the columns and indexes of Table (same name), keeping every row: the values of the
    // columns present in both stay, new columns are Null, dropped columns go. All or nothing: one
    // transaction; a value the new definition refuses (too long, not a date) fails the whole change.
    void RestructureTable(const TTableDef &Table);

    // Writes a complete, consistent copy of the database into FileName (overwritten), encrypted with
    // Password or plain when it is empty.
    void ExportTo(const QString &FileName, const QString &Password);
    // Sets, replaces (NewPassword not empty) or removes (empty) the password with all data kept. The data
    // is exported into a new file beside the database, synced, and renamed over the old file, so that a
    // crash at any moment leaves either the old or the new file complete. On failure the database stays
    // as it was, with its old password, and open.
    void ChangePassword(const QString &NewPassword);

    // The journal and sync settings in force, for checks.
    QString JournalMode();
    int SynchronousLevel();

    sqlite3 *Handle() const;
    [[noreturn]] void RaiseError(const QString &Context, int Code) const;

private:
    // Opens the file with the password and reads from it; false when the engine says the password is
    // wrong (or the file is no database).
    bool TryOpen(const QString &FileName, const QString &Password, bool Create);
    void Configure();

    friend class TDbStatement;
    friend class TDbConnectionLock;
    // The prepared statements kept for reuse, most recently returned first.
    sqlite3_stmt *TakeStatement(const QString &Sql);
    void KeepStatement(const QString &Sql, sqlite3_stmt *Statement);
    void ClearStatements();

    static constexpr std::size_t MaxKeptStatements = 48;

    sqlite3 *FHandle = nullptr;
    QString FFileName;
    QString FPassword;
    std::mutex FStatementsMutex;
    std::vector<std::pair<QString, sqlite3_stmt *>> FStatements;
};

// Holds the connection's own mutex for a run of calls on one thread. The engine takes that mutex in every
// call (reading one value of a row included); held around a loop, each of those becomes a cheap nested
// entry. Other threads using the connection wait meanwhile.
class TDbConnectionLock
{
public:
    explicit TDbConnectionLock(TDatabase &Database);
    ~TDbConnectionLock();
    TDbConnectionLock(const TDbConnectionLock &) = delete;
    TDbConnectionLock &operator=(const TDbConnectionLock &) = delete;

private:
    sqlite3_mutex *FMutex = nullptr;
};

// A transaction for as long as the guard lives: committed by Commit(), rolled back otherwise. Inside
// another transaction it is a savepoint, so guards nest. An outermost transaction takes the write lock at
// once, so two instances never deadlock upgrading a read lock.
class TDbTransaction
{
public:
    explicit TDbTransaction(TDatabase &Database);
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction &) = delete;
    TDbTransaction &operator=(const TDbTransaction &) = delete;

    void Commit();

private:
    TDatabase &FDatabase;
    QString FSavepoint;
    bool FDone = false;
};
