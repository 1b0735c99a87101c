#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

// Money: a fixed-point amount with four decimals, kept as a count of ten-thousandths so that balances,
// tariffs and prices add up without rounding drift. −1 is the program's "not available".
class Currency
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromUnits(std::int64_t TenThousandths)
    {
        Currency Result;
        Result.FValue = TenThousandths;
        return Result;
    }
    static constexpr Currency FromInteger(std::int64_t Whole) { return FromUnits(Whole * Scale); }
    static constexpr Currency NotAvailable() { return FromInteger(-1); }

    // Reads a decimal text with "." as the separator and no thousands separator ("12.50", "-3", ".5").
    // More than four decimals are rounded half away from zero. Anything else gives nothing.
    static std::optional<Currency> FromDecimalText(const QString &Text);

    constexpr std::int64_t Units() const { return FValue; }
    double ToDouble() const { return static_cast<double>(FValue) / Scale; }
    bool IsNotAvailable() const { return *this == NotAvailable(); }

    // "%.2f" of the amount: two decimals, rounded half away from zero, "." as the separator.
    QString ToString2() const;
    // The amount as the program shows money: two decimals with the decimal separator of the regional
    // settings ("500,00" in Russian).
    QString ToMoneyText() const;
    // The amount with all four decimals and trailing zeros dropped ("12.5", "3", "0.0001").
    QString ToDecimalText() const;

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr Currency operator+(Currency Other) const { return FromUnits(FValue + Other.FValue); }
    constexpr Currency operator-(Currency Other) const { return FromUnits(FValue - Other.FValue); }
    constexpr Currency operator*(std::int64_t Count) const { return FromUnits(FValue * Count); }
    Currency &operator+=(Currency Other)
    {
        FValue += Other.FValue;
        return *this;
    }
    Currency &operator-=(Currency Other)
    {
        FValue -= Other.FValue;
        return *this;
    }

private:
    std::int64_t FValue = 0;
};
