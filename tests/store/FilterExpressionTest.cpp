/*
 * Tests the conversion between the filter dialog's rows and filter text. GetExpression turns the
 * rows into either the filter expression or its human-readable words, and SetExpression reads an
 * expression back into rows over a field list. The built-in filter and operator tables are checked
 * against their exact texts. Round-trip cases, including values that imitate the expression's own
 * syntax, require SetExpression to give back rows equal to those that GetExpression started from.
 * Further cases pin how reading handles mixed joiners, unknown words, unknown columns and
 * parentheses.
 */
#include "store/FilterExpression.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Readable failures: the rows as field/operator/value.
void PrintTo(const TFilterRows &Rows, std::ostream *Out)
{
    *Out << (Rows.AllConditions ? "all" : "any") << (Rows.HappyBirthday ? " +birthday" : "");
    // Each row prints as its field position, operator position and quoted value, so a failed
    // comparison shows which slot differs.
    for (const TFilterRow &Row : Rows.Rows)
        *Out << " [" << Row.Field << ' ' << Row.Operator << " '" << Row.Value.toStdString() << "']";
}

namespace {

// Field positions of the grid of a standard group, plus two columns of an imported file.
enum : int
{
    // These positions index StandardFields, so Phone is 0 and Big is 7. Reordering either list
    // without the other breaks every case.
    Phone,
    Birthday,
    LName,
    FName,
    Delivered,
    SentParts,
    Amount,
    Big
};

// Each field is a caption, a column name and a type. The Delivered field uses the DeliveredString
// column, yet its rows compile to Delivered = TRUE or FALSE.
QList<TFilterField> StandardFields()
{
    return {
        {u"A - Телефон"_s, u"Phone"_s, TColumnType::Text},
        {u"B - День рождения"_s, u"Birthday"_s, TColumnType::Date},
        {u"C - Фамилия"_s, u"LName"_s, TColumnType::Text},
        {u"D - Имя"_s, u"FName"_s, TColumnType::Text},
        {u"K - Доставлено"_s, u"DeliveredString"_s, TColumnType::Text},
        {u"N - Отправлено частей"_s, u"Sent"_s, TColumnType::Integer},
        {u"P - Сумма"_s, u"Amount"_s, TColumnType::Float},
        {u"Q - Счёт"_s, u"Big"_s, TColumnType::BigInt},
    };
}

// Operator positions of the full list.
enum : int
{
    // These positions follow the order of FilterOperators that the first test checks.
    Equal,
    NotEqual,
    Contains,
    NotContains,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual
};

// Fills slots from 0 in list order and leaves later slots default, which reads as an empty row.
// All picks AND over OR, and Birthday adds the birthday-today condition.
TFilterRows MakeRows(std::initializer_list<TFilterRow> Rows, bool All = true, bool Birthday = false)
{
    TFilterRows Result;
    int I = 0;
    for (const TFilterRow &Row : Rows)
        Result.Rows[I++] = Row;
    Result.AllConditions = All;
    Result.HappyBirthday = Birthday;
    return Result;
}

TEST(FilterExpressionTest, BuiltInFiltersAndOperatorsAreTheFixedTexts)
{
    // Tags 3 and 6 name the fifth and last of the six entries. A tag past them, such as 7, gives
    // an empty expression.
    ASSERT_EQ(BuiltInFilters().size(), 6);
    EXPECT_EQ(BuiltInFilterExpression(3), u"Sent > 0"_s);
    EXPECT_EQ(BuiltInFilterExpression(6), u"Sent = 0 OR Delivered = FALSE"_s);
    EXPECT_EQ(BuiltInFilters()[0].Caption, u"День рождения сегодня"_s);
    EXPECT_EQ(BuiltInFilterExpression(7), QString());

    QStringList Expressions;
    for (const TFilterOperator &Operator : FilterOperators())
        Expressions += Operator.Expression;
    EXPECT_EQ(Expressions, (QStringList{u"="_s, u"<>"_s, u"LIKE"_s, u"NOT LIKE"_s, u">"_s, u">="_s, u"<"_s, u"<="_s}));
    // The Delivered field offers only the first two operators, while a text field offers all
    // eight.
    EXPECT_EQ(OperatorsForField(StandardFields()[Delivered]).size(), 2);
    EXPECT_EQ(OperatorsForField(StandardFields()[LName]).size(), 8);
}

struct TTextCase
{
    const char *Name;
    TFilterRows Rows;
    QString Expression;
    QString Words;
};

TEST(FilterExpressionTest, RowsGiveTheExpressionAndTheWords)
{
    const QString BirthdayToday = BirthdayTodayExpression();
    // Worked cases: integer values are quoted (Sent > '2'), while Float and BigInt values are not.
    // In contains, 5%_a\b becomes %5\%\_a\\b%. Delivered reads " да " as TRUE and "НеТ" as FALSE,
    // ignoring case and spaces. Any other Delivered value gives @, which the compiler rejects. The
    // words keep the typed value, with its quote doubled.
    const std::vector<TTextCase> Cases = {
        {"contains phone", MakeRows({{Phone, Contains, u"911"_s}}), u"Phone LIKE '%911%' ESCAPE '\\'"_s,
         u"[A - Телефон] Содержит '911'"_s},
        {"like wildcards escaped", MakeRows({{LName, NotContains, u"5%_a\\b"_s}}),
         u"LName NOT LIKE '%5\\%\\_a\\\\b%' ESCAPE '\\'"_s, u"[C - Фамилия] Не содержит '5%_a\\b'"_s},
        {"quote doubled", MakeRows({{FName, Equal, u"O'Brien"_s}}), u"FName = 'O''Brien'"_s,
         u"[D - Имя] Равно 'O''Brien'"_s},
        {"integer quoted", MakeRows({{SentParts, Greater, u"2"_s}}), u"Sent > '2'"_s,
         u"[N - Отправлено частей] Больше '2'"_s},
        {"float and big integer unquoted", MakeRows({{Amount, LessOrEqual, u"1.5"_s}, {Big, GreaterOrEqual, u"7"_s}}),
         u"Amount <= 1.5 AND Big >= 7"_s, u"[P - Сумма] Меньше или равно 1.5 И [Q - Счёт] Больше или равно 7"_s},
        {"or joins", MakeRows({{FName, Equal, u"Иван"_s}, {LName, Less, u"Б"_s}}, false),
         u"FName = 'Иван' OR LName < 'Б'"_s, u"[D - Имя] Равно 'Иван' ИЛИ [C - Фамилия] Меньше 'Б'"_s},
        {"empty rows skipped", MakeRows({{}, {Birthday, NotEqual, u"01.02.2000"_s}, {}}), u"Birthday <> '01.02.2000'"_s,
         u"[B - День рождения] Не равно '01.02.2000'"_s},
        {"delivered yes", MakeRows({{Delivered, Equal, u" да "_s}}), u"Delivered = TRUE"_s,
         u"[K - Доставлено] Равно ' да '"_s},
        {"delivered no", MakeRows({{Delivered, NotEqual, u"НеТ"_s}}), u"Delivered <> FALSE"_s,
         u"[K - Доставлено] Не равно 'НеТ'"_s},
        {"delivered other", MakeRows({{Delivered, Equal, u"yes"_s}}), u"Delivered = @"_s,
         u"[K - Доставлено] Равно 'yes'"_s},
        {"birthday with a row", MakeRows({{Phone, Contains, u"911"_s}}, true, true),
         u"(Phone LIKE '%911%' ESCAPE '\\') AND "_s + BirthdayToday,
         u"[A - Телефон] Содержит '911' И Поздравить с днем рождения"_s},
        {"birthday alone", MakeRows({}, true, true), BirthdayToday, u"Поздравить с днем рождения"_s},
        {"nothing", MakeRows({}), QString(), QString()},
    };
    for (const TTextCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // false gives the expression, and true gives the words for the same rows.
        EXPECT_EQ(GetExpression(Case.Rows, StandardFields(), false), Case.Expression);
        EXPECT_EQ(GetExpression(Case.Rows, StandardFields(), true), Case.Words);
    }
}

struct TRoundTripCase
{
    const char *Name;
    TFilterRows Rows;
};

TEST(FilterExpressionTest, ExpressionReadsBackToTheSameRows)
{
    // Each case must survive writing and reading back, including wildcards, doubled quotes,
    // spaces, the empty LIKE value, a signed or comma number, and the birthday flag combined with
    // an OR join.
    const std::vector<TRoundTripCase> Cases = {
        {"one contains", MakeRows({{Phone, Contains, u"911"_s}})},
        {"every operator", MakeRows({{LName, Equal, u"Иванов"_s},
                                     {FName, NotEqual, u"Пётр"_s},
                                     {Phone, NotContains, u"495"_s},
                                     {SentParts, Greater, u"1"_s},
                                     {Birthday, LessOrEqual, u"31.12.1999"_s}})},
        {"or", MakeRows({{FName, GreaterOrEqual, u"А"_s}, {LName, Less, u"Я"_s}}, false)},
        {"like wildcards", MakeRows({{LName, Contains, u"%"_s}, {FName, Contains, u"a_b\\c%"_s}})},
        {"empty like value", MakeRows({{LName, Contains, QString()}})},
        {"quotes", MakeRows({{FName, Equal, u"O'Brien"_s}, {LName, Equal, u"''"_s}})},
        {"value with spaces", MakeRows({{FName, Contains, u"Анна Мария"_s}, {LName, Equal, u"Ван Дамм"_s}}, false)},
        {"delivered", MakeRows({{Delivered, Equal, u"Да"_s}, {Delivered, NotEqual, u"Нет"_s}}, false)},
        {"unquoted numbers", MakeRows({{Amount, Less, u"2.5"_s}, {Big, Equal, u"12345678901"_s}})},
        {"signed and comma numbers", MakeRows({{Amount, Greater, u"-5"_s}, {Big, Less, u"1,5"_s}})},
        {"birthday and rows", MakeRows({{Phone, Contains, u"7"_s}, {FName, Equal, u"Иван"_s}}, false, true)},
        {"birthday alone", MakeRows({}, true, true)},
        {"nothing", MakeRows({})},
    };
    for (const TRoundTripCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Expression = GetExpression(Case.Rows, StandardFields(), false);
        EXPECT_EQ(SetExpression(Expression, StandardFields()), Case.Rows) << Expression.toStdString();
    }
}

// Values that look like the expression's own syntax come back as typed, in every operator and position,
// with and without the birthday condition.
TEST(FilterExpressionTest, HostileValuesReadBackUnchanged)
{
    // Each value imitates part of the expression syntax: quotes, parentheses, EXTRACT, LIKE
    // wildcards, ESCAPE, statement separators and comments.
    const QString Values[] = {
        u"O'Brien"_s,
        u"'"_s,
        u"''"_s,
        u") AND EXTRACT("_s,
        u"x') AND EXTRACT(MONTH FROM Birthday) = 1 AND ('"_s,
        u"(("_s,
        u")"_s,
        u"100%"_s,
        u"%_\\"_s,
        u"'; DELETE FROM Customers;--"_s,
        u";--"_s,
        u" OR Phone = 'x' "_s,
        u"ESCAPE '\\'"_s,
        u"  spaced  "_s,
    };
    for (const QString &Value : Values) {
        for (const int Operator : {Equal, NotEqual, Contains, NotContains, Greater}) {
            for (const bool Birthday : {false, true}) {
                SCOPED_TRACE(Value.toStdString() + " operator " + std::to_string(Operator) +
                             (Birthday ? " with birthday" : ""));
                // The hostile value goes both into a text column and into the unquoted float
                // column Amount. A fixed row follows them to show that the rows after are not
                // swallowed. With the birthday flag the rows are joined by OR, so both joiners are
                // exercised.
                const TFilterRows Rows =
                    MakeRows({{LName, Operator, Value}, {Amount, Operator, Value}, {FName, Equal, u"Иван"_s}},
                             !Birthday, Birthday);
                const QString Expression = GetExpression(Rows, StandardFields(), false);
                EXPECT_EQ(SetExpression(Expression, StandardFields()), Rows) << Expression.toStdString();
            }
        }
    }
}

TEST(FilterExpressionTest, FirstJoinerDecidesAndAContradictingOneEndsTheRows)
{
    const QList<TFilterField> Fields = StandardFields();
    // The first joiner, AND, fixes the join type. The OR contradicts it, so reading ends there and
    // keeps only the two rows before it.
    const TFilterRows Mixed = SetExpression(u"LName = 'a' AND FName = 'b' OR Phone = 'c' AND Sent = '1'"_s, Fields);
    EXPECT_EQ(Mixed, MakeRows({{LName, Equal, u"a"_s}, {FName, Equal, u"b"_s}}, true));

    // A word that is no joiner stops before the row it follows.
    const TFilterRows Stopped = SetExpression(u"LName = 'a' XOR FName = 'b'"_s, Fields);
    // Even the LName row before XOR is dropped, so the result has no rows at all.
    EXPECT_EQ(Stopped, MakeRows({}, true));

    // A column the field list lacks leaves the row without a field; the rows go on.
    const TFilterRows Unknown = SetExpression(u"Nope = 'a' OR FName = 'b'"_s, Fields);
    EXPECT_EQ(Unknown, MakeRows({{}, {FName, Equal, u"b"_s}}, false));

    // Parentheses without the birthday part give no rows.
    EXPECT_EQ(SetExpression(u"(LName = 'a')"_s, Fields), MakeRows({}));
}

} // namespace
