/*
 * Builds the texts and counts of the message and send pages from the composer's template and the
 * processing view of the contact groups. Every expansion goes through PrepareTemplate, which binds
 * the template to the current columns, the processing view and the transliteration flag.
 * GetSMSPartsCount sums the parts of each message whose phone normalises to something not
 * black-listed. It does this either on two database connections split at a middle ID or through a
 * row pipeline over the view. ComputeSendCost keeps the count and the part price in FSMSPartsCount
 * and FSMSPartPrice for later reads.
 */
#include "compose/MessageComposer.h"

#include "compose/Rounding.h"
#include "compose/RowPipeline.h"
#include "core/MessageText.h"
#include "core/Phone.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"
#include "core/StringUtils.h"

#include <exception>
#include <limits>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

TMessageComposer::TMessageComposer(TContactGroups &Groups)
    : FGroups(Groups)
    , FTemplate(SettingsKeys::DefaultTemplate())
{
}

TTemplateExpander TMessageComposer::PrepareTemplate(const QString &Template) const
{
    return TTemplateExpander(FGroups.Columns(), FGroups.tblCustomers(), Template, FTransliterateMessage);
}

void TMessageComposer::ExpandTemplate(const QString &Template, QString &Message, QString &FixedText,
                                      bool &HasFields) const
{
    const TTemplateExpander Expander = PrepareTemplate(Template);
    Message = Expander.Message();
    FixedText = Expander.FixedText();
    HasFields = Expander.HasFields();
}

QString TMessageComposer::ExpandTemplate(const QString &Template) const
{
    return PrepareTemplate(Template).Message();
}

TMessageExample TMessageComposer::UpdateMessageExample(qint64 GridCurrentId)
{
    TTableView &View = FGroups.tblCustomers();
    // The view is moved to the grid's row before expanding, so the example is built from that
    // contact.
    if (View.IsOpen())
        View.Locate(u"ID"_s, GridCurrentId);
    QString Message;
    QString FixedText;
    bool HasFields = false;
    ExpandTemplate(FTemplate, Message, FixedText, HasFields);

    TMessageExample Example;
    Example.ExampleText = Message;
    // The comment shows only when placeholders were filled and the result is not empty.
    Example.CommentVisible = HasFields && !Message.isEmpty();
    Example.CounterText = CounterText(FixedText, HasFields);
    Example.FixedText = FixedText;
    // Any change shows the count link again and hides an earlier total, which the new template or
    // contact may have made wrong.
    Example.CountLinkVisible = true;
    Example.CountTotalVisible = false;
    return Example;
}

QString TMessageComposer::CounterText(const QString &FixedText, bool HasFields)
{
    // Only the fixed text is counted, so with placeholders every real message is at least this
    // long, hence the "не менее" form.
    const QString Fixed = NormalizeMessageText(FixedText, false);
    return FormatText(HasFields ? Translate("Символов: не менее %s, частей: не менее %s")
                                : Translate("Символов: %s, частей: %s"),
                      {QString::number(Fixed.size()), QString::number(CountSmsParts(Fixed))});
}

namespace {

// Groups from this size on are counted by two connections at once, each reading half of the rows.
constexpr qsizetype ParallelCountRows = 100000;

// The result of one ID range: the parts of the rows filled straight from the query, and the IDs of
// rows left for the view.
struct TRangeParts
{
    qint64 Sum = 0;
    std::vector<qint64> ViewRows; // rows whose message needs the view (a value with a parenthesis)
};

// The parts of the rows with From <= ID < To that pass the filter, read by a query of this connection.
TRangeParts CountRangeParts(TDatabase &Database, const TTableView &View, const TTemplateExpander &Expander,
                            const TBlackListSet &BlackList, const QString &CountryCode, qint64 From, qint64 To)
{
    // Only ID, Phone and the placeholder columns are selected, so placeholder C is read from
    // statement column C + 2.
    const QStringList Columns = Expander.PlaceholderColumns();
    QString Sql = u"SELECT ID, Phone"_s;
    for (const QString &Column : Columns)
        Sql += u", "_s + QuoteIdentifier(Column);
    // The range is half-open, so the two calls split at Middle share no row and miss none.
    Sql += u" FROM "_s + QuoteIdentifier(View.TableName()) + u" WHERE ID >= :PartsFrom AND ID < :PartsTo"_s;
    // The view's own filter condition and parameters are used, so the same rows pass as when the
    // view is walked.
    if (View.IsFiltered())
        Sql += u" AND ("_s + View.FilterCondition() + u")"_s;
    TDbStatement Statement(Database, Sql + u" ORDER BY ID"_s, false);
    Statement.Bind(View.FilterParams());
    Statement.Bind(u":PartsFrom"_s, From);
    Statement.Bind(u":PartsTo"_s, To);
    std::vector<bool> IsDate;
    for (qsizetype C = 0; C < Columns.size(); ++C)
        IsDate.push_back(Expander.PlaceholderIsDate(C));
    TRangeParts Result;
    // Held until return, covering every Step and column read of this connection.
    const TDbConnectionLock Lock(Database);
    while (Statement.Step()) {
        const QString Phone = NormalizePhone(Statement.ColumnValue(1).ToString(), CountryCode);
        // The same skip rule as the pipeline path, so both paths count the same rows.
        if (Phone.isEmpty() || BlackList.IsBlackListed(Phone))
            continue;
        TTemplateExpander::TRowValues Row;
        for (int C = 0; C < int(Columns.size()); ++C) {
            try {
                Row.Values.append(ContactValueText(Statement.ColumnValue(C + 2), IsDate[std::size_t(C)]));
            } catch (const Exception &) {
                // An empty value keeps one value per column, so the row still lines up with the
                // placeholders.
                Row.Values.append(QString()); // as the view gives a value that cannot be read
            }
        }
        // Rows that ValuesComplete rejects are only noted by ID here and counted through the view
        // after both ranges finish.
        if (!TTemplateExpander::ValuesComplete(Row)) {
            Result.ViewRows.push_back(Statement.ColumnInt64(0));
            continue;
        }
        Result.Sum += CountSmsParts(NormalizeMessageText(Expander.MessageOf(Row), false));
    }
    return Result;
}

} // namespace

int TMessageComposer::GetSMSPartsCount(TBlackListSet &BlackList)
{
    TTableView &View = FGroups.tblCustomers();
    if (!View.IsOpen())
        return 0;
    // The view and the black list are both reloaded, so the count uses the data as it is now.
    View.Refresh();
    BlackList.LoadBlackList(View.Database());
    const TTemplateExpander Expander = PrepareTemplate(FTemplate);
    const QString CountryCode = DefaultCountryCode();
    // The two-connection count is tried only from 100000 rows, when FillsInOnePass holds and no
    // transaction is open; a group of 99999 rows always uses the pipeline. A nullopt from
    // CountInParallel falls through to the pipeline as well.
    if (View.RecordCount() >= ParallelCountRows && Expander.FillsInOnePass() && !View.Database().InTransaction()) {
        if (const std::optional<qint64> Sum = CountInParallel(Expander, BlackList, CountryCode))
            return int(*Sum);
    }
    const int PhoneField = View.FieldIndex(u"Phone"_s);
    // The rows are read here and the messages made and counted on a second thread.
    struct TRow
    {
        QString Phone;
        TTemplateExpander::TRowValues Message;
    };
    int Sum = 0;
    // This callback is the only writer of Sum, which is returned after Pipeline.Finish().
    TRowPipeline<TRow> Pipeline([&](const TRow &Row) {
        const QString Phone = NormalizePhone(Row.Phone, CountryCode);
        if (Phone.isEmpty() || BlackList.IsBlackListed(Phone))
            return;
        Sum += CountSmsParts(NormalizeMessageText(Expander.MessageOf(Row.Message), false));
    });
    View.ReadAllIds();
    for (View.First(); !View.Eof(); View.Next())
        Pipeline.Add({View.ValueAt(PhoneField).ToString(), Expander.ReadRow()});
    Pipeline.Finish();
    return Sum;
}

std::optional<qint64> TMessageComposer::CountInParallel(const TTemplateExpander &Expander,
                                                        const TBlackListSet &BlackList, const QString &CountryCode)
{
    TTableView &View = FGroups.tblCustomers();
    TDatabase &Database = View.Database();
    // A second connection reads the first half of the rows while this one reads the second half.
    TDatabase Second;
    try {
        Second.Open(Database.FileName(), Database.Password());
    } catch (const Exception &) {
        // If the second connection cannot be opened, nullopt sends GetSMSPartsCount to the
        // single-connection pipeline.
        return std::nullopt; // counted on one connection instead
    }
    View.ReadAllIds();
    // Whatever order IdAt follows, the ranges below Middle and from Middle up together cover every
    // ID once; only the balance of the halves depends on it. With 200000 rows, Middle is the ID at
    // index 100000.
    const qint64 Middle = View.IdAt(View.RecordCount() / 2);
    TRangeParts First;
    std::exception_ptr FirstFailure;
    // The worker reads only through Second and this thread only through Database, so each
    // connection serves one thread.
    std::thread Worker([&] {
        try {
            First = CountRangeParts(Second, View, Expander, BlackList, CountryCode, std::numeric_limits<qint64>::min(),
                                    Middle);
        } catch (...) {
            // The exception is kept and rethrown after the join, because one escaping a
            // std::thread function calls std::terminate.
            FirstFailure = std::current_exception();
        }
    });
    TRangeParts Last;
    try {
        Last = CountRangeParts(Database, View, Expander, BlackList, CountryCode, Middle,
                               std::numeric_limits<qint64>::max());
    } catch (...) {
        // Joined before rethrowing, because destroying a joinable std::thread calls std::terminate
        // and the worker still refers to locals here.
        Worker.join();
        throw;
    }
    Worker.join();
    // A failure on this thread takes precedence; the worker's failure is rethrown only when this
    // side succeeded.
    if (FirstFailure)
        std::rethrow_exception(FirstFailure);
    qint64 Sum = First.Sum + Last.Sum;
    // The few rows whose values might make a placeholder of another column go through the view.
    for (const std::vector<qint64> *Rows : {&First.ViewRows, &Last.ViewRows})
        for (const qint64 Id : *Rows)
            if (View.Locate(u"ID"_s, Id))
                Sum += CountSmsParts(NormalizeMessageText(Expander.Message(), false));
    View.Last();
    return Sum;
}

QString TMessageComposer::lblCountSMSClick(TBlackListSet &BlackList)
{
    return CountSMSText(GetSMSPartsCount(BlackList));
}

QString TMessageComposer::CountSMSText(int Count)
{
    return FormatText(Translate("СМС к отправке: %s"), {QString::number(Count)});
}

Currency TMessageComposer::GetSMSPartPrice(TSender &Sender, const TSMSGatewayProperties &Properties)
{
    // Only std::exception is caught, so NotAvailable covers failures of both Initialize and
    // GetTariff; other exception types propagate.
    Currency Result = Currency::NotAvailable();
    try {
        Sender.Initialize(Properties);
        Result = Sender.GetTariff();
    } catch (const std::exception &) {
        Result = Currency::NotAvailable();
    }
    try {
        // Finalize is attempted even after a failed Initialize.
        Sender.Finalize();
    } catch (const std::exception &) {
        // The price is known or not; a failing finalisation changes neither.
    }
    return Result;
}

TPageHeading TMessageComposer::MessagePageHeading()
{
    return {Translate("Ввод сообщения"),
            Translate("Наберите текст сообщения, используя выражения ((B)), ((C)), ((D)) и так далее.")};
}

TSendPage TMessageComposer::tabSMSGatewaySendMessagesShow(TMessagePreview &Preview, TBlackListSet &BlackList,
                                                          const TPartPriceSource &GetPartPrice,
                                                          bool PacketSendingSupported, const QString &SenderAddress)
{
    TSendPage Page;
    Page.Header = SendPageHeader(SenderAddress);
    Preview.SetMessagePreviewPageNo(0);
    Page.Preview = Preview.ShowPreviewPage();
    Page.Cost = ComputeSendCost(BlackList, GetPartPrice, PacketSendingSupported);
    return Page;
}

TSendPageHeader TMessageComposer::SendPageHeader(const QString &SenderAddress)
{
    TSendPageHeader Header;
    Header.Page = {Translate("Проверка и рассылка сообщений"),
                   Translate("Проверьте, все ли в порядке.") + u"\r\n"_s +
                       Translate("Если все правильно, нажмите кнопку \"Разослать\", чтобы начать рассылку.")};
    const int Tab = FGroups.CurrentIndex();
    // A current index outside the tab list gives an empty group name.
    const QString GroupName = Tab >= 0 && Tab < FGroups.Tabs().size() ? FGroups.Tabs().at(Tab) : QString();
    Header.GroupLine = Translate("Группа: %1").arg(GroupName);
    TTableView &Grid = FGroups.tblCustomersGrid();
    // FilterLine stays empty unless the grid is open and filtered.
    if (Grid.IsOpen() && Grid.IsFiltered())
        Header.FilterLine = FGroups.Filter().StatusText();
    const TTableView &View = FGroups.tblCustomers();
    // Counts the rows of the view, black-listed or not, rather than SMS parts.
    Header.ContactCount = View.IsOpen() ? View.RecordCount() : 0;
    Header.ContactsLine = Translate("Контактов: %1").arg(Header.ContactCount);
    Header.SenderLine = Translate("От кого: %1").arg(SenderAddress);
    // Sending depends on the grid's rows, while the counts above come from the processing view.
    Header.SendEnabled = Grid.IsOpen() && !Grid.IsEmpty();
    return Header;
}

TSendCost TMessageComposer::ComputeSendCost(TBlackListSet &BlackList, const TPartPriceSource &GetPartPrice,
                                            bool PacketSendingSupported)
{
    FSMSPartsCount = GetSMSPartsCount(BlackList);
    // A null GetPartPrice gives NotAvailable, which selects the tariff form of the cost line.
    FSMSPartPrice = GetPartPrice ? GetPartPrice() : Currency::NotAvailable();
    TSendCost Cost;
    Cost.PartsCount = FSMSPartsCount;
    Cost.PartPrice = FSMSPartPrice;
    Cost.CostText = CostText(FSMSPartsCount, FSMSPartPrice);
    const TTableView &View = FGroups.tblCustomers();
    // The time line gets the view's rows, not the part count.
    Cost.TimeText = TimeText(PacketSendingSupported, View.IsOpen() ? View.RecordCount() : 0);
    return Cost;
}

QString TMessageComposer::CostText(int PartsCount, Currency Price)
{
    // With a known price, for example 120 parts at 2, the line shows Price * 120 = 240 and "120
    // СМС x 2".
    if (Price >= Currency())
        return FormatText(Translate("После отправки сообщений с баланса будет списано: %s руб. (%s СМС x %s руб.)"),
                          {(Price * PartsCount).ToMoneyText(), QString::number(PartsCount), Price.ToMoneyText()});
    return FormatText(Translate("После отправки сообщений с баланса будет списано: %s СМС по тарифу"),
                      {QString::number(PartsCount)});
}

QString TMessageComposer::TimeText(bool PacketSendingSupported, qint64 Rows)
{
    if (!PacketSendingSupported || Rows < 1)
        return {};
    const qint64 Minutes = PacketSendingMinutes(Rows);
    // A packet of ten minutes or less gets no line; eleven minutes shows it.
    if (Minutes <= 10)
        return {};
    return FormatText(Translate("Хотя пакет сообщений будет передан быстро, отправка сообщений займет примерно %s "
                                "мин с момента окончания передачи пакета."),
                      {QString::number(Minutes)});
}

QString TMessageComposer::ExampleCommentText()
{
    return Translate("Для примера сообщения используются данные текущего клиента.");
}

QString TMessageComposer::CountLinkText()
{
    return Translate("Подсчитать общее количество СМС к отправке");
}

QString TMessageComposer::PartsCountCommentText()
{
    return Translate("Длина одного СМС - 70 кириллических символов или 160 латинских.\r\nБолее длинные сообщения "
                     "будут разбиты на несколько частей, каждая часть оплачивается как отдельное СМС. Длина одной "
                     "части для кириллических СМС - 67 символов, для латинских - 153. Если сообщение формируется "
                     "по шаблону, то длина каждого сообщения может быть разной.");
}

QString TMessageComposer::TransliterateCaption()
{
    return Translate("Транслитерация\r\n(переписать латиницей, чтобы больше символов влезло в одно СМС)");
}
