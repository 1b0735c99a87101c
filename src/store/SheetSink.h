#pragma once

#include <QString>
#include <QStringList>

// The columns a worksheet may use for the contact import: as many as an Excel 97-2003 sheet has (A to IV).
// A group gets a table column for every file column, and no contact list needs more; a value further
// right is refused with TooManyColumnsMessage() rather than making a table of thousands of columns.
inline constexpr int MaxSheetColumns = 256;

// "The sheet has values beyond column IV ..." for an EImportError.
QString TooManyColumnsMessage();

// The rows of a worksheet on their way out, in sheet order. Empty cells at the end of a row are left out
// and rows without any value are dropped: a sheet's gaps cost nothing, however far apart its rows are.
class TSheetSink
{
public:
    virtual ~TSheetSink() = default;

    // Raises EImportError with TooManyColumnsMessage() when the row has a value beyond MaxSheetColumns.
    void Add(QStringList Cells);
    qint64 RowCount() const { return FRowCount; }

protected:
    // A row with at least one value, its last cell not empty.
    virtual void Write(const QStringList &Cells) = 0;

private:
    qint64 FRowCount = 0;
};
