// Contact filters: an expression typed by hand, or the rows of the filter dialog turned into one, is either
// refused with EFilterError or compiled into a condition that runs on a real contact database. Anything
// else is a crash: a raw database error, SQL text other than the compiler's own (a value or a name that
// became SQL), a change of the database, or counts that do not add up. The dialog's rows come back from their
// expression as they were.

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/FilterCompiler.h"
#include "store/FilterExpression.h"
#include "store/Schema.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDate>
#include <QSet>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace {

// One table the fuzzer can filter: its real columns, its fields as the filter dialog offers them,
// and its row count, read once so each filter's counts can be checked against it.
struct TFilterTable
{
    QString Name;
    QList<TColumnDef> Columns;
    QList<TFilterField> Fields; // as the dialog lists them
    qint64 Rows = 0;
};

// A contact database with the program's schema and a few rows that the operators tell apart, plus a group
// with the number columns a restructured group may have.
class TFilterStore
{
public:
    // Builds the database once: schema version, program tables, an Amounts table with float,
    // 64-bit, boolean and text columns, and the filter functions. Its rows include today and
    // tomorrow, a leap day, mixed-case and non-ASCII names, LIKE wildcards and a backslash,
    // quotes, an SQL-like note, an empty string and NULLs. Last it records each table's fields and
    // row count, plus the schema text and change stamp.
    TFilterStore()
    {
        Database.Create(FuzzFolder() + u"/Pelicast.db"_s);
        WriteSchemaVersion(Database);
        EnsureTables(Database);
        TTableDef Amounts{u"Amounts"_s, {}, {}};
        Amounts.AddColumn(u"ID"_s, TColumnType::AutoInc);
        Amounts.AddColumn(u"Phone"_s, TColumnType::Text, 20);
        Amounts.AddColumn(u"Amount"_s, TColumnType::Float);
        Amounts.AddColumn(u"Big"_s, TColumnType::BigInt);
        Amounts.AddColumn(u"Delivered"_s, TColumnType::Boolean);
        Database.CreateTable(Amounts);
        RegisterFilterFunctions(Database);

        const QDate Today = QDate::currentDate();
        const TDbValue Null = TDbValue::Null();
        const struct
        {
            QString Phone;
            TDbValue LName, Birthday, Sent, Delivered, SentTime, Notes;
        } Contacts[] = {
            {u"+79001234567"_s, u"Иванова"_s, Today, 1, true, QTime(12, 30), u"100% скидка"_s},
            {u"+79001234568"_s, u"ЁЛКИН"_s, QDate(2000, 2, 29), 0, false, QTime(0, 0), u"a_b\\c"_s},
            {u"+79001234569"_s, u"straße"_s, Null, Null, Null, Null, u"'; DROP TABLE Customers; --"_s},
            {u"+12025550100"_s, u"O'Brien"_s, QDate(1970, 1, 1), 3, true, QTime(23, 59, 59), Null},
            {u"+79001234560"_s, Null, Today.addDays(1), 2, false, Null, u""_s},
        };
        for (const auto &Row : Contacts)
            Database.Execute(u"INSERT INTO Customers (Phone, LName, Birthday, Sent, Delivered, SentTime, Notes) "
                             u"VALUES (:Phone, :LName, :Birthday, :Sent, :Delivered, :SentTime, :Notes)"_s,
                             {{u":Phone"_s, Row.Phone},
                              {u":LName"_s, Row.LName},
                              {u":Birthday"_s, Row.Birthday},
                              {u":Sent"_s, Row.Sent},
                              {u":Delivered"_s, Row.Delivered},
                              {u":SentTime"_s, Row.SentTime},
                              {u":Notes"_s, Row.Notes}});
        const struct
        {
            TDbValue Amount, Big, Delivered;
        } Numbers[] = {{12.5, qint64(1) << 40, true}, {-0.25, qint64(-7), false}, {Null, Null, Null}, {0.0, 0, true}};
        for (const auto &Row : Numbers)
            Database.Execute(u"INSERT INTO Amounts (Phone, Amount, Big, Delivered) VALUES ('1', :A, :B, :D)"_s,
                             {{u":A"_s, Row.Amount}, {u":B"_s, Row.Big}, {u":D"_s, Row.Delivered}});

        for (const QString &Name : {StoreTables::Customers, StoreTables::BlackList, u"Amounts"_s}) {
            TFilterTable Table{Name, Database.ListColumns(Name), {}, 0};
            for (const TColumnDef &Column : Table.Columns) {
                // Delivered is offered as a text field on DeliveredStringColumn instead of its
                // boolean column, as the dialog lists it; every other column is offered under its
                // own name and type.
                if (Column.Name == u"Delivered"_s)
                    Table.Fields.append({u"Доставлено"_s, DeliveredStringColumn, TColumnType::Text});
                else
                    Table.Fields.append({Column.Name, Column.Name, Column.Type});
            }
            Table.Rows = Database.QueryValue(u"SELECT count(*) FROM "_s + QuoteIdentifier(Name)).ToInt64();
            Tables.append(Table);
        }
        Schema = SchemaText();
        Changes = Database.ChangeStamp();
    }

    // Joins type, name and SQL of every schema object in name order, so any created, dropped or
    // altered object changes the text.
    QString SchemaText()
    {
        const TDbRows Rows = Database.Query(u"SELECT type, name, sql FROM sqlite_master ORDER BY name"_s);
        QString Text;
        for (const auto &Row : Rows.Rows)
            for (const TDbValue &Cell : Row)
                Text += Cell.ToString() + u'\n';
        return Text;
    }

    TDatabase Database;
    QList<TFilterTable> Tables;
    QString Schema;
    TDatabase::TChangeStamp Changes;
};

// A function-local static, built on first use inside LLVMFuzzerTestOneInput, which comes after
// LLVMFuzzerInitialize has moved the folders, and reused for every input.
TFilterStore &Store()
{
    static TFilterStore Instance;
    return Instance;
}

// The compiled condition holds only what the compiler itself writes: the table's quoted column names,
// parameters, its keywords, functions and fixed texts, operators and parentheses around the whole.
void CheckSqlText(const TCompiledFilter &Filter, const TFilterTable &Table, const QString &Expression)
{
    static const QSet<QString> Words = {u"AND"_s,
                                        u"OR"_s,
                                        u"NOT"_s,
                                        u"LIKE"_s,
                                        u"ESCAPE"_s,
                                        u"IS"_s,
                                        u"NULL"_s,
                                        u"CASE"_s,
                                        u"WHEN"_s,
                                        u"THEN"_s,
                                        u"ELSE"_s,
                                        u"END"_s,
                                        u"CAST"_s,
                                        u"AS"_s,
                                        u"INTEGER"_s,
                                        u"strftime"_s,
                                        u"date"_s,
                                        u"time"_s,
                                        FilterLowerFunction,
                                        u"0"_s};
    static const QSet<QString> Texts = {u"''"_s,   u"'%d.%m.%Y'"_s, u"'%Y'"_s,       u"'%m'"_s,
                                        u"'%d'"_s, u"'now'"_s,      u"'localtime'"_s};
    static const QSet<QString> Symbols = {u"("_s, u")"_s, u","_s, u"="_s, u"<>"_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
    // Column names may appear only in the form QuoteIdentifier writes them, and parameter names
    // only as the compiler listed them in Params.
    QSet<QString> Names;
    for (const TColumnDef &Column : Table.Columns)
        Names.insert(QuoteIdentifier(Column.Name));
    QSet<QString> Params;
    for (const auto &[Name, Value] : Filter.Params)
        Params.insert(Name);

    const QString &Sql = Filter.Sql;
    const auto Fail = [&](const QString &What) {
        FuzzFailure(What + u" in the SQL of '"_s + Visible(Expression) + u"': "_s + Visible(Sql));
    };
    // The outer parentheses are required so that prefixing NOT or appending IS NULL in ApplyFilter
    // covers the whole condition.
    if (!Sql.startsWith(u'(') || !Sql.endsWith(u')'))
        Fail(u"no parentheses around the condition"_s);
    int Depth = 0;
    QSet<QString> Used;
    // Scans token by token, skipping blanks. A quoted name must be a column of this table and a
    // quoted text one of Texts. A :name must be a bound parameter, a bare word must be in Words,
    // and anything else must be a symbol.
    for (qsizetype I = 0; I < Sql.size();) {
        const QChar Ch = Sql[I];
        if (Ch == u' ') {
            ++I;
            continue;
        }
        qsizetype End = I + 1;
        if (Ch == u'"' || Ch == u'\'') {
            // A quoted token runs to the first quote that is not doubled, and a doubled quote is
            // stepped over as a pair, so 'O''Brien' is one token of 10 characters.
            while (End < Sql.size() && !(Sql[End] == Ch && (End + 1 >= Sql.size() || Sql[End + 1] != Ch)))
                End += Sql[End] == Ch ? 2 : 1;
            ++End;
            const QString Token = Sql.mid(I, End - I);
            if (!(Ch == u'"' ? Names.contains(Token) : Texts.contains(Token)))
                Fail(u"the foreign token "_s + Token);
        } else if (Ch == u':') {
            // Parameter names are the letters and digits after the colon; each one found is
            // recorded so that unused parameters show up after the scan.
            while (End < Sql.size() && (Sql[End].isLetterOrNumber()))
                ++End;
            const QString Token = Sql.mid(I, End - I);
            if (!Params.contains(Token))
                Fail(u"the unbound parameter "_s + Token);
            Used.insert(Token);
        } else if (Ch.isLetterOrNumber() || Ch == u'_') {
            while (End < Sql.size() && (Sql[End].isLetterOrNumber() || Sql[End] == u'_'))
                ++End;
            if (!Words.contains(Sql.mid(I, End - I)))
                Fail(u"the foreign word "_s + Sql.mid(I, End - I));
        } else {
            // Only < or > followed by = or > are joined, so <=, <> and >= form one token; any
            // other character is a token by itself.
            if (End < Sql.size() && (Sql[End] == u'=' || Sql[End] == u'>') && (Ch == u'<' || Ch == u'>'))
                ++End;
            const QString Token = Sql.mid(I, End - I);
            if (!Symbols.contains(Token))
                Fail(u"the foreign symbol "_s + Token);
            Depth += Token == u"("_s ? 1 : Token == u")"_s ? -1 : 0;
            // Depth reaching zero before the last character means the first parenthesis closed
            // early, as in "(a) OR (b)", so the condition is not one group.
            if (Depth < 0 || (Depth == 0 && End < Sql.size()))
                Fail(u"a parenthesis closed before the end"_s);
        }
        I = End;
    }
    if (Depth != 0)
        Fail(u"unbalanced parentheses"_s);
    // Each parameter in the SQL was already checked against Params, so equal sets also prove that
    // every returned parameter is used.
    if (Used != Params)
        Fail(u"a parameter without its place"_s);
}

// Counts the table's rows satisfying Where with the filter's parameters bound; ApplyFilter uses it
// for the negated and the NULL form of the condition.
qint64 Count(const TFilterTable &Table, const QString &Where, const TCompiledFilter &Filter)
{
    return Store()
        .Database
        .QueryValue(u"SELECT count(*) FROM "_s + QuoteIdentifier(Table.Name) + u" WHERE "_s + Where, Filter.Params)
        .ToInt64();
}

void ApplyFilter(const TFilterTable &Table, const QString &Expression)
{
    TCompiledFilter Filter;
    try {
        Filter = CompileFilter(Expression, Table.Columns);
    } catch (const EFilterError &) {
        return; // refused, with the message the user sees
    }
    try {
        // An empty SQL means no condition, so it must count every row, carry no parameters and
        // come from a blank expression.
        const qint64 All = CountMatching(Store().Database, Table.Name, Filter);
        if (Filter.Sql.isEmpty()) {
            FUZZ_CHECK(Filter.Params.empty() && All == Table.Rows, u"an empty filter that filters"_s);
            FUZZ_CHECK(Expression.trimmed().isEmpty(), u"'"_s + Visible(Expression) + u"' compiled to nothing"_s);
            return;
        }
        CheckSqlText(Filter, Table, Expression);
        // Every row passes, fails or gives NULL: the three counts add up to the table.
        const qint64 Failing = Count(Table, u"NOT "_s + Filter.Sql, Filter);
        // IS NULL catches rows where the condition is neither true nor false, e.g. a comparison
        // against the contact whose birthday is NULL.
        const qint64 Unknown = Count(Table, Filter.Sql + u" IS NULL"_s, Filter);
        FUZZ_CHECK(All + Failing + Unknown == Table.Rows,
                   u"counts "_s + QString::number(All) + u" + "_s + QString::number(Failing) + u" + "_s +
                       QString::number(Unknown) + u" of '"_s + Visible(Expression) + u"'"_s);
    } catch (const EDatabaseError &Error) {
        // Any database error is a failure, because bad expressions are expected to be refused with
        // EFilterError before any SQL runs.
        FuzzFailure(u"database error for '"_s + Visible(Expression) + u"' -> "_s + Visible(Filter.Sql) + u": "_s +
                    Error.Message());
    }
    // Reached only by filters that compiled to SQL and passed the counts; the change stamp and
    // schema text must still equal those taken after setup.
    FUZZ_CHECK(Store().Database.ChangeStamp() == Store().Changes && Store().SchemaText() == Store().Schema,
               u"the database changed while '"_s + Visible(Expression) + u"' was applied"_s);
}

// The dialog's rows as they come back from their expression: rows with a field move up in order, a
// Delivered value becomes "Да" or "Нет", and with fewer than two rows "all conditions" is set.
TFilterRows ReadBackRows(const TFilterRows &Rows, const QList<TFilterField> &Fields)
{
    // Rows with Field < 0 are dropped and the rest packed to the front, and places after them keep
    // their defaults. A Delivered value reading "ДА" in any case after trimming becomes "Да", and
    // anything else "Нет".
    TFilterRows Expected;
    Expected.HappyBirthday = Rows.HappyBirthday;
    int Used = 0;
    for (const TFilterRow &Row : Rows.Rows) {
        if (Row.Field < 0)
            continue;
        TFilterRow Back = Row;
        if (Fields[Row.Field].Column == DeliveredStringColumn)
            Back.Value = Row.Value.trimmed().toUpper() == u"ДА"_s ? u"Да"_s : u"Нет"_s;
        Expected.Rows[Used++] = Back;
    }
    // With fewer than two conditions, any and all give the same filter, so the read-back is
    // expected to report all.
    Expected.AllConditions = Used < 2 || Rows.AllConditions;
    return Expected;
}

// A one-line description of dialog rows for failure messages: mode, birthday flag, then each row's
// field, operator and visible value.
QString Describe(const TFilterRows &Rows)
{
    QString Text = Rows.AllConditions ? u"all"_s : u"any"_s;
    if (Rows.HappyBirthday)
        Text += u" +birthday"_s;
    for (const TFilterRow &Row : Rows.Rows)
        Text += u" | "_s + QString::number(Row.Field) + u' ' + QString::number(Row.Operator) + u" '"_s +
                Visible(Row.Value) + u'\'';
    return Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    // Bit 0 selects a typed expression or dialog rows, and Choice>>1 modulo the three tables picks
    // the table. In the dialog path, bit 6 sets all conditions and bit 7 the birthday flag.
    const uint8_t Choice = Input.Byte();
    const TFilterTable &Table = Store().Tables[(Choice >> 1) % Store().Tables.size()];
    if ((Choice & 1) == 0) {
        ApplyFilter(Table, QString::fromUtf8(Input.Rest()));
        return 0;
    }

    // The dialog: up to five rows of field, operator and value.
    TFilterRows Rows;
    Rows.AllConditions = Choice & 0x40;
    Rows.HappyBirthday = Choice & 0x80;
    // Each row reads a field byte, an operator byte and a value up to byte 0x01 before anything is
    // skipped, so the input layout is the same whether or not a row is used. A field byte of 0xF0
    // or more leaves the row empty.
    for (TFilterRow &Row : Rows.Rows) {
        const uint8_t Field = Input.Byte();
        const uint8_t Operator = Input.Byte();
        const QString Value = QString::fromUtf8(Input.Until('\x01'));
        if (Field >= 0xF0)
            continue;
        Row.Field = Field % Table.Fields.size();
        // The operator is reduced modulo the operators this field allows, so every row is one the
        // dialog could hold.
        Row.Operator = Operator % OperatorsForField(Table.Fields[Row.Field]).size();
        Row.Value = Value;
    }
    // The result built with true is discarded; this call only has to complete without crashing.
    GetExpression(Rows, Table.Fields, true);
    const QString Expression = GetExpression(Rows, Table.Fields, false);
    // SetExpression parses the dialog's own expression back into rows, which must equal
    // ReadBackRows' prediction; afterwards the expression is applied like a typed one.
    const TFilterRows Back = SetExpression(Expression, Table.Fields);
    const TFilterRows Expected = ReadBackRows(Rows, Table.Fields);
    FUZZ_CHECK(Back == Expected, u"the rows "_s + Describe(Expected) + u" came back from '"_s + Visible(Expression) +
                                     u"' as "_s + Describe(Back));
    ApplyFilter(Table, Expression);
    return 0;
}
