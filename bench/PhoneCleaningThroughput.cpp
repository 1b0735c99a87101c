// Phone cleaning on a group of a million contacts typed as people type them (a leading 8 with brackets and
// dashes, "+7" with blanks, short local numbers), with both cleaning options and three conversion rules,
// side by side with the sqlite3 shell running one UPDATE with the same rewriting as replace()/substr()
// expressions on a copy of the same file; the two files must then hold the same numbers.

#include "ContactFill.h"
#include "ShellBaseline.h"
#include "core/Progress.h"
#include "store/ContactGroups.h"
#include "store/Database.h"
#include "store/PhoneCleaning.h"
#include "store/TableView.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ContactCount = 1'000'000;
// Every CollisionEvery-th contact is typed once more as "+7 ..." a few rows later: cleaned, it collides with
// the first and stays as it was.
constexpr int CollisionEvery = 800;

QString TypedPhone(int I)
{
    const int Short = I / 8;
    switch (I % 8) {
    case 5:
        return u"2"_s + u"%1"_s.arg(Short, 6, 10, QChar(u'0'));
    case 6:
        return u"3"_s + u"%1"_s.arg(Short, 6, 10, QChar(u'0'));
    case 7:
        return Short < 100000 ? u"44"_s + u"%1"_s.arg(Short, 5, 10, QChar(u'0'))
                              : u"5"_s + u"%1"_s.arg(Short, 6, 10, QChar(u'0'));
    case 3:
    case 4: {
        const QString D = QString::number(100000000 + (I % CollisionEvery == 3 ? I - 3 : I));
        return u"+7 9"_s + D.left(2) + u' ' + D.mid(2, 3) + u' ' + D.mid(5);
    }
    default: {
        const QString D = QString::number(100000000 + I);
        return u"8 (9"_s + D.left(2) + u") "_s + D.mid(2, 3) + u'-' + D.mid(5, 2) + u'-' + D.mid(7, 2);
    }
    }
}

void TypePhones(const QString &FileName)
{
    TDatabase Database;
    Database.Open(FileName);
    TDbTransaction Transaction(Database);
    TDbStatement Update(Database, u"UPDATE Customers SET Phone = :Phone WHERE ID = :Id"_s);
    for (int I = 0; I < ContactCount; ++I) {
        Update.Bind(u":Phone"_s, TypedPhone(I));
        Update.Bind(u":Id"_s, qint64(I) + 1);
        Update.Execute();
        Update.Reset();
    }
    Transaction.Commit();
}

// The progress window as the run sees it: the reports counted, nothing shown.
class TCountingProgress : public TProgressReporter
{
public:
    void ShowProgress(const QString &, const QString &, int, int, int, const QString &) override { ++Reports; }
    void StepProgress(const QString &, int Pos) override
    {
        FPosition = Pos;
        ++Reports;
    }
    int Position() const override { return FPosition; }
    void HideProgress() override {}

    int Reports = 0;

private:
    int FPosition = 0;
};

// The shell's UPDATE: the characters of the typed numbers dropped, a leading 8 of a long number replaced by
// +7, "+" put before other long numbers, and the first matching rule on short ones. A number that would
// collide is left as it is (OR IGNORE), as the program leaves it.
QString ShellUpdate()
{
    const QString C = u"replace(replace(replace(replace(Phone, ' ', ''), '(', ''), ')', ''), '-', '')"_s;
    return u"UPDATE OR IGNORE Customers SET Phone = CASE"_s                            //
           u" WHEN length(%1) >= 8 AND %1 GLOB '8*' THEN '+7' || substr(%1, 2)"_s      //
           u" WHEN length(%1) >= 8 AND %1 NOT GLOB '+*' THEN '+' || %1"_s              //
           u" WHEN length(%1) <= 7 AND %1 GLOB '2*' THEN '+78122' || substr(%1, 2)"_s  //
           u" WHEN length(%1) <= 7 AND %1 GLOB '3*' THEN '+78123' || substr(%1, 2)"_s  //
           u" WHEN length(%1) <= 7 AND %1 GLOB '44*' THEN '+38044' || substr(%1, 3)"_s //
           u" ELSE %1 END;"_s.arg(C);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString FileName = Folder.filePath(u"Pelicast.db"_s);
    const QString ShellFileName = Folder.filePath(u"Shell.db"_s);
    const double FillTime = Milliseconds([&] {
        CreateContactDatabase(FileName, ContactCount);
        TypePhones(FileName);
    });
    if (!QFile::copy(FileName, ShellFileName))
        return 1;
    std::printf("%d contacts written: %.0f ms\n", ContactCount, FillTime);

    TPhoneCleaningOptions Options;
    Options.PhoneCode = u"7"_s;
    TPhoneRuleList Rules;
    Rules.SetRules({u"2;7 8122"_s, u"3;7 8123"_s, u"44;38 044"_s});
    Options.OldPhones = Rules.TickedPrefixes();
    Options.NewPhones = Rules.TickedReplacements();

    TPhoneCleaningResult Result;
    TCountingProgress Progress;
    double CleanTime = 0;
    {
        TDatabase Database;
        Database.Open(FileName);
        TContactGroups Groups(Database);
        Groups.LoadGroupTabs();
        std::atomic<bool> Stop = false;
        CleanTime = Milliseconds([&] { Result = RunPhoneCleaning(Groups.tblCustomers(), Options, Stop, &Progress); });
    }
    const double ShellTime = Shell(ShellFileName, ShellUpdate());

    QByteArray Different;
    Shell(FileName,
          u"ATTACH '"_s + ShellFileName +
              u"' AS Other; SELECT count(*) FROM Customers AS A JOIN Other.Customers AS B USING (ID) "
              u"WHERE A.Phone IS NOT B.Phone;"_s,
          &Different);
    std::printf("cleaned: %lld rows rewritten, %d duplicates left as they were, %d progress reports%s\n",
                static_cast<long long>(Result.Changed), Result.DuplicatesCount, Progress.Reports,
                Result.ErrorText.isEmpty() ? "" : "  (ERROR)");
    std::printf("numbers that differ from the shell's: %s%s\n\n", Different.constData(),
                Different == "0" ? "" : "  (DIFFERENT)");
    PrintRow("clean 1M phones, 2 options + 3 rules", CleanTime, ShellTime, 3.0, "<= 3x");
    return 0;
}
