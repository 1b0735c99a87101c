/*
 * Opens the store at start-up, brings older schemas up to CurrentSchemaVersion and creates the
 * tables and registrations a database needs. OpenDatabase either upgrades a file it opened or
 * creates a new one and stamps it with the version. UpgradeDatabase backs up the file, then in one
 * transaction adds PacketID to Tables, restructures Customers and every registered group table,
 * registers the black list and writes the version. EnsureTables and RegisterBlackList keep Tables
 * consistent: each group table gets one row there, under a group name found by trying numbered
 * names until one is free. WriteSchemaVersion and RegisterBlackList open their own TDbTransaction,
 * even though they are also called inside the transactions of UpgradeDatabase and EnsureTables.
 */
#include "store/Schema.h"

#include "core/Folders.h"
#include "core/Platform.h"
#include "store/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace {

// The column name is quoted as an identifier and the value is bound. A non-null result means at
// least one row matches.
bool TablesHasRow(TDatabase &Database, const QString &Column, const QString &Value)
{
    return !Database
                .QueryValue(u"SELECT 1 FROM Tables WHERE "_s + QuoteIdentifier(Column) + u" = :Value LIMIT 1"_s,
                            {{u":Value"_s, Value}})
                .IsNull();
}

// Only TableName and GroupName are set. Both have unique indexes (TablesTableDef), so callers find
// a free group name before inserting.
void AddGroupRow(TDatabase &Database, const QString &TableName, const QString &GroupName)
{
    Database.Execute(u"INSERT INTO Tables (TableName, GroupName) VALUES (:TableName, :GroupName)"_s,
                     {{u":TableName"_s, TableName}, {u":GroupName"_s, GroupName}});
}

} // namespace

QString BlackListGroupName()
{
    return Translate("Черный список");
}

bool OpenDatabase(TDatabase &Database, const TPasswordCallback &PasswordCallback, const QString &FileName)
{
    // An empty name from GetDatabaseFileName means no data folder, which is reported by throwing
    // rather than by returning false.
    const QString File = FileName.isEmpty() ? GetDatabaseFileName() : FileName;
    if (File.isEmpty())
        throw EDatabaseError(Translate("Не найдена папка данных"));
    if (QFileInfo::exists(File)) {
        try {
            Database.Open(File, QString(), PasswordCallback);
        } catch (const Exception &) {
            // Gone means the user chose to start with a new database; anything else ends the program.
            if (QFileInfo::exists(File))
                return false;
        }
    }
    // A file opened above is upgraded. A file that never existed, or vanished while the password
    // was asked, is created here and needs no upgrade.
    if (Database.IsOpen())
        UpgradeDatabase(Database);
    else {
        Database.Create(File);
        // Only System is made here; the contact tables are left to EnsureTables.
        WriteSchemaVersion(Database);
    }
    return true;
}

int ReadSchemaVersion(TDatabase &Database)
{
    // A database without System is treated as version 1. An empty System or a failing read gives
    // 0, which never equals CurrentSchemaVersion (5), so an upgrade runs.
    if (!Database.TableExists(StoreTables::System))
        return 1;
    try {
        const TDbValue Version = Database.QueryValue(u"SELECT Version FROM System ORDER BY rowid LIMIT 1"_s);
        return Version.IsNull() ? 0 : Version.ToInteger();
    } catch (const Exception &) {
        return 0;
    }
}

void UpgradeDatabase(TDatabase &Database)
{
    // Any other version, higher ones included, goes through the upgrade. For example, version 3 is
    // backed up and upgraded.
    if (ReadSchemaVersion(Database) == CurrentSchemaVersion)
        return;
    // The backup is written before the transaction starts, so a failed upgrade leaves both the
    // untouched database and its copy.
    BackupDatabase(Database);
    TDbTransaction Transaction(Database);
    UpgradeTablesTable(Database);
    // Customers is upgraded by name first, and the loop may meet it again as a registered table.
    // The second call changes nothing, because the dropped columns are gone and the added ones
    // exist.
    UpgradeGroupTable(Database, StoreTables::Customers);
    const TDbRows Groups = Database.Query(u"SELECT TableName FROM Tables ORDER BY ID"_s);
    for (qsizetype I = 0; I < Groups.Count(); ++I)
        UpgradeGroupTable(Database, Groups.Value(I, u"TableName"_s).ToString());
    RegisterBlackList(Database);
    WriteSchemaVersion(Database);
    Transaction.Commit();
}

QString BackupDatabase(TDatabase &Database)
{
    const QFileInfo Info(Database.FileName());
    // completeBaseName drops only the last extension: "a.b.db" becomes "a.b" + "bak" + a number
    // from 0 to 2147483646.
    const QString Name = Info.dir().filePath(Info.completeBaseName() + u"bak"_s +
                                             QString::number(QRandomGenerator::global()->bounded(2147483647)));
    // A copy through the engine includes what other instances still hold in the write-ahead log.
    Database.ExportTo(Name, Database.Password());
    return Name;
}

void UpgradeTablesTable(TDatabase &Database)
{
    TTableDef Table = Database.ReadTableDef(StoreTables::Tables);
    if (Table.HasColumn(u"PacketID"_s))
        return;
    // The new column is Text of size 36. RestructureTable rebuilds the table from the extended
    // definition.
    Table.AddColumn(u"PacketID"_s, TColumnType::Text, 36);
    Database.RestructureTable(Table);
}

void UpgradeGroupTable(TDatabase &Database, const QString &TableName)
{
    if (!Database.TableExists(TableName))
        return;
    TTableDef Table = Database.ReadTableDef(TableName);
    bool Changed = Table.RemoveColumn(u"DeliveredDate"_s);
    // RemoveColumn is placed before "||" so it always runs; writing "Changed || RemoveColumn(...)"
    // would skip dropping DeliveredTime whenever DeliveredDate was dropped.
    Changed = Table.RemoveColumn(u"DeliveredTime"_s) || Changed;
    if (!Table.HasColumn(u"MessageIds"_s)) {
        Table.AddColumn(u"MessageIds"_s, TColumnType::Text, 100);
        Changed = true;
    }
    if (!Table.HasColumn(u"ToSend"_s)) {
        Table.AddColumn(u"ToSend"_s, TColumnType::Boolean);
        Changed = true;
    }
    if (!Changed)
        return;
    // The layout file is removed before the restructure, so it is gone even when the restructure
    // throws.
    DeleteColumnLayoutFile(Database, TableName);
    Database.RestructureTable(Table);
}

void WriteSchemaVersion(TDatabase &Database)
{
    TDbTransaction Transaction(Database);
    if (!Database.TableExists(StoreTables::System)) {
        TTableDef System{StoreTables::System, {}, {}};
        System.AddColumn(u"Version"_s, TColumnType::Integer);
        Database.CreateTable(System);
    }
    const TDbParams Version{{u":Version"_s, CurrentSchemaVersion}};
    // An empty System gets its first row. Otherwise the lowest rowid is updated, the same row
    // ReadSchemaVersion reads.
    if (Database.QueryValue(u"SELECT count(*) FROM System"_s).ToInt64() == 0)
        Database.Execute(u"INSERT INTO System (Version) VALUES (:Version)"_s, Version);
    else
        Database.Execute(u"UPDATE System SET Version = :Version WHERE rowid = (SELECT min(rowid) FROM System)"_s,
                         Version);
    Transaction.Commit();
}

bool EnsureTables(TDatabase &Database)
{
    TDbTransaction Transaction(Database);
    // Whether the database counts as new depends on Customers alone.
    const bool IsNew = !Database.TableExists(StoreTables::Customers);
    if (IsNew) {
        CreateGroupTable(Database, StoreTables::Customers);
        for (const TTableDef &Table : {TablesTableDef(), FiltersTableDef(), TemplatesTableDef()})
            if (!Database.TableExists(Table.Name)) // kept when an older database lost only its first group
                Database.CreateTable(Table);
    }
    // Checked for old databases too, so a Customers table without a registration gets one. If
    // "Группа 1" is taken, the name "Группа 2" is tried, and so on.
    if (!TablesHasRow(Database, u"TableName"_s, StoreTables::Customers)) {
        QString GroupName;
        for (int N = 1;; ++N) {
            GroupName = Translate("Группа %1").arg(N);
            if (!TablesHasRow(Database, u"GroupName"_s, GroupName))
                break;
        }
        AddGroupRow(Database, StoreTables::Customers, GroupName);
    }
    // Only a new database registers the black list here; existing ones get it through
    // UpgradeDatabase.
    if (IsNew)
        RegisterBlackList(Database);
    Transaction.Commit();
    return IsNew;
}

void RegisterBlackList(TDatabase &Database)
{
    if (TablesHasRow(Database, u"TableName"_s, StoreTables::BlackList))
        return;
    TDbTransaction Transaction(Database);
    const QString Name = BlackListGroupName();
    // The group with the lowest ID holding the name is renamed to the first free "- i". With
    // "Черный список" and "Черный список - 1" taken, the old group becomes "Черный список - 2".
    // The unique GroupName index means one pass frees the name.
    while (TablesHasRow(Database, u"GroupName"_s, Name)) {
        QString NewName;
        for (int I = 1;; ++I) {
            NewName = Name + u" - "_s + QString::number(I);
            if (!TablesHasRow(Database, u"GroupName"_s, NewName))
                break;
        }
        Database.Execute(u"UPDATE Tables SET GroupName = :NewName WHERE ID = (SELECT min(ID) FROM Tables WHERE "
                         u"GroupName = :Name)"_s,
                         {{u":NewName"_s, NewName}, {u":Name"_s, Name}});
    }
    AddGroupRow(Database, StoreTables::BlackList, Name);
    // An unregistered table of that name from an older program is kept with its rows.
    if (!Database.TableExists(StoreTables::BlackList))
        CreateGroupTable(Database, StoreTables::BlackList);
    Transaction.Commit();
}

void AddCommonColumns(TTableDef &Table, bool UniquePhone)
{
    Table.AddColumn(u"ID"_s, TColumnType::AutoInc);
    Table.AddColumn(u"Phone"_s, TColumnType::Text, 20);
    Table.AddIndex(u"idxPhone"_s, {u"Phone"_s}, UniquePhone);
    // The black-list test ignores case, so "blacklist" also gets the CreatedDate and Reason
    // columns.
    if (Table.Name.compare(StoreTables::BlackList, Qt::CaseInsensitive) == 0) {
        Table.AddColumn(u"CreatedDate"_s, TColumnType::Date);
        Table.AddColumn(u"Reason"_s, TColumnType::Text, 500);
        return;
    }
    Table.AddColumn(u"Birthday"_s, TColumnType::Date);
    Table.AddColumn(u"SentDate"_s, TColumnType::Date);
    Table.AddColumn(u"SentTime"_s, TColumnType::Time);
    Table.AddColumn(u"MessageIds"_s, TColumnType::Text, 100);
    Table.AddColumn(u"Sent"_s, TColumnType::Integer);
    Table.AddColumn(u"Delivered"_s, TColumnType::Boolean);
    Table.AddColumn(u"SendError"_s, TColumnType::Text, 75);
    Table.AddColumn(u"ComPort"_s, TColumnType::Text, 6);
    Table.AddColumn(u"ToSend"_s, TColumnType::Boolean);
}

void CreateGroupTable(TDatabase &Database, const QString &TableName)
{
    TTableDef Table{TableName, {}, {}};
    AddCommonColumns(Table, true);
    // The black list gets neither the name columns nor Notes nor the Rest columns.
    if (TableName.compare(StoreTables::BlackList, Qt::CaseInsensitive) != 0) {
        for (const QString &Name : {u"LName"_s, u"FName"_s, u"MName"_s})
            Table.AddColumn(Name, TColumnType::Text, 50);
        Table.AddColumn(u"Notes"_s, TColumnType::Text, 500);
        for (const QString &Name : {u"Rest0"_s, u"Rest1"_s, u"Rest2"_s, u"Rest3"_s})
            Table.AddColumn(Name, TColumnType::Text, 50);
    }
    Database.CreateTable(Table);
}

TTableDef TablesTableDef()
{
    TTableDef Table{StoreTables::Tables, {}, {}};
    Table.AddColumn(u"ID"_s, TColumnType::AutoInc);
    Table.AddColumn(u"GroupOrder"_s, TColumnType::Integer);
    Table.AddColumn(u"TableName"_s, TColumnType::Text, 50, true);
    Table.AddColumn(u"GroupName"_s, TColumnType::Text, 50, true);
    Table.AddColumn(u"PacketID"_s, TColumnType::Text, 36);
    // TableName and GroupName are unique, which is why group names are tried in turn before
    // inserting.
    Table.AddIndex(u"idxTableName"_s, {u"TableName"_s}, true);
    Table.AddIndex(u"idxGroupName"_s, {u"GroupName"_s}, true);
    return Table;
}

TTableDef FiltersTableDef()
{
    TTableDef Table{StoreTables::Filters, {}, {}};
    Table.AddColumn(u"Name"_s, TColumnType::Text, 500);
    Table.AddColumn(u"Expression"_s, TColumnType::Text, 500);
    Table.AddColumn(u"HumanExpression"_s, TColumnType::Text, 500);
    // This index is not unique, so the table accepts duplicate filter names.
    Table.AddIndex(u"idxName"_s, {u"Name"_s}, false);
    return Table;
}

TTableDef TemplatesTableDef()
{
    TTableDef Table{StoreTables::Templates, {}, {}};
    Table.AddColumn(u"Name"_s, TColumnType::Text, 50);
    Table.AddColumn(u"Template"_s, TColumnType::Text, 3000);
    Table.AddIndex(u"idxName"_s, {u"Name"_s}, false);
    return Table;
}

QString ColumnLayoutFileName(const TDatabase &Database, const QString &TableName)
{
    // The file is named exactly like the table, beside the database: "Table3" next to "/data/x.db"
    // gives "/data/Table3".
    return QFileInfo(Database.FileName()).absoluteDir().filePath(TableName);
}

void DeleteColumnLayoutFile(const TDatabase &Database, const QString &TableName)
{
    // The result of remove is ignored, so a missing layout file is not an error.
    QFile::remove(ColumnLayoutFileName(Database, TableName));
}
