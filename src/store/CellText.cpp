#include "store/CellText.h"

#include "store/ImportValues.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Dates are calendar dates: never made a local date-time, where a midnight that a daylight-saving change
// skips (Moscow, 1 April 1981) would not exist.
QString DateTimeText(const QDate &Date, const QTime &Time, bool HasDate)
{
    if (!HasDate)
        return Time.toString(u"hh:mm:ss"_s);
    const QString Day = Date.toString(u"dd.MM.yyyy"_s);
    if (Time == QTime(0, 0))
        return Day;
    return Day + u' ' + Time.toString(u"hh:mm:ss"_s);
}

} // namespace

QString NumberText(double Value)
{
    if (!std::isfinite(Value))
        return QString::number(Value);
    // Whole numbers in full: a phone stored as a number must keep every digit.
    if (Value == std::floor(Value) && std::fabs(Value) < 9.0e15)
        return QString::number(qint64(Value));
    // Fifteen significant digits, written out in plain digits as a spreadsheet shows them (never
    // "1.23456789012346e+16" or "1e-05"); only a number too tiny for that keeps the exponent.
    if (std::fabs(Value) < 1e-15) {
        QString Text = QString::number(Value, 'g', 15);
        Text.replace(u'.', LocaleDecimalSeparator());
        return Text;
    }
    const int Decimals = std::clamp(14 - int(std::floor(std::log10(std::fabs(Value)))), 0, 30);
    QString Text = QString::number(Value, 'f', Decimals);
    if (Text.contains(u'.')) {
        while (Text.endsWith(u'0'))
            Text.chop(1);
        if (Text.endsWith(u'.'))
            Text.chop(1);
    }
    Text.replace(u'.', LocaleDecimalSeparator());
    return Text;
}

// A serial day number of a workbook (days since 30.12.1899, or since 1.1.1904 in the 1904 system) as a
// date text.
QString SerialDateText(double Serial, bool Date1904)
{
    if (!std::isfinite(Serial) || Serial < 0 || Serial > 2958466)
        return NumberText(Serial);
    const QDate Epoch = Date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    auto Days = qint64(std::floor(Serial));
    // 1900 is no leap year, but Excel counts a 29 February 1900 (serial 60): earlier days are one off.
    if (!Date1904 && Days < 61 && Days > 0)
        ++Days;
    auto Seconds = qint64(std::llround((Serial - std::floor(Serial)) * 86400.0));
    if (Seconds >= 86400) {
        Seconds -= 86400;
        ++Days;
    }
    return DateTimeText(Epoch.addDays(Days), QTime(0, 0).addSecs(int(Seconds)), Serial >= 1.0);
}

// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "yyyy-MM-ddThh:mm:ss" as a date text.
QString IsoDateText(const QString &Iso)
{
    QString Text = Iso.trimmed();
    Text.replace(u'T', u' ');
    if (Text.endsWith(u'Z'))
        Text.chop(1);
    const qsizetype Dot = Text.indexOf(u'.');
    if (Dot > 10)
        Text.truncate(Dot);
    const QDate Date = QDate::fromString(Text.left(10), u"yyyy-MM-dd"_s);
    if (Date.isValid()) {
        if (Text.size() == 10)
            return DateTimeText(Date, QTime(0, 0), true);
        const QTime Time = QTime::fromString(Text.mid(10), u" HH:mm:ss"_s);
        if (Time.isValid())
            return DateTimeText(Date, Time, true);
    }
    const QTime Time = QTime::fromString(Text, u"HH:mm:ss"_s);
    return Time.isValid() ? Time.toString(u"hh:mm:ss"_s) : Iso;
}

// Built-in number formats that show dates or times.
bool IsDateFormatId(unsigned Id)
{
    return (Id >= 14 && Id <= 22) || (Id >= 27 && Id <= 36) || (Id >= 45 && Id <= 47) || (Id >= 50 && Id <= 58);
}

// A format code shows a date or time when, outside quoted text, escapes and brackets (colours, conditions),
// it uses a day, month, year, hour or second placeholder. "General" and scientific formats never do.
bool IsDateFormatCode(const QString &Code)
{
    bool InQuotes = false;
    for (qsizetype I = 0; I < Code.size(); ++I) {
        const QChar Ch = Code[I];
        if (InQuotes) {
            InQuotes = Ch != u'"';
            continue;
        }
        if (Ch == u'"')
            InQuotes = true;
        else if (Ch == u'\\' || Ch == u'_' || Ch == u'*')
            ++I;
        else if (Ch == u'[') {
            // Elapsed time "[h]", "[mm]", "[ss]" is a time; colours and conditions are not.
            const qsizetype End = Code.indexOf(u']', I);
            if (End < 0)
                return false;
            const QString Inside = Code.mid(I + 1, End - I - 1).toLower();
            if (!Inside.isEmpty() && Inside.count(Inside[0]) == Inside.size() &&
                (Inside[0] == u'h' || Inside[0] == u'm' || Inside[0] == u's'))
                return true;
            I = End;
        } else {
            // "E" is the exponent of a scientific format ("0.0E+00"), and "General" is no date either.
            const QChar Lower = Ch.toLower();
            if (Lower == u'd' || Lower == u'm' || Lower == u'y' || Lower == u'h' || Lower == u's')
                return true;
        }
    }
    return false;
}
