#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <variant>

// One cell of a row: Null, a whole number (32 or 64 bits), a double, a text, a boolean, a date or a time.
// Dates travel to the engine as "yyyy-MM-dd" and times as "hh:mm:ss", booleans as 1/0, so that stored
// values sort and compare correctly in SQL; reading a column gives back what the engine holds (a number,
// a double or a text) and the To... conversions turn it into the type the caller expects.
class TDbValue
{
public:
    using TStorage = std::variant<std::monostate, qint64, double, QString, bool, QDate, QTime>;

    TDbValue() = default;
    TDbValue(int Value)
        : FValue(qint64(Value))
    {
    }
    TDbValue(qint64 Value)
        : FValue(Value)
    {
    }
    TDbValue(double Value)
        : FValue(Value)
    {
    }
    TDbValue(bool Value)
        : FValue(Value)
    {
    }
    TDbValue(QString Value)
        : FValue(std::move(Value))
    {
    }
    TDbValue(QDate Value)
        : FValue(Value)
    {
    }
    TDbValue(QTime Value)
        : FValue(Value)
    {
    }

    static TDbValue Null() { return {}; }

    bool IsNull() const { return std::holds_alternative<std::monostate>(FValue); }
    const TStorage &Storage() const { return FValue; }

    // Null gives 0, false, an empty text, an invalid date or time. A value that cannot be read as the
    // requested type raises EDatabaseError; a text that is no date raises one whose message contains
    // "date format".
    int ToInteger() const;
    qint64 ToInt64() const;
    double ToDouble() const;
    bool ToBool() const;
    QString ToString() const;
    QDate ToDate() const;
    QTime ToTime() const;

    bool operator==(const TDbValue &Other) const = default;

private:
    TStorage FValue;
};

// The texts under which dates and times are stored.
QString DateToDbText(QDate Date);
QString TimeToDbText(QTime Time);
