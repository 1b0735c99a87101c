/*
 * Sorts each row of the customers view into exactly one TMailingOutcome counter, in a fixed order
 * of tests. A row with a sending date but no Sent value comes first. Next comes a row with a
 * positive Sent value, counted by its Delivered value. The black list is checked only for rows
 * left after these.
 */
#include "runs/MailingOutcome.h"

#include "core/Phone.h"
#include "store/ContactGroups.h"

using namespace Qt::Literals::StringLiterals;

TMailingOutcome CountMailingOutcome(TContactGroups &Groups, TBlackListSet &BlackList)
{
    TMailingOutcome Outcome;
    TTableView &View = Groups.tblCustomers();
    if (!View.IsOpen())
        return Outcome;
    BlackList.LoadBlackList(View.Database());
    const int PhoneField = View.FieldIndex(u"Phone"_s);
    const int SentField = View.FieldIndex(u"Sent"_s);
    const int DeliveredField = View.FieldIndex(u"Delivered"_s);
    const int SentDateField = View.FieldIndex(u"SentDate"_s);
    const QString CountryCode = DefaultCountryCode();
    // The walk leaves the view's cursor at Eof.
    for (View.First(); !View.Eof(); View.Next()) {
        const TDbValue Sent = View.ValueAt(SentField);
        // Rows that were sent are counted by their result even when their number has since been
        // black-listed.
        if (Sent.IsNull() && !View.ValueAt(SentDateField).IsNull()) {
            // Handed over in a packet; the operator's statistics have not been read yet.
            ++Outcome.Waiting;
        } else if (!Sent.IsNull() && Sent.ToInteger() > 0) {
            const TDbValue Delivered = View.ValueAt(DeliveredField);
            // A null Delivered means no report yet, and an integer 0 means not delivered. For
            // example, Sent 2 with Delivered null counts as Waiting.
            if (Delivered.IsNull())
                ++Outcome.Waiting;
            else if (Delivered.ToInteger() != 0)
                ++Outcome.Delivered;
            else
                ++Outcome.NotDelivered;
        } else if (BlackList.IsBlackListed(NormalizePhone(View.ValueAt(PhoneField).ToString(), CountryCode))) {
            ++Outcome.BlackListed;
        } else {
            ++Outcome.NotSent;
        }
    }
    return Outcome;
}
