#pragma once

#include "store/Database.h"

#include <QString>

// The tables of the contact store, the schema version with its upgrade, and the opening of the database
// at start-up. Group tables are "Customers" (the first group), "BlackList" and "Table<N>", registered in
// the table "Tables" with the group names shown to the user.

inline constexpr int CurrentSchemaVersion = 5;

namespace StoreTables {
inline const QString System = QStringLiteral("System");
inline const QString Tables = QStringLiteral("Tables");
inline const QString Filters = QStringLiteral("Filters");
inline const QString Templates = QStringLiteral("Templates");
inline const QString Customers = QStringLiteral("Customers");
inline const QString BlackList = QStringLiteral("BlackList");
} // namespace StoreTables

// The group name of the black list, "Черный список" (translated).
QString BlackListGroupName();

// Opens the database file (GetDatabaseFileName() when FileName is empty), asking PasswordCallback while
// the file is encrypted and the password is missing or wrong. An existing file is upgraded to the current
// version (with a backup first); a missing file, or one deleted through the callback's "create new", is
// created empty and stamped with the current version. False when the existing file could not be opened
// (password cancelled, not a database, locked...): the program then ends without a message. Errors of
// the upgrade or of creating the file go up.
bool OpenDatabase(TDatabase &Database, const TPasswordCallback &PasswordCallback, const QString &FileName = {});

// 1 when there is no table System, 0 when its version cannot be read, otherwise the stored version.
int ReadSchemaVersion(TDatabase &Database);
// Brings a database of any other version to the current one; nothing when it already is current.
// Takes a backup first (BackupDatabase); the changes themselves are one transaction, so a failure or a
// crash leaves the database as it was and the next start tries again.
void UpgradeDatabase(TDatabase &Database);
// Writes a copy of the database beside it: the file name without its extension, "bak" and a random
// number below 2147483647 ("Pelicastbak123"); the same password protects it. Returns the copy's name.
QString BackupDatabase(TDatabase &Database);
// Adds the column PacketID to Tables when it lacks it.
void UpgradeTablesTable(TDatabase &Database);
// Drops DeliveredDate and DeliveredTime, adds MessageIds and ToSend where missing; when anything changed,
// deletes the table's column-layout file and restructures the table keeping its rows. A table that does
// not exist is left alone.
void UpgradeGroupTable(TDatabase &Database, const QString &TableName);
// Creates System when missing and stores the current version in its one row.
void WriteSchemaVersion(TDatabase &Database);

// Creates what a new database lacks (Customers, Tables, Filters, Templates), registers the first group
// as "Группа N" and, for a new database, the black list. True when the database was new (it had no
// Customers table). Opening the views of the first group is the window's business.
bool EnsureTables(TDatabase &Database);
// Registers the black list in Tables and creates its table, unless it is registered already. A group
// that already carries the black list's name is renamed "Черный список - i" first (smallest free i).
void RegisterBlackList(TDatabase &Database);
// Creates an empty table with the standard group layout, or the black-list layout for "BlackList", with
// the unique phone index.
void CreateGroupTable(TDatabase &Database, const QString &TableName);
// Adds ID, Phone with idxPhone (unique when UniquePhone), then the status columns Birthday to ToSend, or
// CreatedDate and Reason for the black list (by the definition's table name).
void AddCommonColumns(TTableDef &Table, bool UniquePhone);

TTableDef TablesTableDef();
TTableDef FiltersTableDef();
TTableDef TemplatesTableDef();

// The column-layout file of a table: the table's name, without extension, beside the database file.
QString ColumnLayoutFileName(const TDatabase &Database, const QString &TableName);
void DeleteColumnLayoutFile(const TDatabase &Database, const QString &TableName);
