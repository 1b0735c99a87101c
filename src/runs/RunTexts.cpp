#include "runs/RunTexts.h"

#include "compose/Rounding.h"
#include "core/Platform.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

QString FormatHoursMinutesSeconds(qint64 Seconds)
{
    const auto TwoDigits = [](qint64 Value) { return QString::number(Value).rightJustified(2, u'0'); };
    return TwoDigits(Seconds / 3600) + u':' + TwoDigits(Seconds / 60 % 60) + u':' + TwoDigits(Seconds % 60);
}

QString RemainingTimeText(qint64 ElapsedMs, qint64 Done, qint64 Total)
{
    // Whole milliseconds: elapsed ÷ done × left ÷ 1000 rounded exactly, without floating point.
    const qint64 Seconds = Done > 0 ? RoundHalfEven(ElapsedMs * std::max<qint64>(0, Total - Done), Done * 1000) : 0;
    return Translate("До конца осталось %1").arg(FormatHoursMinutesSeconds(Seconds));
}

QString FirstErrorLine(const QString &Text, int MaxLength)
{
    if (Text.trimmed().isEmpty())
        return QString();
    const qsizetype Break = Text.indexOf(u"\r\n"_s);
    return (Break < 0 ? Text : Text.left(Break)).left(MaxLength);
}

QString ErrorText(const QString &Message)
{
    return Translate("Ошибка: %1").arg(Message);
}

QString LongTimeText(QTime Time)
{
    QString Format = QLocale().timeFormat(QLocale::LongFormat);
    // Qt's long formats carry the zone ("t", "tt"...), which a local time or a duration has not.
    static const QRegularExpression Zone(u"\\s*t+\\s*"_s);
    Format.replace(Zone, u" "_s);
    return QLocale().toString(Time, Format.trimmed());
}
