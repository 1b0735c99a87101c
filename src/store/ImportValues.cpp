/*
 * Sorts imported text into column types, turns those types into column definitions, converts field
 * texts to stored values and normalizes phone numbers. DetectValueType classifies one value and
 * MergeValueType folds the results over a column; ImportColumnDef maps the final type to a column,
 * and ConvertImportValue turns each field into a TDbValue, or nullopt when it does not fit.
 * ParseDateParts serves both ParseImportDate and ImportDateDbText. NormalizeImportPhone first
 * tries SpreadsheetIntegerText, then cleans and adds the country code.
 */
#include "store/ImportValues.h"

#include "core/Validation.h"

#include <QLocale>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsDigit(QChar Ch)
{
    // ASCII digits only; QChar::isDigit would also accept digits from other scripts.
    return Ch >= u'0' && Ch <= u'9';
}

// Only these characters make a number; a few other characters that a plain toDouble would take
// ("1e5", "inf", "0x1") must not.
bool IsNumberText(QStringView Text, QChar Separator)
{
    // An optional leading minus, then at most one separator. A lone "-" is rejected, and at least
    // one digit is required, so "." fails while "5." and ".5" pass.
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
    // A decimal point longer than one character falls back to '.'.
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
            // A leading zero is allowed only before the separator: "0.5" is a number, while "0123"
            // is not and stays Text unless it is a date.
            IsNumber = (First >= u'1' && First <= u'9') || (First == u'0' && S < Length && Char(S + 1) == Separator);
        }
    }
    if (IsNumber) {
        if (HasSeparator)
            return TImportValueType::Float;
        // A positive whole number longer than 10 digits, such as an 11-digit phone, stays Text; a
        // negative one is BigInt at any length.
        return Char(1) == u'-' || Length <= 10 ? TImportValueType::BigInt : TImportValueType::Text;
    }
    // A date must be exactly 10 characters and accepted by IsValidDate.
    return Length == 10 && IsValidDate(Text.toString()) ? TImportValueType::Date : TImportValueType::Text;
}

TImportValueType MergeValueType(TImportValueType Column, TImportValueType Value)
{
    // Example: Undetermined then BigInt gives BigInt; BigInt then Float gives Float; BigInt then
    // Date gives Text.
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
    // Text, and a column where no value set the type, becomes a 500-character text column.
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
    // Parts are read as day, month, year; day and month take 1 or 2 digits and the year exactly 4,
    // so "5.3.2021" gives 5 March 2021.
    int *Targets[] = {&Parts.Day, &Parts.Month, &Parts.Year};
    const qsizetype MinDigits[] = {1, 1, 4};
    const qsizetype MaxDigits[] = {2, 2, 4};
    qsizetype Position = 0;
    for (int Part = 0; Part < 3; ++Part) {
        qsizetype Digits = 0;
        int Value = 0;
        // The digit cap ends a part early, so "123.1.2000" fails because its third digit is not
        // the dot.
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
    // Trailing characters, year 0 and days the calendar lacks (31.04.2021) are rejected.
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
    // Always 10 characters, yyyy-MM-dd; Put writes each number right to left with zero padding, so
    // "5.3.2021" gives "2021-03-05".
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
        // Text is kept untrimmed; a field longer than the column size is rejected, not cut.
        if (Column.Size > 0 && Field.size() > Column.Size)
            return std::nullopt;
        return TDbValue(Field);
    }
    // Every other type is read from the trimmed text.
    const QString Text = Field.trimmed();
    switch (Column.Type) {
    case TColumnType::Date:
        if (std::optional<QString> Date = ImportDateDbText(Text))
            return TDbValue(std::move(*Date));
        return std::nullopt;
    case TColumnType::Integer:
    case TColumnType::BigInt: {
        // An empty separator allows only digits and a leading minus. toLongLong then rejects
        // values beyond 64 bits, and Integer columns also reject values beyond 32 bits.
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
        // Booleans accept only "1" and "0".
        if (Text == u"1"_s || Text == u"0"_s)
            return TDbValue(Text == u"1"_s);
        return std::nullopt;
    case TColumnType::Time: {
        // The hour takes one or two digits and seconds are required, so "9:05:00" is accepted and
        // "9:05" is not.
        const QTime Time = QTime::fromString(Text, u"H:mm:ss"_s);
        if (!Time.isValid())
            return std::nullopt;
        return TDbValue(Time);
    }
    // AutoInc columns take no imported values.
    case TColumnType::AutoInc:
    case TColumnType::Text:
        break;
    }
    return std::nullopt;
}

// Returns nullopt for text that is not a decimal or exponent number (plain digits included), an
// empty string for such a number that names no phone, and the whole number's digits otherwise.
std::optional<QString> SpreadsheetIntegerText(QStringView Text)
{
    const QStringView Trimmed = Text.trimmed();
    const auto IsDigit = [](QChar Ch) { return Ch >= u'0' && Ch <= u'9'; };
    qsizetype I = 0;
    const bool Plus = I < Trimmed.size() && Trimmed[I] == u'+';
    if (Plus)
        ++I;
    const qsizetype IntegerStart = I;
    while (I < Trimmed.size() && IsDigit(Trimmed[I]))
        ++I;
    const QStringView IntegerPart = Trimmed.sliced(IntegerStart, I - IntegerStart);
    QStringView Fraction;
    bool Separator = false;
    if (I < Trimmed.size() && (Trimmed[I] == u'.' || Trimmed[I] == u',')) {
        Separator = true;
        const qsizetype FractionStart = ++I;
        while (I < Trimmed.size() && IsDigit(Trimmed[I]))
            ++I;
        Fraction = Trimmed.sliced(FractionStart, I - FractionStart);
    }
    if (IntegerPart.isEmpty() || (Separator && Fraction.isEmpty()))
        return std::nullopt;
    int Exponent = 0;
    bool HasExponent = false;
    if (I < Trimmed.size() && (Trimmed[I] == u'e' || Trimmed[I] == u'E')) {
        HasExponent = true;
        ++I;
        bool Negative = false;
        if (I < Trimmed.size() && (Trimmed[I] == u'+' || Trimmed[I] == u'-'))
            Negative = Trimmed[I++] == u'-';
        const qsizetype ExponentStart = I;
        // At most four exponent digits are read; a longer exponent leaves characters unread and is
        // rejected below.
        while (I < Trimmed.size() && IsDigit(Trimmed[I]) && I - ExponentStart < 4)
            Exponent = Exponent * 10 + (Trimmed[I++].unicode() - u'0');
        if (I == ExponentStart)
            return std::nullopt;
        if (Negative)
            Exponent = -Exponent;
    }
    // Plain digits with neither separator nor exponent give nullopt, so the caller treats them as
    // ordinary text.
    if (I != Trimmed.size() || (!Separator && !HasExponent))
        return std::nullopt;
    // The digits of the mantissa, shifted by the exponent: zeros appended, or fraction digits that must be
    // zeros to leave a whole number. No phone has more than 15 digits, so a longer result names none either.
    QString Digits = IntegerPart.toString() + Fraction.toString();
    // Example: "7.9001234567E+10" has IntegerPart "7", ten fraction digits and exponent 10, so
    // Shift is 0 and the digits are "79001234567". "79001234567.0" drops its one zero to the same
    // result; "1.5" drops a '5' and gives empty.
    const int Shift = Exponent - int(Fraction.size());
    if (Shift >= 0) {
        if (Shift > 15)
            return QString();
        Digits += QString(Shift, u'0');
    } else {
        const qsizetype Dropped = -qsizetype(Shift);
        if (Dropped >= Digits.size())
            return QString(); // below one
        for (qsizetype D = Digits.size() - Dropped; D < Digits.size(); ++D)
            if (Digits[D] != u'0')
                return QString();
        Digits.chop(Dropped);
    }
    // Leading zeros are stripped: "0012.0" gives "12".
    while (Digits.size() > 1 && Digits.startsWith(u'0'))
        Digits.remove(0, 1);
    if (Digits.size() > 15 || Digits == u"0")
        return QString();
    // A leading '+' from the text is kept in front of the digits.
    return Plus ? u'+' + Digits : Digits;
}

// NormalizePhone for a million rows: CleanPhone without a string grown character by character, then
// AddCountryCode without its pattern match. After CleanPhone a text is empty, a lone "+", or an optional "+"
// and digits, so the phone test of AddCountryCode reduces to "has a digit". The tests hold it to NormalizePhone.
QString NormalizeImportPhone(const QString &Text, const QString &CountryCode)
{
    // A number a spreadsheet saved in its own form is the number it denotes, or no phone at all: its
    // fraction or exponent digits must never become digits of the phone.
    if (const std::optional<QString> Integer = SpreadsheetIntegerText(Text))
        return Integer->isEmpty() ? QString() : NormalizeImportPhone(*Integer, CountryCode);
    // CleanPhone: from the first digit or "+" on, that character and every later digit.
    const auto IsDigit = [](QChar Ch) { return Ch >= u'0' && Ch <= u'9'; };
    // The recursion above stops after one level, because its argument is plain digits with an
    // optional '+', for which SpreadsheetIntegerText gives nullopt.
    qsizetype First = 0;
    while (First < Text.size() && !IsDigit(Text[First]) && Text[First] != u'+')
        ++First;
    // Text with no digit and no '+' gives an empty phone.
    if (First == Text.size())
        return QString();
    // Allocated at the largest possible size and truncated after copying, so the string is not
    // grown one character at a time.
    QString Phone(Text.size() - First, Qt::Uninitialized);
    QChar *Out = Phone.data();
    *Out++ = Text[First];
    // After the first character only digits are copied; any later '+' is dropped.
    for (qsizetype I = First + 1; I < Text.size(); ++I)
        if (IsDigit(Text[I]))
            *Out++ = Text[I];
    Phone.truncate(Out - Phone.constData());
    if (Phone.size() < 8) // shorter ones are left alone, as AddCountryCode does
        return Phone;
    // Example: "89001234567" with CountryCode "7" becomes "+79001234567"; with an empty code the
    // number stays as it is.
    if (Phone.startsWith(u'8'))
        return CountryCode.isEmpty() ? Phone : u'+' + CountryCode + QStringView(Phone).mid(1);
    // Any other number of 8 or more characters gets a '+' unless it already starts with one.
    if (!Phone.startsWith(u'+'))
        Phone.prepend(u'+');
    return Phone;
}
