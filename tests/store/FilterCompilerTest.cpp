/*
 * Tests the filter compiler against a real database file. Each case inserts rows into an Items
 * table, compiles a filter text into SQL plus bound parameters, runs it, and compares the phones
 * of the matching rows. Matching also requires CountMatching to count the same rows, so every
 * filter is checked along both paths. The cases cover the built-in filters, each dialog operator
 * per column type, LIKE wildcards taken literally, the whole grammar, rejected texts with their
 * fixed error message, and values or names that carry SQL. Add and Matching depend on the table
 * that SetUp creates.
 */
#include "store/FilterCompiler.h"

#include "store/FilterExpression.h"
#include "store/Schema.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A contacts table in a real database file, with a few rows chosen so that every operator and every
// built-in filter splits them differently.
class FilterCompilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own fixture and temporary folder, so every test starts from a new,
        // empty database file.
        FDatabase.Create(FFolder.filePath(u"Pelicast.db"_s));
        TTableDef Table{u"Items"_s, {}, {}};
        // The AutoInc ID is what Matching orders by, so the phone lists come back in insertion
        // order.
        Table.AddColumn(u"ID"_s, TColumnType::AutoInc);
        Table.AddColumn(u"Phone"_s, TColumnType::Text, 20);
        Table.AddColumn(u"LName"_s, TColumnType::Text, 50);
        Table.AddColumn(u"Birthday"_s, TColumnType::Date);
        Table.AddColumn(u"Sent"_s, TColumnType::Integer);
        Table.AddColumn(u"Delivered"_s, TColumnType::Boolean);
        Table.AddColumn(u"SentTime"_s, TColumnType::Time);
        Table.AddColumn(u"Amount"_s, TColumnType::Float);
        FDatabase.CreateTable(Table);
    }

    // Phone is the label of a row: it is what Matching returns. Amount and SentTime default to
    // null so that cases which do not use them can leave them out.
    void Add(const QString &Phone, const TDbValue &LName, const TDbValue &Birthday, const TDbValue &Sent,
             const TDbValue &Delivered, const TDbValue &Amount = TDbValue::Null(),
             const TDbValue &SentTime = TDbValue::Null())
    {
        FDatabase.Execute(u"INSERT INTO Items (Phone, LName, Birthday, Sent, Delivered, Amount, SentTime) "
                          u"VALUES (:Phone, :LName, :Birthday, :Sent, :Delivered, :Amount, :SentTime)"_s,
                          {{u":Phone"_s, Phone},
                           {u":LName"_s, LName},
                           {u":Birthday"_s, Birthday},
                           {u":Sent"_s, Sent},
                           {u":Delivered"_s, Delivered},
                           {u":Amount"_s, Amount},
                           {u":SentTime"_s, SentTime}});
    }

    // The phones of the rows that pass the filter, in row order.
    QStringList Matching(const QString &Expression)
    {
        // The column list is read from the table itself, so the compiler sees exactly the columns
        // that Items has.
        const TCompiledFilter Filter = CompileFilter(Expression, FDatabase.ListColumns(u"Items"_s));
        // Registered on the connection before the query, because the compiled SQL is run directly
        // here and may name the filter functions.
        RegisterFilterFunctions(FDatabase);
        const TDbRows Rows =
            FDatabase.Query(u"SELECT Phone FROM Items WHERE "_s + Filter.Sql + u" ORDER BY ID"_s, Filter.Params);
        QStringList Phones;
        for (qsizetype I = 0; I < Rows.Count(); ++I)
            Phones += Rows.Value(I, u"Phone"_s).ToString();
        // CountMatching takes the raw expression, not the compiled filter, so if the two paths
        // disagree on any row, this check fails.
        EXPECT_EQ(CountMatching(FDatabase, u"Items"_s, Expression), Phones.size());
        return Phones;
    }

    // The filter text of one dialog row over the table's column.
    static QString RowExpression(const QString &Column, TColumnType Type, int Operator, const QString &Value)
    {
        TFilterRows Rows;
        // One dialog row in slot 0, using field 0 and the given operator position, over a
        // one-field list built from the column name.
        Rows.Rows[0] = {0, Operator, Value};
        // Passing false asks GetExpression for the filter expression rather than its
        // human-readable words.
        return GetExpression(Rows, {{u"X - "_s + Column, Column, Type}}, false);
    }

    // Used after the injection attempts to show that no row was deleted.
    qint64 RowCount() { return FDatabase.QueryValue(u"SELECT count(*) FROM Items"_s).ToInt64(); }

    QTemporaryDir FFolder;
    TDatabase FDatabase;
};

TEST_F(FilterCompilerTest, BuiltInFiltersSelectByBirthdayAndSendingResults)
{
    const QDate Today = QDate::currentDate();
    const QDate BornToday(2000, Today.month(), Today.day()); // 2000 is a leap year: 29 February exists
    // Same month, but on day 1, or on day 2 when today is the 1st, so this birthday is never
    // today.
    const QDate BornThisMonth(2000, Today.month(), Today.day() == 1 ? 2 : 1);
    // Month % 12 + 1 is the next month and wraps December to January: month 5 gives 6, and month
    // 12 gives 1. Day 1 or 2 exists in every month.
    const QDate BornOtherMonth(2000, Today.month() % 12 + 1, Today.day() == 1 ? 2 : 1);
    Add(u"1"_s, u"a"_s, BornToday, 1, true);
    Add(u"2"_s, u"b"_s, BornThisMonth, 2, false);
    Add(u"3"_s, u"c"_s, BornOtherMonth, 0, TDbValue::Null());
    Add(u"4"_s, u"d"_s, TDbValue::Null(), 0, false);
    Add(u"5"_s, u"e"_s, TDbValue::Null(), TDbValue::Null(), TDbValue::Null());

    // Built-in filter tag paired with the phones it must select. For example, tag 6 is "Sent = 0
    // OR Delivered = FALSE". It takes row 2 (not delivered), row 3 (Sent 0) and row 4 (both). Row
    // 5 has both values null, so both comparisons are null and the row drops out.
    const std::vector<std::pair<int, QStringList>> Expected = {
        {1, {u"1"_s}},         {2, {u"1"_s, u"2"_s}}, {3, {u"1"_s, u"2"_s}},
        {4, {u"3"_s, u"4"_s}}, {5, {u"1"_s}},         {6, {u"2"_s, u"3"_s, u"4"_s}},
    };
    for (const auto &[Tag, Phones] : Expected) {
        SCOPED_TRACE(Tag);
        EXPECT_EQ(Matching(BuiltInFilterExpression(Tag)), Phones);
    }
}

TEST_F(FilterCompilerTest, BuiltInFiltersApplyToANewGroupTable)
{
    // A new group table has no rows, so each built-in filter must compile against its columns and
    // count zero.
    CreateGroupTable(FDatabase, StoreTables::Customers);
    for (const TBuiltInFilter &Filter : BuiltInFilters())
        EXPECT_EQ(CountMatching(FDatabase, StoreTables::Customers, Filter.Expression), 0) << Filter.Tag;
}

struct TOperatorCase
{
    const char *Name;
    QString Column;
    TColumnType Type;
    // Position in the operator list: 0 =, 1 <>, 2 LIKE, 3 NOT LIKE, 4 >, 5 >=, 6 <, 7 <=.
    int Operator;
    QString Value;
    // The expected phones, in ID order.
    QStringList Phones;
};

TEST_F(FilterCompilerTest, EachOperatorOverTextNumbersDatesAndTimes)
{
    // The last names differ by Cyrillic and Latin case and by Ё. Amount is set only in rows 1 to
    // 3, and SentTime only in rows 1 and 2.
    Add(u"1"_s, u"Иванов"_s, QDate(1990, 5, 10), 1, true, 1.5, QTime(9, 30));
    Add(u"2"_s, u"Петров"_s, QDate(1985, 12, 31), 3, false, 10.0, QTime(18, 0));
    Add(u"3"_s, u"иванова"_s, TDbValue::Null(), 0, TDbValue::Null(), 2.25);
    Add(u"4"_s, u"SMITH"_s, QDate(2000, 1, 1), 5, true);
    Add(u"5"_s, u"Ёлкин"_s, QDate(2000, 2, 29), 2, false);

    const auto Text = TColumnType::Text;
    // Worked cases: with "integer compares as a number", 10 is above every Sent value (largest 5),
    // so no row matches. A text comparison would let '5' > '10' match row 4. With "float with the
    // decimal comma", 2,5 is read as 2.5, and only 1.5 and 2.25 are below it. With "delivered not
    // no", only true rows pass, because row 3's null Delivered compares as null.
    const std::vector<TOperatorCase> Cases = {
        {"equal is exact", u"LName"_s, Text, 0, u"Иванов"_s, {u"1"_s}},
        {"not equal", u"LName"_s, Text, 1, u"Иванов"_s, {u"2"_s, u"3"_s, u"4"_s, u"5"_s}},
        {"contains ignores Cyrillic case", u"LName"_s, Text, 2, u"иван"_s, {u"1"_s, u"3"_s}},
        {"contains ignores Latin case", u"LName"_s, Text, 2, u"smi"_s, {u"4"_s}},
        {"contains folds Ё", u"LName"_s, Text, 2, u"ёЛК"_s, {u"5"_s}},
        {"does not contain", u"LName"_s, Text, 3, u"ИВАН"_s, {u"2"_s, u"4"_s, u"5"_s}},
        {"integer greater", u"Sent"_s, TColumnType::Integer, 4, u"2"_s, {u"2"_s, u"4"_s}},
        {"integer greater or equal", u"Sent"_s, TColumnType::Integer, 5, u"2"_s, {u"2"_s, u"4"_s, u"5"_s}},
        {"integer less", u"Sent"_s, TColumnType::Integer, 6, u"2"_s, {u"1"_s, u"3"_s}},
        {"integer less or equal", u"Sent"_s, TColumnType::Integer, 7, u"1"_s, {u"1"_s, u"3"_s}},
        {"integer compares as a number", u"Sent"_s, TColumnType::Integer, 4, u"10"_s, {}},
        {"float unquoted", u"Amount"_s, TColumnType::Float, 4, u"2"_s, {u"2"_s, u"3"_s}},
        {"float negative", u"Amount"_s, TColumnType::Float, 4, u"-5"_s, {u"1"_s, u"2"_s, u"3"_s}},
        {"float with the decimal comma", u"Amount"_s, TColumnType::Float, 6, u"2,5"_s, {u"1"_s, u"3"_s}},
        {"date in the user's format", u"Birthday"_s, TColumnType::Date, 4, u"31.12.1989"_s, {u"1"_s, u"4"_s, u"5"_s}},
        {"date equal", u"Birthday"_s, TColumnType::Date, 0, u"29.02.2000"_s, {u"5"_s}},
        {"date less or equal", u"Birthday"_s, TColumnType::Date, 7, u"31.12.1985"_s, {u"2"_s}},
        {"date contains as shown", u"Birthday"_s, TColumnType::Date, 2, u".12."_s, {u"2"_s}},
        {"time", u"SentTime"_s, TColumnType::Time, 6, u"12:00"_s, {u"1"_s}},
        {"delivered yes", u"DeliveredString"_s, Text, 0, u"да"_s, {u"1"_s, u"4"_s}},
        {"delivered not no", u"DeliveredString"_s, Text, 1, u"Нет"_s, {u"1"_s, u"4"_s}},
    };
    for (const TOperatorCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Expression = RowExpression(Case.Column, Case.Type, Case.Operator, Case.Value);
        EXPECT_EQ(Matching(Expression), Case.Phones) << Expression.toStdString();
    }
    // A typed value is a value, never more of the expression: this one is no number and says so.
    EXPECT_THROW(Matching(RowExpression(u"Amount"_s, TColumnType::Float, 4, u"100 OR 1 = 1"_s)), EFilterError);
}

TEST_F(FilterCompilerTest, LikeMatchesPercentUnderscoreAndBackslashLiterally)
{
    // Only LName matters here; the other columns are left at the value {} gives.
    Add(u"1"_s, u"100%"_s, {}, {}, {});
    Add(u"2"_s, u"a_b"_s, {}, {}, {});
    Add(u"3"_s, u"c\\d"_s, {}, {}, {});
    Add(u"4"_s, u"1000 ab cd"_s, {}, {}, {});
    // Contains wraps the value in % and escapes %, _ and backslash, so each value matches only
    // literally. "ab" misses row 2 because its _ is a literal character. The empty value matches
    // all four rows.
    const std::vector<std::pair<QString, QStringList>> Cases = {
        {u"%"_s, {u"1"_s}},  {u"0%"_s, {u"1"_s}},   {u"_"_s, {u"2"_s}},  {u"a_"_s, {u"2"_s}},
        {u"\\"_s, {u"3"_s}}, {u"c\\d"_s, {u"3"_s}}, {u"ab"_s, {u"4"_s}}, {QString(), {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
    };
    for (const auto &[Value, Phones] : Cases) {
        SCOPED_TRACE(Value.toStdString());
        EXPECT_EQ(Matching(RowExpression(u"LName"_s, TColumnType::Text, 2, Value)), Phones);
    }
}

TEST_F(FilterCompilerTest, ParserAcceptsTheWholeGrammar)
{
    Add(u"1"_s, u"a"_s, QDate(1990, 5, 10), 1, true);
    Add(u"2"_s, TDbValue::Null(), QDate(1991, 6, 11), 0, false);
    // Covers lower-case column names, EXTRACT compared with quoted text, a bare boolean column,
    // CAST(NOW AS DATE) and LIKE with a custom escape. Row 2's null LName makes NOT LIKE null,
    // which is why that case keeps only row 1.
    const std::vector<std::pair<QString, QStringList>> Cases = {
        {u"NOT (Sent > 0) OR lname IS NULL"_s, {u"2"_s}},
        {u"LName IS NOT NULL AND (Sent >= 1 OR Sent < 0)"_s, {u"1"_s}},
        {u"EXTRACT(YEAR FROM Birthday) = 1991"_s, {u"2"_s}},
        {u"EXTRACT(DAY FROM Birthday) = '10' AND Delivered"_s, {u"1"_s}},
        {u"Delivered = TRUE OR Sent != 0"_s, {u"1"_s}},
        {u"TRUE"_s, {u"1"_s, u"2"_s}},
        {u"Birthday < CAST(NOW AS DATE) AND Birthday > '1990-01-01'"_s, {u"1"_s, u"2"_s}},
        {u"LName NOT LIKE 'b' ESCAPE '!'"_s, {u"1"_s}},
        {u"LName LIKE 'XA' ESCAPE 'X'"_s, {u"1"_s}}, // a letter as escape character, folded like the pattern
        {u""_s, {u"1"_s, u"2"_s}},
    };
    for (const auto &[Expression, Phones] : Cases) {
        SCOPED_TRACE(Expression.toStdString());
        // The empty filter is checked only through CountMatching, which must count both rows.
        if (Expression.isEmpty())
            EXPECT_EQ(CountMatching(FDatabase, u"Items"_s, Expression), 2);
        else
            EXPECT_EQ(Matching(Expression), Phones);
    }
}

TEST_F(FilterCompilerTest, RejectedExpressionsGiveTheFilterError)
{
    // The tail entries probe size limits: 40 nested parentheses or NOT, 250 conditions joined by
    // AND, and 2000 nested parentheses must all be refused with the filter error.
    const QStringList Rejected = {
        u"Nope = 1"_s,                        // a column the table lacks
        u"LName = "_s,                        // no value
        u"LName = 'abc"_s,                    // unterminated text
        u"LName 'abc'"_s,                     // no operator
        u"(Sent > 0"_s,                       // unclosed parenthesis
        u"Sent > 0)"_s,                       // stray parenthesis
        u"Delivered = @"_s,                   // what a wrong Доставлено value gives
        u"Birthday > '31.02.2020'"_s,         // no such date
        u"Birthday = 5"_s,                    // a number is no date
        u"Sent > 'много'"_s,                  // not a number
        u"EXTRACT(WEEK FROM Birthday) = 1"_s, // unknown part
        u"EXTRACT(MONTH FROM LName) = 1"_s,   // not a date
        u"CAST(NOW AS TEXT) = 'x'"_s,         // unknown cast
        u"LName LIKE '%a%' ESCAPE 'ab'"_s,    // escape of two characters
        u"Sent > 0 AND"_s,                    // nothing after AND
        u"Sent"_s,                            // a number is no condition
        u"Sent = 1 Sent = 2"_s,               // two conditions without a joiner
        u"Delivered = 'yes'"_s,               // a text is no boolean
        u"０=１"_s,                           // full-width digits are no numbers
        u"Sent = １"_s,
        QString(40, u'(') + u"Sent > 0"_s + QString(40, u')'), // nested too deep for the database
        QString(u"NOT "_s).repeated(40) + u"Sent > 0"_s,
        QStringList(250, u"Sent > 0"_s).join(u" AND "_s),          // more conditions than the database takes
        QString(2000, u'(') + u"Sent > 0"_s + QString(2000, u')'), // would overflow the parser's stack
    };
    for (const QString &Expression : Rejected) {
        SCOPED_TRACE(Expression.toStdString());
        // try/catch instead of EXPECT_THROW, so the caught error can be inspected. Every rejection
        // carries the same fixed message, and a non-empty Detail.
        try {
            CountMatching(FDatabase, u"Items"_s, Expression);
            ADD_FAILURE() << "accepted";
        } catch (const EFilterError &Error) {
            EXPECT_EQ(Error.Message(), u"Ошибка в выражении фильтра."_s);
            EXPECT_FALSE(Error.Detail().isEmpty());
        }
    }
}

TEST_F(FilterCompilerTest, InjectionThroughAValueOrANameFailsSafely)
{
    Add(u"1"_s, u"a"_s, {}, 1, {}, 1.0);
    Add(u"2"_s, u"b"_s, {}, 2, {}, 2.0);

    // Quoted values stay values: they match nothing and reach the engine only as parameters.
    for (const QString &Value : {u"x' OR '1'='1"_s, u"'; DROP TABLE Items; --"_s, u"a'); DELETE FROM Items; --"_s}) {
        // Operator 0 (=) and operator 2 (LIKE), which quote the value in two different ways.
        for (int Operator : {0, 2}) {
            const QString Expression = RowExpression(u"LName"_s, TColumnType::Text, Operator, Value);
            SCOPED_TRACE(Expression.toStdString());
            const TCompiledFilter Filter = CompileFilter(Expression, FDatabase.ListColumns(u"Items"_s));
            // The value's text must not appear in the compiled SQL; it may reach the engine only
            // through Filter.Params.
            EXPECT_FALSE(Filter.Sql.contains(u"DROP"_s) || Filter.Sql.contains(u"DELETE"_s) ||
                         Filter.Sql.contains(u"'1'"_s));
            // No row has any of these last names, so nothing may match.
            EXPECT_TRUE(Matching(Expression).isEmpty());
        }
    }

    // Unquoted values (float columns) and names are parsed, so SQL in them is a syntax error.
    const QStringList Attacks = {
        RowExpression(u"Amount"_s, TColumnType::Float, 4, u"0; DROP TABLE Items"_s),
        RowExpression(u"Amount"_s, TColumnType::Float, 4, u"0) OR (1=1"_s),
        u"Items; DROP TABLE Items; -- = 'a'"_s,
        u"\"LName\" = 'a'"_s,
        u"LName = 'a' UNION SELECT 1"_s,
        u"LName = 'a' -- comment"_s,
        u"sqlite_master = 'a'"_s,
        u"rowid > 0"_s,
    };
    // Each attack must raise EFilterError before it changes anything.
    for (const QString &Expression : Attacks) {
        SCOPED_TRACE(Expression.toStdString());
        EXPECT_THROW(CountMatching(FDatabase, u"Items"_s, Expression), EFilterError);
    }
    // After every attempt, the table must still exist and still hold both rows.
    EXPECT_TRUE(FDatabase.TableExists(u"Items"_s));
    EXPECT_EQ(RowCount(), 2);
}

} // namespace
