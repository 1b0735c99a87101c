#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

// Texts and arithmetic shared by the mailing runs.

// The size of the status column SendError.
inline constexpr int SendErrorLength = 75;

// "hh:mm:ss" of a number of seconds, each part with at least two digits (hours may have more).
QString FormatHoursMinutesSeconds(qint64 Seconds);

// "До конца осталось hh:mm:ss": the time left after Done of Total steps took ElapsedMs milliseconds,
// estimated as ElapsedMs ÷ Done × (Total − Done) and rounded.
QString RemainingTimeText(qint64 ElapsedMs, qint64 Done, qint64 Total);

// The part of an error text before its first CR LF (the whole text without one), cut to MaxLength
// characters; empty for a blank text.
QString FirstErrorLine(const QString &Text, int MaxLength);

// "Ошибка: " + the message.
QString ErrorText(const QString &Message);

// A time of day in the user's long time format ("2:05:09" in Russian), without a time zone: the texts of
// the scheduled wait show local times and durations.
QString LongTimeText(QTime Time);
