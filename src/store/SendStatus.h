#pragma once

#include "store/Database.h"

#include <QString>

// The bulk statements over the status columns of a group table and the insert into the black list. "Now"
// is the local date and time of this computer, stored like every date and time of the store.

// Clears the status of every row before a mailing: SentDate, SentTime, MessageIds, Delivered and SendError
// Null, ToSend false, Sent 0.
void ResetSendStatus(TDatabase &Database, const QString &TableName);
// Stamps the rows marked for the packet just uploaded (ToSend true): SentDate and SentTime now, Sent Null
// ("handed over, result not known yet"), MessageIds and SendError Null, ToSend false. Returns the number of
// rows stamped.
int MarkPacketRowsSent(TDatabase &Database, const QString &TableName);

// The rows with Sent > 0 and the sum of their Sent.
struct TSentCount
{
    qint64 Rows = 0;
    qint64 Parts = 0;
};
TSentCount CountSentRows(TDatabase &Database, const QString &TableName);

// Adds a phone, as given, to the black list with today as CreatedDate. EDatabaseError (unique violation)
// when the number is there already.
void InsertIntoBlackList(TDatabase &Database, const QString &Phone);
