/*
 * Buffers added rows and writes each full buffer with one prepared multi-row INSERT, and a partial
 * buffer at Flush with a single-row INSERT. Add stores each row's cells, with texts kept as UTF-8.
 * WriteBatch binds and steps the batch; on a constraint failure it hands the same buffered rows to
 * WriteOneByOne, which reports each row's outcome and tag through FReport. The destructor only
 * finalises FBatch, so rows still buffered are written only if Flush is called.
 */
#include "store/BulkInsert.h"

#include "store/DatabaseError.h"
#include "store/TableDefinition.h"

#include <QStringEncoder>

#include <algorithm>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rows per statement: enough to spread the cost of running a statement over many rows, few enough that a
// refused statement is replayed quickly.
constexpr qsizetype RowsPerStatement = 64;

// Builds "(?N, ?N+1, ...)" for one row, with numbered parameters starting at FirstParameter; e.g.
// Columns 3 and FirstParameter 4 give "(?4, ?5, ?6)".
QString RowPlaceholders(qsizetype Columns, qsizetype FirstParameter)
{
    QString Row = u"("_s;
    for (qsizetype C = 0; C < Columns; ++C) {
        if (C > 0)
            Row += u", "_s;
        Row += u'?' + QString::number(FirstParameter + C);
    }
    return Row + u')';
}

} // namespace

TBulkInsert::TBulkInsert(TDatabase &Database, const QString &TableName, const QStringList &Columns, TReport Report)
    : FDatabase(Database)
    , FReport(std::move(Report))
    , FColumns(Columns.size())
{
    if (FColumns == 0)
        throw EDatabaseError(u"No column to insert into "_s + TableName);
    const QString Head =
        u"INSERT INTO "_s + QuoteIdentifier(TableName) + u" ("_s + Columns.join(u", "_s) + u") VALUES "_s;
    FSingle = std::make_unique<TDbStatement>(Database, Head + RowPlaceholders(FColumns, 1));
    // sqlite3_limit with -1 only reads the connection's cap on parameters per statement. The batch
    // size is that cap divided by the column count, kept between 1 and 64: a cap of 999 with 20
    // columns gives 49 rows, while 5 columns give 199, clamped to 64.
    const int MaxParameters = sqlite3_limit(Database.Handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    FBatchRows = std::clamp<qsizetype>(MaxParameters / FColumns, 1, RowsPerStatement);
    // With a batch of one row the single statement suffices and FBatch stays null, which Flush
    // checks.
    if (FBatchRows > 1) {
        QString Sql = Head;
        for (qsizetype R = 0; R < FBatchRows; ++R)
            Sql += (R > 0 ? u", "_s : QString()) + RowPlaceholders(FColumns, R * FColumns + 1);
        const QByteArray Utf8 = Sql.toUtf8();
        const int Code = sqlite3_prepare_v2(Database.Handle(), Utf8.constData(), int(Utf8.size()), &FBatch, nullptr);
        if (Code != SQLITE_OK)
            Database.RaiseError(Sql, Code);
    }
    FValues.resize(std::size_t(FBatchRows * FColumns));
    FUtf8.resize(FValues.size());
    FIsText.resize(FValues.size());
    FTags.resize(std::size_t(FBatchRows));
}

TBulkInsert::~TBulkInsert()
{
    sqlite3_finalize(FBatch);
}

void TBulkInsert::Add(std::vector<TDbValue> &Values, int Tag)
{
    // FCount is the row's index inside the current batch, so its cells start at FCount * FColumns.
    // Values must hold at least FColumns entries.
    const std::size_t Base = std::size_t(FCount * FColumns);
    for (std::size_t C = 0; C < std::size_t(FColumns); ++C) {
        TDbValue Value = std::exchange(Values[C], TDbValue());
        const std::size_t Cell = Base + C;
        const auto &Storage = Value.Storage();
        const bool IsText = std::holds_alternative<QString>(Storage) || std::holds_alternative<QDate>(Storage) ||
                            std::holds_alternative<QTime>(Storage);
        FIsText[Cell] = IsText;
        if (IsText && !Value.IsNull()) {
            const QDate *Date = std::get_if<QDate>(&Storage);
            const QTime *Time = std::get_if<QTime>(&Storage);
            if ((Date && !Date->isValid()) || (Time && !Time->isValid())) {
                FIsText[Cell] = false;
                FValues[Cell] = TDbValue();
                continue;
            }
            const QString *Text = std::get_if<QString>(&Storage);
            const QString Converted = Text ? QString() : Value.ToString();
            const QStringView Source = Text ? QStringView(*Text) : QStringView(Converted);
            QByteArray &Buffer = FUtf8[Cell];
            // requiredSpace gives an upper bound, so the buffer is cut back to the bytes actually
            // written; the buffer keeps its capacity for the next batch.
            Buffer.resize(FEncoder.requiredSpace(Source.size()));
            Buffer.truncate(FEncoder.appendToBuffer(Buffer.data(), Source) - Buffer.constData());
            FValues[Cell] = TDbValue();
        } else
            FValues[Cell] = std::move(Value);
    }
    FTags[std::size_t(FCount)] = Tag;
    if (++FCount == FBatchRows)
        Flush();
}

void TBulkInsert::Flush()
{
    if (FCount == 0)
        return;
    // Only a full batch fits the prepared multi-row statement; fewer rows go one by one.
    if (FCount == FBatchRows && FBatch)
        WriteBatch();
    else
        WriteOneByOne(FCount);
    FCount = 0;
}

void TBulkInsert::WriteBatch()
{
    for (std::size_t I = 0; I < FValues.size(); ++I) {
        const int Parameter = int(I) + 1;
        const TDbValue &Value = FValues[I];
        const auto &Storage = Value.Storage();
        int Code = SQLITE_OK;
        // Texts are bound with SQLITE_STATIC, so the engine reads FUtf8 without copying, and those
        // buffers must stay unchanged until the step and reset below.
        if (FIsText[I])
            Code = sqlite3_bind_text(FBatch, Parameter, FUtf8[I].constData(), int(FUtf8[I].size()), SQLITE_STATIC);
        else if (Value.IsNull())
            Code = sqlite3_bind_null(FBatch, Parameter);
        else if (const qint64 *Int = std::get_if<qint64>(&Storage))
            Code = sqlite3_bind_int64(FBatch, Parameter, *Int);
        else if (const double *Number = std::get_if<double>(&Storage))
            Code = sqlite3_bind_double(FBatch, Parameter, *Number);
        else if (const bool *Flag = std::get_if<bool>(&Storage))
            Code = sqlite3_bind_int(FBatch, Parameter, *Flag ? 1 : 0);
        else
            Code = sqlite3_bind_null(FBatch, Parameter);
        if (Code != SQLITE_OK)
            FDatabase.RaiseError(u"Parameter "_s + QString::number(Parameter), Code);
    }
    const int Code = sqlite3_step(FBatch);
    if (Code == SQLITE_DONE) {
        sqlite3_reset(FBatch);
        for (qsizetype R = 0; R < FCount; ++R)
            FReport(FTags[std::size_t(R)], TOutcome::Inserted);
        return;
    }
    const QString Message = QString::fromUtf8(sqlite3_errmsg(FDatabase.Handle()));
    const int Extended = sqlite3_extended_errcode(FDatabase.Handle());
    sqlite3_reset(FBatch);
    // Code & 0xff reduces an extended result code to its primary one; any failure other than a
    // constraint is raised with the extended code.
    if ((Code & 0xff) != SQLITE_CONSTRAINT)
        throw EDatabaseError(Message, Extended);
    // The statement left nothing behind; each row now gets its own answer.
    WriteOneByOne(FCount);
}

void TBulkInsert::WriteOneByOne(qsizetype Count)
{
    for (qsizetype R = 0; R < Count; ++R) {
        for (qsizetype C = 0; C < FColumns; ++C) {
            const std::size_t Cell = std::size_t(R * FColumns + C);
            // The single statement takes TDbValues, so a text kept as UTF-8 is turned back into a
            // QString here.
            FSingle->Bind(int(C) + 1, FIsText[Cell] ? TDbValue(QString::fromUtf8(FUtf8[Cell])) : FValues[Cell]);
        }
        TOutcome Outcome = TOutcome::Inserted;
        try {
            FSingle->Execute();
        } catch (const EDatabaseError &Error) {
            // Unique violations and other constraint failures become the row's outcome; any other
            // error propagates, and the remaining rows get no report.
            if (Error.IsUniqueViolation())
                Outcome = TOutcome::Duplicate;
            else if ((Error.Code() & 0xff) == SQLITE_CONSTRAINT)
                Outcome = TOutcome::Rejected;
            else
                throw;
        }
        FSingle->Reset();
        FReport(FTags[std::size_t(R)], Outcome);
    }
}
