#include "runs/CostCount.h"

#include "tests/compose/ComposeFixture.h"

#include <QDate>

#include <chrono>
#include <mutex>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A group with every kind of row the two counts tell apart: sent and delivered, sent and waiting, not
// delivered, handed over in a packet, never sent, black-listed (written another way than on the black list), without a
// phone, with a long Cyrillic name (two parts), a birthday, and a name with parentheses (a value that could form a
// placeholder); the last row far beyond the others' identifiers.
void FillGroup(TComposeStore &Store)
{
    const struct
    {
        const char *Phone;
        const char *Name;
        int Sent;
        int Delivered; // -1: Null
    } Rows[] = {
        {"+79000000001", "Анна", 1, 1},
        {"+79000000002", "Борис", 2, 0},
        {"+79000000003", "Вера", 1, -1},
        {"89000000004", "Глеб", 0, -1},
        {"", "Дарья", 0, -1},
        {"+79000000006", "Евгения-Александра Константиновна Преображенская", 0, -1},
        {"+79000000007", "((C)) (Жанна)", 0, -1},
        {"+79000000008", "Olga", 3, 1},
    };
    for (const auto &Row : Rows) {
        TComposeStore::TFields Fields{{u"Phone"_s, QString::fromUtf8(Row.Phone)},
                                      {u"FName"_s, QString::fromUtf8(Row.Name)},
                                      {u"LName"_s, u"Фамилия"_s},
                                      {u"Birthday"_s, QDate(1990, 5, 17)},
                                      {u"Sent"_s, Row.Sent}};
        if (Row.Delivered >= 0)
            Fields.append({u"Delivered"_s, qint64(Row.Delivered)});
        Store.AddContact(Fields);
    }
    // Handed over in a packet, its statistics not read yet.
    Store.AddContact({{u"Phone"_s, u"+79000000009"_s},
                      {u"FName"_s, u"Зоя"_s},
                      {u"Sent"_s, TDbValue()},
                      {u"SentDate"_s, QDate(2026, 12, 1)}});
    Store.AddNumberedContacts(40, u"Ира"_s, 100);
    Store.AddContact({{u"ID"_s, qint64(5'000'000'000)}, {u"Phone"_s, u"+79000009999"_s}, {u"FName"_s, u"Последний"_s}});
    Store.AddToBlackList(u"+79000000004"_s);
    Store.AddToBlackList(TComposeStore::NumberedPhone(103));
}

// What the views of the program count for the same group: the parts of a mailing and the outcome.
TCostCountResult CountThroughTheViews(TComposeStore &Store)
{
    TBlackListSet BlackList;
    TCostCountResult Expected;
    Expected.Parts = Store.Composer.GetSMSPartsCount(BlackList);
    Expected.Outcome = CountMailingOutcome(Store.Groups, BlackList);
    Expected.Rows = Store.Groups.tblCustomers().RecordCount();
    return Expected;
}

// The result of a count on a worker thread, waited for here.
struct TWorkerResult
{
    std::optional<TCostCountResult> Result;
    QString Error;
    int Calls = 0;
};

TWorkerResult CountOnAWorker(const TCostCountRequest &Request)
{
    std::mutex Mutex;
    std::condition_variable Ended;
    TWorkerResult Outcome;
    TCostCount Count(Request, [&](const std::optional<TCostCountResult> &Result, const QString &Error) {
        const std::lock_guard Guard(Mutex);
        Outcome.Result = Result;
        Outcome.Error = Error;
        ++Outcome.Calls;
        Ended.notify_one();
    });
    std::unique_lock Lock(Mutex);
    Ended.wait_for(Lock, std::chrono::seconds(60), [&] { return Outcome.Calls > 0; });
    return Outcome;
}

struct TCountCase
{
    const char *Name;
    const char *Template;
    bool Transliterate;
    const char *Filter; // an expression of the filter dialog; empty: none
};

class CostCountTest : public ::testing::TestWithParam<TCountCase>
{
};

// On its own connection and on a worker, the count gives what the program's views give, for templates made
// in one pass and through the view, with transliteration and with a filter.
TEST_P(CostCountTest, MatchesTheCountsOfTheViews)
{
    const TCountCase &Case = GetParam();
    TComposeStore Store(u"ключ"_s); // encrypted: the worker's connection needs the key
    FillGroup(Store);
    Store.Composer.SetTemplate(QString::fromUtf8(Case.Template));
    Store.Composer.SetTransliterateMessage(Case.Transliterate);
    if (*Case.Filter != 0)
        Store.Groups.ApplyFilter(QString(), QString::fromUtf8(Case.Filter), u"слова"_s);
    const TCostCountResult Expected = CountThroughTheViews(Store);
    ASSERT_GT(Expected.Parts, 0);

    const TCostCountRequest Request = TCostCountRequest::Of(Store.Composer);
    const std::atomic<bool> NotCancelled{false};
    EXPECT_EQ(TCostCount::Count(Store.Database, Request, NotCancelled), Expected);
    const TWorkerResult OnWorker = CountOnAWorker(Request);
    EXPECT_EQ(OnWorker.Calls, 1);
    EXPECT_TRUE(OnWorker.Error.isEmpty()) << OnWorker.Error.toStdString();
    EXPECT_EQ(OnWorker.Result, Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, CostCountTest,
    ::testing::Values(TCountCase{"OnePass", "((D)), приглашаем Вас на распродажу - скидки до 50%!", false, ""},
                      TCountCase{"DateAndTwoFields", "((C)) ((D)), с днем рождения ((B))!", false, ""},
                      TCountCase{"ParenthesisInTheText", "((D)), скидки (до 50%) только сегодня", false, ""},
                      TCountCase{"Transliterated", "((D)), привет!", true, ""},
                      TCountCase{"Filtered", "((D)), привет!", false, "Sent = 0"}),
    [](const ::testing::TestParamInfo<TCountCase> &Info) { return std::string(Info.param.Name); });

// No group open: nothing to count, and nothing fails.
TEST(CostCountEdgeTest, NoGroupCountsNothing)
{
    TComposeStore Store;
    TCostCountRequest Request = TCostCountRequest::Of(Store.Composer);
    Request.TableName.clear();
    const std::atomic<bool> NotCancelled{false};
    EXPECT_EQ(TCostCount::Count(Store.Database, Request, NotCancelled), TCostCountResult{});
}

// A count cancelled gives no result; one destroyed while it runs stops, tells its end once, without a
// result and without an error.
TEST(CostCountEdgeTest, CancelledCountGivesNoResult)
{
    TComposeStore Store;
    Store.AddNumberedContacts(60'000, u"Ира"_s);
    const TCostCountRequest Request = TCostCountRequest::Of(Store.Composer);
    const std::atomic<bool> Cancelled{true};
    EXPECT_EQ(TCostCount::Count(Store.Database, Request, Cancelled), std::nullopt);

    std::atomic<int> Calls = 0;
    std::atomic<bool> HadResult = false;
    std::atomic<bool> HadError = false;
    {
        TCostCount Count(Request, [&](const std::optional<TCostCountResult> &Result, const QString &Error) {
            ++Calls;
            HadResult = Result.has_value();
            HadError = !Error.isEmpty();
        });
    }
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(HadResult);
    EXPECT_FALSE(HadError);
}

// A database that cannot be opened is an error of the worker, not a crash.
TEST(CostCountEdgeTest, UnreadableDatabaseIsAnError)
{
    TComposeStore Store(u"ключ"_s);
    Store.AddNumberedContacts(3, u"Ира"_s);
    TCostCountRequest Request = TCostCountRequest::Of(Store.Composer);
    Request.Password = u"не тот"_s;
    const TWorkerResult OnWorker = CountOnAWorker(Request);
    EXPECT_EQ(OnWorker.Calls, 1);
    EXPECT_FALSE(OnWorker.Result.has_value());
    EXPECT_FALSE(OnWorker.Error.isEmpty());
}

} // namespace
