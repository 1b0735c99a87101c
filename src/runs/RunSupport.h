#pragma once

#include "core/Interaction.h"
#include "core/Progress.h"
#include "runs/AccountLink.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"

#include <QString>

#include <optional>

class TContactGroups;
class TDatabase;
class TMessageComposer;
class TProgressHost;

// What every run of the mailing subsystem works with: the groups (their processing and grid views), the
// composer (template and totals), the sender, the person (through the interaction interface), the login
// state and the progress windows (none for a headless caller that runs the works itself).
struct TRunContext
{
    TContactGroups &Groups;
    TMessageComposer &Composer;
    TSender &Sender;
    TInteraction &Interaction;
    TAccountLink &Account;
    TProgressHost *ProgressHost = nullptr;
    // The wait before a reconnection after a service failure; tests shorten it.
    unsigned RetryDelayMs = 1000;
    // The folder that names the group locks; DataFolder() when empty.
    QString DataFolder;
};

// The question about a proxy server after the first "gateway unreachable" of one operation. One object
// per operation: it asks only once.
class TProxyQuestion
{
public:
    explicit TProxyQuestion(TRunContext &Context)
        : FContext(Context)
    {
    }

    enum class TAnswer
    {
        Retry,          // the person changed the proxy settings and the sender is initialised with them again
        ReportOriginal, // asked before, or nothing changed: the caller reports E
        Reported        // initialising again failed and that error has been shown: nothing more to show
    };
    TAnswer AskProxyAndRetry(const ESMSOffline &E);
    bool Asked() const { return FAsked; }

private:
    TRunContext &FContext;
    bool FAsked = false;
    int FCounter = 0;
};

// GetGatewayProperties and TSender::Initialize; on failure "Ошибка: ..." is shown and false returned.
bool InitializeSender(TRunContext &Context);

// Balance and tariff of the header read again after a run: an unreachable gateway leaves both as they
// were, any other failure makes the balance −1; then the display is refreshed.
void RefreshBalance(TRunContext &Context);

// The balance check before sending Parts SMS parts: a zero balance and one below tariff × Parts are
// errors, an unreachable gateway asks the proxy question once. Shows the error and returns false when the
// run must not start. Without Parts only the connection is checked (the balance is read, not judged).
bool CheckBalance(TRunContext &Context, std::optional<qint64> Parts, TProgressReporter *Progress);

// Hides the progress window (when there is one) and shows "Ошибка: " + Message.
void ReportError(TRunContext &Context, TProgressReporter *Progress, const QString &Message);

// The group's PacketID in Tables: empty when Null.
QString ReadPacketId(TDatabase &Database, const QString &TableName);
// Writes the group's PacketID (Null for an empty text).
void WritePacketId(TDatabase &Database, const QString &TableName, const QString &PacketId);
