/*
 * Sends one SMS outside a mailing. PrepareSingleSms runs the mailing's pre-send checks, then fills
 * the dialog from the grid's current contact. CheckSingleSmsInput validates the dialog fields and
 * names the field to focus. SendSingleSms initialises the sender, checks the balance for the
 * text's part count, sends and refreshes the balance. The sender is finalised on every exit path,
 * and nothing is written to the database.
 */
#include "runs/SingleSms.h"

#include "compose/MessageComposer.h"
#include "core/MessageText.h"
#include "core/Phone.h"
#include "core/Platform.h"
#include "runs/MailingRun.h"
#include "runs/RunTexts.h"
#include "store/ContactGroups.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

TSingleSms::TSingleSms(TRunContext &Context, TMailingRun &Mailing)
    : FContext(Context)
    , FMailing(Mailing)
{
}

std::optional<TSingleSms::TDraft> TSingleSms::PrepareSingleSms(qint64 GridCurrentId)
{
    if (!FMailing.CheckBeforeSending())
        return std::nullopt;
    TDraft Draft;
    TTableView &View = FContext.Groups.tblCustomers();
    // When the view is closed, empty, or has no row with that ID, an empty draft is still returned
    // and the dialog opens with blank fields.
    if (View.IsOpen() && !View.IsEmpty() && View.Locate(u"ID"_s, GridCurrentId)) {
        Draft.Phone = NormalizeRecipientPhone(View.Value(u"Phone"_s).ToString());
        Draft.Text = FContext.Composer.ExpandTemplate(FContext.Composer.Template());
    }
    return Draft;
}

TSingleSms::TInputError TSingleSms::CheckSingleSmsInput(const QString &Phone, const QString &Text)
{
    if (Phone.trimmed().isEmpty())
        return {TField::Phone, Translate("Номер телефона должен быть задан!")};
    // The whole cleaned number must be digits with at most one leading "+", so "12a" or "+" alone
    // fail.
    static const QRegularExpression PhonePattern(u"\\A\\+?[0-9]+\\z"_s);
    if (!PhonePattern.match(CleanPhone(Phone)).hasMatch())
        return {TField::Phone, Translate("Номер телефона задан неверно!\r\nНомер телефона должен быть задан в виде "
                                         "\"+79001234567\".")};
    // The text is judged after normalisation, so text that normalises to whitespace counts as
    // empty.
    if (NormalizeMessageText(Text).trimmed().isEmpty())
        return {TField::Text, Translate("Текст сообщения должен быть задан!")};
    return {};
}

bool TSingleSms::SendSingleSms(const QString &Phone, const QString &Text)
{
    TSender &Sender = FContext.Sender;
    if (!InitializeSender(FContext))
        return false;
    bool Sent = false;
    try {
        // No progress window is passed, so CheckBalance only shows its errors. When it returns
        // false, nothing is sent and the balance is not refreshed.
        if (CheckBalance(FContext, CountSmsParts(NormalizeMessageText(Text)), nullptr)) {
            try {
                int SentCount = 0;
                QString MessageIds;
                // The sent count and message identifiers are discarded, because this send keeps no
                // record.
                Sender.SendRoubleMessage(NormalizeMessageText(Text), NormalizeRecipientPhone(Phone), SentCount,
                                         MessageIds);
                Sent = true;
            } catch (const Exception &E) {
                FContext.Interaction.ShowError(ErrorText(E.Message()));
            }
            // Runs after a failed send as well as a successful one.
            RefreshBalance(FContext);
        }
    } catch (...) {
        Sender.Finalize();
        throw;
    }
    Sender.Finalize();
    if (Sent)
        FContext.Interaction.ShowInformation(Translate("Сообщение успешно отправлено."));
    return Sent;
}
