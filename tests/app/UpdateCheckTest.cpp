/*
 * Tests the start-up check for a newer release. The app state fetches a version file from the
 * sandbox, or reuses a stored date when offline, and compares that date with the program's
 * release. When the date is later, it asks whether to open the download page and requests the
 * window to close. The fixture counts close requests through the view's close callback. Each case
 * builds a fresh state, scripts the message-box answers, then inspects boxes, opened URLs and
 * sandbox request counts.
 */
#include "core/SettingsKeys.h"
#include "sandbox/ForwardingProxy.h"
#include "tests/app/AppFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The exact question shown for a later release; the whole text, line break included, is compared.
const QString NewVersionQuestion = u"Для продолжения работы с программой необходимо скачать новую версию.\r\nВы хотите "
                                   u"открыть страницу для скачивания новой версии программы?"_s;

} // namespace

class UpdateCheckTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Only the fourth view callback is set, and it counts close requests; the other callbacks
        // stay empty.
        State->SetView({{}, {}, {}, [this] { ++CloseRequests; }, {}});
    }

    int CloseRequests = 0;
};

// The version file decides: a later release makes the program close; anything else lets it run.
TEST_F(UpdateCheckTest, VersionFileCases)
{
    // Only a real calendar date with a two-digit day and month is taken. Surrounding blanks and
    // text after ';' are ignored. An unparsable, empty or unreachable file keeps the stored
    // version and lets the program go on.
    const struct
    {
        const char *Name;
        std::optional<QByteArray> File; // nothing: the request fails
        bool GoesOn;
        QString NewVersion; // stored afterwards ("15.09.2013" before)
    } Cases[] = {
        {"equal date", QByteArray("01.10.2013"), true, u"01.10.2013"_s},
        {"earlier date", QByteArray("30.09.2013"), true, u"30.09.2013"_s},
        {"blanks and line breaks", QByteArray(" \r\n30.09.2013\r\n "), true, u"30.09.2013"_s},
        {"later date with a comment", QByteArray("02.10.2013;новая версия"), false, u"02.10.2013"_s},
        {"one-digit day", QByteArray("2.10.2013"), true, u"15.09.2013"_s},
        {"no such date", QByteArray("31.02.2014"), true, u"15.09.2013"_s},
        {"empty file", QByteArray(), true, u"15.09.2013"_s},
        {"offline", std::nullopt, true, u"15.09.2013"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Interaction.Boxes.clear();
        CloseRequests = 0;
        if (Case.File) {
            Sandbox->SetVersionFile(*Case.File);
        } else {
            TSandboxFault Fault;
            Fault.Kind = TSandboxFault::TKind::DropConnection;
            Fault.Operation = u"VersionFile"_s;
            Sandbox->InjectFault(Fault);
        }
        // A new state per case keeps one case's closing flag from leaking into the next. It shares
        // the fixture's view, so its close requests reach CloseRequests.
        const std::unique_ptr<TAppState> Checked = NewState();
        Checked->SetView(State->View());
        Checked->SetNewVersion(u"15.09.2013"_s);
        // Answering No leaves the download page unopened, which the empty OpenedUrls check relies
        // on; a later date still closes the program.
        Interaction.BoxAnswers = {TMsgResult::No};
        EXPECT_EQ(Checked->CheckForNewVersion(true), Case.GoesOn);
        EXPECT_EQ(Checked->NewVersion(), Case.NewVersion);
        EXPECT_EQ(Checked->Closing(), !Case.GoesOn);
        EXPECT_EQ(CloseRequests, Case.GoesOn ? 0 : 1);
        EXPECT_EQ(BoxTexts(), Case.GoesOn ? QStringList() : QStringList({NewVersionQuestion}));
        EXPECT_TRUE(Interaction.OpenedUrls.isEmpty());
        // Faults are cleared after each case, so the offline case cannot break later ones.
        Sandbox->ClearFaults();
    }
}

// A later release once fetched is stored; the next start asks again without the network, and "Yes" opens
// the download page.
TEST_F(UpdateCheckTest, LaterReleaseIsAskedAgainAtTheNextStart)
{
    Sandbox->SetVersionFile("02.10.2013; comment");
    Interaction.BoxAnswers = {TMsgResult::No};
    // The later date is stored, and SaveSettings writes it under the version section.
    EXPECT_FALSE(State->CheckForNewVersion(true));
    State->SaveSettings();
    EXPECT_EQ(TIniFile(GetIniFileName()).ReadString(SettingsKeys::SectionVersion, SettingsKeys::NewVersion),
              u"02.10.2013");

    Sandbox->ClearRequests();
    Interaction.Boxes.clear();
    const std::unique_ptr<TAppState> NextStart = NewState();
    NextStart->LoadSettings();
    // Requests are cleared again after LoadSettings, so the zero below counts only the check
    // itself.
    Sandbox->ClearRequests();
    Interaction.BoxAnswers = {TMsgResult::Yes};
    // With false, the check uses the stored later date without the network. The answer Yes opens
    // the download page, and the program still stops.
    EXPECT_FALSE(NextStart->CheckForNewVersion(false));
    EXPECT_EQ(RequestCount(u"VersionFile"_s), 0);
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Подтверждение");
    EXPECT_EQ(Interaction.Boxes[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(Interaction.OpenedUrls, QStringList({Sandbox->DownloadPageUrl()}));
}

// Offline, only a well-formed stored date later than the release stops the program. A one-digit
// day or non-date text lets it go on.
TEST_F(UpdateCheckTest, OfflineCheckReadsTheStoredDate)
{
    const struct
    {
        QString Stored;
        bool GoesOn;
    } Cases[] = {
        {u"01.10.2013"_s, true}, {u"01.10.2012"_s, true},  {u"нет даты"_s, true},
        {u"1.11.2013"_s, true},  {u"01.11.2013"_s, false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Stored.toStdString());
        const std::unique_ptr<TAppState> Checked = NewState();
        Checked->SetNewVersion(Case.Stored);
        Interaction.BoxAnswers = {TMsgResult::No};
        EXPECT_EQ(Checked->CheckForNewVersion(false), Case.GoesOn);
    }
    // No case touched the network.
    EXPECT_EQ(RequestCount(u"VersionFile"_s), 0);
}

// The version file comes through the proxy of the proxy settings, with its credentials; a proxy whose
// port is not a number is not used.
TEST_F(UpdateCheckTest, VersionFileThroughTheProxy)
{
    // The proxy demands credentials. The settings supply the matching user and password, and the
    // last entry shows the version file request was allowed through.
    TForwardingProxy Proxy;
    Proxy.SetCredentials(u"user"_s, u"pass"_s);
    ASSERT_TRUE(Proxy.Start());
    Sandbox->SetVersionFile("30.09.2013");
    ProxySettings().SetUseProxy(true);
    ProxySettings().SetProxy(Proxy.Address());
    ProxySettings().SetProxyUserName(u"user"_s);
    ProxySettings().SetProxyPassword(u"pass"_s);
    EXPECT_TRUE(State->CheckForNewVersion(true));
    EXPECT_EQ(State->NewVersion(), u"30.09.2013");
    ASSERT_FALSE(Proxy.Entries().isEmpty());
    EXPECT_EQ(Proxy.Entries().back().Target, Sandbox->VersionFileUrl().toUtf8());
    EXPECT_TRUE(Proxy.Entries().back().Allowed);

    // After the port becomes non-numeric, the check still succeeds with the new date, yet the
    // proxy logs no new entry.
    const qsizetype Before = Proxy.Entries().size();
    Sandbox->SetVersionFile("29.09.2013");
    ProxySettings().SetProxy(u"127.0.0.1:proxy"_s);
    EXPECT_TRUE(State->CheckForNewVersion(true));
    EXPECT_EQ(State->NewVersion(), u"29.09.2013");
    EXPECT_EQ(Proxy.Entries().size(), Before);
}
