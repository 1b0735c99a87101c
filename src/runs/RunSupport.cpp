/*
 * Shared helpers of the mailing runs, all working through one TRunContext. InitializeSender,
 * RefreshBalance and ReportError show their failures through the interaction interface.
 * CheckBalance reads the balance before a run and judges it against tariff × parts. On an
 * unreachable gateway it uses a TProxyQuestion for the whole call, which may change the proxy
 * settings, reinitialise the sender and make CheckBalance read the balance again. ReadPacketId and
 * WritePacketId store a group's PacketID in the Tables table, with Null for empty text.
 */
#include "runs/RunSupport.h"

#include "core/Platform.h"
#include "core/ProxySettings.h"
#include "runs/RunTexts.h"
#include "store/Database.h"
#include "store/Schema.h"

using namespace Qt::Literals::StringLiterals;

// Yes turns the proxy on and counts a change only when the settings dialog returns true. No counts
// a change only when a proxy was in use, and switches it off. With no change the caller reports E
// itself. After a change the sender is finalised and initialised again; if that fails,
// InitializeSender has already shown the error, hence Reported.
TProxyQuestion::TAnswer TProxyQuestion::AskProxyAndRetry(const ESMSOffline &E)
{
    if (FAsked)
        return TAnswer::ReportOriginal;
    // Set before the question is shown, so any later call on this object returns ReportOriginal
    // without asking.
    FAsked = true;
    TInteraction &Interaction = FContext.Interaction;
    const TMsgResult Answer =
        Interaction.ShowMessageBox(ErrorText(E.Message()) + u"\r\n"_s + Translate("Вы используете прокси-сервер?"),
                                   Translate("Ошибка"), TMsgButtons::YesNo, TMsgIcon::Error);
    if (Answer == TMsgResult::Yes) {
        ProxySettings().SetUseProxy(true);
        if (Interaction.EditProxySettings())
            ++FCounter;
    } else if (ProxySettings().UseProxy()) {
        ProxySettings().SetUseProxy(false);
        ++FCounter;
    }
    // Example: the person answers No while no proxy is set, so FCounter stays 0 and the original
    // offline error is reported.
    if (FCounter == 0)
        return TAnswer::ReportOriginal;
    FContext.Sender.Finalize();
    return InitializeSender(FContext) ? TAnswer::Retry : TAnswer::Reported;
}

bool InitializeSender(TRunContext &Context)
{
    try {
        Context.Sender.Initialize(Context.Account.GetGatewayProperties());
        return true;
    } catch (const Exception &E) {
        Context.Interaction.ShowError(ErrorText(E.Message()));
    }
    return false;
}

void RefreshBalance(TRunContext &Context)
{
    try {
        const Currency Balance = Context.Sender.GetRoubleBalance();
        Context.Account.SetRoubleBalance(Balance);
        // The tariff is read only when the balance is not below a default Currency, so a negative
        // balance keeps the previous tariff.
        if (Balance >= Currency())
            Context.Account.SetTariff(Context.Sender.GetTariff());
    } catch (const ESMSOffline &) {
        // Unreachable just now: the header keeps what it showed.
    } catch (const Exception &) {
        Context.Account.SetRoubleBalance(Currency::NotAvailable());
    }
    // Runs after every branch, including the offline one, so the display always reflects the
    // account's current values.
    Context.Account.UpdateBalanceDisplay();
}

void ReportError(TRunContext &Context, TProgressReporter *Progress, const QString &Message)
{
    if (Progress != nullptr)
        Progress->HideProgress();
    Context.Interaction.ShowError(ErrorText(Message));
}

// The loop repeats only after a Retry answer, reading the balance through the reinitialised
// sender. Example: Parts = 3 at a tariff of 2 needs a balance of at least 6, and 5 throws the
// "insufficient" error. A balance equal to Currency() is caught first with its own message.
bool CheckBalance(TRunContext &Context, std::optional<qint64> Parts, TProgressReporter *Progress)
{
    TProxyQuestion Question(Context);
    for (;;) {
        try {
            const Currency Balance = Context.Sender.GetRoubleBalance();
            if (!Parts)
                return true;
            if (Balance == Currency())
                throw ESMSFinalFatalException(Translate("Нулевой баланс\r\nПополните баланс и выполните рассылку."));
            if (Balance < Context.Sender.GetTariff() * *Parts)
                throw ESMSFinalFatalException(
                    Translate("Недостаточный баланс\r\nПополните баланс и выполните рассылку."));
            return true;
        } catch (const ESMSOffline &E) {
            // A second offline error in the same call, after a retry, is not asked about again and
            // is reported directly.
            if (!Question.Asked()) {
                if (Progress != nullptr)
                    Progress->HideProgress();
                const TProxyQuestion::TAnswer Answer = Question.AskProxyAndRetry(E);
                if (Answer == TProxyQuestion::TAnswer::Retry)
                    continue;
                // ReportOriginal falls through to ReportError with the offline message.
                if (Answer == TProxyQuestion::TAnswer::Reported)
                    return false;
            }
            ReportError(Context, Progress, E.Message());
        } catch (const Exception &E) {
            ReportError(Context, Progress, E.Message());
        }
        return false;
    }
}

QString ReadPacketId(TDatabase &Database, const QString &TableName)
{
    // The table name is bound as a parameter and the table identifier is quoted; a Null PacketID
    // converts to empty text.
    return Database
        .QueryValue(u"SELECT PacketID FROM "_s + QuoteIdentifier(StoreTables::Tables) + u" WHERE TableName = :Table"_s,
                    {{u":Table"_s, TableName}})
        .ToString();
}

void WritePacketId(TDatabase &Database, const QString &TableName, const QString &PacketId)
{
    Database.Execute(
        u"UPDATE "_s + QuoteIdentifier(StoreTables::Tables) + u" SET PacketID = :PacketID WHERE TableName = :Table"_s,
        {{u":PacketID"_s, PacketId.isEmpty() ? TDbValue() : TDbValue(PacketId)}, {u":Table"_s, TableName}});
}
