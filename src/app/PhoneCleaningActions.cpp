#include "app/PhoneCleaningActions.h"

#include "app/AppSession.h"
#include "runs/ProgressHost.h"
#include "store/ContactGroups.h"
#include "store/TableView.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

TPhoneCleaningActions::TPhoneCleaningActions(TAppSession &Session)
    : FSession(Session)
{
}

bool TPhoneCleaningActions::CanConvertPhones() const
{
    TTableView &Grid = FSession.Groups().tblCustomersGrid();
    return Grid.IsOpen() && !Grid.IsEmpty();
}

bool TPhoneCleaningActions::ConvertPhones(const TAskPhoneCleaning &Ask, const std::function<void()> &RowsCleaned)
{
    if (!CanConvertPhones())
        return false;
    TAppState &State = FSession.State();
    // Every opening starts with both cleaning options ticked, the duplicates kept and every rule ticked.
    TPhoneCleaningChoice Choice;
    Choice.PhoneCode = State.PhoneCode();
    Choice.Rules = State.PhoneConversionRules();
    const bool Accepted = Ask(Choice);
    // Rule edits and a changed code stay, whichever button closed the dialog; they reach the settings file
    // with the next save.
    State.SetPhoneCode(Choice.PhoneCode);
    State.SetPhoneConversionRules(Choice.Rules);
    if (!Accepted)
        return false;
    FOptions = TPhoneCleaningOptions();
    FOptions.FixPhoneChars = Choice.FixPhoneChars;
    FOptions.FixPhoneCode = Choice.FixPhoneCode;
    FOptions.PhoneCode = Choice.PhoneCode;
    FOptions.RemoveDuplicates = Choice.RemoveDuplicates;
    FOptions.OldPhones = Choice.OldPhones;
    FOptions.NewPhones = Choice.NewPhones;
    if (!FOptions.HasWork())
        return false;
    Clean();
    if (RowsCleaned)
        RowsCleaned();
    ShowPhoneCleaningResult(FSession.Interaction(), FResult, FOptions.RemoveDuplicates);
    return true;
}

void TPhoneCleaningActions::Clean()
{
    TContactGroups &Groups = FSession.Groups();
    TTableView &Grid = Groups.tblCustomersGrid();
    TTableView &View = Groups.tblCustomers();
    const qint64 Current = Grid.IsEmpty() ? 0 : Grid.CurrentId();
    const auto ShowGridAgain = [&Grid, Current] {
        if (!Grid.IsOpen())
            return;
        Grid.Refresh();
        if (Current == 0 || !Grid.Locate(u"ID"_s, Current))
            Grid.First();
    };
    FResult = TPhoneCleaningResult();
    FInProgressWindow = false;
    // The processing view carries the contact filter: only the rows that pass it are cleaned.
    View.Refresh();
    std::atomic<bool> &StopSending = FSession.Mailing().StopSendingFlag();
    const auto Work = [this, &View, &StopSending](TProgressReporter *Progress) {
        FResult = RunPhoneCleaning(View, FOptions, StopSending, Progress);
    };
    try {
        std::optional<TProgressHost::TResult> Ran;
        TProgressHost *Host = FSession.RunContext().ProgressHost;
        if (Host != nullptr && View.RecordCount() > PhoneCleaningProgressThreshold)
            Ran = Host->Run(Work, [&StopSending] { StopSending = true; });
        FInProgressWindow = Ran.has_value();
        if (!Ran)
            Work(nullptr);
    } catch (...) {
        try {
            ShowGridAgain();
        } catch (...) {
            // The work's own error is the one to show.
        }
        throw;
    }
    // On this thread, once the work has ended: the grid is read only where it is painted.
    ShowGridAgain();
}
