/*
 * Holds a table design in memory and turns it into SQLite DDL. ColumnSql gives each column its
 * type and a named CHECK constraint, and CreateTableSql and CreateIndexSql assemble the statements
 * from these. ColumnFromDeclaration reads a declared type back into a TColumnDef, so a design can
 * be rebuilt from an existing table. Column names are matched without regard to case.
 */
#include "store/TableDefinition.h"

#include "store/DatabaseError.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

qsizetype TTableDef::ColumnIndex(const QString &ColumnName) const
{
    // Linear scan in column order; the first case-insensitive match wins.
    for (qsizetype I = 0; I < Columns.size(); ++I)
        if (Columns[I].Name.compare(ColumnName, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

void TTableDef::AddColumn(const QString &ColumnName, TColumnType Type, int Size, bool Required)
{
    // Appended at the end, and CREATE TABLE lists columns in this order.
    Columns.append(TColumnDef{ColumnName, Type, Size, Required});
}

bool TTableDef::RemoveColumn(const QString &ColumnName)
{
    const qsizetype Index = ColumnIndex(ColumnName);
    if (Index < 0)
        return false;
    Columns.removeAt(Index);
    // Every index that includes the column is dropped, multi-column ones too, matched
    // case-insensitively like the column itself.
    Indexes.removeIf([&](const TIndexDef &Def) { return Def.Columns.contains(ColumnName, Qt::CaseInsensitive); });
    return true;
}

void TTableDef::AddIndex(const QString &IndexName, const QStringList &IndexColumns, bool Unique)
{
    Indexes.append(TIndexDef{IndexName, IndexColumns, Unique});
}

QString QuoteIdentifier(const QString &Name)
{
    QString Result = Name;
    // Example: a"b becomes "a""b", which also lets names with dots or blanks, such as
    // PhysicalIndexName's, be used.
    Result.replace(u"\""_s, u"\"\""_s);
    return u"\""_s + Result + u"\""_s;
}

QString ColumnSql(const TColumnDef &Column)
{
    const QString Name = QuoteIdentifier(Column.Name);
    QString Result = Name + u" "_s;
    // Each constraint is named "<prefix> <column>" and lets Null through, so whether Null is
    // allowed is decided only by NOT NULL.
    const auto Check = [&](const QString &ConstraintName, const QString &Condition) -> QString {
        return u" CONSTRAINT "_s + QuoteIdentifier(ConstraintName + u" "_s + Column.Name) + u" CHECK ("_s + Name +
               u" IS NULL OR ("_s + Condition + u"))"_s;
    };
    switch (Column.Type) {
    case TColumnType::AutoInc:
        // Returns early: AutoInc gets no check and never NOT NULL, whatever Required says.
        return Result + u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    case TColumnType::Integer:
        // typeof must be 'integer', so the text '5' or the real 5.5 is refused even though the
        // column has integer affinity; the range is that of a signed 32-bit value.
        Result += u"INTEGER"_s + Check(u"integer"_s, u"typeof("_s + Name + u") = 'integer' AND "_s + Name +
                                                         u" BETWEEN -2147483648 AND 2147483647"_s);
        break;
    case TColumnType::BigInt:
        Result += u"BIGINT"_s + Check(u"integer"_s, u"typeof("_s + Name + u") = 'integer'"_s);
        break;
    case TColumnType::Float:
        // Both storage classes are accepted here, while text is refused.
        Result += u"FLOAT"_s + Check(u"number"_s, u"typeof("_s + Name + u") IN ('real', 'integer')"_s);
        break;
    case TColumnType::Boolean:
        Result += u"BOOLEAN"_s + Check(u"boolean"_s, Name + u" IN (0, 1)"_s);
        break;
    case TColumnType::Date:
        // Through the day number, impossible days ("2024-02-30") come back as another day.
        Result += u"DATE"_s + Check(u"date format of"_s, u"date(julianday("_s + Name + u")) IS "_s + Name);
        break;
    case TColumnType::Time:
        // time() returns "hh:mm:ss", so '12:05:00.5' comes back as '12:05:00' and is refused, and
        // so is the unpadded '12:5:00'.
        Result += u"TIME"_s + Check(u"time format of"_s, u"time("_s + Name + u") IS "_s + Name);
        break;
    case TColumnType::Text:
        // A Text column needs a positive size, because the VARCHAR length and the length() check
        // both come from it.
        if (Column.Size <= 0)
            throw EDatabaseError(u"Text column "_s + Column.Name + u" has no size"_s);
        Result += u"VARCHAR("_s + QString::number(Column.Size) + u")"_s +
                  Check(u"size of"_s, u"length("_s + Name + u") <= "_s + QString::number(Column.Size));
        break;
    }
    if (Column.Required)
        Result += u" NOT NULL"_s;
    return Result;
}

QString CreateTableSql(const TTableDef &Table, const QString &TableName)
{
    QStringList Columns;
    for (const TColumnDef &Column : Table.Columns)
        Columns.append(ColumnSql(Column));
    // An empty TableName falls back to the design's own name.
    return u"CREATE TABLE "_s + QuoteIdentifier(TableName.isEmpty() ? Table.Name : TableName) + u" ("_s +
           Columns.join(u", "_s) + u")"_s;
}

QString PhysicalIndexName(const QString &TableName, const QString &IndexName)
{
    // Example: table Group1 with index idxPhone gives Group1.idxPhone, which CreateIndexSql then
    // quotes.
    return TableName + u"."_s + IndexName;
}

QString CreateIndexSql(const QString &TableName, const TIndexDef &Index)
{
    QStringList Columns;
    for (const QString &Column : Index.Columns)
        Columns.append(QuoteIdentifier(Column));
    return u"CREATE "_s + (Index.Unique ? u"UNIQUE "_s : QString()) + u"INDEX "_s +
           QuoteIdentifier(PhysicalIndexName(TableName, Index.Name)) + u" ON "_s + QuoteIdentifier(TableName) +
           u" ("_s + Columns.join(u", "_s) + u")"_s;
}

TColumnDef ColumnFromDeclaration(const QString &Name, const QString &DeclaredType, bool PrimaryKey, bool NotNull)
{
    TColumnDef Column{Name, TColumnType::Text, 0, NotNull};
    const QString Type = DeclaredType.trimmed().toUpper();
    // Matched against the upper-cased type, so "varchar ( 50 )" and "CHAR(10)" both match, while
    // "TEXT" falls through to the error.
    static const QRegularExpression SizedText(u"^(?:VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)$"_s);
    // Only the exact declared type INTEGER with the primary-key flag becomes AutoInc. Required is
    // cleared because ColumnSql never writes NOT NULL for it, so a column read back compares equal
    // to its design.
    if (PrimaryKey && Type == u"INTEGER"_s) {
        Column.Type = TColumnType::AutoInc;
        Column.Required = false;
    } else if (Type == u"INTEGER"_s || Type == u"INT"_s)
        Column.Type = TColumnType::Integer;
    else if (Type == u"BIGINT"_s)
        Column.Type = TColumnType::BigInt;
    else if (Type == u"FLOAT"_s || Type == u"DOUBLE"_s || Type == u"REAL"_s)
        Column.Type = TColumnType::Float;
    else if (Type == u"BOOLEAN"_s)
        Column.Type = TColumnType::Boolean;
    else if (Type == u"DATE"_s)
        Column.Type = TColumnType::Date;
    else if (Type == u"TIME"_s)
        Column.Type = TColumnType::Time;
    else if (const QRegularExpressionMatch Match = SizedText.match(Type); Match.hasMatch())
        Column.Size = Match.captured(1).toInt();
    else
        throw EDatabaseError(u"Column "_s + Name + u" has an unknown type \""_s + DeclaredType + u"\""_s);
    return Column;
}
