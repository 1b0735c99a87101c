#include "runs/CostCount.h"

#include "compose/MessageComposer.h"
#include "compose/TemplateExpander.h"
#include "core/MessageText.h"
#include "core/Phone.h"
#include "store/BlackListSet.h"
#include "store/TableView.h"

#include <QHash>
#include <QVarLengthArray>

#include <exception>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

TCostCountRequest TCostCountRequest::Of(TMessageComposer &Composer)
{
    TCostCountRequest Request;
    TContactGroups &Groups = Composer.Groups();
    const TTableView &View = Groups.tblCustomers();
    Request.FileName = View.Database().FileName();
    Request.Password = View.Database().Password();
    if (View.IsOpen()) {
        Request.TableName = View.TableName();
        Request.DeliveredString = View.HasDeliveredString();
        Request.FilterCondition = View.FilterCondition();
        Request.FilterParams = View.FilterParams();
    }
    Request.Columns = Groups.Columns();
    Request.Template = Composer.Template();
    Request.TransliterateMessage = Composer.TransliterateMessage();
    Request.CountryCode = DefaultCountryCode();
    return Request;
}

bool TCostCountRequest::SameRows(const TCostCountRequest &Other) const
{
    return FileName == Other.FileName && TableName == Other.TableName && FilterCondition == Other.FilterCondition &&
           FilterParams == Other.FilterParams && CountryCode == Other.CountryCode;
}

namespace {

// One walk over the rows passing the filter: each row is counted into the outcome, and the parts of its
// message into the sum unless it has no phone or is black-listed.
class TCountWalk
{
public:
    // The rows with FromId <= ID < ToId.
    TCountWalk(TDatabase &Database, const TCostCountRequest &Request, const std::atomic<bool> &Cancelled, qint64 FromId,
               qint64 ToId)
        : FDatabase(Database)
        , FRequest(Request)
        , FCancelled(Cancelled)
        , FFromId(FromId)
        , FToId(ToId)
        , FView(Database, Request.TableName)
    {
    }

    std::optional<TCostCountResult> Run()
    {
        FBlackList.LoadBlackList(FDatabase);
        // Unfiltered, the view counts its rows and reads no identifiers: cheap to open. It gives the template
        // its fields and makes the few messages that need the view.
        FView.SetDeliveredString(FRequest.DeliveredString);
        FView.Open();
        const TTemplateExpander Expander(FRequest.Columns, FView, FRequest.Template, FRequest.TransliterateMessage);
        const bool Done = Expander.FillsInOnePass() ? ReadByWindows(Expander) : WalkTheView(Expander);
        if (!Done)
            return std::nullopt;
        return FResult;
    }

private:
    // How a row was sent, as the outcome tells it apart.
    enum TSentKind : qint64
    {
        NotSentYet = 0,
        Waiting = 1, // sent, its delivery not known; or handed over in a packet whose statistics are not read
        Delivered = 2,
        NotDelivered = 3
    };

    static TSentKind SentKind(const TDbValue &Sent, const TDbValue &Delivered, bool HasSentDate)
    {
        if (Sent.IsNull() && HasSentDate)
            return Waiting;
        if (Sent.IsNull() || Sent.ToInteger() <= 0)
            return NotSentYet;
        if (Delivered.IsNull())
            return Waiting;
        return Delivered.ToInteger() != 0 ? TSentKind::Delivered : NotDelivered;
    }

    // SentKind worked out by the engine, which spares converting three values of every row.
    QString SentKindSql() const
    {
        const QString Sent = OptionalColumn(u"Sent"_s);
        const QString Delivered = OptionalColumn(u"Delivered"_s);
        return u"CASE WHEN "_s + Sent + u" IS NULL AND "_s + OptionalColumn(u"SentDate"_s) +
               u" IS NOT NULL THEN 1 WHEN "_s + Sent + u" > 0 THEN (CASE WHEN "_s + Delivered +
               u" IS NULL THEN 1 WHEN "_s + Delivered + u" <> 0 THEN 2 ELSE 3 END) ELSE 0 END"_s;
    }

    // The row's outcome; true when its message is to be counted.
    bool CountRow(const QString &StoredPhone, qint64 Kind)
    {
        ++FResult.Rows;
        const QString Phone = NormalizePhone(StoredPhone, FRequest.CountryCode);
        const bool BlackListed = FBlackList.IsBlackListed(Phone);
        TMailingOutcome &Outcome = FResult.Outcome;
        switch (Kind) {
        case Waiting:
            ++Outcome.Waiting;
            break;
        case Delivered:
            ++Outcome.Delivered;
            break;
        case NotDelivered:
            ++Outcome.NotDelivered;
            break;
        default:
            ++(BlackListed ? Outcome.BlackListed : Outcome.NotSent);
            break;
        }
        return !Phone.isEmpty() && !BlackListed;
    }

    void AddParts(const QString &Message) { FResult.Parts += CountSmsParts(NormalizeMessageText(Message, false)); }

    void AddPartsOf(const TTemplateExpander &Expander, const TTemplateExpander::TRowValues &Row)
    {
        if (const auto Kept = FPartsOf.constFind(Row.Values); Kept != FPartsOf.constEnd()) {
            FResult.Parts += *Kept;
            return;
        }
        const int Parts = CountSmsParts(NormalizeMessageText(Expander.MessageOf(Row), false));
        if (FPartsOf.size() < MaxPartsKept)
            FPartsOf.insert(Row.Values, Parts);
        FResult.Parts += Parts;
    }

    QString OptionalColumn(const QString &Name) const { return FView.Column(Name) ? QuoteIdentifier(Name) : u"NULL"_s; }

    // The rows read by a query of this connection, window after window of identifiers: a window costs the
    // same whether the filter lets many of its rows through or few.
    bool ReadByWindows(const TTemplateExpander &Expander)
    {
        const QString Table = QuoteIdentifier(FRequest.TableName);
        const QStringList Columns = Expander.PlaceholderColumns();
        QString Sql = u"SELECT ID, "_s + OptionalColumn(u"Phone"_s) + u", "_s + SentKindSql();
        for (const QString &Column : Columns)
            Sql += u", "_s + QuoteIdentifier(Column);
        Sql += u" FROM "_s + Table + u" WHERE ID >= :CountFrom AND ID < :CountTo"_s;
        if (!FRequest.FilterCondition.isEmpty())
            Sql += u" AND ("_s + FRequest.FilterCondition + u")"_s;
        Sql += u" ORDER BY ID"_s;
        std::vector<bool> IsDate;
        for (qsizetype C = 0; C < Columns.size(); ++C)
            IsDate.push_back(Expander.PlaceholderIsDate(C));
        constexpr int FirstValue = 3;

        TDbStatement Window(FDatabase, Sql, false);
        TDbStatement NextId(FDatabase, u"SELECT min(ID) FROM "_s + Table + u" WHERE ID >= :CountFrom"_s, false);
        std::vector<qint64> ViewRows; // rows whose message needs the view (a value with a parenthesis)
        TDbValue From = FDatabase.QueryValue(u"SELECT min(ID) FROM "_s + Table + u" WHERE ID >= :CountFrom"_s,
                                             {{u":CountFrom"_s, FFromId}});
        while (!From.IsNull() && From.ToInt64() < FToId) {
            if (FCancelled)
                return false;
            const qint64 To =
                From.ToInt64() < FToId - TCostCount::WindowIds ? From.ToInt64() + TCostCount::WindowIds : FToId;
            Window.Bind(FRequest.FilterParams);
            Window.Bind(u":CountFrom"_s, From);
            Window.Bind(u":CountTo"_s, To);
            {
                const TDbConnectionLock Lock(FDatabase);
                while (Window.Step()) {
                    if (!CountRow(Window.ColumnValue(1).ToString(), Window.ColumnInt64(2)))
                        continue;
                    TTemplateExpander::TRowValues Row;
                    for (int C = 0; C < int(Columns.size()); ++C) {
                        try {
                            Row.Values.append(
                                ContactValueText(Window.ColumnValue(C + FirstValue), IsDate[std::size_t(C)]));
                        } catch (const Exception &) {
                            Row.Values.append(QString()); // as the view gives a value that cannot be read
                        }
                    }
                    if (TTemplateExpander::ValuesComplete(Row))
                        AddPartsOf(Expander, Row);
                    else
                        ViewRows.push_back(Window.ColumnInt64(0));
                }
            }
            Window.Reset();
            // The next window starts at the next row there is, however far the identifiers jump.
            NextId.Bind(u":CountFrom"_s, To);
            From = NextId.Query().Rows.front().front();
            NextId.Reset();
        }
        for (const qint64 Id : ViewRows) {
            if (FCancelled)
                return false;
            if (FView.Locate(u"ID"_s, Id))
                AddParts(Expander.Message());
        }
        return true;
    }

    // A template with a parenthesis of its own: every message is made through the view, filtered as the
    // group is.
    bool WalkTheView(const TTemplateExpander &Expander)
    {
        QString Condition = u"ID >= :CountFrom AND ID < :CountTo"_s;
        TDbParams Params = FRequest.FilterParams;
        Params.emplace_back(u":CountFrom"_s, FFromId);
        Params.emplace_back(u":CountTo"_s, FToId);
        if (!FRequest.FilterCondition.isEmpty())
            Condition += u" AND ("_s + FRequest.FilterCondition + u")"_s;
        FView.SetFilter(Condition, Params);
        FView.ReadAllIds();
        const int PhoneField = FView.FieldIndex(u"Phone"_s);
        const int SentField = FView.FieldIndex(u"Sent"_s);
        const int DeliveredField = FView.FieldIndex(u"Delivered"_s);
        const int SentDateField = FView.FieldIndex(u"SentDate"_s);
        const auto ValueOf = [this](int Field) { return Field < 0 ? TDbValue() : FView.ValueAt(Field); };
        qint64 Walked = 0;
        for (FView.First(); !FView.Eof(); FView.Next()) {
            if (++Walked % TCostCount::WindowIds == 0 && FCancelled)
                return false;
            if (CountRow(ValueOf(PhoneField).ToString(),
                         SentKind(ValueOf(SentField), ValueOf(DeliveredField), !ValueOf(SentDateField).IsNull())))
                AddParts(Expander.Message());
        }
        return !FCancelled;
    }

    TDatabase &FDatabase;
    const TCostCountRequest &FRequest;
    const std::atomic<bool> &FCancelled;
    const qint64 FFromId;
    const qint64 FToId;
    TTableView FView;
    TBlackListSet FBlackList;
    TCostCountResult FResult;
    // The parts of the messages made so far, by the values they were made of: in a group the same names
    // come again and again, and equal values make equal messages.
    QHash<QVarLengthArray<QString, 4>, int> FPartsOf;
    static constexpr qsizetype MaxPartsKept = 65536;
};

} // namespace

std::optional<TCostCountResult> TCostCount::Count(TDatabase &Database, const TCostCountRequest &Request,
                                                  const std::atomic<bool> &Cancelled)
{
    if (Request.TableName.isEmpty())
        return TCostCountResult{};
    return TCountWalk(Database, Request, Cancelled, std::numeric_limits<qint64>::min(),
                      std::numeric_limits<qint64>::max())
        .Run();
}

std::optional<TCostCountResult> TCostCount::CountInHalves(const TCostCountRequest &Request,
                                                          const std::atomic<bool> &Cancelled)
{
    if (Request.TableName.isEmpty())
        return TCostCountResult{};
    TDatabase Database;
    Database.Open(Request.FileName, Request.Password);
    const TDbRows Bounds = Database.Query(u"SELECT min(ID), max(ID) FROM "_s + QuoteIdentifier(Request.TableName));
    const TDbValue &Min = Bounds.Rows.front()[0];
    const TDbValue &Max = Bounds.Rows.front()[1];
    if (Min.IsNull() || Max.ToInt64() - Min.ToInt64() < 2 * WindowIds)
        return Count(Database, Request, Cancelled);
    // Two connections at once, each reading half of the identifiers: on two cores the count takes about
    // half the time.
    const qint64 Middle = Min.ToInt64() + (Max.ToInt64() - Min.ToInt64()) / 2;
    std::optional<TCostCountResult> First;
    std::exception_ptr FirstFailure;
    std::thread Helper([&] {
        try {
            TDatabase Second;
            Second.Open(Request.FileName, Request.Password);
            First = TCountWalk(Second, Request, Cancelled, std::numeric_limits<qint64>::min(), Middle).Run();
        } catch (...) {
            FirstFailure = std::current_exception();
        }
    });
    std::optional<TCostCountResult> Last;
    try {
        Last = TCountWalk(Database, Request, Cancelled, Middle, std::numeric_limits<qint64>::max()).Run();
    } catch (...) {
        Helper.join();
        throw;
    }
    Helper.join();
    if (FirstFailure)
        std::rethrow_exception(FirstFailure);
    if (!First || !Last)
        return std::nullopt;
    TCostCountResult Sum;
    Sum.Rows = First->Rows + Last->Rows;
    Sum.Parts = First->Parts + Last->Parts;
    const TMailingOutcome &A = First->Outcome;
    const TMailingOutcome &B = Last->Outcome;
    Sum.Outcome = {A.Delivered + B.Delivered, A.Waiting + B.Waiting, A.NotDelivered + B.NotDelivered,
                   A.NotSent + B.NotSent, A.BlackListed + B.BlackListed};
    return Sum;
}

TCostCount::TCostCount(TCostCountRequest Request, TDone Done)
    : FWorker([this, Request = std::move(Request), Done = std::move(Done)] { Work(Request, Done); })
{
}

TCostCount::~TCostCount()
{
    Cancel();
    FWorker.join();
}

void TCostCount::Work(const TCostCountRequest &Request, const TDone &Done)
{
    std::optional<TCostCountResult> Result;
    QString Error;
    try {
        if (!FCancelled)
            Result = CountInHalves(Request, FCancelled);
    } catch (const Exception &Failure) {
        Error = Failure.Message();
    } catch (const std::exception &Failure) {
        Error = QString::fromLocal8Bit(Failure.what());
    }
    if (FCancelled)
        Result.reset();
    Done(Result, Error);
}
