/*
 * Writes the delivery results of the current group's last mailing into its status columns.
 * StartStatusUpdate runs on the interface thread. It either stops a run in progress or starts
 * UpdateDeliveryStatus, through the progress host when one runs it, or inline otherwise, and
 * afterwards shows the columns in the grid. UpdateDeliveryStatus uses the stored PacketID to
 * choose a path: ApplyStatistics parses a statistics file downloaded for the packet, while
 * QueryEachMessage asks for the status of every stored message identifier. Both paths poll the
 * stop flag they share with the mailing run. TFilterOff lifts the view's filter so that every row
 * of the group is handled.
 */
#include "runs/StatusUpdate.h"

#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/OnExit.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "runs/BatchTransaction.h"
#include "runs/MailingRun.h"
#include "runs/ProgressHost.h"
#include "runs/RunTexts.h"
#include "runs/TimedProgress.h"
#include "store/ColumnWidths.h"
#include "store/ContactGroups.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// Switches the filter of a view off for a while and puts it back.
class TFilterOff
{
public:
    // Captures the condition and parameters before clearing, and touches the filter only when one
    // was set.
    explicit TFilterOff(TTableView &View)
        : FView(View)
        , FCondition(View.FilterCondition())
        , FParams(View.FilterParams())
    {
        if (!FCondition.isEmpty())
            FView.ClearFilter();
    }
    // Exceptions are swallowed because this destructor also runs during unwinding.
    ~TFilterOff()
    {
        try {
            if (!FCondition.isEmpty())
                FView.SetFilter(FCondition, FParams);
        } catch (...) {
            // The filter was accepted before; the engine refusing it now leaves the view unfiltered.
        }
    }
    TFilterOff(const TFilterOff &) = delete;
    TFilterOff &operator=(const TFilterOff &) = delete;

private:
    TTableView &FView;
    QString FCondition;
    TDbParams FParams;
};

} // namespace

// Binds to the mailing's own flags, so a stop from either object reaches both.
TStatusUpdate::TStatusUpdate(TRunContext &Context, TMailingRun &Mailing)
    : FContext(Context)
    , FMailing(Mailing)
    , FProcessingMessages(Mailing.ProcessingMessagesFlag())
    , FStopSending(Mailing.StopSendingFlag())
{
}

void TStatusUpdate::StartStatusUpdate()
{
    if (FContext.Groups.tblCustomers().IsEmpty())
        return;
    // A run or an update in progress: the button stops it.
    if (FProcessingMessages) {
        StopStatusUpdate();
        return;
    }
    if (!FMailing.CheckBeforeSending())
        return;
    FProcessingMessages = true;
    FStopSending = false;
    // Clears the processing flag on every exit from this scope, including exceptions from the
    // work.
    const TOnExit Idle([this] { FProcessingMessages = false; });
    std::optional<TProgressHost::TResult> Result;
    const auto Work = [this](TProgressReporter *Progress) { UpdateDeliveryStatus(Progress); };
    if (FContext.ProgressHost != nullptr)
        Result = FContext.ProgressHost->Run(Work, [this] { StopStatusUpdate(); });
    // Without a host, or when the host declines to run the work, the update runs inline with no
    // progress window.
    if (!Result)
        Work(nullptr);
    // The grid is touched only here, on the calling thread, after the work has ended.
    ShowStatusColumnsInGrid();
}

void TStatusUpdate::StopStatusUpdate()
{
    FStopSending = true;
    FContext.Sender.StopMessagesProcessing();
}

void TStatusUpdate::UpdateDeliveryStatus(TProgressReporter *Progress)
{
    // Reset here as well, because a headless caller may call this without StartStatusUpdate.
    FStopSending = false;
    // Cleared so that any return before the closing step below leaves no columns to show.
    FStatusColumnsToShow.clear();
    TContactGroups &Groups = FContext.Groups;
    TTableView &View = Groups.tblCustomers();
    QString PacketId = ReadPacketId(View.Database(), Groups.CurrentTableName());
    TSender &Sender = FContext.Sender;
    if (!InitializeSender(FContext))
        return;
    const TOnExit Finalize([&Sender] { Sender.Finalize(); });
    // A stored packet is used only when packet sending is enabled. A failing query counts as
    // disabled, which falls back to asking for each message.
    if (!PacketId.isEmpty()) {
        bool Enabled = false;
        try {
            Enabled = Sender.SendMessagesPacketEnabled();
        } catch (const Exception &) {
        }
        if (!Enabled)
            PacketId.clear();
    }
    // nullopt makes this a connection check only; the balance is read but not judged.
    if (!CheckBalance(FContext, std::nullopt, Progress))
        return;
    if (FStopSending)
        return;
    View.Refresh();
    // Registered after the refresh, so it runs on every later return, including "0" and error
    // exits. It captures PacketId by reference and sees the value at scope end.
    const TOnExit Closing([&] { NoteStatusColumnsAndRefreshBalance(PacketId); });
    if (PacketId == u"0"_s)
        return;
    if (!PacketId.isEmpty()) {
        const QString FileName = GetTempFileName();
        const TOnExit RemoveFile([&FileName] { QFile::remove(FileName); });
        // Example: "1;0;2\r\n" splits to "1;0;2\r" and "", which becomes the single line "1;0;2".
        try {
            TTimedProgress Timed(Progress);
            Sender.GetMessagesPacketStatistics(
                FileName, PacketId,
                Timed.OnStart(Translate("Идет обновление статуса"), Translate("Обновление статуса")),
                Timed.OnProgress(), [] {});
        } catch (const ESMSFinalFatalException &E) {
            ReportError(FContext, Progress, E.Message());
            return;
        } catch (const Exception &) {
            // The statistics are not to be had: every message is asked for instead.
            PacketId.clear();
            QueryEachMessage(Progress);
            return;
        }
        if (FStopSending)
            return;
        QFile File(FileName);
        if (!File.open(QIODevice::ReadOnly))
            return;
        QString Text = QString::fromUtf8(File.readAll());
        // The file is read as UTF-8, and a leading byte-order mark is dropped so the first ID
        // parses.
        if (Text.startsWith(QChar(0xFEFF)))
            Text.remove(0, 1);
        const QStringList Lines = Text.split(u'\n');
        File.close();
        QStringList Cleaned;
        Cleaned.reserve(Lines.size());
        for (const QString &Line : Lines)
            Cleaned.append(Line.endsWith(u'\r') ? Line.chopped(1) : Line);
        // The text after the last line break is no line.
        if (!Cleaned.isEmpty() && Cleaned.last().isEmpty())
            Cleaned.removeLast();
        if (Cleaned.isEmpty())
            return;
        // The filter is lifted only for writing and refreshing; it is restored when this object
        // goes out of scope at the return.
        const TFilterOff FilterOff(View);
        ApplyStatistics(Cleaned);
        View.Refresh();
        return;
    }
    QueryEachMessage(Progress);
}

// Uses the fields as 0 = ID, 1 = code, 2 = parts, 3 = identifier and 4 = state. Example:
// "12;0;2;abc;Delivered" sets row 12 to MessageIds abc, Delivered true and Sent 2, and clears
// SendError. Parts ≤ 0 stores the first line of the sender's error text for the code, cut to 75
// characters, as SendError, or Null when that text is blank.
qint64 TStatusUpdate::ApplyStatistics(const QStringList &Lines)
{
    TTableView &View = FContext.Groups.tblCustomers();
    TDatabase &Database = View.Database();
    const QString Table = QuoteIdentifier(FContext.Groups.CurrentTableName());
    // The rows are written by their ID straight away: looking each one up through the view would only
    // cost time, and every row of the group is updated whatever the filter shows.
    TDbStatement Delivered(Database,
                           u"UPDATE "_s + Table +
                               u" SET MessageIds = ?, Delivered = ?, Sent = ?, SendError = NULL WHERE ID = ?"_s);
    TDbStatement Failed(Database,
                        u"UPDATE "_s + Table +
                            u" SET MessageIds = NULL, Delivered = NULL, Sent = 0, SendError = ? WHERE ID = ?"_s);
    qint64 Written = 0;
    TBatchTransaction Batch(Database);
    for (const QString &Line : Lines) {
        if (FStopSending)
            break;
        const QStringList Fields = SplitDelimitedList(Line, u';');
        if (Fields.isEmpty())
            break; // a blank line ends the statistics
        // Lines with fewer than three fields, or a non-numeric ID or part count, are skipped.
        if (Fields.size() < 3)
            continue;
        bool IdOk = false;
        bool PartsOk = false;
        const qint64 Id = Fields[0].toLongLong(&IdOk);
        const int Parts = Fields[2].toInt(&PartsOk);
        if (!IdOk || !PartsOk)
            continue;
        try {
            TDbStatement &Statement = Parts > 0 ? Delivered : Failed;
            if (Parts > 0) {
                // A delivered line without both the identifier and the state is skipped.
                if (Fields.size() < 5)
                    continue;
                Statement.Bind(1, Fields[3]);
                Statement.Bind(2, Fields[4] == u"Delivered"_s);
                Statement.Bind(3, Parts);
                Statement.Bind(4, Id);
            } else {
                const QString Error = FirstErrorLine(FContext.Sender.GetErrorMsg(Fields[1]), SendErrorLength);
                Statement.Bind(1, Error.isEmpty() ? TDbValue() : TDbValue(Error));
                Statement.Bind(2, Id);
            }
            Written += Statement.Execute();
            // Reset so that the same prepared statement can be bound again for the next line.
            Statement.Reset();
            Batch.Step();
        } catch (const Exception &) {
            // One malformed line (a value the column refuses) is skipped.
            Delivered.Reset();
            Failed.Reset();
        }
    }
    // Also reached after a stop, so the rows written before it are committed.
    Batch.Commit();
    return Written;
}

// Walks every row of the group with the filter lifted, counted once at the start. Each row's
// Delivered ends up with the state of its last identifier, because State is reset for each
// identifier. An identifier whose query fails leaves State Null.
void TStatusUpdate::QueryEachMessage(TProgressReporter *Progress)
{
    TTableView &View = FContext.Groups.tblCustomers();
    const TFilterOff FilterOff(View);
    const qsizetype Count = View.RecordCount();
    TTimedProgress Timed(Progress);
    Timed.Start(Translate("Идет обновление статуса"), Translate("Обновление статуса"), Count);
    const int IdsField = View.FieldIndex(u"MessageIds"_s);
    View.ReadAllIds();
    View.First();
    for (qsizetype I = 0; I < Count && !View.IsEmpty(); ++I) {
        if (FStopSending)
            break;
        const qint64 Id = View.CurrentId();
        const QStringList Identifiers = SplitDelimitedList(View.ValueAt(IdsField).ToString());
        TDbValue State;
        for (const QString &Identifier : Identifiers) {
            State = TDbValue();
            int Attempt = 0;
            for (;;) {
                try {
                    State = TDbValue(FContext.Sender.GetMessageStatus(Identifier));
                } catch (const ESMSFinalFatalException &E) {
                    ReportError(FContext, Progress, E.Message());
                    return;
                } catch (const ESMSFatalException &E) {
                    // With N service retries, N + 1 calls fail before the person is asked. After a
                    // Retry answer, each further failure asks again.
                    if (Attempt < TMailingRun::ServiceRetries) {
                        ++Attempt;
                        continue;
                    }
                    if (Progress != nullptr)
                        Progress->HideProgress();
                    const TMsgResult Answer = FContext.Interaction.ShowMessageBox(
                        ErrorText(E.Message()) + u"\r\n"_s + Translate("Обновление статуса приостановлено."),
                        Translate("Ошибка"), TMsgButtons::RetryCancel, TMsgIcon::Question);
                    // Cancel ends the whole update and leaves later rows untouched.
                    if (Answer != TMsgResult::Retry)
                        return;
                    ++Attempt;
                    continue;
                } catch (const Exception &) {
                    // This identifier's state stays unknown.
                }
                break;
            }
        }
        // Rows without stored identifiers are not edited.
        if (!Identifiers.isEmpty()) {
            try {
                View.Edit();
                View.SetValue(u"Delivered"_s, State);
                View.Post();
            } catch (const Exception &) {
                // A refused write is cancelled, so the row keeps its earlier value.
                View.Cancel();
            }
        }
        Timed.Step(I + 1);
        // Moves on only while the view still stands on the row just handled.
        if (!View.IsEmpty() && View.CurrentId() == Id)
            View.Next();
    }
}

void TStatusUpdate::NoteStatusColumnsAndRefreshBalance(const QString &PacketId)
{
    // After a packet the error column is shown too, and the balance is read again.
    FStatusColumnsToShow = PacketId.isEmpty() ? u"DeliveredString"_s : u"DeliveredString;SendError"_s;
    if (!PacketId.isEmpty())
        RefreshBalance(FContext);
}

void TStatusUpdate::ShowStatusColumnsInGrid()
{
    TContactGroups &Groups = FContext.Groups;
    try {
        // A failed grid refresh does not stop the columns from being shown.
        Groups.tblCustomersGrid().Refresh();
    } catch (const Exception &) {
        // The grid shows what it read last; the values are written all the same.
    }
    if (FStatusColumnsToShow.isEmpty())
        return;
    try {
        const TIniFile Ini(GetIniFileName());
        ShowStatusColumns(Groups, FStatusColumnsToShow, Ini);
    } catch (const Exception &) {
        // The columns stay as they are; the values are written all the same.
    }
}
