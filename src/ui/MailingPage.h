#pragma once

#include "compose/MessageComposer.h"
#include "runs/CostCount.h"
#include "ui/StepPage.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class TAppSession;
class TOutcomeBar;

// The page "Preview and send messages": the group, filter, contact count and sender of the mailing, its
// cost and time lines, every personalised message 50 to a page with its SMS parts, and the buttons that
// mail the group ("Разослать", which stops a run in progress) and schedule the mailing ("Запланировать...").
// The runs themselves are the session's: this page starts them and shows what they
// left behind.
//
// The cost line counts the parts of every message of the group, and the outcome picture the rows sent and
// delivered, both in one walk over the group (TCostCount). The page is painted first with "counting" in the
// cost line; a small group is then counted at once, a larger one on a worker thread with a connection of
// its own, whose result comes back through a queued call. A result is shown only when it belongs to the
// latest count: showing the page again (another template, group, filter or transliteration) or leaving it
// cancels the count in progress. Shown again with nothing changed (same request, same data), the page shows
// its last counts without walking the group again.
//
// Threads: user-interface thread only; the count's callback hands its result over by a queued call.
class TMailingPage : public TStepPage
{
public:
    explicit TMailingPage(TAppSession &Session, QWidget *Parent = nullptr);

    // The session has started: the page can read the groups.
    void SessionStarted();
    // Header, preview (first page) and, right after, the cost and time lines read afresh.
    void PageShown() override;
    // Cancels a count in progress.
    bool PageLeaving() override;
    // Cancels a count in progress and waits for its worker, which stops at its next window of rows.
    ~TMailingPage() override;
    // Told after a mailing or a scheduled mailing has ended (the rows may have changed).
    void SetRunEndedHandler(std::function<void()> Handler) { FRunEnded = std::move(Handler); }

    // The buttons.
    void SendMessages();
    void ScheduleSend();
    void ShowFirstPage();
    void ShowPriorPage();
    void ShowNextPage();
    void ShowLastPage();

    // The cost and time lines counted now on this thread (PageShown leaves it to the event loop and, for a
    // large group, to a worker).
    void UpdateCost();
    // True while the cost line waits for its count.
    bool CostPending() const { return FCostPending; }
    // Groups with fewer rows are counted on this thread (it takes a few milliseconds), larger ones on a
    // worker thread.
    static constexpr qint64 DefaultDirectCountRows = 5000;
    void SetDirectCountRows(qint64 Rows) { FDirectCountRows = Rows; }
    // Told each time the cost line shows a count (tests, the benchmark).
    void SetCostShownHandler(std::function<void()> Handler) { FCostShown = std::move(Handler); }
    // A work runs in the progress window (a mailing, a status update...) and holds the sender: the page asks
    // the gateway nothing meanwhile; a count it owes is made when the work has ended.
    void SetWorkRunning(bool Running);
    // "Подсчет количества СМС и стоимости...": the cost line while its count runs.
    static QString CountingText();

    // Tests and screenshots.
    QLabel *GroupLine() const { return lblGroup; }
    QLabel *FilterLine() const { return lblFilter; }
    QLabel *ContactsLine() const { return lblContacts; }
    QLabel *SenderLine() const { return lblSender; }
    QLabel *CostLine() const { return lblCost; }
    QLabel *TimeLine() const { return lblTime; }
    // The outcome of the last mailing (and status update) of the group; hidden while nothing was sent.
    TOutcomeBar *OutcomeBar() const { return FOutcomeBar; }
    QLabel *PreviewHeading() const { return lblSMSGatewayPreview; }
    QTreeWidget *PreviewList() const { return lvPreview; }
    QPushButton *SendButton() const { return tbnSendMessages; }
    QPushButton *ScheduleButton() const { return tbnScheduleSend; }
    QPushButton *FirstButton() const { return btnSMSPreviewFirst; }
    QPushButton *PriorButton() const { return btnSMSPreviewPrior; }
    QPushButton *NextButton() const { return btnSMSPreviewNext; }
    QPushButton *LastButton() const { return btnSMSPreviewLast; }

    // The column of the preview list with the parts, and the one with the messages.
    static constexpr int PartsColumn = 0;
    static constexpr int MessageColumn = 1;

private:
    void ShowHeader();
    void ShowPreview(const TPreviewPage &Page);
    void ShowSendCaption();
    void ScheduleCostUpdate();
    // The count of the page, once painted: the last one again, one at once or one on a worker.
    void StartCount(int Generation);
    void CancelCount();
    void CountEnded(int Generation, const std::optional<TCostCountResult> &Result, const QString &Error);
    // The tariff and the packet service (asked from the gateway) for the lines.
    void AskPrice();
    void ShowCount(const TCostCountResult &Result);
    void RunEnded();
    // Runs an action of the page; what it raises is shown to the person.
    void Guarded(const std::function<void()> &Action);

    TAppSession &FSession;
    std::function<void()> FRunEnded;
    bool FStarted = false;
    bool FCostPending = false;
    bool FWorkRunning = false;
    // Counts in progress are this generation's; a result of an earlier one is dropped.
    int FGeneration = 0;
    qint64 FDirectCountRows = DefaultDirectCountRows;
    std::function<void()> FCostShown;
    // The count on a worker, by the generation it counts for; cancelled ones stay until their workers have
    // told their end, so that destroying them never waits.
    std::vector<std::pair<int, std::unique_ptr<TCostCount>>> FCounts;
    // The last count shown, what it counted and the data it read.
    std::optional<TCostCountResult> FCounted;
    TCostCountRequest FCountedRequest;
    TDatabase::TChangeStamp FCountedStamp;
    // The request and data of the count in progress.
    TCostCountRequest FRequest;
    TDatabase::TChangeStamp FRequestStamp;
    Currency FPartPrice = Currency::NotAvailable();
    bool FPacketSending = false;

    QLabel *lblGroup = nullptr;
    QLabel *lblFilter = nullptr;
    QLabel *lblContacts = nullptr;
    QLabel *lblSender = nullptr;
    QLabel *lblCost = nullptr;
    QLabel *lblTime = nullptr;
    QLabel *lblOutcome = nullptr;
    TOutcomeBar *FOutcomeBar = nullptr;
    QPushButton *tbnSendMessages = nullptr;
    QPushButton *tbnScheduleSend = nullptr;
    QLabel *lblSMSGatewayPreview = nullptr;
    QTreeWidget *lvPreview = nullptr;
    QPushButton *btnSMSPreviewFirst = nullptr;
    QPushButton *btnSMSPreviewPrior = nullptr;
    QPushButton *btnSMSPreviewNext = nullptr;
    QPushButton *btnSMSPreviewLast = nullptr;
};
