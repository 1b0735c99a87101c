/*
 * Turns a user's filter expression into a parenthesized SQL condition with named parameters, and
 * supplies the Unicode lower-case function that condition calls. Tokenize splits the text into
 * tokens ending in one End token. TFilterParser descends from OR to AND to NOT to a predicate to
 * an operand, building SQL text and binding every literal as a parameter :flt1, :flt2 and so on,
 * in the order it is bound. A literal's type comes from the operand on the other side.
 * CountMatching registers FilterLowerFunction before it runs the count, because every compiled
 * LIKE calls that function.
 */
#include "store/FilterCompiler.h"

#include "core/Platform.h"
#include "store/FilterExpression.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <optional>
#include <sqlite3.h>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// End marks the place after the last token. Tokenize always appends exactly one, so the parser's
// lookahead always finds it instead of running off the list.
enum class TTokenKind
{
    End,
    Word, // a name or a keyword
    Number,
    Text, // a quoted text, already without its quotes
    Symbol
};

struct TToken
{
    TTokenKind Kind = TTokenKind::End;
    QString Text;
};

// Being noreturn lets ParsePredicate, ParseOperand and ColumnOperand end with a call to Fail
// instead of a return.
[[noreturn]] void Fail(const QString &Detail)
{
    throw EFilterError(Detail);
}

// Numbers are written with the digits 0 to 9; other scripts' digits are no number of this language.
bool IsAsciiDigit(QChar Ch)
{
    return Ch >= u'0' && Ch <= u'9';
}

// The deepest nesting of parentheses and NOT, and the most conditions, an expression may have: the parser
// recurses once per level, and the database refuses expressions much deeper or longer than this.
constexpr int MaxNesting = 32;
constexpr int MaxConditions = 200;

// Words start with a letter or underscore and go on with letters, digits or underscores. Numbers
// are ASCII digits with at most one fraction part. Texts are in single quotes, where two quotes
// stand for one, so 'it''s' gives it's. Positions in messages count from 1.
QList<TToken> Tokenize(const QString &Expression)
{
    QList<TToken> Tokens;
    qsizetype I = 0;
    const qsizetype Size = Expression.size();
    while (I < Size) {
        const QChar Ch = Expression[I];
        if (Ch.isSpace()) {
            ++I;
        } else if (Ch.isLetter() || Ch == u'_') {
            const qsizetype Start = I;
            while (I < Size && (Expression[I].isLetterOrNumber() || Expression[I] == u'_'))
                ++I;
            Tokens.append({TTokenKind::Word, Expression.mid(Start, I - Start)});
        } else if (IsAsciiDigit(Ch)) {
            const qsizetype Start = I;
            while (I < Size && IsAsciiDigit(Expression[I]))
                ++I;
            // The dot is taken only when a digit follows, so "1.5" is one Number while "1." gives
            // Number "1" and then fails on the dot as an unexpected character.
            if (I + 1 < Size && Expression[I] == u'.' && IsAsciiDigit(Expression[I + 1])) {
                ++I;
                while (I < Size && IsAsciiDigit(Expression[I]))
                    ++I;
            }
            // "2x" is refused instead of being read as the number 2 followed by the name x.
            if (I < Size && (Expression[I].isLetter() || Expression[I] == u'_'))
                Fail(u"a number runs into a name at "_s + QString::number(I + 1));
            Tokens.append({TTokenKind::Number, Expression.mid(Start, I - Start)});
        } else if (Ch == u'\'') {
            QString Text;
            ++I;
            for (;;) {
                if (I >= Size)
                    Fail(u"unterminated text"_s);
                if (Expression[I] == u'\'') {
                    if (I + 1 < Size && Expression[I + 1] == u'\'') {
                        Text += u'\'';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Text += Expression[I++];
            }
            Tokens.append({TTokenKind::Text, Text});
        } else {
            // The pairs are tried before single characters so that "<=" is not read as "<" then
            // "=". A lone "!" is an unexpected character.
            static const QStringList TwoCharacter = {u"<>"_s, u"<="_s, u">="_s, u"!="_s};
            const QString Pair = Expression.mid(I, 2);
            if (TwoCharacter.contains(Pair)) {
                Tokens.append({TTokenKind::Symbol, Pair});
                I += 2;
            } else if (QStringView(u"()=<>,").contains(Ch)) {
                Tokens.append({TTokenKind::Symbol, QString(Ch)});
                ++I;
            } else {
                Fail(u"unexpected character '"_s + Ch + u"' at "_s + QString::number(I + 1));
            }
        }
    }
    Tokens.append({TTokenKind::End, {}});
    return Tokens;
}

// What an operand holds, for choosing how a literal next to it is read.
enum class TValueType
{
    Any, // a literal's own type
    Text,
    Number,
    Date,
    Time,
    Boolean
};

// NULL is carried as the SQL text "NULL" with no Literal. Number, Text, TRUE and FALSE tokens keep
// their token and stay unbound until OperandSql knows the other side's type.
struct TOperand
{
    QString Sql; // empty for a literal not bound yet
    TValueType Type = TValueType::Any;
    bool IsDateColumn = false;
    std::optional<TToken> Literal; // TRUE/FALSE/NULL are Word tokens
};

TValueType TypeOfColumn(TColumnType Type)
{
    switch (Type) {
    case TColumnType::AutoInc:
    case TColumnType::Integer:
    case TColumnType::BigInt:
    case TColumnType::Float:
        return TValueType::Number;
    case TColumnType::Boolean:
        return TValueType::Boolean;
    case TColumnType::Date:
        return TValueType::Date;
    case TColumnType::Time:
        return TValueType::Time;
    case TColumnType::Text:
        return TValueType::Text;
    }
    // Reached only for a value outside the listed enumerators.
    return TValueType::Text;
}

bool IsKeyword(const TToken &Token, const QString &Keyword)
{
    return Token.Kind == TTokenKind::Word && Token.Text.compare(Keyword, Qt::CaseInsensitive) == 0;
}

// The formats are tried in order on the trimmed text, and the first that gives a valid date wins.
// Any other spelling gives nullopt, which OperandSql turns into a "not a date" error.
std::optional<QDate> ReadDate(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    for (const QString &Format : {u"dd.MM.yyyy"_s, u"d.M.yyyy"_s, u"yyyy-MM-dd"_s}) {
        const QDate Date = QDate::fromString(Trimmed, Format);
        if (Date.isValid())
            return Date;
    }
    return std::nullopt;
}

std::optional<QTime> ReadTime(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    for (const QString &Format : {u"hh:mm:ss"_s, u"h:mm:ss"_s, u"hh:mm"_s, u"h:mm"_s}) {
        const QTime Time = QTime::fromString(Trimmed, Format);
        if (Time.isValid())
            return Time;
    }
    return std::nullopt;
}

// A whole number becomes qint64 and anything else a double. For example, "12" gives 12 as qint64,
// while "1,5" becomes "1.5" and then the double 1.5.
std::optional<TDbValue> ReadNumber(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    bool Ok = false;
    const qint64 Whole = Trimmed.toLongLong(&Ok);
    if (Ok)
        return TDbValue(Whole);
    QString Decimal = Trimmed;
    Decimal.replace(u',', u'.'); // the user's locale writes a decimal comma
    const double Value = QLocale::c().toDouble(Decimal, &Ok);
    if (Ok)
        return TDbValue(Value);
    return std::nullopt;
}

// Keeps a reference to Columns, which must outlive the parser. CompileFilter uses it only within
// one call.
class TFilterParser
{
public:
    TFilterParser(const QString &Expression, const QList<TColumnDef> &Columns)
        : FTokens(Tokenize(Expression))
        , FColumns(Columns)
    {
    }

    // An expression of spaces only gives an empty Sql and no parameters, and CountMatching then
    // adds no WHERE. Tokens left after a whole expression are an error rather than being ignored.
    TCompiledFilter Compile()
    {
        TCompiledFilter Result;
        if (Peek().Kind == TTokenKind::End)
            return Result;
        const QString Sql = ParseOr();
        if (Peek().Kind != TTokenKind::End)
            Fail(u"unexpected '"_s + Peek().Text + u"'"_s);
        Result.Sql = u'(' + Sql + u')';
        Result.Params = std::move(FParams);
        return Result;
    }

private:
    // The index is clamped to the last token, which is End, so looking ahead past the end sees End
    // again.
    const TToken &Peek(qsizetype Ahead = 0) const { return FTokens[qMin(FPos + Ahead, FTokens.size() - 1)]; }
    // Never moves past End, so repeated Take calls at the end keep returning End.
    TToken Take()
    {
        TToken Token = Peek();
        if (FPos < FTokens.size() - 1)
            ++FPos;
        return Token;
    }
    bool TakeKeyword(const QString &Keyword)
    {
        if (!IsKeyword(Peek(), Keyword))
            return false;
        Take();
        return true;
    }
    void ExpectKeyword(const QString &Keyword)
    {
        if (!TakeKeyword(Keyword))
            Fail(Keyword + u" expected"_s);
    }
    void ExpectSymbol(const QString &Symbol)
    {
        if (Peek().Kind != TTokenKind::Symbol || Peek().Text != Symbol)
            Fail(u"'"_s + Symbol + u"' expected"_s);
        Take();
    }

    // Names are numbered from the count of parameters bound so far. The first literal becomes
    // :flt1, the next :flt2, and each name is unique within one compiled filter.
    QString Bind(const TDbValue &Value)
    {
        const QString Name = u":flt"_s + QString::number(FParams.size() + 1);
        FParams.emplace_back(Name, Value);
        return Name;
    }

    // OR's operands come from ParseAnd, so AND binds tighter. The SQL is joined without extra
    // parentheses because SQL gives AND and OR the same precedence.
    QString ParseOr()
    {
        QString Sql = ParseAnd();
        while (TakeKeyword(u"OR"_s))
            Sql = Sql + u" OR "_s + ParseAnd();
        return Sql;
    }

    QString ParseAnd()
    {
        QString Sql = ParseNot();
        while (TakeKeyword(u"AND"_s))
            Sql = Sql + u" AND "_s + ParseNot();
        return Sql;
    }

    // Counts one more level of nesting for the life of the object.
    struct TNesting
    {
        // Each parenthesis group and each NOT holds one of these while its inner part is parsed.
        // The destructor gives the level back, so sibling groups do not add up and only real depth
        // counts.
        explicit TNesting(int &Depth)
            : FDepth(Depth)
        {
            if (++FDepth > MaxNesting)
                Fail(u"nested more than "_s + QString::number(MaxNesting) + u" levels"_s);
        }
        ~TNesting() { --FDepth; }
        int &FDepth;
    };

    // Every NOT is a nesting level of its own, so "NOT NOT x" uses two. The condition count rises
    // once per predicate, including each parenthesized group, and is kept for the whole
    // expression.
    QString ParseNot()
    {
        if (TakeKeyword(u"NOT"_s)) {
            const TNesting Level(FDepth);
            return u"NOT "_s + ParseNot();
        }
        if (++FConditions > MaxConditions)
            Fail(u"more than "_s + QString::number(MaxConditions) + u" conditions"_s);
        return ParsePredicate();
    }

    bool IsComparison(const TToken &Token) const
    {
        static const QStringList Operators = {u"="_s, u"<>"_s, u"!="_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
        return Token.Kind == TTokenKind::Symbol && Operators.contains(Token.Text);
    }

    // Tried in this order: a parenthesized group, a comparison, [NOT] LIKE, IS [NOT] NULL, and
    // finally an operand that is a condition by itself.
    QString ParsePredicate()
    {
        if (Peek().Kind == TTokenKind::Symbol && Peek().Text == u"("_s) {
            Take();
            const TNesting Level(FDepth);
            const QString Sql = ParseOr();
            ExpectSymbol(u")"_s);
            return u'(' + Sql + u')';
        }
        TOperand Left = ParseOperand();
        if (IsComparison(Peek())) {
            QString Operator = Take().Text;
            if (Operator == u"!="_s)
                Operator = u"<>"_s;
            TOperand Right = ParseOperand();
            // Each side is typed by the other. A text literal next to a Date column is read with
            // ReadDate and bound in the stored date form, and two literals both typed Any keep
            // their own types.
            const QString LeftSql = OperandSql(Left, Right.Type);
            const QString RightSql = OperandSql(Right, Left.Type);
            return LeftSql + u' ' + Operator + u' ' + RightSql;
        }
        // NOT is taken here only when LIKE follows it. A NOT after an operand with anything else
        // falls through to the final error.
        const bool Negated = IsKeyword(Peek(), u"NOT"_s) && IsKeyword(Peek(1), u"LIKE"_s);
        if (Negated)
            Take();
        if (TakeKeyword(u"LIKE"_s)) {
            TOperand Pattern = ParseOperand();
            // Both sides go through the Unicode lower function, so LIKE ignores case for Cyrillic
            // letters as well, not just ASCII.
            QString Sql = Lowered(LikeSubject(Left)) + (Negated ? u" NOT LIKE "_s : u" LIKE "_s) +
                          Lowered(OperandSql(Pattern, TValueType::Text));
            if (TakeKeyword(u"ESCAPE"_s)) {
                const TToken Escape = Take();
                if (Escape.Kind != TTokenKind::Text || Escape.Text.size() != 1)
                    Fail(u"ESCAPE needs one character in quotes"_s);
                // The pattern is folded to lower case, so its escape character must be too.
                Sql += u" ESCAPE "_s + Bind(Escape.Text.toLower());
            }
            return Sql;
        }
        if (TakeKeyword(u"IS"_s)) {
            const bool Not = TakeKeyword(u"NOT"_s);
            ExpectKeyword(u"NULL"_s);
            return OperandSql(Left, TValueType::Any) + (Not ? u" IS NOT NULL"_s : u" IS NULL"_s);
        }
        // A condition of its own: TRUE, FALSE or a boolean column.
        if (Left.Type == TValueType::Boolean ||
            (Left.Literal && (IsKeyword(*Left.Literal, u"TRUE"_s) || IsKeyword(*Left.Literal, u"FALSE"_s))))
            return OperandSql(Left, TValueType::Boolean) + u" <> 0"_s;
        Fail(u"a condition expected before '"_s + Peek().Text + u"'"_s);
    }

    static QString Lowered(const QString &Sql) { return FilterLowerFunction + u'(' + Sql + u')'; }

    // What LIKE looks at: a date column as the user sees it.
    QString LikeSubject(const TOperand &Operand)
    {
        if (Operand.IsDateColumn)
            return u"strftime('%d.%m.%Y', "_s + Operand.Sql + u')';
        return OperandSql(Operand, TValueType::Text);
    }

    // EXTRACT and CAST are keywords only when "(" follows; otherwise the word is looked up as a
    // column name. NULL is written straight into the SQL and never bound.
    TOperand ParseOperand()
    {
        const TToken Token = Take();
        switch (Token.Kind) {
        case TTokenKind::Number:
        case TTokenKind::Text:
            return {{}, TValueType::Any, false, Token};
        case TTokenKind::Word:
            if (IsKeyword(Token, u"TRUE"_s) || IsKeyword(Token, u"FALSE"_s))
                return {{}, TValueType::Boolean, false, Token};
            if (IsKeyword(Token, u"NULL"_s))
                return {u"NULL"_s, TValueType::Any, false, std::nullopt};
            if (IsKeyword(Token, u"EXTRACT"_s) && Peek().Text == u"("_s)
                return ParseExtract();
            if (IsKeyword(Token, u"CAST"_s) && Peek().Text == u"("_s)
                return ParseCast();
            return ColumnOperand(Token.Text);
        case TTokenKind::Symbol:
        case TTokenKind::End:
            break;
        }
        Fail(Token.Kind == TTokenKind::End ? u"unexpected end"_s : u"unexpected '"_s + Token.Text + u"'"_s);
    }

    // The source must be a Date-typed operand (a date column or CAST(NOW AS DATE)) or a text
    // literal, which is then read as a date. strftime gives text such as "05", so it is cast to
    // INTEGER and compares as 5, and the result is typed Number.
    TOperand ParseExtract()
    {
        ExpectSymbol(u"("_s);
        const TToken Part = Take();
        QString Format;
        if (IsKeyword(Part, u"YEAR"_s))
            Format = u"%Y"_s;
        else if (IsKeyword(Part, u"MONTH"_s))
            Format = u"%m"_s;
        else if (IsKeyword(Part, u"DAY"_s))
            Format = u"%d"_s;
        else
            Fail(u"YEAR, MONTH or DAY expected"_s);
        ExpectKeyword(u"FROM"_s);
        TOperand Source = ParseOperand();
        ExpectSymbol(u")"_s);
        if (Source.Type != TValueType::Date && !(Source.Literal && Source.Literal->Kind == TTokenKind::Text))
            Fail(u"EXTRACT needs a date"_s);
        const QString SourceSql = OperandSql(Source, TValueType::Date);
        return {u"CAST(strftime('"_s + Format + u"', "_s + SourceSql + u") AS INTEGER)"_s, TValueType::Number, false,
                std::nullopt};
    }

    // Only CAST(NOW AS DATE) and CAST(NOW AS TIME) are accepted, both evaluated in local time.
    TOperand ParseCast()
    {
        ExpectSymbol(u"("_s);
        ExpectKeyword(u"NOW"_s);
        ExpectKeyword(u"AS"_s);
        TOperand Result;
        if (TakeKeyword(u"DATE"_s))
            Result = {u"date('now', 'localtime')"_s, TValueType::Date, false, std::nullopt};
        else if (TakeKeyword(u"TIME"_s))
            Result = {u"time('now', 'localtime')"_s, TValueType::Time, false, std::nullopt};
        else
            Fail(u"DATE or TIME expected"_s);
        ExpectSymbol(u")"_s);
        return Result;
    }

    // Real columns are searched first, case-insensitively, and the column's own spelling is
    // quoted. DeliveredStringColumn is used only when no real column has that name. It fails as an
    // unknown column when the table has no Delivered column.
    TOperand ColumnOperand(const QString &Name)
    {
        for (const TColumnDef &Column : FColumns)
            if (Column.Name.compare(Name, Qt::CaseInsensitive) == 0)
                return {QuoteIdentifier(Column.Name), TypeOfColumn(Column.Type), Column.Type == TColumnType::Date,
                        std::nullopt};
        // The calculated column of the grid: "Да", "Нет" or empty, from Delivered.
        if (Name.compare(DeliveredStringColumn, Qt::CaseInsensitive) == 0) {
            for (const TColumnDef &Column : FColumns)
                if (Column.Name.compare(u"Delivered"_s, Qt::CaseInsensitive) == 0) {
                    const QString Delivered = QuoteIdentifier(Column.Name);
                    return {u"(CASE WHEN "_s + Delivered + u" IS NULL THEN '' WHEN "_s + Delivered + u" <> 0 THEN "_s +
                                Bind(Translate("Да")) + u" ELSE "_s + Bind(Translate("Нет")) + u" END)"_s,
                            TValueType::Text, false, std::nullopt};
                }
        }
        Fail(u"unknown column "_s + Name);
    }

    // The operand's SQL; a literal is bound as a parameter of the type that the other side expects.
    QString OperandSql(const TOperand &Operand, TValueType Other)
    {
        if (!Operand.Literal)
            return Operand.Sql;
        const TToken &Token = *Operand.Literal;
        const bool IsBoolean = Token.Kind == TTokenKind::Word;
        if (IsBoolean) {
            if (Other != TValueType::Boolean && Other != TValueType::Number && Other != TValueType::Any)
                Fail(Token.Text + u" compared with a value that is no boolean"_s);
            return Bind(qint64(IsKeyword(Token, u"TRUE"_s) ? 1 : 0));
        }
        switch (Other) {
        case TValueType::Date: {
            const std::optional<QDate> Date = ReadDate(Token.Text);
            if (!Date)
                Fail(u"not a date: "_s + Token.Text);
            return Bind(DateToDbText(*Date));
        }
        case TValueType::Time: {
            const std::optional<QTime> Time = ReadTime(Token.Text);
            if (!Time)
                Fail(u"not a time: "_s + Token.Text);
            return Bind(TimeToDbText(*Time));
        }
        case TValueType::Number:
        case TValueType::Boolean: {
            const std::optional<TDbValue> Number = ReadNumber(Token.Text);
            if (!Number)
                Fail(u"not a number: "_s + Token.Text);
            return Bind(*Number);
        }
        case TValueType::Text:
            return Bind(Token.Text);
        case TValueType::Any:
            break;
        }
        // With no type from the other side, a Number token binds as a number and a Text token
        // binds as text.
        if (Token.Kind == TTokenKind::Number) {
            const std::optional<TDbValue> Number = ReadNumber(Token.Text);
            if (!Number)
                Fail(u"not a number: "_s + Token.Text);
            return Bind(*Number);
        }
        return Bind(Token.Text);
    }

    QList<TToken> FTokens;
    qsizetype FPos = 0;
    int FDepth = 0;
    int FConditions = 0;
    const QList<TColumnDef> &FColumns;
    TDbParams FParams;
};

// Lower case the Unicode way; the engine's own lower() and LIKE fold only ASCII letters. Runs once per row
// of a filtered scan, so the common letters (ASCII and the modern Cyrillic alphabet) are folded directly in
// the engine's UTF-8; any other letter takes Qt's full case mapping.
bool LowerCommonUtf8(const unsigned char *Text, int Bytes, std::string &Result)
{
    // Returns false as soon as a byte is outside what it folds, so the caller redoes the whole
    // text with Qt.
    Result.clear();
    Result.reserve(std::size_t(Bytes));
    for (int I = 0; I < Bytes; ++I) {
        const unsigned char Byte = Text[I];
        if (Byte < 0x80) {
            Result.push_back(char(Byte >= 'A' && Byte <= 'Z' ? Byte + ('a' - 'A') : Byte));
            continue;
        }
        // Only two-byte sequences with lead byte 0xD0 or 0xD1 are handled, which is U+0400 to
        // U+047F. Any other multibyte character, or a cut-off sequence, falls back to Qt.
        if ((Byte != 0xD0 && Byte != 0xD1) || I + 1 >= Bytes || (Text[I + 1] & 0xC0) != 0x80)
            return false;
        char32_t Code = (char32_t(Byte & 0x1F) << 6) | char32_t(Text[I + 1] & 0x3F);
        if (Code >= 0x460)
            return false; // historic letters with their own case pairs
        // Capitals are shifted onto their lower-case forms. For example, "Я" (D0 AF) is 0x42F,
        // plus 0x20 gives 0x44F, which is D1 8F, "я". Codes 0x430 to 0x45F are already lower case
        // and pass unchanged.
        if (Code < 0x410)
            Code += 0x50; // Ѐ..Џ (Ё among them)
        else if (Code < 0x430)
            Code += 0x20; // А..Я
        // The folded code is encoded again as two UTF-8 bytes, because every result stays below
        // U+0800.
        Result.push_back(char(0xC0 | (Code >> 6)));
        Result.push_back(char(0x80 | (Code & 0x3F)));
        ++I;
    }
    return true;
}

// NULL gives NULL, so a LIKE on a NULL value is not true and the row is left out.
// sqlite3_value_text gives numbers as text, so they are lowered as their text form.
void LowerFunction(sqlite3_context *Context, int, sqlite3_value **Arguments)
{
    if (sqlite3_value_type(Arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(Context);
        return;
    }
    const unsigned char *Text = sqlite3_value_text(Arguments[0]);
    const int Bytes = sqlite3_value_bytes(Arguments[0]);
    // One buffer per thread is reused row after row. SQLITE_TRANSIENT makes the engine copy the
    // result, so overwriting the buffer on the next call is harmless.
    thread_local std::string Lower;
    if (!LowerCommonUtf8(Text, Bytes, Lower))
        Lower = QString::fromUtf8(reinterpret_cast<const char *>(Text), Bytes).toLower().toStdString();
    sqlite3_result_text(Context, Lower.data(), int(Lower.size()), SQLITE_TRANSIENT);
}

} // namespace

EFilterError::EFilterError(QString Detail)
    : Exception(Translate("Ошибка в выражении фильтра."))
    , FDetail(std::move(Detail))
{
}

// Registers the one-argument function under FilterLowerFunction, marked deterministic so the
// engine may reuse its results within a statement. A failure is raised through the database's
// error path.
void RegisterFilterFunctions(TDatabase &Database)
{
    const int Code = sqlite3_create_function_v2(Database.Handle(), FilterLowerFunction.toUtf8().constData(), 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LowerFunction, nullptr,
                                                nullptr, nullptr);
    if (Code != SQLITE_OK)
        Database.RaiseError(u"Registering the filter functions"_s, Code);
}

TCompiledFilter CompileFilter(const QString &Expression, const QList<TColumnDef> &Columns)
{
    return TFilterParser(Expression, Columns).Compile();
}

// Compiles the expression against the table's current columns, so column names are checked against
// the real table.
qint64 CountMatching(TDatabase &Database, const QString &Table, const QString &Expression)
{
    return CountMatching(Database, Table, CompileFilter(Expression, Database.ListColumns(Table)));
}

// The function is registered on every call, before the query that may call it. An empty filter
// counts every row of the table.
qint64 CountMatching(TDatabase &Database, const QString &Table, const TCompiledFilter &Filter)
{
    RegisterFilterFunctions(Database);
    QString Sql = u"SELECT count(*) FROM "_s + QuoteIdentifier(Table);
    if (!Filter.Sql.isEmpty())
        Sql += u" WHERE "_s + Filter.Sql;
    // count(*) comes back as a whole number, and ToInt64 reads it.
    return Database.QueryValue(Sql, Filter.Params).ToInt64();
}
