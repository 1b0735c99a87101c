/*
 * Converts the value held by TDbValue into the typed results that callers read. Null yields 0,
 * 0.0, false, an empty string or an invalid date or time instead of failing. Text is parsed after
 * trimming surrounding whitespace, and a value that cannot convert raises EDatabaseError quoting
 * its ToString text. Dates and times are kept as text in a single fixed form: DateToDbText and
 * TimeToDbText write it, and ToDate and ToTime accept only that form.
 */
#include "store/DbValue.h"

#include "store/DatabaseError.h"

#include <QLocale>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Merges several lambdas into one visitor for std::visit, so each alternative of the variant picks
// the lambda that takes its type; a generic const auto & lambda catches the alternatives not
// listed, such as QDate and QTime.
template <class... Ts>
struct TOverloaded : Ts...
{
    using Ts::operator()...;
};
// Not every compiler deduces an aggregate's arguments yet (clang 14 does not).
template <class... Ts>
TOverloaded(Ts...) -> TOverloaded<Ts...>;

// The message quotes ToString(), so a Null value shows as empty quotes.
EDatabaseError ConversionError(const TDbValue &Value, const QString &TypeName)
{
    return EDatabaseError(u"Value \""_s + Value.ToString() + u"\" is not a valid "_s + TypeName);
}

} // namespace

QString DateToDbText(QDate Date)
{
    return Date.toString(u"yyyy-MM-dd"_s);
}

QString TimeToDbText(QTime Time)
{
    return Time.toString(u"hh:mm:ss"_s);
}

qint64 TDbValue::ToInt64() const
{
    return std::visit(TOverloaded{[](std::monostate) -> qint64 { return 0; },
                                  [](qint64 Value) -> qint64 { return Value; },
                                  [this](double Value) -> qint64 {
                                      // The negated test also rejects NaN, which fails both
                                      // comparisons; the bounds sit just inside the qint64 range,
                                      // so the cast below never overflows: 1e19 throws, and -3.7
                                      // truncates to -3.
                                      if (!(Value >= -9.2e18 && Value <= 9.2e18))
                                          throw ConversionError(*this, u"integer"_s);
                                      return qint64(Value);
                                  },
                                  [](bool Value) -> qint64 { return Value ? 1 : 0; },
                                  [this](const QString &Value) -> qint64 {
                                      bool Ok = false;
                                      // " 42 " gives 42, but "4.2" and "" fail, since toLongLong
                                      // accepts only whole numbers.
                                      const qint64 Result = Value.trimmed().toLongLong(&Ok);
                                      if (!Ok)
                                          throw ConversionError(*this, u"integer"_s);
                                      return Result;
                                  },
                                  [this](const auto &) -> qint64 { throw ConversionError(*this, u"integer"_s); }},
                      FValue);
}

int TDbValue::ToInteger() const
{
    const qint64 Value = ToInt64();
    // 3000000000 passes ToInt64 but throws here.
    if (Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max())
        throw ConversionError(*this, u"32-bit integer"_s);
    return int(Value);
}

double TDbValue::ToDouble() const
{
    return std::visit(TOverloaded{[](std::monostate) { return 0.0; }, [](qint64 Value) { return double(Value); },
                                  [](double Value) { return Value; }, [](bool Value) { return Value ? 1.0 : 0.0; },
                                  [this](const QString &Value) {
                                      bool Ok = false;
                                      const double Result = Value.trimmed().toDouble(&Ok);
                                      if (!Ok)
                                          throw ConversionError(*this, u"number"_s);
                                      return Result;
                                  },
                                  [this](const auto &) -> double { throw ConversionError(*this, u"number"_s); }},
                      FValue);
}

bool TDbValue::ToBool() const
{
    return std::visit(TOverloaded{[](std::monostate) { return false; }, [](qint64 Value) { return Value != 0; },
                                  [](double Value) { return Value != 0.0; }, [](bool Value) { return Value; },
                                  [this](const QString &Value) {
                                      const QString Text = Value.trimmed();
                                      // Only 1, 0, true and false (in any letter case) are
                                      // accepted; "yes" throws.
                                      if (Text == u"1"_s || Text.compare(u"true"_s, Qt::CaseInsensitive) == 0)
                                          return true;
                                      if (Text == u"0"_s || Text.compare(u"false"_s, Qt::CaseInsensitive) == 0)
                                          return false;
                                      throw ConversionError(*this, u"boolean"_s);
                                  },
                                  [this](const auto &) -> bool { throw ConversionError(*this, u"boolean"_s); }},
                      FValue);
}

QString TDbValue::ToString() const
{
    return std::visit(
        TOverloaded{[](std::monostate) { return QString(); }, [](qint64 Value) { return QString::number(Value); },
                    [](double Value) { return QString::number(Value, 'g', QLocale::FloatingPointShortest); },
                    [](bool Value) { return Value ? u"1"_s : u"0"_s; }, [](const QString &Value) { return Value; },
                    [](QDate Value) { return DateToDbText(Value); }, [](QTime Value) { return TimeToDbText(Value); }},
        FValue);
}

QDate TDbValue::ToDate() const
{
    // Null is an empty date, not an error.
    if (IsNull())
        return {};
    if (const QDate *Date = std::get_if<QDate>(&FValue))
        return *Date;
    const QString *Text = std::get_if<QString>(&FValue);
    // Only the stored form is accepted: "yyyy-MM-dd", a real calendar day.
    const QDate Result = Text && Text->size() == 10 ? QDate::fromString(*Text, u"yyyy-MM-dd"_s) : QDate();
    if (!Result.isValid())
        throw EDatabaseError(u"Invalid date format: \""_s + ToString() + u"\" is not a date yyyy-MM-dd"_s);
    return Result;
}

QTime TDbValue::ToTime() const
{
    if (IsNull())
        return {};
    if (const QTime *Time = std::get_if<QTime>(&FValue))
        return *Time;
    const QString *Text = std::get_if<QString>(&FValue);
    // "9:05:00" fails the length check, and "24:00:00" is not a valid QTime.
    const QTime Result = Text && Text->size() == 8 ? QTime::fromString(*Text, u"hh:mm:ss"_s) : QTime();
    if (!Result.isValid())
        throw EDatabaseError(u"Invalid time format: \""_s + ToString() + u"\" is not a time hh:mm:ss"_s);
    return Result;
}
