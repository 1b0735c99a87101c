/*
 * Tests phone cleaning for the contacts of the current group. It covers rule texts in the form
 * "prefix;code digits" and how they are shown, and the editable TPhoneRuleList. It also covers
 * CleanGroupPhones, which rewrites the Phone of the Customers rows the group's filter selects and
 * counts changes, duplicates and deletions. TStoppingProgress sets the shared stop flag from the
 * progress callback to test a run stopped partway. The fixture's Rules turns a rule list into
 * options with only the rules at work.
 */
#include "store/PhoneCleaning.h"

#include "ContactStoreFixture.h"
#include "ImportExportSupport.h"
#include "core/Progress.h"
#include "store/ContactGroups.h"
#include "store/CountryCodes.h"
#include "store/TableView.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(PhoneRuleTest, StoredAndDisplayedForms)
{
    // "2;7 8122" splits into prefix "2", code "7" and digits "8122", and replaces a leading 2 with
    // "+78122".
    EXPECT_EQ(PhoneRuleDisplayText(u"2;7 8122"_s), u"2 на +78122"_s);
    EXPECT_EQ(PhoneRulePrefix(u"2;7 8122"_s), u"2"_s);
    EXPECT_EQ(PhoneRuleReplacement(u"2;7 8122"_s), u"+78122"_s);
    EXPECT_EQ(PhoneRuleReplacement(u"44;38 044"_s), u"+38044"_s);
    const TPhoneRuleParts Parts = SplitPhoneRule(u"44;38 044"_s);
    EXPECT_EQ(Parts.OldDigits, u"44"_s);
    EXPECT_EQ(Parts.Code, u"38"_s);
    EXPECT_EQ(Parts.NewDigits, u"044"_s);
    const QStringList Items = CountryCodeItems();
    ASSERT_EQ(Items, (QStringList{u"+7 (Россия)"_s, u"+38 (Украина)"_s}));
    // MakePhoneRule takes the code after "+" in an item like "+7 (Россия)", and up to the space.
    EXPECT_EQ(MakePhoneRule(u"2"_s, Items[0], u"8122"_s), u"2;7 8122"_s);
    EXPECT_EQ(MakePhoneRule(u"2"_s, u"99"_s, u"1"_s), u"2;99 1"_s); // an item without "+" is used whole
    EXPECT_EQ(FindRuleCodeItem(Items, u"38"_s), 1);
    // FindRuleCodeItem matches an item only where its code ends: "3" does not match "+38" and
    // returns 0.
    EXPECT_EQ(FindRuleCodeItem(Items, u"3"_s), 0); // "+38" goes on with a digit
    EXPECT_EQ(FindRuleCodeItem(Items, u"7"_s), 0);
    EXPECT_EQ(FindCountryCodeItem(Items, u"38"_s), 1);
    EXPECT_EQ(FindCountryCodeItem(Items, u"1"_s), 0);
    EXPECT_EQ(CountryCodeOfItem(u"+38 (Украина)"_s), u"38"_s);
    EXPECT_EQ(SelectedCountryCode(Items, 1), u"38"_s);
    // Index -1 gives the first item's code, "7".
    EXPECT_EQ(SelectedCountryCode(Items, -1), u"7"_s);
    // A rule is complete only with both a non-blank prefix and digits.
    EXPECT_FALSE(IsCompletePhoneRule(u" "_s, u"1"_s));
    EXPECT_FALSE(IsCompletePhoneRule(u"1"_s, QString()));
    EXPECT_TRUE(IsCompletePhoneRule(u"1"_s, u"2"_s));
}

TEST(PhoneRuleListTest, AddingOrEditingToAnExistingPrefixIsRefused)
{
    TPhoneRuleList List;
    List.SetRules({u"2;7 8122"_s, u"3;7 8123"_s});
    EXPECT_EQ(List.DisplayTexts(), (QStringList{u"2 на +78122"_s, u"3 на +78123"_s}));
    // Prefixes must be unique, so "2;38 044" is refused while rule "2" exists. "23" is a different
    // prefix and is accepted.
    EXPECT_FALSE(List.Add(u"2;38 044"_s)); // same prefix, other code and digits
    EXPECT_EQ(List.Rules().size(), 2);
    List.Select(1);
    // Add inserts before the selected rule and selects the new one: with rule 1 selected, "23;7
    // 495" lands at index 1.
    ASSERT_TRUE(List.Add(u"23;7 495"_s)); // before the selected rule, ticked and selected
    EXPECT_EQ(List.Rules(), (QStringList{u"2;7 8122"_s, u"23;7 495"_s, u"3;7 8123"_s}));
    EXPECT_EQ(List.Selected(), 1);
    // Edit refuses a prefix held by another rule but accepts the rule's own prefix.
    EXPECT_FALSE(List.Edit(1, u"3;7 1"_s));
    EXPECT_TRUE(List.Edit(1, u"23;7 499"_s)); // its own prefix
    List.SetTicked(0, false);
    EXPECT_EQ(List.TickedPrefixes(), (QStringList{u"23"_s, u"3"_s}));
    EXPECT_EQ(List.TickedReplacements(), (QStringList{u"+7499"_s, u"+78123"_s}));
    List.MoveSelectedUp();
    EXPECT_EQ(List.Rules().front(), u"23;7 499"_s);
    EXPECT_TRUE(List.IsTicked(0)); // the tick moves with its rule
    EXPECT_FALSE(List.IsTicked(1));
    EXPECT_FALSE(List.CanMoveUp());
    List.Select(2);
    // Deleting the last rule selects the new last rule.
    List.DeleteSelected();
    EXPECT_EQ(List.Selected(), 1); // the last one, now
    EXPECT_FALSE(List.CanMoveDown());
    List.SetRules(List.Rules());
    EXPECT_TRUE(List.IsTicked(1)); // every opening ticks all rules
}

// A progress window that asks the run to stop once the bar passes StopAt.
class TStoppingProgress : public TProgressReporter
{
public:
    // Stop is held by reference, so setting it in StepProgress is seen by the cleaning run that
    // shares the same flag. A negative StopAt never stops.
    TStoppingProgress(std::atomic<bool> &Stop, int StopAt)
        : FStop(Stop)
        , FStopAt(StopAt)
    {
    }
    // Shown keeps the first message, the title and the maximum, so the test can check the bar's
    // setup.
    void ShowProgress(const QString &Msg1, const QString &, int, int Max, int, const QString &Title) override
    {
        Shown = Msg1 + u'|' + Title + u'|' + QString::number(Max);
    }
    void StepProgress(const QString &, int Pos) override
    {
        FPosition = Pos;
        if (FStopAt >= 0 && Pos >= FStopAt)
            FStop = true;
    }
    int Position() const override { return FPosition; }
    void HideProgress() override {}

    QString Shown;

private:
    std::atomic<bool> &FStop;
    int FStopAt;
    int FPosition = 0;
};

class PhoneCleaningTest : public ContactStoreTest
{
protected:
    void SetUp() override
    {
        ContactStoreTest::SetUp();
        FGroups.LoadGroupTabs();
    }

    // Passes FStop, the flag a TStoppingProgress built on it also writes.
    TPhoneCleaningResult Clean(const TPhoneCleaningOptions &Options, TProgressReporter *Progress = nullptr)
    {
        return CleanGroupPhones(FGroups, Options, FStop, Progress);
    }

    QStringList Phones()
    {
        QStringList Result;
        // Ordered by ID, so list positions follow the order of the contacts in the row table.
        for (const auto &Row : FDatabase.Query(u"SELECT Phone FROM Customers ORDER BY ID"_s).Rows)
            Result.append(Row.front().ToString());
        return Result;
    }

    // SetRules ticks every rule, so all prefixes and replacements pass in list order. Character
    // and code fixing are switched off, so only the rules act.
    static TPhoneCleaningOptions Rules(const QStringList &Rules)
    {
        TPhoneRuleList List;
        List.SetRules(Rules);
        TPhoneCleaningOptions Options;
        Options.FixPhoneChars = false;
        Options.FixPhoneCode = false;
        Options.OldPhones = List.TickedPrefixes();
        Options.NewPhones = List.TickedReplacements();
        return Options;
    }

    TContactGroups FGroups{FDatabase};
    // Starts true, so a test can see CleanGroupPhones clear it at the start of a run.
    std::atomic<bool> FStop{true};
};

TEST_F(PhoneCleaningTest, NumberThatBecomesADuplicateStaysOrIsDeleted)
{
    AddContacts({u"8 (900) 123-45-67"_s, u"+79001234567"_s, u"tel. 8-900-765-43-21"_s});
    TPhoneCleaningOptions Options;
    Options.PhoneCode = u"7"_s;
    // "8 (900) 123-45-67" would clean to "+79001234567", which already exists. By default it stays
    // as typed and counts as a duplicate, so only the third number changes.
    const TPhoneCleaningResult Kept = Clean(Options);
    EXPECT_FALSE(FStop); // cleared at the start
    EXPECT_EQ(Kept.DuplicatesCount, 1);
    EXPECT_EQ(Kept.Changed, 1);
    EXPECT_EQ(Phones(), (QStringList{u"8 (900) 123-45-67"_s, u"+79001234567"_s, u"+79007654321"_s}));
    QString Title;
    EXPECT_EQ(PhoneCleaningMessage(Kept, false, &Title), u"Не преобразовано дублирующихся номеров: 1."_s);
    EXPECT_EQ(Title, u"Информация"_s);

    // With RemoveDuplicates set, the uncleaned duplicate row is deleted instead.
    Options.RemoveDuplicates = true;
    const TPhoneCleaningResult Deleted = Clean(Options);
    EXPECT_EQ(Deleted.DuplicatesCount, 1);
    EXPECT_EQ(Deleted.Deleted, 1);
    EXPECT_EQ(Phones(), (QStringList{u"+79001234567"_s, u"+79007654321"_s}));
    TScriptedInteraction Interaction;
    ShowPhoneCleaningResult(Interaction, Deleted, true);
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, u"Удалено дублирующихся номеров: 1."_s);
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Information);
    // Nothing left to clean: no message.
    ShowPhoneCleaningResult(Interaction, Clean(Options), true);
    EXPECT_EQ(Interaction.Boxes.size(), 1);
}

TEST_F(PhoneCleaningTest, RulesTouchOnlyShortNumbersAndTheFirstMatchWins)
{
    AddContacts({u"234567"_s, u"89001234567"_s, u"2345678"_s, u"23456789"_s, u"+2345"_s});
    // The six- and seven-digit numbers change; the eight-digit one, the eleven-digit one and
    // "+2345" do not. The first rule in list order wins. With "2" first, "2345678" becomes
    // "+78122" + "345678". With "23" first, it becomes "+7495" + "45678".
    EXPECT_EQ(Clean(Rules({u"2;7 8122"_s, u"23;7 495"_s})).Changed, 2);
    EXPECT_EQ(Phones(),
              (QStringList{u"+7812234567"_s, u"89001234567"_s, u"+78122345678"_s, u"23456789"_s, u"+2345"_s}));
    FDatabase.Execute(u"UPDATE Customers SET Phone = '2345678' WHERE ID = 3"_s);
    Clean(Rules({u"23;7 495"_s, u"2;7 8122"_s}));
    EXPECT_EQ(Phones()[2], u"+749545678"_s);
}

TEST_F(PhoneCleaningTest, OnlyTheRowsOfTheFilterAreCleaned)
{
    AddContacts({u"8 900 111-11-11"_s, u"8 900 222-22-22"_s, u"8 900 333-33-33"_s});
    // The filter "ID <> 2" limits the run to rows 1 and 3. Code 38 replaces the leading 8: "8 900
    // 111-11-11" becomes "+389001111111".
    FGroups.ApplyFilter(QString(), u"ID <> 2"_s, QString());
    TPhoneCleaningOptions Options;
    Options.PhoneCode = u"38"_s;
    EXPECT_EQ(Clean(Options).Changed, 2);
    EXPECT_EQ(Phones(), (QStringList{u"+389001111111"_s, u"8 900 222-22-22"_s, u"+389003333333"_s}));
}

TEST_F(PhoneCleaningTest, AnotherErrorStopsTheRunAndKeepsWhatWasCleaned)
{
    // The rule makes the second number longer than the 20 characters of Phone.
    AddContacts({u"8 900 111-11-11"_s, u"1234"_s, u"8 900 333-33-33"_s});
    // "1234" would become "+7" followed by twenty digits and then "234". The first row is written
    // before the failure, while the failing row and the one after it stay as they were.
    TPhoneCleaningOptions Options = Rules({u"1;7 12345678901234567890"_s});
    Options.FixPhoneChars = true;
    Options.FixPhoneCode = true;
    Options.PhoneCode = u"7"_s;
    const TPhoneCleaningResult Result = Clean(Options);
    EXPECT_FALSE(Result.ErrorText.isEmpty());
    EXPECT_EQ(Phones(), (QStringList{u"+79001111111"_s, u"1234"_s, u"8 900 333-33-33"_s}));
    QString Title;
    EXPECT_EQ(PhoneCleaningMessage(Result, false, &Title), u"Ошибка: "_s + Result.ErrorText);
    EXPECT_EQ(Title, u"Ошибка"_s);
}

TEST_F(PhoneCleaningTest, StopFlagEndsTheRunBeforeTheNextRow)
{
    QStringList Numbers;
    for (int I = 0; I < 3000; ++I)
        Numbers.append(u"8900"_s + QString::number(1000000 + I));
    AddContacts(Numbers);
    TPhoneCleaningOptions Options;
    Options.PhoneCode = u"7"_s;
    // The flag is set once progress reaches row 1500. The run ends the row it is on and stops, so
    // Changed is expected between 1500 and 1509.
    TStoppingProgress Progress(FStop, 1500);
    const TPhoneCleaningResult Result = Clean(Options, &Progress);
    EXPECT_EQ(Progress.Shown, u"Идет чистка номеров...|Чистка номеров|3000"_s);
    EXPECT_TRUE(Result.Stopped);
    EXPECT_GE(Result.Changed, 1500);
    EXPECT_LT(Result.Changed, 1510);
    // Rows up to Changed are cleaned and the rest untouched, so the rows were handled in ID order.
    // A stopped run yields no message.
    const QStringList After = Phones();
    EXPECT_EQ(After[0], u"+79001000000"_s);
    EXPECT_EQ(After[int(Result.Changed) - 1], u"+7900"_s + QString::number(1000000 + Result.Changed - 1));
    EXPECT_EQ(After[int(Result.Changed)], u"8900"_s + QString::number(1000000 + Result.Changed));
    EXPECT_EQ(After.back(), u"89001002999"_s);
    EXPECT_EQ(PhoneCleaningMessage(Result, false), QString());
}

TEST_F(PhoneCleaningTest, GridGoesBackToItsRow)
{
    AddContacts({u"8 900 111-11-11"_s, u"8 900 222-22-22"_s, u"8 900 333-33-33"_s});
    FGroups.tblCustomersGrid().Refresh();
    ASSERT_TRUE(FGroups.tblCustomersGrid().Locate(u"ID"_s, qint64(3)));
    TPhoneCleaningOptions Options;
    Options.PhoneCode = u"7"_s;
    Options.RemoveDuplicates = true;
    // After cleaning with duplicate removal, the grid is moved back to the row with ID 3 and shows
    // its cleaned phone.
    Clean(Options);
    EXPECT_EQ(FGroups.tblCustomersGrid().CurrentId(), 3);
    EXPECT_EQ(FGroups.tblCustomersGrid().Value(u"Phone"_s).ToString(), u"+79003333333"_s);
    // With character and code fixing off and no rules, HasWork reports nothing to do.
    Options.FixPhoneChars = Options.FixPhoneCode = false;
    EXPECT_FALSE(Options.HasWork());
}

} // namespace

// Numbers that clean to nothing become no number (Null): they are no duplicates of each other, and none of
// their contacts is deleted for it.
TEST_F(PhoneCleaningTest, NumbersThatCleanToNothingBecomeNullAndStay)
{
    AddContacts({u"нет"_s, u"звонить вечером"_s, u"+79001234567"_s});
    TPhoneCleaningOptions Options;
    Options.PhoneCode = u"7"_s;
    Options.RemoveDuplicates = true;
    // Both text-only numbers count as changed because they become Null. Null numbers are neither
    // duplicates of each other nor deleted as duplicates.
    const TPhoneCleaningResult Result = Clean(Options);
    EXPECT_EQ(Result.DuplicatesCount, 0);
    EXPECT_EQ(Result.Deleted, 0);
    EXPECT_EQ(Result.Changed, 2);
    const auto Rows = FDatabase.Query(u"SELECT Phone FROM Customers ORDER BY ID"_s).Rows;
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_TRUE(Rows[0].front().IsNull());
    EXPECT_TRUE(Rows[1].front().IsNull());
    EXPECT_EQ(Rows[2].front().ToString(), u"+79001234567"_s);
}
