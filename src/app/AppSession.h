#pragma once

#include "app/AppState.h"
#include "app/FolderAutomation.h"
#include "app/GatewayLogin.h"
#include "compose/MessageComposer.h"
#include "compose/MessagePreview.h"
#include "compose/SavedTemplates.h"
#include "core/Deployment.h"
#include "runs/MailingRun.h"
#include "runs/RunSupport.h"
#include "runs/SingleSms.h"
#include "runs/StatusUpdate.h"
#include "sending/Sender.h"
#include "store/BlackListSet.h"
#include "store/ContactGroups.h"
#include "store/Database.h"
#include "store/SavedFilters.h"

#include <QList>
#include <QString>

class TInteraction;
class TProgressHost;

// Everything the main window works with, owned in one place and started in one order: the sender, the
// account and settings state, the contact database with its groups and black list, the composer with its
// preview and saved templates, the saved filters, the mailing run, the status update, single messages and
// the folder automation. It knows nothing of widgets: the window gives it a person (TInteraction), a
// progress host for the long works and the password question, and shows what it holds.
//
// Threads: every member is called on the user-interface thread. The long works it starts run on the
// progress host's worker thread and reach the person only through TInteraction and TProgressReporter.
class TAppSession
{
public:
    // How the start-up ended. Everything but Ready ends the program without showing a window and without a
    // message of its own (the update question has been asked before).
    enum class TStartupEnd
    {
        Ready,
        NewVersionRequired, // the offline update check: a newer release is known
        NoDatabase,         // the database could not be opened (password cancelled, not a database...)
        ClosedByLogin       // the start-up login's online update check closed the program
    };

    // ProgressHost may be null: the works then run on the calling thread.
    TAppSession(const TDeployment &Deployment, TInteraction &Interaction, TProgressHost *ProgressHost = nullptr);
    ~TAppSession();
    TAppSession(const TAppSession &) = delete;
    TAppSession &operator=(const TAppSession &) = delete;

    // The start-up of the main window after its own set-up: the settings, the offline update check, the
    // database (PasswordCallback answers for an encrypted file), the start-up login when a user name is
    // stored, the settings saved, and the contact store (tables, black list, group tabs with their columns,
    // saved filters, saved templates).
    TStartupEnd Startup(const TPasswordCallback &PasswordCallback);
    bool Started() const { return FStarted; }
    // False when the database held no contact group before this start: the first start of the program.
    bool DoesSettingsExists() const { return FDoesSettingsExists; }

    // The grid's pending edit or insertion is posted; a failing post raises (EDataEditError and the other
    // database errors), and the window must then stay open or on its page.
    void PostPendingEdit();
    // Closing: the pending edit posted (raises as above, nothing else done then), the sender finalised
    // (errors ignored), the settings saved.
    void Close();

    const TDeployment &Deployment() const { return FDeployment; }
    TInteraction &Interaction() { return FInteraction; }
    TSender &Sender() { return FSender; }
    TAppState &State() { return FState; }
    TGatewayLogin &Login() { return FState.Login(); }
    TFolderAutomation &Automation() { return FState.Automation(); }
    TDatabase &Database() { return FDatabase; }
    TContactGroups &Groups() { return FGroups; }
    TBlackListSet &BlackList() { return FBlackList; }
    TMessageComposer &Composer() { return FComposer; }
    TMessagePreview &Preview() { return FPreview; }
    TSavedTemplates &Templates() { return FTemplates; }
    const QList<TSavedFilter> &SavedFilters() const { return FSavedFilters; }
    void ReloadSavedFilters();
    TRunContext &RunContext() { return FRunContext; }
    TMailingRun &Mailing() { return FMailing; }
    TStatusUpdate &StatusUpdate() { return FStatusUpdate; }
    TSingleSms &SingleSms() { return FSingleSms; }

private:
    void StartContactStore();

    const TDeployment &FDeployment;
    TInteraction &FInteraction;
    TSender FSender;
    TDatabase FDatabase;
    TContactGroups FGroups;
    TBlackListSet FBlackList;
    TMessageComposer FComposer;
    TMessagePreview FPreview;
    TSavedTemplates FTemplates;
    TAppState FState;
    TRunContext FRunContext;
    TMailingRun FMailing;
    TStatusUpdate FStatusUpdate;
    TSingleSms FSingleSms;
    QList<TSavedFilter> FSavedFilters;
    bool FStarted = false;
    bool FDoesSettingsExists = true;
};
