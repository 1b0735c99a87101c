#pragma once

#include "store/GridColumns.h"
#include "store/TableDefinition.h"

#include <QAbstractTableModel>
#include <QHash>

#include <exception>
#include <functional>
#include <vector>

class TContactGroups;
class TTableView;

// The contact grid's rows: a table model over the current group's grid view. Cells are read by position
// through the view's page cache, so a group of a million contacts costs no more than one of ten, and
// painting never moves the view's cursor nor writes an edit.
//
// Editing follows the view's row buffer: setData edits the view's current row (the grid keeps the view's
// cursor on its current row), submit() writes the row and revert() drops the edit. A new row lives at the
// place it was started until it is written; it then takes its place among the rows (the last one, or none
// when the filter does not pass it).
//
// Threads: user-interface thread only. While a long work runs on the store (Freeze), the model reads
// nothing and shows the cells it read last.
class TContactGridModel : public QAbstractTableModel
{
public:
    // Errors of an edit (a value that cannot be stored, a failing write) go to OnError; the model never lets
    // them through Qt's own code.
    using TErrorHandler = std::function<void(const std::exception_ptr &Error)>;

    TContactGridModel(TContactGroups &Groups, QObject *Parent = nullptr);

    void SetErrorHandler(TErrorHandler Handler) { FOnError = std::move(Handler); }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    // Enter, or the cell editor closed towards another row: the row is written. False (and OnError) when the
    // store refuses it; the row stays in edit.
    bool submit() override;
    // Escape: the edit is dropped, a new row removed.
    void revert() override;

    // Everything read again: a group opened, a filter changed, rows changed by an import, a run, a delete.
    void Reload();
    // The columns' titles, widths or visibility changed (the rows did not).
    void ColumnsChanged();
    // A long work runs on the store: no reads until it ends (then Reload).
    void Freeze(bool Frozen);
    bool IsFrozen() const { return FFrozen; }

    // The row of the view's cursor as the grid counts rows, -1 on an empty view.
    int CurrentRow() const;
    // The grid's row of a view position and back (a new row in between shifts the rows after it).
    int RowOfPosition(qsizetype Position) const;
    qsizetype PositionOfRow(int Row) const;
    // True while rows are being added, removed or read again: the current index then moves with them.
    bool IsChanging() const { return FChanging > 0; }
    // The row of the new row being started, -1 when there is none.
    int InsertRow() const { return FInsertRow; }
    bool IsEditing() const;
    // The last setData was refused (its error has gone to OnError).
    bool LastEditFailed() const { return FLastEditFailed; }
    // A new row is being started and its phone is still empty.
    bool NewRowHasNoPhone() const;
    // The row being edited or inserted, -1 when none is.
    int EditRow() const;

    // Puts the view's cursor on a row. A pending edit of another row is written first; false when that
    // fails (OnError has been told and the row stays in edit). Row is adjusted when writing a new row moved
    // the rows after it.
    bool MoveToRow(int &Row);
    // Writes a pending edit (raising the store's error); the new row takes its place among the rows.
    void Post();
    // Starts a new row at the current row (the first on an empty grid). Raises when a pending edit
    // cannot be written.
    void Append();
    // Drops a new row, or the edit of a row.
    void Cancel();
    // Deletes the view's current row (a new row is dropped).
    void DeleteCurrent();

private:
    class TChanging;

    void ReadColumns();
    QVariant CellText(int Row, int Column) const;
    void Report(const std::exception_ptr &Error) const;

    TContactGroups &FGroups;
    TErrorHandler FOnError;
    struct TColumnSource
    {
        int FieldIndex = -1; // in the view, -1 when the view lacks the field
        TColumnType Type = TColumnType::Text;
        bool Editable = false;
    };
    std::vector<TColumnSource> FSources;
    int FRowCount = 0;
    int FInsertRow = -1;
    bool FFrozen = false;
    bool FLastEditFailed = false;
    int FChanging = 0;
    // The texts of the rows read last (a few screens), shown while frozen.
    mutable QHash<int, std::vector<QString>> FShown;
};
