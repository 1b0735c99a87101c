#include "store/FilterExpression.h"

#include "core/Platform.h"
#include "core/StringUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString LikeOperator = u"LIKE"_s;
const QString NotLikeOperator = u"NOT LIKE"_s;
const QString EscapeClause = u"ESCAPE '\\'"_s;

// Values of these columns are written into the expression as they were typed.
bool IsUnquotedType(TColumnType Type)
{
    return Type == TColumnType::Float || Type == TColumnType::BigInt;
}

// A number as the filter language writes one: ASCII digits, and a "." with digits after it. Any other value
// of a number column (a sign, the decimal comma, another script's digits, words) goes in quotes, where the
// expression reads it as that column's number or says that it is none; typed unquoted it could break the
// expression or change its meaning.
bool IsPlainNumber(const QString &Value)
{
    const auto IsDigit = [](QChar Ch) { return Ch >= u'0' && Ch <= u'9'; };
    qsizetype I = 0;
    while (I < Value.size() && IsDigit(Value[I]))
        ++I;
    if (I == 0)
        return false;
    if (I < Value.size() && Value[I] == u'.') {
        const qsizetype Fraction = ++I;
        while (I < Value.size() && IsDigit(Value[I]))
            ++I;
        if (I == Fraction)
            return false;
    }
    return I == Value.size();
}

bool IsLike(const QString &Operator)
{
    return Operator == LikeOperator || Operator == NotLikeOperator;
}

// A backslash before every character that LIKE would read as a wildcard or an escape, and before the backslash itself.
QString EscapeLikeValue(const QString &Value)
{
    QString Result;
    Result.reserve(Value.size() * 2);
    for (QChar Ch : Value) {
        if (Ch == u'%' || Ch == u'_' || Ch == u'\\')
            Result += u'\\';
        Result += Ch;
    }
    return Result;
}

// Drops every backslash that escapes the character after it.
QString UnescapeLikeValue(const QString &Value)
{
    QString Result;
    Result.reserve(Value.size());
    for (qsizetype I = 0; I < Value.size(); ++I) {
        if (Value[I] == u'\\' && I + 1 < Value.size())
            ++I;
        Result += Value[I];
    }
    return Result;
}

QString RowText(const TFilterRow &Row, const TFilterField &Field, bool Words)
{
    const QList<TFilterOperator> Operators = OperatorsForField(Field);
    const TFilterOperator Operator = Operators.value(Row.Operator < 0 ? 0 : Row.Operator);
    if (Words) {
        const QString Value = IsUnquotedType(Field.Type) ? Row.Value : QuoteSql(Row.Value);
        return u'[' + Field.Caption + u"] "_s + Operator.Caption + u' ' + Value;
    }
    if (Field.Column == DeliveredStringColumn) {
        const QString Answer = Row.Value.trimmed().toUpper();
        // "@" is no literal at all, so that a value other than Да/Нет makes the expression fail to apply.
        const QString Literal = Answer == Translate("ДА").toUpper()    ? u"TRUE"_s
                                : Answer == Translate("НЕТ").toUpper() ? u"FALSE"_s
                                                                       : u"@"_s;
        return u"Delivered "_s + Operator.Expression + u' ' + Literal;
    }
    if (IsLike(Operator.Expression))
        return Field.Column + u' ' + Operator.Expression + u' ' + QuoteSql(u'%' + EscapeLikeValue(Row.Value) + u'%') +
               u' ' + EscapeClause;
    const QString Value = IsUnquotedType(Field.Type) && IsPlainNumber(Row.Value) ? Row.Value : QuoteSql(Row.Value);
    return Field.Column + u' ' + Operator.Expression + u' ' + Value;
}

// Reads the conditions text token by token: runs of spaces separate tokens, and a token that starts with
// a single quote runs to its closing quote (doubled quotes inside), spaces included.
class TConditionReader
{
public:
    explicit TConditionReader(const QString &Text)
        : FText(Text)
    {
    }

    bool AtEnd()
    {
        SkipSpaces();
        return FPos >= FText.size();
    }

    QString Next()
    {
        SkipSpaces();
        const qsizetype Start = FPos;
        if (FPos < FText.size() && FText[FPos] == u'\'') {
            ++FPos;
            while (FPos < FText.size()) {
                if (FText[FPos] == u'\'') {
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                ++FPos;
            }
        } else {
            while (FPos < FText.size() && FText[FPos] != u' ')
                ++FPos;
        }
        return FText.mid(Start, FPos - Start);
    }

    // Whether the text that follows starts with Prefix; when it does, it is skipped.
    bool Skip(const QString &Prefix)
    {
        SkipSpaces();
        if (!QStringView(FText).mid(FPos).startsWith(Prefix))
            return false;
        FPos += Prefix.size();
        return true;
    }

private:
    void SkipSpaces()
    {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
    }

    const QString &FText;
    qsizetype FPos = 0;
};

// The position of the parenthesis that closes the one Text starts with, -1 when none does. Parentheses
// inside quoted literals (doubled quotes within them) do not count.
qsizetype ClosingParenthesis(const QString &Text)
{
    int Depth = 0;
    bool Quoted = false;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar Ch = Text[I];
        if (Quoted) {
            if (Ch == u'\'') {
                if (I + 1 < Text.size() && Text[I + 1] == u'\'')
                    ++I;
                else
                    Quoted = false;
            }
        } else if (Ch == u'\'') {
            Quoted = true;
        } else if (Ch == u'(') {
            ++Depth;
        } else if (Ch == u')' && --Depth == 0) {
            return I;
        }
    }
    return -1;
}

int FindField(const QList<TFilterField> &Fields, const QString &Column)
{
    for (qsizetype I = Fields.size() - 1; I >= 0; --I)
        if (Fields[I].Column.compare(Column, Qt::CaseInsensitive) == 0)
            return int(I);
    return -1;
}

} // namespace

const QList<TBuiltInFilter> &BuiltInFilters()
{
    static const QList<TBuiltInFilter> Filters = {
        {1, Translate("День рождения сегодня"),
         u"EXTRACT(MONTH FROM Birthday) = EXTRACT(MONTH FROM CAST(NOW AS DATE)) AND EXTRACT(DAY FROM Birthday) = "
         u"EXTRACT(DAY FROM CAST(NOW AS DATE))"_s},
        {2, Translate("День рождения в этом месяце"),
         u"EXTRACT(MONTH FROM Birthday) = EXTRACT(MONTH FROM CAST(NOW AS DATE))"_s},
        {3, Translate("Отправлены успешно"), u"Sent > 0"_s},
        {4, Translate("Не отправлены"), u"Sent = 0"_s},
        {5, Translate("Доставлены успешно"), u"Sent > 0 AND Delivered = TRUE"_s},
        {6, Translate("Не доставлены"), u"Sent = 0 OR Delivered = FALSE"_s},
    };
    return Filters;
}

QString BuiltInFilterExpression(int Tag)
{
    for (const TBuiltInFilter &Filter : BuiltInFilters())
        if (Filter.Tag == Tag)
            return Filter.Expression;
    return {};
}

QString BirthdayTodayExpression()
{
    return BuiltInFilterExpression(1);
}

const QList<TFilterOperator> &FilterOperators()
{
    static const QList<TFilterOperator> Operators = {
        {Translate("Равно"), u"="_s},          {Translate("Не равно"), u"<>"_s},
        {Translate("Содержит"), LikeOperator}, {Translate("Не содержит"), NotLikeOperator},
        {Translate("Больше"), u">"_s},         {Translate("Больше или равно"), u">="_s},
        {Translate("Меньше"), u"<"_s},         {Translate("Меньше или равно"), u"<="_s},
    };
    return Operators;
}

QList<TFilterOperator> OperatorsForField(const TFilterField &Field)
{
    if (Field.Column == DeliveredStringColumn)
        return FilterOperators().mid(0, 2);
    return FilterOperators();
}

QString GetExpression(const TFilterRows &Rows, const QList<TFilterField> &Fields, bool Words)
{
    QStringList Parts;
    for (const TFilterRow &Row : Rows.Rows) {
        if (Row.Field < 0 || Row.Field >= Fields.size())
            continue;
        Parts += RowText(Row, Fields[Row.Field], Words);
    }
    QString Result;
    if (Words) {
        // Each condition joins the ones before it as one phrase, "A И B", so the conjunction is translated
        // together with its place between the two.
        const QString Pair = Rows.AllConditions ? Translate("%1 И %2") : Translate("%1 ИЛИ %2");
        for (qsizetype I = 0; I < Parts.size(); ++I)
            Result = I == 0 ? Parts.at(I) : Pair.arg(Result, Parts.at(I));
    } else {
        Result = Parts.join(Rows.AllConditions ? u" AND "_s : u" OR "_s);
    }
    if (Rows.HappyBirthday) {
        if (Words) {
            const QString Birthday = Translate("Поздравить с днем рождения");
            Result = Result.isEmpty() ? Birthday : Translate("%1 И %2").arg(Result, Birthday);
        } else {
            Result =
                Result.isEmpty() ? BirthdayTodayExpression() : u'(' + Result + u") AND "_s + BirthdayTodayExpression();
        }
    }
    return Result;
}

TFilterRows SetExpression(const QString &Expression, const QList<TFilterField> &Fields)
{
    TFilterRows Result;
    QString Conditions;
    if (!Expression.startsWith(u'(')) {
        if (Expression.startsWith(u"EXTRACT("_s))
            Result.HappyBirthday = true;
        else
            Conditions = Expression;
    } else {
        // "(conditions) AND " and the birthday condition; a value may hold any of these characters itself.
        const qsizetype Close = ClosingParenthesis(Expression);
        if (Close > 0 && QStringView(Expression).mid(Close).startsWith(u") AND EXTRACT("_s)) {
            Conditions = Expression.mid(1, Close - 1);
            Result.HappyBirthday = true;
        }
    }

    // The first joiner decides between "all" and "one of"; until then neither is chosen.
    enum class TJoin
    {
        Undecided,
        All,
        Any
    };
    TJoin Join = Conditions.trimmed().isEmpty() ? TJoin::All : TJoin::Undecided;

    TConditionReader Reader(Conditions);
    int RowIndex = 0;
    for (; RowIndex < FilterRowCount && !Reader.AtEnd(); ++RowIndex) {
        QString Column = Reader.Next();
        QString Operator = Reader.Next();
        if (Operator == u"NOT"_s)
            Operator += u' ' + Reader.Next();
        QString Value = DequoteSql(Reader.Next());
        if (IsLike(Operator)) {
            if (Value.size() >= 2 && Value.startsWith(u'%') && Value.endsWith(u'%'))
                Value = Value.mid(1, Value.size() - 2);
            if (Reader.Skip(EscapeClause))
                Value = UnescapeLikeValue(Value);
        }
        const QString Joiner = Reader.Next();

        bool Last = false;
        if (Join == TJoin::Undecided) {
            if (Joiner == u"OR"_s) {
                Join = TJoin::Any;
            } else {
                Join = TJoin::All;
                if (!Joiner.isEmpty() && Joiner != u"AND"_s)
                    break; // not a joiner of ours: this row is not filled
            }
        } else if ((Join == TJoin::All && Joiner == u"OR"_s) || (Join == TJoin::Any && Joiner == u"AND"_s)) {
            Last = true; // a contradicting joiner: this row is the last one read
        }

        if (Column == u"Delivered"_s) {
            Column = DeliveredStringColumn;
            Value = Value.toUpper() == u"TRUE"_s ? Translate("Да") : Translate("Нет");
        }
        TFilterRow &Row = Result.Rows[RowIndex];
        Row.Field = FindField(Fields, Column);
        if (Row.Field >= 0) {
            const QList<TFilterOperator> Operators = OperatorsForField(Fields[Row.Field]);
            Row.Operator = 0;
            for (qsizetype I = Operators.size() - 1; I >= 0; --I)
                if (Operators[I].Expression == Operator) {
                    Row.Operator = int(I);
                    break;
                }
            Row.Value = Value;
        }
        if (Last) {
            ++RowIndex;
            break;
        }
    }
    Result.AllConditions = Join != TJoin::Any;
    return Result;
}
