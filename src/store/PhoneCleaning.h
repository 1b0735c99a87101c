#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class TContactGroups;
class TInteraction;
class TProgressReporter;
class TTableView;

// Phone number cleaning: the phones of a group rewritten into the international form, with the conversion
// rules that turn short local numbers into full ones.
//
// A conversion rule is stored as old digits, ";", country code, " ", new digits: "2;7 8122" turns short
// numbers starting with 2 into numbers starting with +78122. It is shown as "2 на +78122".

// The text before the first ";".
QString PhoneRulePrefix(const QString &Rule);
// "+" and the text after the first ";" without its spaces: "+78122".
QString PhoneRuleReplacement(const QString &Rule);
// The rule as the lists show it: spaces removed, ";" replaced by " на +".
QString PhoneRuleDisplayText(const QString &Rule);

// The parts of a rule as the rule dialog edits them: the text before the first ";", then of the rest the text
// before its first space (the code) and the text after it.
struct TPhoneRuleParts
{
    QString OldDigits;
    QString Code;
    QString NewDigits;
};
TPhoneRuleParts SplitPhoneRule(const QString &Rule);
// The rule the dialog gives: old digits, ";", the code of the chosen item (its digits after "+"; an item
// without "+" is used whole), " ", new digits.
QString MakePhoneRule(const QString &OldDigits, const QString &CodeItem, const QString &NewDigits);
// The code item the rule dialog selects for a code: from the last item to the first, the first that begins
// with "+" and the code and ends there or goes on with a character that is not a digit; the first item when
// none does.
int FindRuleCodeItem(const QStringList &Items, const QString &Code);
// The rule dialog's check: both digit fields filled (after trimming). The message when not:
// "Правило перевода номеров задано неверно!".
bool IsCompletePhoneRule(const QString &OldDigits, const QString &NewDigits);
QString InvalidPhoneRuleMessage();
// "Замена для заданного набора цифр номера уже существует!": a rule with the prefix of another.
QString DuplicatePhoneRuleMessage();
// True when a rule other than the one at Except has the prefix of Rule.
bool HasRuleWithPrefix(const QStringList &Rules, const QString &Rule, qsizetype Except = -1);

// The rule list of the cleaning dialog with its ticks and the selected rule. Every opening ticks all rules.
class TPhoneRuleList
{
public:
    // Replaces the rules (unless the text is the same), all ticked, the first selected.
    void SetRules(const QStringList &Rules);
    const QStringList &Rules() const { return FRules; }
    QStringList DisplayTexts() const;
    bool IsTicked(qsizetype Index) const { return FTicks.value(Index); }
    void SetTicked(qsizetype Index, bool Ticked);
    qsizetype Selected() const { return FSelected; }
    void Select(qsizetype Index);

    // Inserts the rule before the selected one (at the top when none is selected), ticked and selected.
    // False, with nothing added, when another rule has its prefix.
    bool Add(const QString &Rule);
    // Replaces the rule at Index in place (its tick stays). False, with nothing changed, when another rule has
    // its prefix.
    bool Edit(qsizetype Index, const QString &Rule);
    // Removes the selected rule; the rule now at its place is selected, or the last one.
    void DeleteSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    bool CanMoveUp() const { return !FRules.isEmpty() && FSelected > 0; }
    bool CanMoveDown() const { return !FRules.isEmpty() && FSelected >= 0 && FSelected < FRules.size() - 1; }

    // The prefixes and replacements of the ticked rules, in list order.
    QStringList TickedPrefixes() const;
    QStringList TickedReplacements() const;

private:
    void Swap(qsizetype A, qsizetype B);

    QStringList FRules;
    QList<bool> FTicks;
    qsizetype FSelected = -1;
};

// What one cleaning does.
struct TPhoneCleaningOptions
{
    bool FixPhoneChars = true; // drop the characters that do not belong in a number (CleanPhone)
    bool FixPhoneCode = true;  // a leading 8 becomes "+" and PhoneCode (AddCountryCode)
    QString PhoneCode;
    bool RemoveDuplicates = false; // delete a row whose cleaned number the group has already
    QStringList OldPhones;         // prefixes of the ticked rules
    QStringList NewPhones;         // their replacements

    // False when nothing is ticked: the cleaning is then not run and nothing is shown.
    bool HasWork() const { return FixPhoneChars || FixPhoneCode || !OldPhones.isEmpty(); }
};

// What a cleaning did.
struct TPhoneCleaningResult
{
    QString ErrorText;       // the error that stopped the run; empty when none did
    int DuplicatesCount = 0; // rows whose cleaned number the group had already
    qint64 Changed = 0;      // rows rewritten
    qint64 Deleted = 0;      // duplicate rows deleted
    bool Stopped = false;    // the stop flag ended the run
};

// A number cleaned: CleanPhone, AddCountryCode and ExpandLocalPhone as the options say.
QString CleanPhoneNumber(const QString &Phone, const TPhoneCleaningOptions &Options);

// With more rows than this the cleaning runs in the progress window.
inline constexpr qsizetype PhoneCleaningProgressThreshold = 1000;

// The cleaning run over the rows of the processing view that pass its filter. StopSending is cleared at
// the start and read before each row; Progress (when given) shows "Идет чистка номеров..." with a bar of
// as many steps as rows. A cleaned number the group has already (unique phone index) is counted, and the row
// deleted when the options say so; any other error stops the run at that row, the rows before it staying
// cleaned. Rows are written in transactions of a few thousand, so that a large group is cleaned quickly and
// another program instance is never locked out for long.
TPhoneCleaningResult RunPhoneCleaning(TTableView &View, const TPhoneCleaningOptions &Options,
                                      std::atomic<bool> &StopSending, TProgressReporter *Progress);

// The run over the current group (its processing view, with the contact filter), then the grid view read
// again and put back on the row it was on (the first row when that is gone).
TPhoneCleaningResult CleanGroupPhones(TContactGroups &Groups, const TPhoneCleaningOptions &Options,
                                      std::atomic<bool> &StopSending, TProgressReporter *Progress);

// The message after a cleaning, empty when there is none: the error ("Ошибка: ..."), or the duplicates
// deleted or left unconverted. Title receives "Ошибка" or "Информация".
QString PhoneCleaningMessage(const TPhoneCleaningResult &Result, bool RemoveDuplicates, QString *Title = nullptr);
// Shows that message (information icon) when there is one.
void ShowPhoneCleaningResult(TInteraction &Interaction, const TPhoneCleaningResult &Result, bool RemoveDuplicates);
