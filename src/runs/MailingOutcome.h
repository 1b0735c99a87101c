#pragma once

#include "store/BlackListSet.h"

#include <QtGlobal>

class TContactGroups;

// How a mailing of the current group went, row by row: a row with SMS parts sent counts by its delivery
// result (delivered, not delivered, or not known yet: waiting), and so does a row handed over in a packet
// (no parts known yet, a sending date); a row without counts as black-listed when its number is on the
// black list, otherwise as not sent.
struct TMailingOutcome
{
    qint64 Delivered = 0;
    qint64 Waiting = 0;
    qint64 NotDelivered = 0;
    qint64 NotSent = 0;
    qint64 BlackListed = 0;

    qint64 Total() const { return Delivered + Waiting + NotDelivered + NotSent + BlackListed; }
    // Anything sent at all: there is an outcome to show.
    bool AnySent() const { return Delivered + Waiting + NotDelivered > 0; }
    bool operator==(const TMailingOutcome &) const = default;
};

// The outcome of the rows of the processing view (the rows passing the contact filter), walked from the
// first row; BlackList is loaded afresh from the view's database. An unopened view has no rows.
TMailingOutcome CountMailingOutcome(TContactGroups &Groups, TBlackListSet &BlackList);
