#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The column types of the contact store and how they live in the engine:
//  - AutoInc: INTEGER PRIMARY KEY AUTOINCREMENT, the row identity; rows are ordered by it (the primary
//    index "idxPrimary" of the design is this rowid, no separate index is built);
//  - Integer (32-bit, checked) and BigInt (64-bit): INTEGER / BIGINT;
//  - Float: FLOAT (a double);
//  - Boolean: BOOLEAN holding 1, 0 or Null;
//  - Date: DATE holding the text "yyyy-MM-dd"; Time: TIME holding "hh:mm:ss" (both sort and compare as
//    text the way they do as dates and times);
//  - Text: VARCHAR(n); at most n characters.
// Every rule is a named CHECK constraint in the table itself, so a wrong value is refused whoever writes
// it (another program instance, a bulk SQL statement); the constraint names are what the error text shows:
// "size of <column>", "date format of <column>", "time format of <column>", "boolean <column>",
// "integer <column>".
enum class TColumnType
{
    AutoInc,
    Integer,
    BigInt,
    Float,
    Boolean,
    Date,
    Time,
    Text
};

struct TColumnDef
{
    QString Name;
    TColumnType Type = TColumnType::Text;
    int Size = 0; // characters, for Text only
    bool Required = false;

    bool operator==(const TColumnDef &) const = default;
};

struct TIndexDef
{
    QString Name; // the design's name, e.g. "idxPhone"; unique per table
    QStringList Columns;
    bool Unique = false;

    bool operator==(const TIndexDef &) const = default;
};

struct TTableDef
{
    QString Name;
    QList<TColumnDef> Columns;
    QList<TIndexDef> Indexes;

    qsizetype ColumnIndex(const QString &ColumnName) const;
    bool HasColumn(const QString &ColumnName) const { return ColumnIndex(ColumnName) >= 0; }
    void AddColumn(const QString &ColumnName, TColumnType Type, int Size = 0, bool Required = false);
    // Removes the column and every index over it; false when there was no such column.
    bool RemoveColumn(const QString &ColumnName);
    void AddIndex(const QString &IndexName, const QStringList &IndexColumns, bool Unique);

    bool operator==(const TTableDef &) const = default;
};

// An identifier in double quotes, inner quotes doubled.
QString QuoteIdentifier(const QString &Name);
// The column as it appears in CREATE TABLE, with its constraints.
QString ColumnSql(const TColumnDef &Column);
// CREATE TABLE for the definition's columns, under another name when TableName is given.
QString CreateTableSql(const TTableDef &Table, const QString &TableName = QString());
// The engine's index name: index names are global in the engine, so they carry the table name:
// "<table>.<index>".
QString PhysicalIndexName(const QString &TableName, const QString &IndexName);
QString CreateIndexSql(const QString &TableName, const TIndexDef &Index);
// The column type read back from a declared type ("VARCHAR(50)", "DATE", ...) and the primary-key flag.
TColumnDef ColumnFromDeclaration(const QString &Name, const QString &DeclaredType, bool PrimaryKey, bool NotNull);
