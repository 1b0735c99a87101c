/*
 * Builds the session's parts and runs the main window's start-up and closing. Members are
 * initialised in declaration order, so each part is handed only members already built: the groups
 * get the database, the composer gets the groups, the preview gets the composer and black list,
 * and the run context gets the state and sender. Startup stops at the first failing step. The
 * session counts as started only after the contact store is loaded.
 */
#include "app/AppSession.h"

#include "store/Schema.h"

TAppSession::TAppSession(const TDeployment &Deployment, TInteraction &Interaction, TProgressHost *ProgressHost)
    : FDeployment(Deployment)
    , FInteraction(Interaction)
    , FSender(Deployment)
    , FGroups(FDatabase)
    , FComposer(FGroups)
    , FPreview(FComposer, FBlackList)
    , FTemplates(FDatabase, Interaction)
    , FState(Deployment, FSender, Interaction, FComposer)
    , FRunContext{FGroups, FComposer, FSender, Interaction, FState, ProgressHost}
    , FMailing(FRunContext)
    , FStatusUpdate(FRunContext, FMailing)
    , FSingleSms(FRunContext, FMailing)
{
}

TAppSession::~TAppSession() = default;

// Each step's failure returns its own end value and skips the rest. The login step runs only when
// a non-blank user name was loaded.
TAppSession::TStartupEnd TAppSession::Startup(const TPasswordCallback &PasswordCallback)
{
    FState.LoadSettings();
    if (!FState.CheckForNewVersion(false))
        return TStartupEnd::NewVersionRequired;
    if (!OpenDatabase(FDatabase, PasswordCallback))
        return TStartupEnd::NoDatabase;
    if (FState.LoggedIn() && !FState.Login().StartupLogin())
        return TStartupEnd::ClosedByLogin;
    FState.SaveSettings();
    StartContactStore();
    FStarted = true;
    return TStartupEnd::Ready;
}

void TAppSession::StartContactStore()
{
    // EnsureTables' result is negated, so DoesSettingsExists is false on a start whose database
    // held no contact group.
    FDoesSettingsExists = !EnsureTables(FDatabase);
    FBlackList.Clear();
    FGroups.LoadGroupTabs();
    ReloadSavedFilters();
    FTemplates.LoadTemplatesMenu();
}

void TAppSession::ReloadSavedFilters()
{
    FSavedFilters = LoadSavedFilters(FDatabase);
}

void TAppSession::PostPendingEdit()
{
    // Before Startup has finished, the grid may not be loaded, so nothing is posted.
    if (!FStarted)
        return;
    TTableView &Grid = FGroups.tblCustomersGrid();
    if (Grid.IsEditing())
        Grid.Post();
}

void TAppSession::Close()
{
    PostPendingEdit();
    // Only Finalize is guarded: a raising post above leaves the sender and settings untouched,
    // while a failing finalise still lets the settings be saved.
    try {
        FSender.Finalize();
    } catch (const std::exception &) {
        // Closing goes on whatever the connection says.
    }
    FState.SaveSettings();
}
