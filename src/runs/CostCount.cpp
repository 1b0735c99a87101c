#include "runs/CostCount.h"

#include "compose/MessageComposer.h"
#include "compose/TemplateExpander.h"
#include "core/MessageText.h"
#include "core/Phone.h"
#include "store/BlackListSet.h"
#include "store/TableView.h"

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
    TCountWalk(TDatabase &Database, const TCostCountRequest &Request, const std::atomic<bool> &Cancelled)
        : FDatabase(Database)
        , FRequest(Request)
        , FCancelled(Cancelled)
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
    // The row's outcome; true when its message is to be counted.
    bool CountRow(const QString &StoredPhone, const TDbValue &Sent, const TDbValue &Delivered, const TDbValue &SentDate)
    {
        ++FResult.Rows;
        const QString Phone = NormalizePhone(StoredPhone, FRequest.CountryCode);
        const bool BlackListed = FBlackList.IsBlackListed(Phone);
        TMailingOutcome &Outcome = FResult.Outcome;
        if (Sent.IsNull() && !SentDate.IsNull()) {
            // Handed over in a packet; the operator's statistics have not been read yet.
            ++Outcome.Waiting;
        } else if (!Sent.IsNull() && Sent.ToInteger() > 0) {
            if (Delivered.IsNull())
                ++Outcome.Waiting;
            else if (Delivered.ToInteger() != 0)
                ++Outcome.Delivered;
            else
                ++Outcome.NotDelivered;
        } else if (BlackListed) {
            ++Outcome.BlackListed;
        } else {
            ++Outcome.NotSent;
        }
        return !Phone.isEmpty() && !BlackListed;
    }

    void AddParts(const QString &Message) { FResult.Parts += CountSmsParts(NormalizeMessageText(Message, false)); }

    QString OptionalColumn(const QString &Name) const { return FView.Column(Name) ? QuoteIdentifier(Name) : u"NULL"_s; }

    // The rows read by a query of this connection, window after window of identifiers: a window costs the
    // same whether the filter lets many of its rows through or few.
    bool ReadByWindows(const TTemplateExpander &Expander)
    {
        const QString Table = QuoteIdentifier(FRequest.TableName);
        const QStringList Columns = Expander.PlaceholderColumns();
        QString Sql = u"SELECT ID, "_s + OptionalColumn(u"Phone"_s) + u", "_s + OptionalColumn(u"Sent"_s) + u", "_s +
                      OptionalColumn(u"Delivered"_s) + u", "_s + OptionalColumn(u"SentDate"_s);
        for (const QString &Column : Columns)
            Sql += u", "_s + QuoteIdentifier(Column);
        Sql += u" FROM "_s + Table + u" WHERE ID >= :CountFrom AND ID < :CountTo"_s;
        if (!FRequest.FilterCondition.isEmpty())
            Sql += u" AND ("_s + FRequest.FilterCondition + u")"_s;
        Sql += u" ORDER BY ID"_s;
        std::vector<bool> IsDate;
        for (qsizetype C = 0; C < Columns.size(); ++C)
            IsDate.push_back(Expander.PlaceholderIsDate(C));
        constexpr int FirstValue = 5;

        TDbStatement Window(FDatabase, Sql, false);
        TDbStatement NextId(FDatabase, u"SELECT min(ID) FROM "_s + Table + u" WHERE ID >= :CountFrom"_s, false);
        std::vector<qint64> ViewRows; // rows whose message needs the view (a value with a parenthesis)
        TDbValue From = FDatabase.QueryValue(u"SELECT min(ID) FROM "_s + Table);
        while (!From.IsNull()) {
            if (FCancelled)
                return false;
            const qint64 To = From.ToInt64() + TCostCount::WindowIds;
            Window.Bind(FRequest.FilterParams);
            Window.Bind(u":CountFrom"_s, From);
            Window.Bind(u":CountTo"_s, To);
            {
                const TDbConnectionLock Lock(FDatabase);
                while (Window.Step()) {
                    if (!CountRow(Window.ColumnValue(1).ToString(), Window.ColumnValue(2), Window.ColumnValue(3),
                                  Window.ColumnValue(4)))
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
                        AddParts(Expander.MessageOf(Row));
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
        if (!FRequest.FilterCondition.isEmpty())
            FView.SetFilter(FRequest.FilterCondition, FRequest.FilterParams);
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
            if (CountRow(ValueOf(PhoneField).ToString(), ValueOf(SentField), ValueOf(DeliveredField),
                         ValueOf(SentDateField)))
                AddParts(Expander.Message());
        }
        return !FCancelled;
    }

    TDatabase &FDatabase;
    const TCostCountRequest &FRequest;
    const std::atomic<bool> &FCancelled;
    TTableView FView;
    TBlackListSet FBlackList;
    TCostCountResult FResult;
};

} // namespace

std::optional<TCostCountResult> TCostCount::Count(TDatabase &Database, const TCostCountRequest &Request,
                                                  const std::atomic<bool> &Cancelled)
{
    if (Request.TableName.isEmpty())
        return TCostCountResult{};
    return TCountWalk(Database, Request, Cancelled).Run();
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
        if (!FCancelled) {
            TDatabase Database;
            Database.Open(Request.FileName, Request.Password);
            Result = Count(Database, Request, FCancelled);
        }
    } catch (const Exception &Failure) {
        Error = Failure.Message();
    } catch (const std::exception &Failure) {
        Error = QString::fromLocal8Bit(Failure.what());
    }
    if (FCancelled)
        Result.reset();
    Done(Result, Error);
}
