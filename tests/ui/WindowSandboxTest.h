#pragma once

#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/SandboxFixture.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressWindow.h"
#include "ui/WindowInteraction.h"

#include <QDir>

// Windows of the program on the sandbox operator (its account site, version file and download page too) in
// a temporary home, with the window's interaction and progress host; no proxy setting and no queued box is
// left over from another test.
class WindowSandboxTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ResetProxySettings();
        TMessageBoxes::Reset();
        Deployment.AccountSite = Sandbox->AccountSiteUrl();
        Deployment.VersionFileUrl = Sandbox->VersionFileUrl();
        Deployment.DownloadPageUrl = Sandbox->DownloadPageUrl();
        QDir().mkpath(SettingsFolder());
    }
    // Fixtures reset their windows and sessions first.
    void TearDown() override
    {
        TMessageBoxes::Reset();
        ResetProxySettings();
    }

    // A start before the one under test: the store exists, so the account wizard of a first start does not
    // open.
    void StartOnceBefore()
    {
        TAppSession Earlier(Deployment, Interaction, nullptr);
        ASSERT_EQ(Earlier.Startup({}), TAppSession::TStartupEnd::Ready);
        Earlier.Close();
    }

    TTemporaryDataHome Home;
    TWindowInteraction Interaction;
    TWindowProgressHost Progress;
};
