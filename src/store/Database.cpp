/*
 * Wraps one SQLite connection, built with the SQLCipher codec, as TDatabase, which opens it with
 * an optional key, switches it to WAL with full syncing and registers the filter functions. SQL
 * runs through TDbStatement, which prepares exactly one statement or takes one from the database's
 * list of kept statements, and gives a cached statement back to that list when it is destroyed.
 * Engine failures become EDatabaseError with the extended result code. TDbTransaction begins an
 * immediate transaction, or a savepoint when one is already open, and rolls back unless Commit
 * ran. Schema work reads and rebuilds table definitions; ExportTo and ChangePassword write an
 * encrypted copy and put it in place of the file.
 */
#include "store/Database.h"

#include "core/Platform.h"
#include "store/DatabaseError.h"
#include "store/FilterCompiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// The Debian package declares sqlite3_key and sqlite3_rekey only for codec builds.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString EngineMessage(sqlite3 *Handle)
{
    // A null handle means the open could not even allocate a connection, so no engine message
    // exists.
    return Handle ? QString::fromUtf8(sqlite3_errmsg(Handle)) : u"out of memory"_s;
}

// Flushes a file or folder to the disk; the rename of a new database file is durable only after both the
// file and its folder were synced.
bool SyncPath(const QString &Path, bool Folder)
{
    // A folder can only be opened read-only, and fsync works on that descriptor too.
    const int Descriptor = ::open(QFile::encodeName(Path).constData(), Folder ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (Descriptor < 0)
        return false;
    const bool Ok = ::fsync(Descriptor) == 0;
    ::close(Descriptor);
    return Ok;
}

void RemoveDatabaseFiles(const QString &FileName)
{
    // Missing files are simply not removed; the WAL and shared-memory files go along with the
    // database.
    QFile::remove(FileName);
    QFile::remove(FileName + u"-wal"_s);
    QFile::remove(FileName + u"-shm"_s);
}

} // namespace

bool EDatabaseError::IsNotADatabase() const
{
    // The low byte is the primary result code, so extended codes of the same kind still match.
    return (FCode & 0xff) == SQLITE_NOTADB;
}

bool EDatabaseError::IsBusy() const
{
    // Both a busy file and a locked table count as the database being in use.
    return (FCode & 0xff) == SQLITE_BUSY || (FCode & 0xff) == SQLITE_LOCKED;
}

QString DatabaseInUseMessage()
{
    return Translate("База данных открыта другой копией программы; закройте ее и повторите попытку");
}

// --- TDbRows -------------------------------------------------------------------------------------------

const TDbValue &TDbRows::Value(qsizetype Row, const QString &Column) const
{
    // Searches from the last column back, case-insensitively, so with duplicate names the last one
    // wins. An unknown column or a row outside 0..Count()-1 throws.
    qsizetype Index = Columns.size() - 1;
    while (Index >= 0 && Columns[Index].compare(Column, Qt::CaseInsensitive) != 0)
        --Index;
    if (Index < 0)
        throw EDatabaseError(u"Field '"_s + Column + u"' not found"_s);
    if (Row < 0 || Row >= Count())
        throw EDatabaseError(u"Row "_s + QString::number(Row) + u" out of range"_s);
    return Rows[size_t(Row)][size_t(Index)];
}

// --- TDbStatement --------------------------------------------------------------------------------------

TDbStatement::TDbStatement(TDatabase &Database, const QString &Sql, bool Cached)
    : FDatabase(Database)
{
    if (!Database.IsOpen())
        throw EDatabaseError(u"Database is not open"_s);
    // A cached statement records its SQL in FSql; the destructor gives back any statement whose
    // FSql is set and finalizes the rest.
    if (Cached) {
        FStatement = Database.TakeStatement(Sql);
        if (FStatement) {
            FSql = Sql;
            return;
        }
    }
    const QByteArray Utf8 = Sql.toUtf8();
    const char *Tail = nullptr;
    // The byte length is passed, so the text needs no terminating zero.
    const int Code = sqlite3_prepare_v2(Database.Handle(), Utf8.constData(), int(Utf8.size()), &FStatement, &Tail);
    if (Code != SQLITE_OK)
        Database.RaiseError(Sql, Code);
    // A second statement would be dropped without a word; refuse it instead.
    if (Tail && !QByteArray(Tail).trimmed().isEmpty()) {
        // The prepared first statement is finalized before the throw, since no destructor will run
        // for it.
        sqlite3_finalize(FStatement);
        throw EDatabaseError(u"Only one statement may be run at a time ("_s + Sql + u")"_s);
    }
    if (Cached)
        FSql = Sql;
}

TDbStatement::~TDbStatement()
{
    if (FSql.isEmpty())
        sqlite3_finalize(FStatement);
    else
        FDatabase.KeepStatement(FSql, FStatement);
}

void TDbStatement::Bind(int Position, const TDbValue &Value)
{
    int Code = SQLITE_OK;
    const auto &Storage = Value.Storage();
    // Null is checked before the stored type, and a bool is bound as 0 or 1.
    if (Value.IsNull())
        Code = sqlite3_bind_null(FStatement, Position);
    else if (const qint64 *Int = std::get_if<qint64>(&Storage))
        Code = sqlite3_bind_int64(FStatement, Position, *Int);
    else if (const double *Double = std::get_if<double>(&Storage))
        Code = sqlite3_bind_double(FStatement, Position, *Double);
    else if (const bool *Bool = std::get_if<bool>(&Storage))
        Code = sqlite3_bind_int(FStatement, Position, *Bool ? 1 : 0);
    else {
        // Texts, dates and times; an invalid date or time is an empty cell.
        const QDate *Date = std::get_if<QDate>(&Storage);
        const QTime *Time = std::get_if<QTime>(&Storage);
        if ((Date && !Date->isValid()) || (Time && !Time->isValid()))
            Code = sqlite3_bind_null(FStatement, Position);
        else {
            const QByteArray Utf8 = Value.ToString().toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the text, as Utf8 is gone at the end of this
            // block.
            Code = sqlite3_bind_text(FStatement, Position, Utf8.constData(), int(Utf8.size()), SQLITE_TRANSIENT);
        }
    }
    if (Code != SQLITE_OK)
        FDatabase.RaiseError(u"Parameter "_s + QString::number(Position), Code);
}

void TDbStatement::Bind(const QString &Name, const TDbValue &Value)
{
    // The name includes its prefix, as in ":Name"; the engine returns 0 for a name the statement
    // lacks.
    const int Position = sqlite3_bind_parameter_index(FStatement, Name.toUtf8().constData());
    if (Position == 0)
        throw EDatabaseError(u"Parameter '"_s + Name + u"' not found"_s);
    Bind(Position, Value);
}

void TDbStatement::Bind(const TDbParams &Params)
{
    for (const auto &[Name, Value] : Params)
        Bind(Name, Value);
}

int TDbStatement::Execute()
{
    // Steps past any rows the statement yields, then resets it so it can run again with the same
    // bindings. It returns the rows changed by the connection's last statement.
    int Code;
    while ((Code = sqlite3_step(FStatement)) == SQLITE_ROW) {
    }
    sqlite3_reset(FStatement);
    if (Code != SQLITE_DONE)
        FDatabase.RaiseError(QString::fromUtf8(sqlite3_sql(FStatement)), Code);
    return sqlite3_changes(FDatabase.Handle());
}

TDbRows TDbStatement::Query()
{
    TDbRows Result;
    const int Columns = ColumnCount();
    for (int I = 0; I < Columns; ++I)
        Result.Columns.append(QString::fromUtf8(sqlite3_column_name(FStatement, I)));
    // Step resets the statement after the last row or on an error, so Query leaves it ready to run
    // again.
    while (Step()) {
        std::vector<TDbValue> Row;
        Row.reserve(size_t(Columns));
        for (int I = 0; I < Columns; ++I)
            Row.push_back(ColumnValue(I));
        Result.Rows.push_back(std::move(Row));
    }
    return Result;
}

bool TDbStatement::Step()
{
    const int Code = sqlite3_step(FStatement);
    if (Code == SQLITE_ROW)
        return true;
    sqlite3_reset(FStatement);
    if (Code != SQLITE_DONE)
        FDatabase.RaiseError(QString::fromUtf8(sqlite3_sql(FStatement)), Code);
    return false;
}

int TDbStatement::ColumnCount() const
{
    return sqlite3_column_count(FStatement);
}

TDbValue TDbStatement::ColumnValue(int Column) const
{
    // Blobs fall into the default case and are read as text.
    switch (sqlite3_column_type(FStatement, Column)) {
    case SQLITE_INTEGER:
        return TDbValue(qint64(sqlite3_column_int64(FStatement, Column)));
    case SQLITE_FLOAT:
        return TDbValue(sqlite3_column_double(FStatement, Column));
    case SQLITE_NULL:
        return {};
    default: {
        const auto *Text = reinterpret_cast<const char *>(sqlite3_column_text(FStatement, Column));
        return TDbValue(QString::fromUtf8(Text, sqlite3_column_bytes(FStatement, Column)));
    }
    }
}

qint64 TDbStatement::ColumnInt64(int Column) const
{
    return qint64(sqlite3_column_int64(FStatement, Column));
}

std::vector<qint64> TDbStatement::QueryIntegers()
{
    // Holds the connection's mutex for the whole loop, so calls from other threads on this
    // connection cannot run between its steps.
    const TDbConnectionLock Lock(FDatabase);
    std::vector<qint64> Result;
    int Code;
    while ((Code = sqlite3_step(FStatement)) == SQLITE_ROW)
        Result.push_back(qint64(sqlite3_column_int64(FStatement, 0)));
    sqlite3_reset(FStatement);
    if (Code != SQLITE_DONE)
        FDatabase.RaiseError(QString::fromUtf8(sqlite3_sql(FStatement)), Code);
    return Result;
}

void TDbStatement::Reset()
{
    // Unlike the reset in Execute and Step, this also drops the bound values.
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
}

// --- TDatabase -----------------------------------------------------------------------------------------

TDatabase::~TDatabase()
{
    Close();
}

sqlite3 *TDatabase::Handle() const
{
    return FHandle;
}

void TDatabase::RaiseError(const QString &Context, int Code) const
{
    // The extended code is used only when its low byte matches Code. Example: Code 19
    // (SQLITE_CONSTRAINT) with extended 2067 (SQLITE_CONSTRAINT_UNIQUE) keeps 2067. An extended
    // code left over from another call has a different low byte, and then Code is kept.
    const int Extended = FHandle ? sqlite3_extended_errcode(FHandle) : Code;
    // The statement travels with the error for the log; the person sees the engine's message alone. Nothing
    // is logged here: many errors are expected and handled (a duplicate phone in a bulk insert).
    throw EDatabaseError(EngineMessage(FHandle), (Extended & 0xff) == (Code & 0xff) ? Extended : Code, Context);
}

bool TDatabase::TryOpen(const QString &FileName, const QString &Password, bool Create)
{
    sqlite3 *Handle = nullptr;
    // FULLMUTEX lets several threads share the connection. CREATE is added only for Create, so
    // opening a missing file never makes an empty database.
    const int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (Create ? SQLITE_OPEN_CREATE : 0);
    int Code = sqlite3_open_v2(QFile::encodeName(FileName).constData(), &Handle, Flags, nullptr);
    const auto Fail = [&](int FailCode) {
        const QString Message = EngineMessage(Handle);
        sqlite3_close_v2(Handle);
        throw EDatabaseError(Translate("Не удалось открыть базу данных: %1 (%2)").arg(Message, FileName), FailCode);
    };
    if (Code != SQLITE_OK)
        Fail(Code);
    sqlite3_busy_timeout(Handle, BusyTimeoutMs);
    // An empty password sets no key, which opens an unencrypted file.
    if (!Password.isEmpty()) {
        const QByteArray Key = Password.toUtf8();
        if ((Code = sqlite3_key(Handle, Key.constData(), int(Key.size()))) != SQLITE_OK)
            Fail(Code);
    }
    // The key is checked only when the first page is read.
    Code = sqlite3_exec(Handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // A wrong or missing key returns false so that Open can ask for another password; every other
    // failure throws.
    if (Code == SQLITE_NOTADB) {
        sqlite3_close_v2(Handle);
        return false;
    }
    if (Code != SQLITE_OK)
        Fail(Code);
    // The handle is stored before Configure, which runs its statements through it. If Configure
    // fails, the connection is closed again and the error passed on.
    FHandle = Handle;
    FFileName = FileName;
    FPassword = Password;
    try {
        Configure();
    } catch (...) {
        Close();
        throw;
    }
    return true;
}

void TDatabase::Configure()
{
    Query(u"PRAGMA journal_mode=WAL"_s);
    Execute(u"PRAGMA synchronous=FULL"_s);
    // Compiled contact filters call these on every connection, also after a reopen.
    RegisterFilterFunctions(*this);
}

void TDatabase::Open(const QString &FileName, const QString &Password, const TPasswordCallback &PasswordCallback)
{
    Close();
    if (!QFileInfo(FileName).isFile())
        throw EDatabaseError(Translate("Файл базы данных не найден: %1").arg(FileName), SQLITE_CANTOPEN);
    QString Current = Password;
    bool First = true;
    // Each failed key asks the callback. The reason is Required only on the first try with an
    // empty password, and Wrong after that; Retry loops with the new password.
    while (!TryOpen(FileName, Current, false)) {
        const QString Reason = u"file is encrypted or is not a database ("_s + FileName + u")"_s;
        if (!PasswordCallback)
            throw EDatabaseError(Translate("Не удалось открыть базу данных: %1").arg(Reason), SQLITE_NOTADB);
        const TPasswordAnswer Answer =
            PasswordCallback(First && Current.isEmpty() ? TPasswordReason::Required : TPasswordReason::Wrong);
        First = false;
        switch (Answer.Action) {
        case TPasswordAnswer::Retry:
            Current = Answer.Password;
            break;
        case TPasswordAnswer::Cancel:
            throw EDatabaseError(Translate("Открытие базы данных отменено: %1").arg(Reason), SQLITE_NOTADB);
        case TPasswordAnswer::CreateNew:
            // The files are deleted and the open still fails, leaving the caller to create a new
            // database.
            RemoveDatabaseFiles(FileName);
            throw EDatabaseError(Translate("База данных удалена для создания новой: %1").arg(FileName), SQLITE_NOTADB);
        }
    }
}

void TDatabase::Create(const QString &FileName, const QString &Password)
{
    Close();
    const QFileInfo Info(FileName);
    if (Info.exists())
        throw EDatabaseError(Translate("Файл базы данных уже существует: %1").arg(FileName), SQLITE_CANTOPEN);
    // Checked before mkpath, so only a folder this call makes gets the owner-only permissions, and
    // only the file's own folder.
    const bool NewFolder = !Info.absoluteDir().exists();
    if (!QDir().mkpath(Info.absolutePath()))
        throw EDatabaseError(Translate("Не удалось создать папку: %1").arg(Info.absolutePath()), SQLITE_CANTOPEN);
    // The contacts are private: a folder made for them and the file itself are their owner's only (the
    // engine gives its log files the database file's permissions).
    if (NewFolder)
        QFile::setPermissions(Info.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!TryOpen(FileName, Password, true))
        throw EDatabaseError(Translate("Не удалось создать базу данных: %1").arg(FileName), SQLITE_NOTADB);
    // Set after the engine has written the file, to owner read and write only.
    QFile::setPermissions(FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

sqlite3_stmt *TDatabase::TakeStatement(const QString &Sql)
{
    // The statement leaves the list when taken, so two live TDbStatement objects never share one
    // handle.
    std::lock_guard Guard(FStatementsMutex);
    for (auto It = FStatements.begin(); It != FStatements.end(); ++It)
        if (It->first == Sql) {
            sqlite3_stmt *Statement = It->second;
            FStatements.erase(It);
            return Statement;
        }
    return nullptr;
}

void TDatabase::KeepStatement(const QString &Sql, sqlite3_stmt *Statement)
{
    // A statement left in the middle of its rows would hold a read transaction open.
    sqlite3_reset(Statement);
    sqlite3_clear_bindings(Statement);
    std::lock_guard Guard(FStatementsMutex);
    // A statement whose SQL is already kept, or one returned after Close, is finalized instead of
    // kept.
    const bool Known =
        std::any_of(FStatements.begin(), FStatements.end(), [&Sql](const auto &Kept) { return Kept.first == Sql; });
    if (Known || !FHandle) {
        sqlite3_finalize(Statement);
        return;
    }
    // The list is ordered by how recently statements came back. Beyond MaxKeptStatements, the one
    // returned longest ago is finalized.
    FStatements.insert(FStatements.begin(), {Sql, Statement});
    if (FStatements.size() > MaxKeptStatements) {
        sqlite3_finalize(FStatements.back().second);
        FStatements.pop_back();
    }
}

void TDatabase::ClearStatements()
{
    std::lock_guard Guard(FStatementsMutex);
    // Runs before sqlite3_close_v2, which would otherwise wait to close until every statement is
    // finalized.
    for (const auto &Kept : FStatements)
        sqlite3_finalize(Kept.second);
    FStatements.clear();
}

TDatabase::TChangeStamp TDatabase::ChangeStamp()
{
    TChangeStamp Stamp;
    // data_version changes when another connection commits, schema_version on any schema change,
    // and total_changes counts this connection's own changes.
    Stamp.DataVersion = QueryValue(u"PRAGMA data_version"_s).ToInt64();
    Stamp.SchemaVersion = QueryValue(u"PRAGMA schema_version"_s).ToInt64();
    Stamp.TotalChanges = FHandle ? sqlite3_total_changes(FHandle) : -1;
    return Stamp;
}

void TDatabase::Close()
{
    ClearStatements();
    if (FHandle) {
        sqlite3_close_v2(FHandle);
        FHandle = nullptr;
    }
}

int TDatabase::Execute(const QString &Sql, const TDbParams &Params)
{
    TDbStatement Statement(*this, Sql);
    Statement.Bind(Params);
    return Statement.Execute();
}

TDbRows TDatabase::Query(const QString &Sql, const TDbParams &Params)
{
    TDbStatement Statement(*this, Sql);
    Statement.Bind(Params);
    return Statement.Query();
}

TDbValue TDatabase::QueryValue(const QString &Sql, const TDbParams &Params)
{
    TDbRows Rows = Query(Sql, Params);
    // Null when the query returns no row or no column.
    if (Rows.Rows.empty() || Rows.Rows.front().empty())
        return {};
    return Rows.Rows.front().front();
}

qint64 TDatabase::LastInsertId() const
{
    return FHandle ? sqlite3_last_insert_rowid(FHandle) : 0;
}

bool TDatabase::InTransaction() const
{
    // The engine leaves autocommit mode while a transaction is open.
    return FHandle && sqlite3_get_autocommit(FHandle) == 0;
}

bool TDatabase::TableExists(const QString &TableName)
{
    // NOCASE matches names the way the engine itself compares table names.
    return !QueryValue(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :Name COLLATE NOCASE"_s,
                       {{u":Name"_s, TableName}})
                .IsNull();
}

void TDatabase::CreateTable(const TTableDef &Table)
{
    // When called inside another transaction, such as an import, this becomes a savepoint in it.
    TDbTransaction Transaction(*this);
    Execute(CreateTableSql(Table));
    for (const TIndexDef &Index : Table.Indexes)
        Execute(CreateIndexSql(Table.Name, Index));
    Transaction.Commit();
}

void TDatabase::DropTable(const QString &TableName)
{
    Execute(u"DROP TABLE "_s + QuoteIdentifier(TableName));
}

TTableDef TDatabase::ReadTableDef(const QString &TableName)
{
    if (!TableExists(TableName))
        throw EDatabaseError(u"Table "_s + TableName + u" does not exist"_s);
    TTableDef Table;
    Table.Name = TableName;
    const TDbRows Columns = Query(u"PRAGMA table_info("_s + QuoteIdentifier(TableName) + u")"_s);
    for (qsizetype I = 0; I < Columns.Count(); ++I)
        Table.Columns.append(
            ColumnFromDeclaration(Columns.Value(I, u"name"_s).ToString(), Columns.Value(I, u"type"_s).ToString(),
                                  Columns.Value(I, u"pk"_s).ToInt64() != 0, Columns.Value(I, u"notnull"_s).ToBool()));
    const TDbRows Indexes = Query(u"PRAGMA index_list("_s + QuoteIdentifier(TableName) + u")"_s);
    // PhysicalIndexName with an empty name gives the prefix that this table's index names carry;
    // stripping it leaves the logical name.
    const QString Prefix = PhysicalIndexName(TableName, QString());
    for (qsizetype I = Indexes.Count() - 1; I >= 0; --I) { // the engine lists the newest index first
        if (Indexes.Value(I, u"origin"_s).ToString() != u"c"_s)
            continue; // the engine's own indexes (primary key, UNIQUE constraints)
        const QString Physical = Indexes.Value(I, u"name"_s).ToString();
        TIndexDef Index;
        Index.Name = Physical.startsWith(Prefix, Qt::CaseInsensitive) ? Physical.mid(Prefix.size()) : Physical;
        Index.Unique = Indexes.Value(I, u"unique"_s).ToBool();
        const TDbRows IndexColumns = Query(u"PRAGMA index_info("_s + QuoteIdentifier(Physical) + u")"_s);
        for (qsizetype J = 0; J < IndexColumns.Count(); ++J)
            Index.Columns.append(IndexColumns.Value(J, u"name"_s).ToString());
        Table.Indexes.append(Index);
    }
    return Table;
}

void TDatabase::RestructureTable(const TTableDef &Table)
{
    // Builds the new layout under a temporary name and copies the columns both layouts share, by
    // name. It then drops the old table, renames the new one, restores the sequence and recreates
    // the indexes, all in one transaction.
    TDbTransaction Transaction(*this);
    const TTableDef Old = ReadTableDef(Table.Name);
    const QString Temporary = Table.Name + u"_restructured"_s;
    // The identities handed out so far, so that the rebuilt table never hands out a deleted row's again.
    const auto IsAutoInc = [](const TColumnDef &Column) { return Column.Type == TColumnType::AutoInc; };
    // Read before the drop, since dropping the table also removes its row in sqlite_sequence.
    const TDbValue Sequence =
        std::any_of(Old.Columns.begin(), Old.Columns.end(), IsAutoInc)
            ? QueryValue(u"SELECT seq FROM sqlite_sequence WHERE name = :Name"_s, {{u":Name"_s, Old.Name}})
            : TDbValue();
    Execute(CreateTableSql(Table, Temporary));
    QStringList Common;
    for (const TColumnDef &Column : Table.Columns)
        if (Old.HasColumn(Column.Name))
            Common.append(QuoteIdentifier(Column.Name));
    if (!Common.isEmpty()) {
        const QString List = Common.join(u", "_s);
        Execute(u"INSERT INTO "_s + QuoteIdentifier(Temporary) + u" ("_s + List + u") SELECT "_s + List + u" FROM "_s +
                QuoteIdentifier(Table.Name));
    }
    DropTable(Table.Name);
    Execute(u"ALTER TABLE "_s + QuoteIdentifier(Temporary) + u" RENAME TO "_s + QuoteIdentifier(Table.Name));
    if (std::any_of(Table.Columns.begin(), Table.Columns.end(), IsAutoInc) && !Sequence.IsNull()) {
        const TDbParams Params{{u":Name"_s, Table.Name}, {u":Seq"_s, Sequence}};
        // max keeps whichever value is higher; when no row is updated, the row is inserted.
        if (Execute(u"UPDATE sqlite_sequence SET seq = max(seq, :Seq) WHERE name = :Name"_s, Params) == 0)
            Execute(u"INSERT INTO sqlite_sequence (name, seq) VALUES (:Name, :Seq)"_s, Params);
    }
    // Created after the rename, so the indexes carry the final table name.
    for (const TIndexDef &Index : Table.Indexes)
        Execute(CreateIndexSql(Table.Name, Index));
    Transaction.Commit();
}

void TDatabase::ExportTo(const QString &FileName, const QString &Password)
{
    // The engine does not allow ATTACH inside a transaction.
    if (InTransaction())
        throw EDatabaseError(u"Cannot copy the database inside a transaction"_s);
    RemoveDatabaseFiles(FileName);
    // The connection may not create files (an open must never make an empty database of a missing file),
    // and an attached file inherits that; an empty file counts as a new database.
    if (QFile Empty(FileName); !Empty.open(QIODevice::WriteOnly))
        throw EDatabaseError(Translate("Не удалось создать файл: %1").arg(FileName), SQLITE_CANTOPEN);
    // A copy holds the same private contacts: readable by its owner only, before anything is in it.
    QFile::setPermissions(FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The KEY parameter sets the copy's password, and sqlcipher_export copies the schema and data
    // into the attached file.
    Execute(u"ATTACH DATABASE :File AS pelicast_export KEY :Key"_s, {{u":File"_s, FileName}, {u":Key"_s, Password}});
    try {
        Query(u"SELECT sqlcipher_export('pelicast_export')"_s);
    } catch (...) {
        // A failed detach is ignored, so the export's own error is the one passed on after the
        // partial file is removed.
        try {
            Execute(u"DETACH DATABASE pelicast_export"_s);
        } catch (...) {
        }
        RemoveDatabaseFiles(FileName);
        throw;
    }
    Execute(u"DETACH DATABASE pelicast_export"_s);
    // The copy is synced before ChangePassword renames it over the database.
    if (!SyncPath(FileName, false))
        throw EDatabaseError(Translate("Не удалось записать файл: %1").arg(FileName));
}

void TDatabase::ChangePassword(const QString &NewPassword)
{
    if (!IsOpen())
        throw EDatabaseError(u"Database is not open"_s);
    // Taken before Close clears the connection, so Restore can reopen the old file with its old
    // password.
    const QString FileName = FFileName;
    const QString OldPassword = FPassword;
    const QString NewFile = FileName + u".new"_s;
    ExportTo(NewFile, NewPassword);
    Close();
    // Removes the new copy and reopens the old file before throwing, leaving the database as it
    // was.
    const auto Restore = [&](const QString &Message, int Code) {
        RemoveDatabaseFiles(NewFile);
        TryOpen(FileName, OldPassword, false);
        throw EDatabaseError(Message, Code);
    };
    // The last connection to close removes the log; one left means another instance has the file open,
    // and replacing the file under it would make it write into a file that is gone.
    if (QFile::exists(FileName + u"-wal"_s))
        Restore(DatabaseInUseMessage(), SQLITE_BUSY);
    // On POSIX, rename replaces the old file in one step.
    if (std::rename(QFile::encodeName(NewFile).constData(), QFile::encodeName(FileName).constData()) != 0)
        Restore(Translate("Не удалось заменить файл базы данных: %1").arg(FileName), SQLITE_CANTOPEN);
    // Makes the rename durable; a failure here is not reported.
    SyncPath(QFileInfo(FileName).absolutePath(), true);
    if (!TryOpen(FileName, NewPassword, false))
        throw EDatabaseError(Translate("Не удалось открыть базу данных: %1").arg(FileName), SQLITE_NOTADB);
}

QString TDatabase::JournalMode()
{
    return QueryValue(u"PRAGMA journal_mode"_s).ToString();
}

int TDatabase::SynchronousLevel()
{
    return QueryValue(u"PRAGMA synchronous"_s).ToInteger();
}

// --- TDbTransaction ------------------------------------------------------------------------------------

TDbTransaction::TDbTransaction(TDatabase &Database)
    : FDatabase(Database)
{
    // Shared by all transactions, so nested savepoints from any thread get distinct names.
    static std::atomic<int> Counter{0};
    if (Database.InTransaction()) {
        FSavepoint = u"pelicast_savepoint_"_s + QString::number(++Counter);
        Database.Execute(u"SAVEPOINT "_s + FSavepoint);
    } else
        Database.Execute(u"BEGIN IMMEDIATE"_s);
}

TDbTransaction::~TDbTransaction()
{
    // Commit sets FDone; otherwise everything is rolled back. For a savepoint, ROLLBACK TO undoes
    // its changes and RELEASE removes it, leaving the outer transaction running.
    if (FDone)
        return;
    try {
        if (FSavepoint.isEmpty())
            FDatabase.Execute(u"ROLLBACK"_s);
        else {
            FDatabase.Execute(u"ROLLBACK TO "_s + FSavepoint);
            FDatabase.Execute(u"RELEASE "_s + FSavepoint);
        }
    } catch (...) {
        // A failed rollback leaves nothing to do: the engine rolls back on its own when it must.
    }
}

void TDbTransaction::Commit()
{
    // For a savepoint, RELEASE merges its changes into the outer transaction, which still has to
    // commit.
    FDatabase.Execute(FSavepoint.isEmpty() ? u"COMMIT"_s : u"RELEASE "_s + FSavepoint);
    FDone = true;
}

TDbConnectionLock::TDbConnectionLock(TDatabase &Database)
    : FMutex(Database.Handle() ? sqlite3_db_mutex(Database.Handle()) : nullptr)
{
    if (FMutex)
        sqlite3_mutex_enter(FMutex);
}

TDbConnectionLock::~TDbConnectionLock()
{
    if (FMutex)
        sqlite3_mutex_leave(FMutex);
}
