/*
 * Tests TPhoneCleaningActions, the command that cleans the phone numbers of the current contact
 * group. ConvertPhones calls a dialog callback with a TPhoneCleaningChoice filled from the
 * session's code and rules. When the callback returns true and there is work to do, it writes the
 * cleaned numbers back to the group's table and reports through TAppInteraction. The fixture
 * starts a TAppSession on a sandbox, inserts rows straight into the group's table, reads them back
 * by ID, and replays dialog answers through Convert. Runs above the threshold go through
 * TWorkerProgressHost, which counts its runs and records progress reports.
 */
#include "app/PhoneCleaningActions.h"

#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/SettingsKeys.h"
#include "runs/WorkerProgressHost.h"
#include "store/ContactGroups.h"
#include "store/TableView.h"
#include "tests/app/AppFixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// "Чистка..." on a started session (a new store and settings file in a temporary home): the dialog is a
// script that records what it was shown and answers with a choice.
class PhoneCleaningActionsTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        // SandboxTest::SetUp supplies Deployment and Sandbox. The release file URL is set on
        // Deployment before Start, because Start hands Deployment to the new session.
        SandboxTest::SetUp();
        Deployment.VersionFileUrl = Sandbox->VersionFileUrl();
        // The settings folder is created before the first start, so Close can write the settings
        // file there.
        QDir().mkpath(SettingsFolder());
        Start();
    }

    void Start()
    {
        // Actions is built on *Session, so it is released before Session is replaced and then
        // rebuilt on the new session. This lets Start be called a second time to act as the
        // program's next start.
        Actions.reset();
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Host);
        // Startup with no arguments has to reach Ready, or the test stops here.
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        Actions = std::make_unique<TPhoneCleaningActions>(*Session);
    }

    void AddContacts(const QStringList &Phones)
    {
        TDatabase &Database = Session->Database();
        TDbTransaction Transaction(Database);
        // One prepared statement inside one transaction. It is reset after each row so it can run
        // again with the next binding.
        TDbStatement Insert(Database, u"INSERT INTO "_s + Groups().CurrentTableName() + u" (Phone) VALUES (:P)"_s);
        for (const QString &Phone : Phones) {
            Insert.Bind(u":P"_s, Phone);
            Insert.Execute();
            Insert.Reset();
        }
        Transaction.Commit();
        // Both table views of the group are refreshed after the commit, so the actions see the new
        // rows.
        Groups().tblCustomersGrid().Refresh();
        Groups().tblCustomers().Refresh();
    }
    QStringList StoredPhones()
    {
        QStringList Phones;
        // Rows are ordered by ID, which is the order AddContacts inserted them and the order every
        // expected list follows.
        for (const auto &Row :
             Session->Database().Query(u"SELECT Phone FROM "_s + Groups().CurrentTableName() + u" ORDER BY ID"_s).Rows)
            Phones.append(Row.front().ToString());
        return Phones;
    }
    TContactGroups &Groups() { return Session->Groups(); }

    // The dialog's answer: the options given, the rules ticked as Ticked says (all when empty), "ОК" or not.
    struct TAnswer
    {
        bool FixChars = true;
        bool FixCode = true;
        bool RemoveDuplicates = false;
        QList<bool> Ticked;
        bool Ok = true;
    };
    // Runs ConvertPhones with a dialog callback that fills the choice as Answer says. The rules
    // are loaded into a TPhoneRuleList and ticked by index, and only the ticked prefixes and their
    // replacements go back in OldPhones and NewPhones. The callback's return value stands for the
    // OK button.
    bool Convert(const TAnswer &Answer)
    {
        return Actions->ConvertPhones([&](TPhoneCleaningChoice &Choice) {
            // Recorded before any change, so Shown holds what the dialog opened with.
            Shown.append(Choice);
            TPhoneRuleList Rules;
            Rules.SetRules(Choice.Rules);
            // Rules past the end of Ticked are left as SetRules set them.
            for (int I = 0; I < Answer.Ticked.size(); ++I)
                Rules.SetTicked(I, Answer.Ticked[I]);
            Choice.FixPhoneChars = Answer.FixChars;
            Choice.FixPhoneCode = Answer.FixCode;
            Choice.RemoveDuplicates = Answer.RemoveDuplicates;
            Choice.OldPhones = Rules.TickedPrefixes();
            Choice.NewPhones = Rules.TickedReplacements();
            return Answer.Ok;
        });
    }

    TTemporaryDataHome Home;
    TAppInteraction Interaction;
    TWorkerProgressHost Host;
    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TPhoneCleaningActions> Actions;
    QList<TPhoneCleaningChoice> Shown;
};

// One cleaning: the numbers typed, the code and rules in the settings, the dialog's answer, and the numbers
// stored afterwards with the message shown.
struct TCleaningCase
{
    const char *Name;
    QStringList Typed;
    QString PhoneCode;
    QStringList Rules;
    bool FixChars;
    bool FixCode;
    bool RemoveDuplicates;
    QList<bool> Ticked;
    QStringList Stored;
    // Empty when no message is expected.
    QString Message;
};

void PrintTo(const TCleaningCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class PhoneCleaningTableTest : public PhoneCleaningActionsTest, public ::testing::WithParamInterface<TCleaningCase>
{
};

// With RemoveDuplicates off, a number whose cleaned form is already stored stays as typed and is
// counted in the message. With it on, that row is deleted instead (see DuplicateLeftAsTyped and
// DuplicateDeleted).
TEST_P(PhoneCleaningTableTest, StoresTheCleanedNumbers)
{
    const TCleaningCase &Case = GetParam();
    AddContacts(Case.Typed);
    Session->State().SetPhoneCode(Case.PhoneCode);
    Session->State().SetPhoneConversionRules(Case.Rules);
    EXPECT_TRUE(Convert({Case.FixChars, Case.FixCode, Case.RemoveDuplicates, Case.Ticked, true}));
    EXPECT_EQ(StoredPhones(), Case.Stored);
    // An empty Message expects no text at all, not one empty text.
    EXPECT_EQ(Interaction.Texts(), Case.Message.isEmpty() ? QStringList() : QStringList{Case.Message});
    // Less than the progress window's share: run directly.
    EXPECT_EQ(Host.RunCount(), 0);
    EXPECT_FALSE(Actions->RanInProgressWindow());
}

// In a rule, the part before ";" is the prefix a short number starts with, and the part after it
// replaces that prefix, blanks dropped. Under "2;7 8122", 234567 becomes +7812234567 (78122
// followed by 34567). The first matching rule in the list wins, so 2345678 becomes +78122345678 or
// +749545678 depending on which rule comes first. Long numbers, numbers with other characters when
// FixChars is off, and numbers starting with "+" stay as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneCleaningTableTest,
    ::testing::Values(TCleaningCase{"DuplicateLeftAsTyped",
                                    {u"8 (900) 123-45-67"_s, u"+79001234567"_s, u"тел. 8-900-765-43-21"_s},
                                    u"7"_s,
                                    {},
                                    true,
                                    true,
                                    false,
                                    {},
                                    {u"8 (900) 123-45-67"_s, u"+79001234567"_s, u"+79007654321"_s},
                                    u"Не преобразовано дублирующихся номеров: 1."_s},
                      TCleaningCase{"DuplicateDeleted",
                                    {u"8 (900) 123-45-67"_s, u"+79001234567"_s, u"тел. 8-900-765-43-21"_s},
                                    u"7"_s,
                                    {},
                                    true,
                                    true,
                                    true,
                                    {},
                                    {u"+79001234567"_s, u"+79007654321"_s},
                                    u"Удалено дублирующихся номеров: 1."_s},
                      TCleaningCase{"UkrainianCode",
                                    {u"8 044 123-45-67"_s, u"0441234567"_s},
                                    u"38"_s,
                                    {},
                                    true,
                                    true,
                                    false,
                                    {},
                                    {u"+380441234567"_s, u"+0441234567"_s},
                                    {}},
                      TCleaningCase{"OnlyCharacters",
                                    {u"8 (900) 123-45-67"_s, u"(812) 23-45-67"_s},
                                    u"7"_s,
                                    {u"2;7 8122"_s},
                                    true,
                                    false,
                                    false,
                                    {false},
                                    {u"89001234567"_s, u"812234567"_s},
                                    {}},
                      TCleaningCase{"RuleOnShortNumbersOnly",
                                    {u"234567"_s, u"89001234567"_s, u"23-45-67"_s, u"+2345"_s},
                                    u"7"_s,
                                    {u"2;7 8122"_s},
                                    false,
                                    false,
                                    false,
                                    {},
                                    {u"+7812234567"_s, u"89001234567"_s, u"23-45-67"_s, u"+2345"_s},
                                    {}},
                      TCleaningCase{"CleanedThenExpanded",
                                    {u"23-45-67"_s, u"44 12 34"_s, u"8 (900) 123-45-67"_s},
                                    u"7"_s,
                                    {u"2;7 8122"_s, u"44;38 044"_s},
                                    true,
                                    true,
                                    false,
                                    {},
                                    {u"+7812234567"_s, u"+380441234"_s, u"+79001234567"_s},
                                    {}},
                      // The examples of the help.
                      TCleaningCase{"HelpExamples",
                                    {u"234-56-78"_s, u"31-23-45"_s, u"44 12 345"_s, u"8 (900) 234-56-78"_s},
                                    u"7"_s,
                                    {u"2;7 8122"_s, u"3;7 8123"_s, u"44;38 044"_s},
                                    true,
                                    true,
                                    false,
                                    {},
                                    {u"+78122345678"_s, u"+7812312345"_s, u"+3804412345"_s, u"+79002345678"_s},
                                    {}},
                      TCleaningCase{"HigherRuleWins",
                                    {u"2345678"_s},
                                    u"7"_s,
                                    {u"2;7 8122"_s, u"23;7 495"_s},
                                    false,
                                    false,
                                    false,
                                    {},
                                    {u"+78122345678"_s},
                                    {}},
                      TCleaningCase{"HigherRuleWinsReversed",
                                    {u"2345678"_s},
                                    u"7"_s,
                                    {u"23;7 495"_s, u"2;7 8122"_s},
                                    false,
                                    false,
                                    false,
                                    {},
                                    {u"+749545678"_s},
                                    {}},
                      TCleaningCase{"UntickedRuleIsSkipped",
                                    {u"2345678"_s},
                                    u"7"_s,
                                    {u"23;7 495"_s, u"2;7 8122"_s},
                                    false,
                                    false,
                                    false,
                                    {false, true},
                                    {u"+78122345678"_s},
                                    {}}),
    [](const ::testing::TestParamInfo<TCleaningCase> &Info) { return std::string(Info.param.Name); });

// The dialog is opened a second time to check that a cancelled dialog leaves nothing behind for
// the next opening.
TEST_F(PhoneCleaningActionsTest, DialogOpensWithBothOptionsTheSettingsAndNoDuplicateDeletion)
{
    AddContacts({u"8 900 111-11-11"_s});
    Session->State().SetPhoneCode(u"38"_s);
    Session->State().SetPhoneConversionRules({u"2;7 8122"_s, u"44;38 044"_s});
    Convert({.Ok = false});
    Convert({.Ok = false});
    ASSERT_EQ(Shown.size(), 2);
    for (const TPhoneCleaningChoice &Choice : Shown) {
        EXPECT_TRUE(Choice.FixPhoneChars);
        EXPECT_TRUE(Choice.FixPhoneCode);
        EXPECT_FALSE(Choice.RemoveDuplicates);
        EXPECT_EQ(Choice.PhoneCode, u"38"_s);
        EXPECT_EQ(Choice.Rules, (QStringList{u"2;7 8122"_s, u"44;38 044"_s}));
    }
}

TEST_F(PhoneCleaningActionsTest, RulesAndCodeAreKeptAndSavedAfterCancel)
{
    AddContacts({u"8 900 111-11-11"_s, u"234567"_s});
    // Edits made in the dialog before the cancel: a new code, and a rule put in front of the list.
    // The list ends up holding only that rule, so the fresh session had no rules.
    const bool Ran = Actions->ConvertPhones([](TPhoneCleaningChoice &Choice) {
        Choice.PhoneCode = u"38"_s;
        Choice.Rules.prepend(u"2;7 8122"_s);
        Choice.OldPhones = {u"2"_s};
        Choice.NewPhones = {u"+78122"_s};
        return false; // "Отмена"
    });
    EXPECT_FALSE(Ran);
    EXPECT_EQ(StoredPhones(), (QStringList{u"8 900 111-11-11"_s, u"234567"_s}));
    EXPECT_TRUE(Interaction.Texts().isEmpty());
    EXPECT_EQ(Session->State().PhoneCode(), u"38"_s);
    EXPECT_EQ(Session->State().PhoneConversionRules(), QStringList{u"2;7 8122"_s});

    // Closing the program writes them; the next start reads them back.
    Session->Close();
    const TIniFile Ini(GetIniFileName());
    EXPECT_EQ(Ini.ReadString(SettingsKeys::SectionSettings, SettingsKeys::PhoneCode), u"38"_s);
    // Rules are stored under numbered keys starting at 1. Because key 2 is absent, exactly one
    // rule was written.
    EXPECT_EQ(Ini.ReadString(SettingsKeys::SectionSettings, SettingsKeys::PhoneConversionRule(1)), u"2;7 8122"_s);
    EXPECT_FALSE(Ini.ValueExists(SettingsKeys::SectionSettings, SettingsKeys::PhoneConversionRule(2)));
    // A new session reads the saved settings file, and its dialog opens with what the cancelled
    // one left.
    Start();
    Convert({.Ok = false});
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown.front().PhoneCode, u"38"_s);
    EXPECT_EQ(Shown.front().Rules, QStringList{u"2;7 8122"_s});
}

TEST_F(PhoneCleaningActionsTest, NothingTickedChangesNothingAndShowsNothing)
{
    AddContacts({u"8 900 111-11-11"_s, u"234567"_s});
    Session->State().SetPhoneConversionRules({u"2;7 8122"_s});
    // Both fix options are off and the only rule is unticked, so there is nothing to do. The call
    // therefore returns false even though OK was pressed and duplicate deletion was asked for.
    EXPECT_FALSE(Convert({.FixChars = false, .FixCode = false, .RemoveDuplicates = true, .Ticked = {false}}));
    EXPECT_EQ(StoredPhones(), (QStringList{u"8 900 111-11-11"_s, u"234567"_s}));
    EXPECT_TRUE(Interaction.Texts().isEmpty());
}

TEST_F(PhoneCleaningActionsTest, EmptyGroupDoesNotOpenTheDialog)
{
    EXPECT_FALSE(Actions->CanConvertPhones());
    // The dialog does not open and the call returns false.
    EXPECT_FALSE(Convert({}));
    EXPECT_TRUE(Shown.isEmpty());
    // Rows that the filter hides all count as none.
    AddContacts({u"8 900 111-11-11"_s});
    // The filter "ID < 0" hides every row.
    Groups().ApplyFilter(QString(), u"ID < 0"_s, QString());
    EXPECT_FALSE(Actions->CanConvertPhones());
}

TEST_F(PhoneCleaningActionsTest, OnlyTheFilteredRowsAreCleanedAndTheGridKeepsItsRow)
{
    AddContacts({u"8 900 111-11-11"_s, u"8 900 222-22-22"_s, u"8 900 333-33-33"_s, u"8 900 444-44-44"_s});
    // Row 2 is filtered out, so it keeps its typed number. The grid is placed on row 3 before the
    // run.
    Groups().ApplyFilter(QString(), u"ID <> 2"_s, QString());
    TTableView &Grid = Groups().tblCustomersGrid();
    ASSERT_TRUE(Grid.Locate(u"ID"_s, qint64(3)));
    int Refreshed = 0;
    // The second callback is a refresh hook, called once after the rows are written and before any
    // message. The choice is left untouched, and its defaults (both fix options on) give +7
    // numbers.
    EXPECT_TRUE(Actions->ConvertPhones([](TPhoneCleaningChoice &) { return true; },
                                       [&] {
                                           ++Refreshed;
                                           EXPECT_TRUE(Interaction.Texts().isEmpty()); // before any message
                                       }));
    EXPECT_EQ(Refreshed, 1);
    EXPECT_EQ(StoredPhones(),
              (QStringList{u"+79001111111"_s, u"8 900 222-22-22"_s, u"+79003333333"_s, u"+79004444444"_s}));
    // After the refresh the grid is still on ID 3 and shows that row's cleaned number.
    EXPECT_EQ(Grid.CurrentId(), 3);
    EXPECT_EQ(Grid.Value(u"Phone"_s).ToString(), u"+79003333333"_s);
}

// More rows than the progress window's share go through it; up to that share the run is direct.
TEST_F(PhoneCleaningActionsTest, ProgressWindowAboveAThousandRows)
{
    // 1000 rows run directly and 1001 rows go through the host. The table is emptied before each
    // count.
    for (const int Count : {1000, 1001}) {
        Session->Database().Execute(u"DELETE FROM "_s + Groups().CurrentTableName());
        QStringList Typed;
        for (int I = 0; I < Count; ++I)
            Typed.append(u"8 900 %1"_s.arg(1000000 + I));
        AddContacts(Typed);
        const int RunsBefore = Host.RunCount();
        EXPECT_TRUE(Convert({}));
        // Host.RunCount is cumulative, so the difference counts only this run.
        EXPECT_EQ(Host.RunCount() - RunsBefore, Count > 1000 ? 1 : 0) << Count;
        EXPECT_EQ(Actions->RanInProgressWindow(), Count > 1000);
        EXPECT_EQ(Actions->LastResult().Changed, Count);
    }
    const QList<TWorkerProgressHost::TReport> Reports = Host.Reports();
    ASSERT_FALSE(Reports.isEmpty());
    // The 1000-row run made no reports, so the first report belongs to the 1001-row run. Its Max
    // is that row count, and the last Pos reaches it.
    EXPECT_EQ(Reports.front().Msg1, u"Идет чистка номеров..."_s);
    EXPECT_EQ(Reports.front().Title, u"Чистка номеров"_s);
    EXPECT_EQ(Reports.front().Max, 1001);
    EXPECT_EQ(Reports.back().Pos, 1001);
}

// The stop button ends the run before the next row: the rows before it are cleaned and written, the rows
// after it are as they were typed, and the counts say exactly that.
TEST_F(PhoneCleaningActionsTest, StopInTheProgressWindowLeavesTheGroupConsistent)
{
    // 6000 rows plus one added row. Row 10, "8 (900) 1000010", cleans to "+79001000010", which is
    // the added last row's number.
    constexpr int Count = 6000;
    QStringList Typed;
    for (int I = 0; I < Count; ++I)
        Typed.append(u"8 (900) %1"_s.arg(1000000 + I));
    // A number already in the group: a duplicate in the part cleaned before the stop.
    Typed.append(u"+79001000010"_s);
    AddContacts(Typed);
    // The observer presses stop at the first step report at or past row 2500, and the run ends
    // before the next row. Done therefore lands between 2500 and 2600, depending on how often
    // steps are reported.
    Host.SetObserver([](const TWorkerProgressHost::TReport &Report, const std::function<void()> &PressStop) {
        if (Report.Kind == TWorkerProgressHost::TReport::TKind::Step && Report.Pos >= 2500)
            PressStop();
    });
    EXPECT_TRUE(Convert({.RemoveDuplicates = true}));
    const TPhoneCleaningResult &Result = Actions->LastResult();
    EXPECT_TRUE(Result.Stopped);
    EXPECT_TRUE(Result.ErrorText.isEmpty());
    // Done counts the rows handled before the stop, rows 0 to Done−1: row 10 among them was
    // deleted as a duplicate, and the others were changed.
    const qint64 Done = Result.Changed + Result.Deleted;
    EXPECT_GE(Done, 2500);
    EXPECT_LT(Done, 2600);
    EXPECT_EQ(Result.Deleted, 1);
    QStringList Expected;
    // Expected order: rows below Done cleaned to +7900 followed by their digits, row 10 left out,
    // later rows as typed, and the added row last, as typed.
    for (int I = 0; I < Count; ++I) {
        const QString Digits = QString::number(1000000 + I);
        if (I != 10) // cleaned, it is the number of the last row: deleted
            Expected.append(I < Done ? u"+7900"_s + Digits : u"8 (900) "_s + Digits);
    }
    Expected.append(u"+79001000010"_s);
    const QStringList Stored = StoredPhones();
    ASSERT_EQ(Stored.size(), Expected.size());
    // Only the first mismatching row is reported, so a shifted list does not flood the log.
    for (int I = 0; I < Stored.size(); ++I)
        if (Stored[I] != Expected[I]) {
            ADD_FAILURE() << "row " << I << ": " << Stored[I].toStdString() << " instead of "
                          << Expected[I].toStdString();
            break;
        }
    // The stopped run still reports its one deletion, and that is the only message shown.
    EXPECT_EQ(Interaction.Texts(), QStringList{u"Удалено дублирующихся номеров: 1."_s});
}

} // namespace
