#pragma once

#include "sandbox/OperatorSandbox.h"

#include <QMap>
#include <QString>

// What the operator's services share inside the sandbox: the accounts, the accounting of a single message
// and the state file. Every call is made with the sandbox's lock held.
class TSandboxHost
{
public:
    struct TSendOutcome
    {
        QString Result; // the single-message result code; "OK" when sent
        QString MessageID;
        int Segments = 0;
    };

    virtual QMap<QString, TSandboxAccount> &Accounts() = 0;
    // Checks, debits and records one message as SendRoubleMessage does. Draft carries the phone, sender, text,
    // flash flag, lifetime and the time it counts as sent; the rest is filled in.
    virtual TSendOutcome SendMessage(TSandboxAccount &Account, const TSandboxMessage &Draft) = 0;
    virtual QString MessageState(const QString &MessageID) const = 0; // as GetMessageStatus would answer now
    virtual void StateChanged() = 0;                                  // the state file is due to be written

protected:
    ~TSandboxHost() = default;
};
