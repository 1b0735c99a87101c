/*
 * Drives a mass mailing of the current group from the button press to the summary. StartMailing
 * runs on the user-interface thread. It checks, takes the group lock, confirms and resets the
 * status columns, then hands RunMailing (preceded by WaitForScheduledStart when scheduled) to the
 * progress host, which runs them on a worker. RunMailing initialises the sender, checks the
 * balance and tries the packet path, which writes every valid row to a temporary file sent in one
 * call. A packet failing with an ordinary error falls back to SendOneByOne, which sends and posts
 * each row through SendWithRetries. The threads share only the atomic stop and processing flags.
 */
#include "runs/MailingRun.h"

#include "compose/MessageComposer.h"
#include "compose/Rounding.h"
#include "core/Folders.h"
#include "core/MessageText.h"
#include "core/OnExit.h"
#include "core/Phone.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "runs/BatchTransaction.h"
#include "runs/GroupLock.h"
#include "runs/ProgressHost.h"
#include "runs/RunTexts.h"
#include "runs/TimedProgress.h"
#include "store/ContactGroups.h"
#include "store/SendStatus.h"

#include <QFile>
#include <QLocale>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

// The packet file's third field: the text with "\" doubled and every line feed written as "\n".
QString PacketText(const QString &Text)
{
    // Backslashes are doubled before line feeds are replaced, so the "\" of each written "\n" is
    // not doubled again. A text of a\b, a line feed and c becomes a\\b\nc, and a typed backslash-n
    // stays apart from a line feed.
    QString Result = Text;
    Result.replace(u'\\', u"\\\\"_s);
    Result.replace(u'\n', u"\\n"_s);
    return Result;
}

} // namespace

TMailingRun::TMailingRun(TRunContext &Context)
    : FContext(Context)
{
}

bool TMailingRun::CheckBeforeSending()
{
    if (!FContext.Account.CheckForNewVersion())
        return false;
    // Without a gateway user name, the wizard's result decides whether sending may go on.
    if (FContext.Account.GetGatewayProperties().UserName.trimmed().isEmpty())
        return FContext.Interaction.RunAccountWizard();
    return true;
}

void TMailingRun::StartMailing()
{
    TContactGroups &Groups = FContext.Groups;
    if (Groups.tblCustomers().IsEmpty())
        return;
    // The progress host keeps this thread serving events during a run, so a second press lands
    // here and only stops the run.
    if (FProcessingMessages) {
        StopMailing();
        return;
    }
    // A scheduled start skips these checks, because ScheduleMailing expects its caller to have
    // made them.
    if (!FScheduleSend && !CheckBeforeSending())
        return;
    const QString TableName = Groups.CurrentTableName();
    // The lock is held across the scheduled wait and the run, and it is released with the grid
    // refresh in Closing.
    std::unique_ptr<TGroupLock> Lock = AcquireGroupLock(TableName, FContext.DataFolder);
    if (!Lock) {
        FContext.Interaction.ShowError(Translate("Рассылка по этой группе уже идет в другом экземпляре программы."));
        return;
    }
    const TOnExit Closing([&] {
        ReleaseGroupLock(Lock);
        try {
            Groups.tblCustomersGrid().Refresh();
        } catch (const Exception &) {
            // The grid shows what it read last; nothing of the run depends on it.
        }
    });
    // This only marks packet sending as a candidate; RunMailing asks the sender again whether it
    // is enabled.
    FSendMessagesPacket =
        FContext.Sender.PacketSendingSupported(TSenderType::stSMSGateway) && Groups.tblCustomers().RecordCount() >= 1;
    if (!ConfirmMailing())
        return;
    TDatabase &Database = Groups.tblCustomers().Database();
    // The status columns and any stored packet ID are cleared first, so ShowRunSummary afterwards
    // reads only what this run writes.
    ResetSendStatus(Database, TableName);
    if (!ReadPacketId(Database, TableName).isEmpty())
        WritePacketId(Database, TableName, QString());
    Groups.tblCustomers().Refresh();
    // The flag is set before the work starts so that a second press of the button stops the run
    // instead of starting another one.
    FProcessingMessages = true;
    FStopSending = false;
    bool Ran = false;
    {
        // The flag is cleared when this block ends, before the summary dialog is shown.
        const TOnExit Idle([&] { FProcessingMessages = false; });
        // On the scheduled path, the balance is checked before the wait, so a short balance
        // refuses the schedule at once.
        if (!FScheduleSend || CheckBeforeWaiting()) {
            if (FScheduleSend)
                RunWork([this](TProgressReporter *Progress) { WaitForScheduledStart(Progress); },
                        [this] { StopWaiting(); }, Translate("Отменить"));
            // A stop during the wait sets FStopSending through StopWaiting, which skips the run.
            if (!FStopSending) {
                // Ran is set only when the mailing work started, so a cancelled wait shows no
                // summary.
                Ran = true;
                RunWork([this](TProgressReporter *Progress) { RunMailing(Progress); }, [this] { StopMailing(); });
            }
        }
    }
    if (Ran)
        ShowRunSummary();
}

void TMailingRun::ScheduleMailing(const QDateTime &At)
{
    if (FContext.Groups.tblCustomers().IsEmpty() || FProcessingMessages)
        return;
    FScheduledMoment = At;
    FScheduleSend = true;
    // FScheduleSend is cleared once StartMailing returns, so the next button press is not treated
    // as scheduled.
    const TOnExit Reset([this] { FScheduleSend = false; });
    StartMailing();
}

void TMailingRun::RunWork(const TProgressWork &Work, const TAbortAction &Abort, const QString &AbortCaption)
{
    // Whether the host returns Ok or Cancelled, the work has already run to its end. Only a
    // missing host or nullopt makes the work run here, on this thread and without a reporter.
    std::optional<TProgressHost::TResult> Result;
    if (FContext.ProgressHost != nullptr)
        Result = FContext.ProgressHost->Run(Work, Abort, AbortCaption);
    if (!Result)
        Work(nullptr);
}

bool TMailingRun::ConfirmMailing()
{
    TMessageComposer &Composer = FContext.Composer;
    QString Question;
    // When the part price is not below Currency(), the question names price times parts as money.
    // Otherwise it names the part count from GetSMSPartsCount, given FBlackList.
    if (Composer.SMSPartPrice() >= Currency())
        Question = FormatText(Translate("После отправки сообщений с баланса будет списано %s руб.\r\nВы хотите начать "
                                        "рассылку?"),
                              {(Composer.SMSPartPrice() * Composer.SMSPartsCount()).ToMoneyText()});
    else
        Question = FormatText(Translate("После отправки сообщений с баланса будет списано %s СМС по тарифу.\r\nВы "
                                        "хотите начать рассылку?"),
                              {QString::number(Composer.GetSMSPartsCount(FBlackList))});
    return FContext.Interaction.Confirm(Question);
}

bool TMailingRun::CheckBeforeWaiting()
{
    if (!InitializeSender(FContext))
        return false;
    // The sender is initialised only for this check and is finalised again; RunMailing initialises
    // it anew after the wait.
    const TOnExit Finalize([this] { FContext.Sender.Finalize(); });
    return CheckBalance(FContext, FContext.Composer.SMSPartsCount(), nullptr);
}

void TMailingRun::StopMailing()
{
    // The flag comes first because the work polls it; the sender call ends a send that is in
    // progress.
    FStopSending = true;
    FContext.Sender.StopMessagesProcessing();
}

QString TMailingRun::ScheduledForText(const QDateTime &At)
{
    return Translate("Рассылка запланирована на %1 %2")
        .arg(QLocale().toString(At.date(), QLocale::ShortFormat), LongTimeText(At.time()));
}

QString TMailingRun::TimeToStartText(const QDateTime &Now, const QDateTime &At)
{
    // A moment already past counts as 0 left. For example, 90,061,000 ms left is more than one
    // day, so the text shows 1 day and the remainder 01:01:01.
    const qint64 LeftMs = std::max<qint64>(0, Now.msecsTo(At));
    constexpr qint64 DayMs = 24 * 3600 * 1000;
    const QTime TimeOfDay = QTime::fromMSecsSinceStartOfDay(int(LeftMs % DayMs));
    const QString Time = LongTimeText(TimeOfDay);
    if (LeftMs > DayMs)
        return Translate("До начала осталось %1 суток %2").arg(QString::number(LeftMs / DayMs), Time);
    return Translate("До начала осталось %1").arg(Time);
}

void TMailingRun::WaitForScheduledStart(TProgressReporter *Progress)
{
    FStopSending = false;
    // Min and Max are both 0, so the window shows no bar during the wait.
    if (Progress != nullptr)
        Progress->ShowProgress(ScheduledForText(FScheduledMoment), QString(), 0, 0, 0, Translate("Рассылка сообщений"));
    // The clock is read on each pass, and a stop is noticed within about 100 ms.
    while (QDateTime::currentDateTime() < FScheduledMoment && !FStopSending) {
        if (Progress != nullptr)
            Progress->StepProgress(TimeToStartText(QDateTime::currentDateTime(), FScheduledMoment), 0);
        QThread::msleep(100);
    }
}

void TMailingRun::RunMailing(TProgressReporter *Progress)
{
    FStopSending = false;
    TSender &Sender = FContext.Sender;
    // A failed initialisation ends the run here; Finalize is registered only after a success.
    if (!InitializeSender(FContext))
        return;
    const TOnExit Finalize([&Sender] { Sender.Finalize(); });
    // An error while asking the sender counts as packets being disabled, so the run sends one by
    // one.
    if (FSendMessagesPacket) {
        try {
            FSendMessagesPacket = Sender.SendMessagesPacketEnabled();
        } catch (const Exception &) {
            FSendMessagesPacket = false; // not known to be enabled: one by one
        }
    }
    if (!CheckBalance(FContext, FContext.Composer.SMSPartsCount(), Progress))
        return;
    // This catches a stop pressed during the initialisation or the balance check.
    if (FStopSending)
        return;
    TContactGroups &Groups = FContext.Groups;
    // The grid's view is refreshed by StartMailing once the work has ended, on its own thread.
    const TOnExit Closing([&] { RefreshBalance(FContext); });
    // The rows and the black list are read again on the worker thread, after the reset made in
    // StartMailing.
    Groups.tblCustomers().Refresh();
    FBlackList.LoadBlackList(Groups.tblCustomers().Database());
    // Finished also covers a stop or a final error; only FallBack goes on to the one-by-one loop.
    if (FSendMessagesPacket && SendPacketRun(Progress) == TPacketOutcome::Finished)
        return;
    SendOneByOne(Progress);
}

bool TMailingRun::SendWithRetries(const QString &Text, const QString &Phone, int &SentCount, QString &MessageIds,
                                  QString &ErrorMessage, TProgressReporter *Progress)
{
    TSender &Sender = FContext.Sender;
    // Attempt counts resends after fatal service errors. It only grows, so once past
    // ServiceRetries every further failure asks the user.
    int Attempt = 0;
    for (;;) {
        // The outputs are cleared before each attempt, so a failed try leaves nothing behind.
        ErrorMessage.clear();
        MessageIds.clear();
        SentCount = 0;
        try {
            Sender.SendRoubleMessage(Text, Phone, SentCount, MessageIds);
            return true;
        } catch (const ESMSFinalFatalException &E) {
            ErrorMessage = E.Message();
            ReportError(FContext, Progress, E.Message());
            return false;
        } catch (const ESMSFatalException &E) {
            ErrorMessage = E.Message();
            // With ServiceRetries 3, three fatal errors in a row reinitialise the sender silently,
            // and the fourth opens the Retry/Cancel box.
            if (Attempt < ServiceRetries) {
                ++Attempt;
                try {
                    Sender.Reinitialize(FContext.RetryDelayMs);
                } catch (const std::exception &) {
                }
                continue;
            }
            // The box repeats while reinitialising keeps failing with a fatal error, showing the
            // newest message each time. Retry with a working reinitialisation breaks out and sends
            // the message again.
            for (;;) {
                if (Progress != nullptr)
                    Progress->HideProgress();
                const TMsgResult Answer = FContext.Interaction.ShowMessageBox(
                    ErrorText(ErrorMessage) + u"\r\n"_s + Translate("Рассылка приостановлена."), Translate("Ошибка"),
                    TMsgButtons::RetryCancel, TMsgIcon::Question);
                if (Answer != TMsgResult::Retry)
                    return false;
                ++Attempt;
                try {
                    Sender.Reinitialize(FContext.RetryDelayMs);
                } catch (const ESMSFatalException &Again) {
                    ErrorMessage = Again.Message();
                    continue;
                } catch (const std::exception &) {
                }
                break;
            }
        } catch (const Exception &E) {
            // Any other error marks only this row failed through ErrorMessage; returning true
            // keeps the loop going.
            ErrorMessage = E.Message(); // this message failed; the run goes on
            return true;
        } catch (const std::exception &E) {
            ErrorMessage = QString::fromUtf8(E.what());
            return true;
        }
    }
}

void TMailingRun::SendOneByOne(TProgressReporter *Progress)
{
    TTableView &View = FContext.Groups.tblCustomers();
    // Count is fixed at the start and bounds the loop, whatever happens to the view's rows during
    // the run.
    const qsizetype Count = View.RecordCount();
    TTimedProgress Timed(Progress);
    Timed.Start(Translate("Идет рассылка"), Translate("Рассылка"), Count);
    const int PhoneField = View.FieldIndex(u"Phone"_s);
    const QString CountryCode = DefaultCountryCode();
    const TTemplateExpander Expander = FContext.Composer.PrepareTemplate(FContext.Composer.Template());
    View.ReadAllIds();
    View.First();
    for (qsizetype I = 0; I < Count && !View.IsEmpty(); ++I) {
        if (FStopSending)
            break;
        // The ID is kept to tell afterwards whether posting made the row leave the view.
        const qint64 Id = View.CurrentId();
        const QString Phone = NormalizePhone(View.ValueAt(PhoneField).ToString(), CountryCode);
        // Rows with no usable number or a black-listed one are skipped without any mark.
        if (!Phone.isEmpty() && !FBlackList.IsBlackListed(Phone)) {
            const QString Text = NormalizeMessageText(Expander.Message());
            int SentCount = 0;
            QString MessageIds;
            QString ErrorMessage;
            // A final error or Cancel ends the run, and this row stays unmarked.
            if (!SendWithRetries(Text, Phone, SentCount, MessageIds, ErrorMessage, Progress))
                return;
            try {
                View.Edit();
                View.SetValue(u"SentDate"_s, QDate::currentDate());
                View.SetValue(u"SentTime"_s, QTime::currentTime());
                View.SetValue(u"MessageIds"_s, MessageIds.trimmed().isEmpty() ? TDbValue() : TDbValue(MessageIds));
                // A send counts as sent only with no error and at least one part, for example
                // SentCount 2 with an empty ErrorMessage.
                if (ErrorMessage.isEmpty() && SentCount > 0) {
                    View.SetValue(u"Sent"_s, SentCount);
                    View.SetValue(u"SendError"_s, TDbValue());
                } else {
                    View.SetValue(u"Sent"_s, 0);
                    if (FStopSending)
                        ErrorMessage = Translate("Рассылка остановлена пользователем");
                    // The stored error is cut to its first line, at most SendErrorLength long.
                    const QString Line = FirstErrorLine(ErrorMessage, SendErrorLength);
                    View.SetValue(u"SendError"_s, Line.isEmpty() ? TDbValue() : TDbValue(Line));
                }
                View.Post();
            } catch (const Exception &) {
                // A failed post leaves the row as it was, and the loop goes on.
                View.Cancel();
            }
        }
        Timed.Step(I + 1);
        // When the current ID changed, the posted row has left the view and the cursor already
        // stands on an unvisited row, which Next would skip.
        if (!View.IsEmpty() && View.CurrentId() == Id)
            View.Next();
    }
}

TMailingRun::TPacketOutcome TMailingRun::SendPacketRun(TProgressReporter *Progress)
{
    // The counters are reset per run; ShowRunSummary reads them.
    FPacketMessagesCount = 0;
    FPacketSegmentsCount = 0;
    TContactGroups &Groups = FContext.Groups;
    TTableView &View = Groups.tblCustomers();
    TDatabase &Database = View.Database();
    const QString TableName = Groups.CurrentTableName();
    // The lines go straight into the file instead of a list: a million messages would not fit in memory
    // twice. A stop deletes the file, which leaves what a dropped list would.
    const QString FileName = GetTempFileName();
    QFile File(FileName);
    // The temporary file is closed and removed on every exit, after a send as well as after a stop
    // or an exception.
    const TOnExit RemoveFile([&File] {
        File.close();
        File.remove();
    });
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(Translate("Невозможно создать файл: %1").arg(FileName));
    File.write("\xEF\xBB\xBF");
    const int PhoneField = View.FieldIndex(u"Phone"_s);
    const QString CountryCode = DefaultCountryCode();
    const TTemplateExpander Expander = FContext.Composer.PrepareTemplate(FContext.Composer.Template());
    {
        // The marks are written in large transactions (one commit per row would cost a disk flush each) and
        // by the row's ID: the walk goes on to the next row whether or not a mark makes the row leave the
        // filter, so every row is visited once; the view is read again afterwards.
        const QString Table = QuoteIdentifier(TableName);
        // Both statements are prepared once and reused for each row through Reset.
        TDbStatement MarkToSend(Database, u"UPDATE "_s + Table + u" SET ToSend = 1 WHERE ID = :Id"_s);
        TDbStatement MarkFailed(Database, u"UPDATE "_s + Table +
                                              u" SET SentDate = :Date, SentTime = :Time, MessageIds = NULL, Sent = 0, "
                                              u"SendError = :Error WHERE ID = :Id"_s);
        const TOnExit ReadAgain([&View] { View.Refresh(); });
        TBatchTransaction Batch(Database);
        View.ReadAllIds();
        for (View.First(); !View.IsEmpty() && !View.Eof(); View.Next()) {
            // A stop returns Finished, so RunMailing does not fall back to one-by-one sending; no
            // packet is sent.
            if (FStopSending)
                return TPacketOutcome::Finished;
            const qint64 Id = View.CurrentId();
            QString Phone = NormalizePhone(View.ValueAt(PhoneField).ToString(), CountryCode);
            if (Phone.isEmpty() || FBlackList.IsBlackListed(Phone))
                continue;
            const QString Text = NormalizeMessageText(Expander.Message());
            bool Valid = true;
            QString Error;
            try {
                // Messages the sender rejects are marked failed in the table and are kept out of
                // the file.
                FContext.Sender.CheckValidMessage(Text, Phone);
            } catch (const Exception &E) {
                Valid = false;
                Error = E.Message();
            }
            TDbStatement &Mark = Valid ? MarkToSend : MarkFailed;
            if (Valid) {
                ++FPacketMessagesCount;
                // The summed parts are passed to the packet send.
                FPacketSegmentsCount += CountSmsParts(Text);
                // Phone numbers go into the file without a leading "+".
                if (Phone.startsWith(u'+'))
                    Phone.remove(0, 1);
                // For ID 42, number 15550100 and the text Hi, a line feed and there, the line is
                // 42;15550100;Hi\nthere followed by CR LF.
                const QByteArray Line =
                    (QString::number(Id) + u';' + Phone + u';' + PacketText(Text) + u"\r\n"_s).toUtf8();
                // A short write throws, and the file is removed on the way out.
                if (File.write(Line) != Line.size())
                    throw EInOutError(Translate("Ошибка записи в файл: %1").arg(FileName));
            } else {
                const QString Line = FirstErrorLine(Error, SendErrorLength);
                Mark.Bind(u":Date"_s, QDate::currentDate());
                Mark.Bind(u":Time"_s, QTime::currentTime());
                Mark.Bind(u":Error"_s, Line.isEmpty() ? TDbValue() : TDbValue(Line));
            }
            Mark.Bind(u":Id"_s, Id);
            try {
                Mark.Execute();
            } catch (const Exception &) {
                // As a failing post: the row keeps what it had, the walk goes on.
            }
            Mark.Reset();
            Batch.Step();
        }
    }
    // This covers a stop pressed after the last row was walked.
    if (FStopSending)
        return TPacketOutcome::Finished;
    if (!File.flush())
        throw EInOutError(Translate("Ошибка записи в файл: %1").arg(FileName));
    // The file is closed so that the sender reads it complete.
    File.close();
    QString PacketId;
    try {
        TTimedProgress Timed(Progress);
        FContext.Sender.SendRoubleMessagesPacket(FileName, FPacketSegmentsCount, PacketId,
                                                 Timed.OnStart(Translate("Идет рассылка"), Translate("Рассылка")),
                                                 Timed.OnProgress(), [] {});
    } catch (const ESMSFinalFatalException &E) {
        ReportError(FContext, Progress, E.Message());
    } catch (const Exception &) {
        // Any other failure clears the marks made above and switches the run to one-by-one
        // sending.
        FSendMessagesPacket = false;
        ResetSendStatus(Database, TableName);
        View.Refresh();
        return TPacketOutcome::FallBack;
    }
    if (!PacketId.isEmpty()) {
        MarkPacketRowsSent(Database, TableName);
        View.Refresh();
    } else
        PacketId = u"0"_s;
    try {
        WritePacketId(Database, TableName, PacketId);
    } catch (const Exception &) {
        // As a failing post of the group's row: ignored; the summary then finds no packet.
    }
    return TPacketOutcome::Finished;
}

void TMailingRun::ShowRunSummary()
{
    TDatabase &Database = FContext.Groups.tblCustomers().Database();
    const QString TableName = FContext.Groups.CurrentTableName();
    // A stored packet ID means this run used the packet path; an empty one means one-by-one
    // sending, which is counted from the rows.
    const QString PacketId = ReadPacketId(Database, TableName);
    if (!PacketId.isEmpty()) {
        const int Messages = PacketId == u"0"_s ? 0 : FPacketMessagesCount;
        if (Messages <= 0)
            return;
        QString Text = FormatText(Translate("Рассылка успешно выполнена.\r\nПередано сообщений: %s, частей: %s."),
                                  {QString::number(Messages), QString::number(FPacketSegmentsCount)});
        // The time estimate is added only above 10 minutes.
        const qint64 Minutes = PacketSendingMinutes(Messages);
        if (Minutes > 10)
            Text += u"\r\n"_s +
                    FormatText(Translate("Отправка сообщений займет примерно %s мин."), {QString::number(Minutes)});
        Text += u"\r\n\r\n"_s +
                Translate("Нажав кнопку \"Обновить статус\" на странице \"Контакты\", можно будет проверить "
                          "статус отправки и доставки сообщений.");
        FContext.Interaction.ShowInformation(Text);
        return;
    }
    // For one-by-one sending, the rows marked sent and their parts are counted from the table, and
    // nothing is shown when no row was sent.
    const TSentCount Sent = CountSentRows(Database, TableName);
    if (Sent.Rows <= 0)
        return;
    QString Text = FormatText(Translate("Рассылка успешно выполнена.\r\nОтправлено сообщений: %s, частей: %s."),
                              {QString::number(Sent.Rows), QString::number(Sent.Parts)});
    Text +=
        u"\r\n\r\n"_s + Translate("Нажав кнопку \"Обновить статус\" на странице \"Контакты\", можно будет проверить "
                                  "статус доставки сообщений.");
    FContext.Interaction.ShowInformation(Text);
}
