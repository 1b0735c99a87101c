#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Appends many rows to one table quickly: the rows are gathered and written by multi-row INSERT statements
// with parameters. A statement that a constraint refuses (a duplicate in a unique index, a value its column
// does not take) is replayed row by row, so every row still gets its own outcome. Other errors (the disk is
// full, the file is locked) raise EDatabaseError; the caller's transaction then keeps the table as it was.
// Runs inside the caller's transaction: the rows are committed with it.
class TBulkInsert
{
public:
    enum class TOutcome
    {
        Inserted,
        Duplicate, // refused by a unique index
        Rejected   // refused by another constraint
    };
    // Told, in the order the rows were added, what became of each row and the tag it was added with.
    using TReport = std::function<void(int Tag, TOutcome Outcome)>;

    // Columns are quoted names of the table's columns, in the order of every row's values.
    TBulkInsert(TDatabase &Database, const QString &TableName, const QStringList &Columns, TReport Report);
    ~TBulkInsert();
    TBulkInsert(const TBulkInsert &) = delete;
    TBulkInsert &operator=(const TBulkInsert &) = delete;

    // Takes the row's values (one per column; the vector is left with Null values); the outcome is
    // reported when the row is written, at the latest by Flush.
    void Add(std::vector<TDbValue> &Values, int Tag);
    // Writes the rows gathered so far.
    void Flush();

private:
    void WriteBatch();
    void WriteOneByOne(qsizetype Count);

    TDatabase &FDatabase;
    TReport FReport;
    qsizetype FColumns = 0;
    qsizetype FBatchRows = 1;
    sqlite3_stmt *FBatch = nullptr;
    std::unique_ptr<TDbStatement> FSingle;
    // FBatchRows rows of FColumns cells. A text is kept only as UTF-8 (in a buffer reused from row to row, and
    // bound to FBatch without a copy); every other value as it came.
    std::vector<TDbValue> FValues;
    std::vector<QByteArray> FUtf8;
    std::vector<bool> FIsText;
    std::vector<int> FTags;
    qsizetype FCount = 0;
    QStringEncoder FEncoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};
