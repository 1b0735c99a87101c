#include "store/ImportValues.h"

#include "core/Validation.h"

#include <QLocale>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsDigit(QChar Ch)
{
    return Ch >= u'0' && Ch <= u'9';
}

// Only these characters make a number; a few other characters that a plain toDouble would take
// ("1e5", "inf", "0x1") must not.
bool IsNumberText(QStringView Text, QChar Separator)
{
    qsizetype Start = Text.startsWith(u'-') ? 1 : 0;
    if (Start >= Text.size())
        return false;
    bool Seen = false;
    bool Digits = false;
    for (qsizetype I = Start; I < Text.size(); ++I) {
        if (IsDigit(Text[I]))
            Digits = true;
        else if (Text[I] == Separator && !Seen)
            Seen = true;
        else
            return false;
    }
    return Digits;
}

} // namespace

QChar LocaleDecimalSeparator()
{
    const QString Point = QLocale().decimalPoint();
    return Point.size() == 1 ? Point[0] : u'.';
}

TImportValueType DetectValueType(const QString &Text)
{
    return DetectValueType(Text, LocaleDecimalSeparator());
}

TImportValueType DetectValueType(QStringView Text, QChar Separator)
{
    const qsizetype Length = Text.size();
    if (Length == 0)
        return TImportValueType::Text;
    // 1-based positions as the rule is stated: Char(I) is the I-th character.
    const auto Char = [&](qsizetype I) { return Text[I - 1]; };
    bool IsNumber = false;
    bool HasSeparator = false;
    if (IsDigit(Char(Length))) {
        if (Length == 1)
            return TImportValueType::BigInt;
        const qsizetype S = Char(1) == u'-' ? 2 : 1;
        qsizetype I = Length - 1;
        while (I > S) {
            const QChar Ch = Char(I);
            if (IsDigit(Ch)) {
                --I;
                continue;
            }
            if (Ch == Separator && !HasSeparator) {
                HasSeparator = true;
                --I;
                continue;
            }
            break;
        }
        IsNumber = I == S;
        if (IsNumber) {
            const QChar First = Char(S);
            IsNumber = (First >= u'1' && First <= u'9') || (First == u'0' && S < Length && Char(S + 1) == Separator);
        }
    }
    if (IsNumber) {
        if (HasSeparator)
            return TImportValueType::Float;
        return Char(1) == u'-' || Length <= 10 ? TImportValueType::BigInt : TImportValueType::Text;
    }
    return Length == 10 && IsValidDate(Text.toString()) ? TImportValueType::Date : TImportValueType::Text;
}

TImportValueType MergeValueType(TImportValueType Column, TImportValueType Value)
{
    if (Column == TImportValueType::Undetermined || Column == Value)
        return Value;
    if ((Column == TImportValueType::BigInt && Value == TImportValueType::Float) ||
        (Column == TImportValueType::Float && Value == TImportValueType::BigInt))
        return TImportValueType::Float;
    return TImportValueType::Text;
}

TColumnDef ImportColumnDef(const QString &Name, TImportValueType Type)
{
    switch (Type) {
    case TImportValueType::BigInt:
        return TColumnDef{Name, TColumnType::BigInt};
    case TImportValueType::Float:
        return TColumnDef{Name, TColumnType::Float};
    case TImportValueType::Date:
        return TColumnDef{Name, TColumnType::Date};
    case TImportValueType::Undetermined:
    case TImportValueType::Text:
        break;
    }
    return TColumnDef{Name, TColumnType::Text, 500};
}

namespace {

struct TDateParts
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

std::optional<TDateParts> ParseDateParts(QStringView Text)
{
    TDateParts Parts;
    int *Targets[] = {&Parts.Day, &Parts.Month, &Parts.Year};
    const qsizetype MinDigits[] = {1, 1, 4};
    const qsizetype MaxDigits[] = {2, 2, 4};
    qsizetype Position = 0;
    for (int Part = 0; Part < 3; ++Part) {
        qsizetype Digits = 0;
        int Value = 0;
        while (Position < Text.size() && IsDigit(Text[Position]) && Digits < MaxDigits[Part]) {
            Value = Value * 10 + (Text[Position].unicode() - u'0');
            ++Position;
            ++Digits;
        }
        if (Digits < MinDigits[Part])
            return std::nullopt;
        *Targets[Part] = Value;
        if (Part < 2) {
            if (Position >= Text.size() || Text[Position] != u'.')
                return std::nullopt;
            ++Position;
        }
    }
    if (Position != Text.size() || Parts.Year < 1 || !QDate::isValid(Parts.Year, Parts.Month, Parts.Day))
        return std::nullopt;
    return Parts;
}

} // namespace

std::optional<QDate> ParseImportDate(const QString &Text)
{
    const std::optional<TDateParts> Parts = ParseDateParts(Text);
    if (!Parts)
        return std::nullopt;
    return QDate(Parts->Year, Parts->Month, Parts->Day);
}

std::optional<QString> ImportDateDbText(const QString &Text)
{
    const std::optional<TDateParts> Parts = ParseDateParts(Text);
    if (!Parts)
        return std::nullopt;
    char16_t Buffer[10];
    const auto Put = [&](int Offset, int Value, int Width) {
        for (int I = Width - 1; I >= 0; --I, Value /= 10)
            Buffer[Offset + I] = char16_t(u'0' + Value % 10);
    };
    Put(0, Parts->Year, 4);
    Buffer[4] = u'-';
    Put(5, Parts->Month, 2);
    Buffer[7] = u'-';
    Put(8, Parts->Day, 2);
    return QString(reinterpret_cast<const QChar *>(Buffer), 10);
}

std::optional<TDbValue> ConvertImportValue(const QString &Field, const TColumnDef &Column)
{
    return ConvertImportValue(Field, Column, LocaleDecimalSeparator());
}

std::optional<TDbValue> ConvertImportValue(const QString &Field, const TColumnDef &Column, QChar Separator)
{
    if (Column.Type == TColumnType::Text) {
        if (Column.Size > 0 && Field.size() > Column.Size)
            return std::nullopt;
        return TDbValue(Field);
    }
    const QString Text = Field.trimmed();
    switch (Column.Type) {
    case TColumnType::Date:
        if (std::optional<QString> Date = ImportDateDbText(Text))
            return TDbValue(std::move(*Date));
        return std::nullopt;
    case TColumnType::Integer:
    case TColumnType::BigInt: {
        if (!IsNumberText(Text, QChar()))
            return std::nullopt;
        bool Ok = false;
        const qint64 Value = Text.toLongLong(&Ok);
        if (!Ok)
            return std::nullopt;
        if (Column.Type == TColumnType::Integer &&
            (Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max()))
            return std::nullopt;
        return TDbValue(Value);
    }
    case TColumnType::Float: {
        if (!IsNumberText(Text, Separator))
            return std::nullopt;
        QString Plain = Text;
        Plain.replace(Separator, u'.');
        bool Ok = false;
        const double Value = Plain.toDouble(&Ok);
        if (!Ok)
            return std::nullopt;
        return TDbValue(Value);
    }
    case TColumnType::Boolean:
        if (Text == u"1"_s || Text == u"0"_s)
            return TDbValue(Text == u"1"_s);
        return std::nullopt;
    case TColumnType::Time: {
        const QTime Time = QTime::fromString(Text, u"H:mm:ss"_s);
        if (!Time.isValid())
            return std::nullopt;
        return TDbValue(Time);
    }
    case TColumnType::AutoInc:
    case TColumnType::Text:
        break;
    }
    return std::nullopt;
}
