#pragma once

#include "compose/MessageComposer.h"
#include "ui/StepPage.h"

#include <functional>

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
// The cost line counts the parts of every message of the group; the page is painted first and the count
// follows on the next turn of the event loop under a busy cursor.
//
// Threads: user-interface thread only.
class TMailingPage : public TStepPage
{
public:
    explicit TMailingPage(TAppSession &Session, QWidget *Parent = nullptr);

    // The session has started: the page can read the groups.
    void SessionStarted();
    // Header, preview (first page) and, right after, the cost and time lines read afresh.
    void PageShown() override;
    // Told after a mailing or a scheduled mailing has ended (the rows may have changed).
    void SetRunEndedHandler(std::function<void()> Handler) { FRunEnded = std::move(Handler); }

    // The buttons.
    void SendMessages();
    void ScheduleSend();
    void ShowFirstPage();
    void ShowPriorPage();
    void ShowNextPage();
    void ShowLastPage();

    // The cost and time lines counted now (PageShown leaves it to the event loop).
    void UpdateCost();
    // True while the cost line waits for its count.
    bool CostPending() const { return FCostPending; }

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
    void RunEnded();
    // Runs an action of the page; what it raises is shown to the person.
    void Guarded(const std::function<void()> &Action);

    TAppSession &FSession;
    std::function<void()> FRunEnded;
    bool FStarted = false;
    bool FCostPending = false;
    int FCostRequest = 0;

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
