/*
 * Keeps the conversion rules as "old;code new" strings and edits them through a rule list for the
 * cleaning dialog. It cleans one number with the enabled steps and runs that cleaning over the
 * rows of a table view, writing changed phones in batched transactions. It also turns the run's
 * result into a message. TPhoneRuleList keeps FRules and FTicks the same length and order, and
 * every insert, removal and swap touches both. CleanGroupPhones records the grid's current row
 * before the run and moves back to it after the grid is refreshed.
 */
#include "store/PhoneCleaning.h"

#include "core/Interaction.h"
#include "core/Phone.h"
#include "core/Platform.h"
#include "core/Progress.h"
#include "core/StringUtils.h"
#include "store/ContactGroups.h"
#include "store/DatabaseError.h"
#include "store/TableView.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rows written per transaction of the cleaning run.
constexpr int CleaningBatch = 2000;

// Only '0' to '9' count, so digits of other scripts never end or extend a code.
bool IsAsciiDigit(QChar Ch)
{
    return Ch >= u'0' && Ch <= u'9';
}

} // namespace

QString PhoneRulePrefix(const QString &Rule)
{
    return TextBefore(Rule, u";"_s);
}

QString PhoneRuleReplacement(const QString &Rule)
{
    QString Rest = TextAfter(Rule, u";"_s);
    Rest.remove(u' ');
    return u'+' + Rest;
}

QString PhoneRuleDisplayText(const QString &Rule)
{
    QString Text = Rule;
    Text.remove(u' ');
    // "8;7" reads "8 на +7": each rule's pair is one phrase.
    const QStringList Parts = Text.split(u';');
    QString Result = Parts.first();
    // Each further part wraps the text built so far, so "1;2;3" becomes "1 на +2 на +3" with the
    // untranslated phrase.
    for (qsizetype I = 1; I < Parts.size(); ++I)
        Result = Translate("%1 на +%2").arg(Result, Parts.at(I));
    return Result;
}

TPhoneRuleParts SplitPhoneRule(const QString &Rule)
{
    const QString Rest = TextAfter(Rule, u";"_s);
    return TPhoneRuleParts{TextBefore(Rule, u";"_s), TextBefore(Rest, u" "_s), TextAfter(Rest, u" "_s)};
}

QString MakePhoneRule(const QString &OldDigits, const QString &CodeItem, const QString &NewDigits)
{
    QString Code = CodeItem;
    if (CodeItem.startsWith(u'+')) {
        // The scan starts after the "+" and stops at the first non-digit, so the item "+7
        // (Россия)" gives the code "7"; a "+" followed by no digit gives an empty code.
        qsizetype End = 1;
        while (End < CodeItem.size() && IsAsciiDigit(CodeItem[End]))
            ++End;
        Code = CodeItem.mid(1, End - 1);
    }
    return OldDigits + u';' + Code + u' ' + NewDigits;
}

int FindRuleCodeItem(const QStringList &Items, const QString &Code)
{
    const QString Start = u'+' + Code;
    // The scan runs from the end, so a later matching item wins. The digit check stops the code
    // "7" from matching "+79"; index 0 is returned both when the first item matches and when
    // nothing matches.
    for (qsizetype I = Items.size() - 1; I >= 0; --I) {
        const QString &Item = Items[I];
        if (Item.startsWith(Start) && (Item.size() == Start.size() || !IsAsciiDigit(Item[Start.size()])))
            return int(I);
    }
    return 0;
}

bool IsCompletePhoneRule(const QString &OldDigits, const QString &NewDigits)
{
    return !OldDigits.trimmed().isEmpty() && !NewDigits.trimmed().isEmpty();
}

QString InvalidPhoneRuleMessage()
{
    return Translate("Правило перевода номеров задано неверно!");
}

QString DuplicatePhoneRuleMessage()
{
    return Translate("Замена для заданного набора цифр номера уже существует!");
}

bool HasRuleWithPrefix(const QStringList &Rules, const QString &Rule, qsizetype Except)
{
    // Prefixes are compared exactly as stored, without trimming.
    const QString Prefix = PhoneRulePrefix(Rule);
    for (qsizetype I = 0; I < Rules.size(); ++I)
        if (I != Except && PhoneRulePrefix(Rules[I]) == Prefix)
            return true;
    return false;
}

void TPhoneRuleList::SetRules(const QStringList &Rules)
{
    if (Rules != FRules) {
        FRules = Rules;
        FSelected = FRules.isEmpty() ? -1 : 0;
    }
    // The ticks are reset even when the rules are unchanged, so each opening ticks every rule,
    // while an unchanged list keeps its selection.
    FTicks = QList<bool>(FRules.size(), true);
}

QStringList TPhoneRuleList::DisplayTexts() const
{
    QStringList Texts;
    for (const QString &Rule : FRules)
        Texts.append(PhoneRuleDisplayText(Rule));
    return Texts;
}

void TPhoneRuleList::SetTicked(qsizetype Index, bool Ticked)
{
    if (Index >= 0 && Index < FTicks.size())
        FTicks[Index] = Ticked;
}

void TPhoneRuleList::Select(qsizetype Index)
{
    FSelected = Index >= 0 && Index < FRules.size() ? Index : -1;
}

bool TPhoneRuleList::Add(const QString &Rule)
{
    if (HasRuleWithPrefix(FRules, Rule))
        return false;
    // The selected rule moves down one place, and the new rule takes its index.
    const qsizetype At = FSelected >= 0 ? FSelected : 0;
    FRules.insert(At, Rule);
    FTicks.insert(At, true);
    FSelected = At;
    return true;
}

bool TPhoneRuleList::Edit(qsizetype Index, const QString &Rule)
{
    // Passing Index as the exception lets a rule keep its own prefix while its other parts are
    // edited.
    if (Index < 0 || Index >= FRules.size() || HasRuleWithPrefix(FRules, Rule, Index))
        return false;
    FRules[Index] = Rule;
    return true;
}

void TPhoneRuleList::DeleteSelected()
{
    if (FSelected < 0 || FSelected >= FRules.size())
        return;
    FRules.removeAt(FSelected);
    FTicks.removeAt(FSelected);
    // When the last rule was removed, the one above it is selected; an emptied list gives -1.
    if (FSelected >= FRules.size())
        FSelected = FRules.size() - 1;
}

void TPhoneRuleList::Swap(qsizetype A, qsizetype B)
{
    // No bounds check happens here: MoveSelectedUp and MoveSelectedDown call it only after
    // CanMoveUp or CanMoveDown.
    FRules.swapItemsAt(A, B);
    FTicks.swapItemsAt(A, B);
}

void TPhoneRuleList::MoveSelectedUp()
{
    if (!CanMoveUp())
        return;
    Swap(FSelected, FSelected - 1);
    --FSelected;
}

void TPhoneRuleList::MoveSelectedDown()
{
    if (!CanMoveDown())
        return;
    Swap(FSelected, FSelected + 1);
    ++FSelected;
}

QStringList TPhoneRuleList::TickedPrefixes() const
{
    QStringList Result;
    for (qsizetype I = 0; I < FRules.size(); ++I)
        if (FTicks.value(I))
            Result.append(PhoneRulePrefix(FRules[I]));
    return Result;
}

QStringList TPhoneRuleList::TickedReplacements() const
{
    QStringList Result;
    for (qsizetype I = 0; I < FRules.size(); ++I)
        if (FTicks.value(I))
            Result.append(PhoneRuleReplacement(FRules[I]));
    return Result;
}

QString CleanPhoneNumber(const QString &Phone, const TPhoneCleaningOptions &Options)
{
    QString Number = Phone;
    // The order matters: stray characters go first, then a leading 8 gets the country code, and
    // the rules see that result.
    if (Options.FixPhoneChars)
        Number = CleanPhone(Number);
    if (Options.FixPhoneCode)
        Number = AddCountryCode(Number, Options.PhoneCode);
    // The rules apply only when both lists have entries.
    if (!Options.OldPhones.isEmpty() && !Options.NewPhones.isEmpty())
        Number = ExpandLocalPhone(Number, Options.OldPhones, Options.NewPhones);
    return Number;
}

TPhoneCleaningResult RunPhoneCleaning(TTableView &View, const TPhoneCleaningOptions &Options,
                                      std::atomic<bool> &StopSending, TProgressReporter *Progress)
{
    TPhoneCleaningResult Result;
    // Clearing the flag here keeps a stop left over from an earlier run from ending this one at
    // once.
    StopSending = false;
    // The view is read again before counting, so the bar's length matches the rows walked.
    View.Refresh();
    const qsizetype Count = View.RecordCount();
    if (Progress)
        Progress->ShowProgress(Translate("Идет чистка номеров..."), Translate("Чистка номеров"), int(Count));
    TDatabase &Database = View.Database();
    const QString Table = QuoteIdentifier(View.TableName());
    // The view only walks the rows: its identifiers stay as they were read, so every row is visited once
    // whatever the cleaning does to it, and the rows are written by two prepared statements.
    TDbStatement Update(Database, u"UPDATE "_s + Table + u" SET Phone = :Phone WHERE ID = :Id"_s);
    TDbStatement Delete(Database, u"DELETE FROM "_s + Table + u" WHERE ID = :Id"_s);
    std::unique_ptr<TDbTransaction> Transaction;
    // With no open transaction there is nothing to commit. Only the first error is kept, the
    // transaction is dropped either way, and false means some error has been recorded.
    const auto Commit = [&]() -> bool {
        if (!Transaction)
            return true;
        try {
            Transaction->Commit();
        } catch (const EDatabaseError &Error) {
            if (Result.ErrorText.isEmpty())
                Result.ErrorText = Error.Message();
        }
        Transaction.reset();
        return Result.ErrorText.isEmpty();
    };
    int InBatch = 0;
    qsizetype Position = 0;
    int Reported = -1;
    for (View.First(); !View.Eof() && !View.IsEmpty(); View.Next()) {
        if (StopSending) {
            Result.Stopped = true;
            break;
        }
        // A transaction opens lazily at the start of each batch.
        if (!Transaction) {
            try {
                Transaction = std::make_unique<TDbTransaction>(Database);
            } catch (const EDatabaseError &Error) {
                Result.ErrorText = Error.Message(); // locked by another program instance, for one
                break;
            }
        }
        const qint64 Id = View.CurrentId();
        const QString Phone = View.Value(u"Phone"_s).ToString();
        const QString Number = CleanPhoneNumber(Phone, Options);
        // Only a changed number is written, so Changed counts real rewrites.
        if (Number != Phone) {
            try {
                // A number that cleans to nothing is no number: Null, which the unique phone index lets
                // any number of rows have (an empty text would make them duplicates of each other).
                Update.Bind(u":Phone"_s, Number.isEmpty() ? TDbValue() : TDbValue(Number));
                Update.Bind(u":Id"_s, Id);
                Update.Execute();
                ++Result.Changed;
            } catch (const EDatabaseError &Error) {
                // Any error other than a duplicate ends the run. The open batch is still committed
                // after the loop, so the rows before it stay cleaned.
                if (!Error.IsUniqueViolation()) {
                    Result.ErrorText = Error.Message();
                    break;
                }
                ++Result.DuplicatesCount;
                if (Options.RemoveDuplicates) {
                    try {
                        Delete.Bind(u":Id"_s, Id);
                        Delete.Execute();
                        ++Result.Deleted;
                    } catch (const EDatabaseError &) {
                        // The number stays as it was; the duplicate is counted all the same.
                    }
                    Delete.Reset();
                }
            }
            // Resetting after each execution lets the statement be bound again for the next row.
            Update.Reset();
        }
        ++Position;
        // The bar moves in thousandths: a report per row would cost more than cleaning the row.
        if (Progress && Count > 0) {
            // With Count 5000 the permille rises every 5 rows, so there are about a thousand
            // reports. Position * 1000 stays in qsizetype, which keeps a large count from
            // overflowing int.
            const int Permille = int(Position * 1000 / Count);
            if (Permille != Reported) {
                Reported = Permille;
                Progress->StepProgress(int(Position));
            }
        }
        // Every 2000 visited rows the batch is committed; a failed commit ends the run.
        if (++InBatch >= CleaningBatch) {
            InBatch = 0;
            if (!Commit())
                break;
        }
    }
    // This commits the last partial batch, also after a stop or an error.
    Commit();
    View.Refresh();
    return Result;
}

TPhoneCleaningResult CleanGroupPhones(TContactGroups &Groups, const TPhoneCleaningOptions &Options,
                                      std::atomic<bool> &StopSending, TProgressReporter *Progress)
{
    TTableView &Grid = Groups.tblCustomersGrid();
    // 0 stands for "no row", which sends the grid to its first row afterwards.
    const qint64 Current = Grid.IsOpen() ? Grid.CurrentId() : 0;
    // The cleaning walks the processing view, not the grid the user sees.
    const TPhoneCleaningResult Result = RunPhoneCleaning(Groups.tblCustomers(), Options, StopSending, Progress);
    if (Grid.IsOpen()) {
        Grid.Refresh();
        if (Current == 0 || !Grid.Locate(u"ID"_s, Current))
            Grid.First();
    }
    return Result;
}

QString PhoneCleaningMessage(const TPhoneCleaningResult &Result, bool RemoveDuplicates, QString *Title)
{
    if (!Result.ErrorText.isEmpty()) {
        if (Title)
            *Title = Translate("Ошибка");
        return Translate("Ошибка: %1").arg(Result.ErrorText);
    }
    // A run without error or duplicates gives no message, even when rows changed.
    if (Result.DuplicatesCount <= 0)
        return QString();
    if (Title)
        *Title = Translate("Информация");
    const QString Text = RemoveDuplicates ? Translate("Удалено дублирующихся номеров: %s.")
                                          : Translate("Не преобразовано дублирующихся номеров: %s.");
    // The count goes in by plain replacement of "%s", not by arg().
    return QString(Text).replace(u"%s"_s, QString::number(Result.DuplicatesCount));
}

void ShowPhoneCleaningResult(TInteraction &Interaction, const TPhoneCleaningResult &Result, bool RemoveDuplicates)
{
    QString Title;
    const QString Text = PhoneCleaningMessage(Result, RemoveDuplicates, &Title);
    if (!Text.isEmpty())
        Interaction.ShowMessageBox(Text, Title, TMsgButtons::Ok, TMsgIcon::Information);
}
