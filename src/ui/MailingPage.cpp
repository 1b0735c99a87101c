/*
 * Builds the mailing step's page and drives its cost count. The constructor lays out the header
 * lines, the send buttons, the preview list and its four paging buttons. Each button is wired to a
 * method that runs its work through Guarded, so an exception reaches the person as an error window
 * instead of escaping a slot. PageShown paints the header and the first preview page, then
 * ScheduleCostUpdate queues StartCount on the event loop. StartCount reuses the last count, counts
 * at once, or hands the group to a TCostCount worker whose result comes back through CountEnded.
 * FGeneration, raised by CancelCount, ties each result to the latest request, so results of
 * earlier ones are dropped.
 */
#include "ui/MailingPage.h"

#include "app/AppSession.h"
#include "app/StepNavigator.h"
#include "core/Platform.h"
#include "core/QueuedCall.h"
#include "ui/BusyCursor.h"
#include "ui/OutcomeBar.h"
#include "ui/ScheduleDialog.h"
#include "ui/UnexpectedError.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every header and cost line is a wrapping label the person can select and copy. It is added to
// the layout in call order, so the order of calls in the constructor is the order on screen.
QLabel *AddLine(QVBoxLayout &Layout, QWidget *Parent)
{
    auto *Line = new QLabel(Parent);
    Line->setWordWrap(true);
    Line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Layout.addWidget(Line);
    return Line;
}

} // namespace

TMailingPage::TMailingPage(TAppSession &Session, QWidget *Parent)
    : TStepPage(TStepNavigator::MailingPage, Parent)
    , FSession(Session)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 6, 8, 4);
    Layout->setSpacing(4);
    lblGroup = AddLine(*Layout, this);
    lblFilter = AddLine(*Layout, this);
    lblContacts = AddLine(*Layout, this);
    lblSender = AddLine(*Layout, this);
    Layout->addSpacing(4);
    lblCost = AddLine(*Layout, this);
    lblTime = AddLine(*Layout, this);
    lblOutcome = new QLabel(Translate("Итоги рассылки:"), this);
    Layout->addWidget(lblOutcome);
    FOutcomeBar = new TOutcomeBar(this);
    FOutcomeBar->setToolTip(Translate("Итоги рассылки по контактам группы; доставку узнает \"Обновить статус\""));
    Layout->addWidget(FOutcomeBar);
    // These lines start hidden. ShowHeader shows the filter only when there is one, and ShowCount
    // shows the time only when its text is not empty and the outcome only when anything was sent.
    lblFilter->hide();
    lblTime->hide();
    lblOutcome->hide();
    FOutcomeBar->hide();

    auto *Buttons = new QHBoxLayout;
    tbnSendMessages = new QPushButton(Translate("Разослать"), this);
    tbnSendMessages->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    tbnScheduleSend = new QPushButton(Translate("Запланировать..."), this);
    tbnScheduleSend->setToolTip(Translate("Начать рассылку в заданное время"));
    Buttons->addWidget(tbnSendMessages);
    Buttons->addWidget(tbnScheduleSend);
    Buttons->addStretch(1);
    Layout->addSpacing(4);
    Layout->addLayout(Buttons);
    Layout->addSpacing(6);

    lblSMSGatewayPreview = new QLabel(this);
    QFont Bold = lblSMSGatewayPreview->font();
    Bold.setBold(true);
    lblSMSGatewayPreview->setFont(Bold);
    Layout->addWidget(lblSMSGatewayPreview);
    lvPreview = new QTreeWidget(this);
    lvPreview->setColumnCount(2);
    lvPreview->setHeaderLabels({Translate("Частей"), Translate("Телефон и сообщение")});
    lvPreview->headerItem()->setToolTip(PartsColumn, Translate("Сколько СМС займет сообщение"));
    lvPreview->setRootIsDecorated(false);
    lvPreview->setUniformRowHeights(true);
    lvPreview->setWordWrap(false);
    lvPreview->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPreview->header()->setStretchLastSection(true);
    lvPreview->header()->setSectionResizeMode(PartsColumn, QHeaderView::ResizeToContents);
    // Stretch factor 1 gives the preview list all the spare height, while the other rows keep
    // their natural size.
    Layout->addWidget(lvPreview, 1);

    auto *Pages = new QHBoxLayout;
    btnSMSPreviewFirst = new QPushButton(Translate("<< Первые"), this);
    btnSMSPreviewPrior = new QPushButton(Translate("< Предыдущие"), this);
    btnSMSPreviewNext = new QPushButton(Translate("Следующие >"), this);
    btnSMSPreviewLast = new QPushButton(Translate("Последние >>"), this);
    // The paging buttons start disabled; ShowPreview enables each one from the flags of the page
    // it shows.
    for (QPushButton *Button : {btnSMSPreviewFirst, btnSMSPreviewPrior, btnSMSPreviewNext, btnSMSPreviewLast}) {
        Button->setEnabled(false);
        Pages->addWidget(Button);
    }
    Pages->addStretch(1);
    Layout->addLayout(Pages);

    connect(tbnSendMessages, &QPushButton::clicked, this, [this] { SendMessages(); });
    connect(tbnScheduleSend, &QPushButton::clicked, this, [this] { ScheduleSend(); });
    connect(btnSMSPreviewFirst, &QPushButton::clicked, this, [this] { ShowFirstPage(); });
    connect(btnSMSPreviewPrior, &QPushButton::clicked, this, [this] { ShowPriorPage(); });
    connect(btnSMSPreviewNext, &QPushButton::clicked, this, [this] { ShowNextPage(); });
    connect(btnSMSPreviewLast, &QPushButton::clicked, this, [this] { ShowLastPage(); });
    setEnabled(false); // until the session has started
}

void TMailingPage::SessionStarted()
{
    // PageShown does nothing until this flag is set, so a page shown before startup reads no
    // groups.
    FStarted = true;
    setEnabled(true);
}

void TMailingPage::PageShown()
{
    if (!FStarted)
        return;
    Guarded([this] {
        ShowHeader();
        // Each showing starts the preview at its first page: page number 0 is set before
        // ShowPreviewPage reads it.
        FSession.Preview().SetMessagePreviewPageNo(0);
        ShowPreview(FSession.Preview().ShowPreviewPage());
    });
    // This runs outside Guarded, so the count is scheduled even when the header or the preview
    // raised.
    ScheduleCostUpdate();
}

void TMailingPage::ShowHeader()
{
    // The header text comes from the composer, given the sender typed into the state's sender box.
    // Its SendEnabled flag governs both send buttons together.
    const TSendPageHeader Header = FSession.Composer().SendPageHeader(FSession.State().SenderAddressBox().Text);
    lblGroup->setText(Header.GroupLine);
    lblFilter->setText(Header.FilterLine);
    lblFilter->setVisible(!Header.FilterLine.isEmpty());
    lblContacts->setText(Header.ContactsLine);
    lblSender->setText(Header.SenderLine);
    tbnSendMessages->setEnabled(Header.SendEnabled);
    tbnScheduleSend->setEnabled(Header.SendEnabled);
    ShowSendCaption();
}

void TMailingPage::ShowSendCaption()
{
    // A run in progress keeps the progress window in front; should the button be reached all the same, it
    // stops the run, and says so.
    tbnSendMessages->setText(FSession.Mailing().ProcessingMessages() ? Translate("Остановить")
                                                                     : Translate("Разослать"));
}

void TMailingPage::ShowPreview(const TPreviewPage &Page)
{
    lblSMSGatewayPreview->setText(Page.Heading);
    QList<QTreeWidgetItem *> Items;
    Items.reserve(Page.Lines.size());
    QFont Bold = lvPreview->font();
    Bold.setBold(true);
    for (qsizetype I = 0; I < Page.Lines.size(); ++I) {
        // Parts may hold fewer entries than Lines. A line without an entry shows an empty parts
        // cell, and so does a count of 0.
        const int Parts = I < Page.Parts.size() ? Page.Parts[I] : 0;
        auto *Item = new QTreeWidgetItem({Parts > 0 ? QString::number(Parts) : QString(), Page.Lines[I]});
        Item->setTextAlignment(PartsColumn, Qt::AlignCenter);
        Item->setToolTip(MessageColumn, Page.Lines[I]);
        // A message longer than one SMS stands out: it costs more than the others.
        if (Parts > 1)
            Item->setFont(PartsColumn, Bold);
        Items.append(Item);
    }
    // All lines in one go: the list is painted once.
    lvPreview->clear();
    lvPreview->addTopLevelItems(Items);
    btnSMSPreviewFirst->setEnabled(Page.FirstEnabled);
    btnSMSPreviewPrior->setEnabled(Page.PriorEnabled);
    btnSMSPreviewNext->setEnabled(Page.NextEnabled);
    btnSMSPreviewLast->setEnabled(Page.LastEnabled);
}

QString TMailingPage::CountingText()
{
    return Translate("Подсчет количества СМС и стоимости...");
}

TMailingPage::~TMailingPage()
{
    // Every worker is told first, so that they stop together; each then ends at its next window of rows.
    // A result one of them has already queued goes with the page.
    CancelCount();
    for (auto &[Generation, Count] : FCounts)
        Count->Cancel();
    FCounts.clear();
}

bool TMailingPage::PageLeaving()
{
    CancelCount();
    FCostPending = false; // counted again when shown again
    return true;
}

void TMailingPage::CancelCount()
{
    // Raising the generation first makes any result a worker has already queued fail the
    // generation check in CountEnded; Cancel then asks each running worker to stop. The entries
    // stay in FCounts until their workers report.
    ++FGeneration;
    for (auto &[Generation, Count] : FCounts)
        Count->Cancel();
}

void TMailingPage::ScheduleCostUpdate()
{
    // The page is painted first with "counting" in the cost line; the count follows.
    CancelCount();
    lblCost->setText(CountingText());
    lblCost->show();
    lblTime->hide();
    FCostPending = true;
    // The timer's lambda captures the generation as it is now. For example, generation 3 is
    // captured, the person switches page, and FGeneration becomes 4; the queued call then sees 3
    // != 4 and returns without counting.
    const int Generation = FGeneration;
    QTimer::singleShot(0, this, [this, Generation] {
        if (Generation == FGeneration && FCostPending)
            StartCount(Generation);
    });
}

void TMailingPage::SetWorkRunning(bool Running)
{
    FWorkRunning = Running;
    // A count is rescheduled only when the work has ended, a count is still owed and the page is
    // on screen. A hidden page counts again at its next PageShown.
    if (!Running && FCostPending && isVisible())
        ScheduleCostUpdate();
}

void TMailingPage::StartCount(int Generation)
{
    if (FWorkRunning)
        return; // still pending: SetWorkRunning(false) starts it
    Guarded([this, Generation] {
        // The request and the database change stamp are recorded before counting. ShowCount copies
        // them into FCountedRequest and FCountedStamp, and the next StartCount compares against
        // them.
        FRequest = TCostCountRequest::Of(FSession.Composer());
        FRequestStamp = FSession.Database().ChangeStamp();
        if (FCounted && FRequest == FCountedRequest && FRequestStamp == FCountedStamp) {
            // Nothing the counts depend on has changed since they were shown.
            AskPrice();
            ShowCount(*FCounted);
            return;
        }
        // The outcome shown belongs to other rows or to data changed since: hidden until counted again.
        if (!FCounted || !FRequest.SameRows(FCountedRequest) || FRequestStamp != FCountedStamp) {
            lblOutcome->hide();
            FOutcomeBar->hide();
        }
        const TTableView &View = FSession.Groups().tblCustomers();
        // A closed view, or one with fewer rows than FDirectCountRows (5000 by default), is
        // counted here on this thread. For example, 4999 rows are counted at once, while 5000 go
        // to a worker.
        if (!View.IsOpen() || View.RecordCount() < FDirectCountRows) {
            AskPrice();
            // This flag is const and stays false for the whole direct count.
            const std::atomic<bool> NotCancelled{false};
            if (const std::optional<TCostCountResult> Result =
                    TCostCount::Count(FSession.Database(), FRequest, NotCancelled))
                ShowCount(*Result);
            return;
        }
        // The worker counts while the gateway is asked for the tariff here.
        auto Done = [this, Generation](const std::optional<TCostCountResult> &Result, const QString &Error) {
            // The callback may run on the worker's thread. PostQueuedCall carries the generation,
            // result and error to this object's thread, where CountEnded runs.
            PostQueuedCall(this, [this, Generation, Result, Error] { CountEnded(Generation, Result, Error); });
        };
        // The worker is registered under its generation before AskPrice, so the gateway is asked
        // while the worker counts. CountEnded later removes the entry by that generation.
        FCounts.emplace_back(Generation, std::make_unique<TCostCount>(FRequest, std::move(Done)));
        AskPrice();
    });
}

void TMailingPage::CountEnded(int Generation, const std::optional<TCostCountResult> &Result, const QString &Error)
{
    // The worker has told its end as its last action: its thread is over, or nearly so.
    std::erase_if(FCounts, [Generation](const auto &Count) { return Count.first == Generation; });
    // Erasing comes first, so even a stale result frees its entry. Only a result of the current
    // generation, with a count still owed, is shown.
    if (Generation != FGeneration || !FCostPending)
        return; // a count of an earlier template, group, filter or data
    if (Result) {
        ShowCount(*Result);
        return;
    }
    // The worker could not count (its connection could not be opened...): counted here, where an error is
    // shown to the person.
    Q_UNUSED(Error);
    UpdateCost();
}

void TMailingPage::AskPrice()
{
    const TSMSGatewayProperties Properties = FSession.State().GetGatewayProperties();
    TSender &Sender = FSession.Sender();
    // Without an account there is no tariff to ask for.
    FPartPrice = Properties.UserName.trimmed().isEmpty() ? Currency::NotAvailable()
                                                         : TMessageComposer::GetSMSPartPrice(Sender, Properties);
    // The packet flag goes to TimeText in ShowCount, together with the row count.
    FPacketSending = Sender.PacketSendingSupported(TSenderType::stSMSGateway);
}

void TMailingPage::ShowCount(const TCostCountResult &Result)
{
    // The result is kept together with its request and stamp so that StartCount can reuse it while
    // neither changes. Clearing FCostPending marks the count as delivered.
    FCounted = Result;
    FCountedRequest = FRequest;
    FCountedStamp = FRequestStamp;
    FCostPending = false;
    TMessageComposer &Composer = FSession.Composer();
    // The composer is given the same parts count and price that the cost line shows.
    Composer.SetSMSPartsCount(int(Result.Parts));
    Composer.SetSMSPartPrice(FPartPrice);
    lblCost->setText(TMessageComposer::CostText(int(Result.Parts), FPartPrice));
    lblCost->show();
    const QString Time = TMessageComposer::TimeText(FPacketSending, Result.Rows);
    lblTime->setText(Time);
    lblTime->setVisible(!Time.isEmpty());
    FOutcomeBar->SetOutcome(Result.Outcome);
    // The label and the bar appear together, and only when the outcome has anything sent.
    lblOutcome->setVisible(Result.Outcome.AnySent());
    FOutcomeBar->setVisible(Result.Outcome.AnySent());
    if (FCostShown)
        FCostShown();
}

void TMailingPage::UpdateCost()
{
    // UpdateCost supersedes any scheduled or running count before it counts itself.
    CancelCount();
    FCostPending = false;
    if (!FStarted)
        return;
    if (FWorkRunning) {
        ScheduleCostUpdate(); // counted when the work has ended
        return;
    }
    // The busy cursor stays up for the whole count on this thread, until Busy leaves scope at the
    // end of the method.
    const TBusyCursor Busy;
    // The old lines are hidden while counting. Only ShowCount shows the cost line again, so a
    // count that gives no result leaves it hidden.
    lblCost->hide();
    lblTime->hide();
    Guarded([this] {
        FRequest = TCostCountRequest::Of(FSession.Composer());
        FRequestStamp = FSession.Database().ChangeStamp();
        AskPrice();
        const std::atomic<bool> NotCancelled{false};
        if (const std::optional<TCostCountResult> Result =
                TCostCount::Count(FSession.Database(), FRequest, NotCancelled))
            ShowCount(*Result);
    });
}

void TMailingPage::ShowFirstPage()
{
    // Each paging button asks the session's preview for its page, then repaints the list and the
    // four buttons from it.
    Guarded([this] { ShowPreview(FSession.Preview().btnSMSPreviewFirstClick()); });
}

void TMailingPage::ShowPriorPage()
{
    Guarded([this] { ShowPreview(FSession.Preview().btnSMSPreviewPriorClick()); });
}

void TMailingPage::ShowNextPage()
{
    Guarded([this] { ShowPreview(FSession.Preview().btnSMSPreviewNextClick()); });
}

void TMailingPage::ShowLastPage()
{
    Guarded([this] { ShowPreview(FSession.Preview().btnSMSPreviewLastClick()); });
}

void TMailingPage::SendMessages()
{
    if (!FStarted)
        return;
    // The confirmation quotes the price of the cost line: count it now when it is still to come.
    if (FCostPending && !FSession.Mailing().ProcessingMessages())
        UpdateCost();
    // StartMailing runs inside Guarded; whatever it raises, RunEnded still repaints the page and
    // tells the run-ended handler.
    Guarded([this] { FSession.Mailing().StartMailing(); });
    RunEnded();
}

void TMailingPage::ScheduleSend()
{
    if (!FStarted)
        return;
    TMailingRun &Mailing = FSession.Mailing();
    TTableView &View = FSession.Groups().tblCustomers();
    // Scheduling needs an open, non-empty group and no run in progress; otherwise the button does
    // nothing.
    if (!View.IsOpen() || View.IsEmpty() || Mailing.ProcessingMessages())
        return;
    if (FCostPending)
        UpdateCost();
    // Scheduled is set after the checks pass and a time is chosen, but before ScheduleMailing
    // runs. The page is therefore refreshed even if ScheduleMailing raises.
    bool Scheduled = false;
    Guarded([this, &Mailing, &Scheduled] {
        if (!Mailing.CheckBeforeSending())
            return;
        const std::optional<QDateTime> At = TfrmSchedule::Ask(window());
        if (!At)
            return;
        Scheduled = true;
        Mailing.ScheduleMailing(*At);
    });
    if (Scheduled)
        RunEnded();
}

void TMailingPage::RunEnded()
{
    // PageShown reads the header, preview and cost afresh, because the run may have changed the
    // rows; the handler set by the window is told afterwards.
    PageShown();
    if (FRunEnded)
        FRunEnded();
}

void TMailingPage::Guarded(const std::function<void()> &Action)
{
    // Any exception, of whatever type, is caught and shown over this page's window. The rest of
    // the action is skipped, and the caller carries on.
    try {
        Action();
    } catch (...) {
        ShowUnexpectedError(std::current_exception(), window());
    }
}
