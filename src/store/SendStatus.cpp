/*
 * Runs fixed UPDATE, SELECT and INSERT statements through TDatabase, with the table name passed
 * through QuoteIdentifier and values bound as named parameters. ResetSendStatus and
 * MarkPacketRowsSent each touch the status columns of one group table. CountSentRows reads back
 * how many rows have a positive Sent.
 */
#include "store/SendStatus.h"

#include "store/Schema.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

void ResetSendStatus(TDatabase &Database, const QString &TableName)
{
    // No WHERE clause, so every row is cleared, including rows never sent.
    Database.Execute(u"UPDATE "_s + QuoteIdentifier(TableName) +
                     u" SET SentDate = NULL, SentTime = NULL, MessageIds = NULL, ToSend = 0, Sent = 0, "
                     u"Delivered = NULL, SendError = NULL"_s);
}

int MarkPacketRowsSent(TDatabase &Database, const QString &TableName)
{
    // One reading of the clock, so that date and time belong together also around midnight.
    const QDateTime Now = QDateTime::currentDateTime();
    // The time is rebuilt from hour, minute and second so that no fraction of a second is stored,
    // keeping the "hh:mm:ss" form the TIME column's check accepts. The count returned is whatever
    // Execute reports for the update.
    return Database.Execute(
        u"UPDATE "_s + QuoteIdentifier(TableName) +
            u" SET SentDate = :Today, SentTime = :Now, MessageIds = NULL, ToSend = 0, Sent = NULL, "
            u"SendError = NULL WHERE ToSend = 1"_s,
        {{u":Today"_s, Now.date()}, {u":Now"_s, QTime(Now.time().hour(), Now.time().minute(), Now.time().second())}});
}

TSentCount CountSentRows(TDatabase &Database, const QString &TableName)
{
    // Sent > 0 leaves out both 0 (reset) and Null (handed over, result unknown).
    const TDbRows Rows =
        Database.Query(u"SELECT count(*), sum(Sent) FROM "_s + QuoteIdentifier(TableName) + u" WHERE Sent > 0"_s);
    TSentCount Result;
    // An aggregate without GROUP BY yields exactly one row, so front() exists even when no row
    // matches.
    Result.Rows = Rows.Rows.front()[0].ToInt64();
    Result.Parts = Rows.Rows.front()[1].ToInt64();
    return Result;
}

void InsertIntoBlackList(TDatabase &Database, const QString &Phone)
{
    Database.Execute(u"INSERT INTO "_s + QuoteIdentifier(StoreTables::BlackList) +
                         u" (Phone, CreatedDate) VALUES (:Phone, :Today)"_s,
                     {{u":Phone"_s, Phone}, {u":Today"_s, QDate::currentDate()}});
}
