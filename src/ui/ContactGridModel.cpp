/*
 * Serves the contact grid's cells from the current group's grid view by position, and keeps a
 * bounded cache of the texts of rows read recently. It keeps its own row count and the grid row of
 * a new row being started, so that grid rows and view positions map onto each other with that new
 * row counted in between. An edit runs through setData, which moves the view's cursor to the row
 * and puts the row into edit; submit or Post then writes it, and revert or Cancel drops it. Post,
 * Append, Cancel and DeleteCurrent change FRowCount and FInsertRow only between the matching begin
 * and end calls. Freeze stops all reads and edits, and lifting it reloads.
 */
#include "ui/ContactGridModel.h"

#include "store/ContactGroups.h"
#include "store/GridEditing.h"
#include "store/TableView.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Rows whose texts are kept: a few screens, read again when scrolled back to.
constexpr qsizetype ShownRowsKept = 1024;

} // namespace

// While the rows change, the views move their current index on their own: that is no move of the person.
class TContactGridModel::TChanging
{
public:
    explicit TChanging(TContactGridModel &Model)
        : FModel(Model)
    {
        ++FModel.FChanging;
    }
    // The count is also undone when the guarded code raises, as View.Post can inside Post. Guards
    // nest, as Post inside Append does, so IsChanging stays true until the outermost guard ends.
    ~TChanging() { --FModel.FChanging; }
    TChanging(const TChanging &) = delete;
    TChanging &operator=(const TChanging &) = delete;

private:
    TContactGridModel &FModel;
};

TContactGridModel::TContactGridModel(TContactGroups &Groups, QObject *Parent)
    : QAbstractTableModel(Parent)
    , FGroups(Groups)
{
}

int TContactGridModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FRowCount;
}

int TContactGridModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FSources.size());
}

// One source per grid column, in the list's order. When the view is closed, or lacks a column's
// definition, the source keeps FieldIndex -1 or the Text type and is not editable. A column is
// editable only when the list does not mark it read-only and its type is not AutoInc.
void TContactGridModel::ReadColumns()
{
    const TTableView &View = FGroups.tblCustomersGrid();
    FSources.clear();
    for (const TGridColumn &Column : FGroups.Columns()) {
        TColumnSource Source;
        if (View.IsOpen()) {
            Source.FieldIndex = View.FieldIndex(Column.FieldName);
            if (const std::optional<TColumnDef> Definition = View.Column(Column.FieldName)) {
                Source.Type = Definition->Type;
                Source.Editable = !Column.ReadOnly && Definition->Type != TColumnType::AutoInc;
            }
        }
        FSources.push_back(Source);
    }
}

void TContactGridModel::Reload()
{
    const TChanging Changing(*this);
    beginResetModel();
    ReadColumns();
    const TTableView &View = FGroups.tblCustomersGrid();
    // RecNo is raised to at least 0, so on an empty view the new row becomes grid row 0.
    FInsertRow = View.State() == TTableView::TState::Insert ? int(std::max<qsizetype>(0, View.RecNo())) : -1;
    // While frozen, the count and the cached texts stay, so the grid keeps showing the rows it
    // read last. The columns are still read again.
    if (!FFrozen) {
        FShown.clear();
        // For example, 10 records and a new row give 11 rows.
        FRowCount = View.IsOpen() ? int(View.RecordCount()) + (FInsertRow >= 0 ? 1 : 0) : 0;
    }
    endResetModel();
}

void TContactGridModel::ColumnsChanged()
{
    // The column list may have grown or shrunk with the layout: the rows are the same, the cells not.
    Reload();
}

void TContactGridModel::Freeze(bool Frozen)
{
    // Repeating the same state does nothing, so unfreezing twice reloads only once.
    if (FFrozen == Frozen)
        return;
    FFrozen = Frozen;
    if (!Frozen)
        Reload();
}

int TContactGridModel::RowOfPosition(qsizetype Position) const
{
    // For example, with a new row at grid row 3, positions 0 to 2 stay rows 0 to 2 and position 3
    // becomes row 4. PositionOfRow maps row 4 back to 3.
    return int(FInsertRow >= 0 && Position >= FInsertRow ? Position + 1 : Position);
}

qsizetype TContactGridModel::PositionOfRow(int Row) const
{
    return FInsertRow >= 0 && Row > FInsertRow ? Row - 1 : Row;
}

int TContactGridModel::CurrentRow() const
{
    // While a row is being inserted, the new row is current whatever RecNo says.
    if (FInsertRow >= 0)
        return FInsertRow;
    const TTableView &View = FGroups.tblCustomersGrid();
    return View.IsOpen() && !View.IsEmpty() ? RowOfPosition(View.RecNo()) : -1;
}

bool TContactGridModel::IsEditing() const
{
    return FGroups.tblCustomersGrid().IsEditing();
}

int TContactGridModel::EditRow() const
{
    if (FInsertRow >= 0)
        return FInsertRow;
    const TTableView &View = FGroups.tblCustomersGrid();
    return View.State() == TTableView::TState::Edit ? RowOfPosition(View.RecNo()) : -1;
}

QVariant TContactGridModel::CellText(int Row, int Column) const
{
    // The row in edit is read from the view each time, so typed values show. Only while frozen
    // does the cache serve it, and a row the cache lacks is then empty.
    const bool Editing = Row == EditRow();
    if (!Editing || FFrozen) {
        if (const auto Found = FShown.constFind(Row); Found != FShown.cend())
            return Found->at(std::size_t(Column));
        if (FFrozen)
            return {};
    }
    // One row read at once: a painted row asks for every column in a row.
    const TTableView &View = FGroups.tblCustomersGrid();
    std::vector<QString> Texts(FSources.size());
    try {
        // A new row has no position yet, so its values come from the view's current buffer by
        // field index.
        const bool NewRow = Row == FInsertRow && View.State() == TTableView::TState::Insert;
        const qsizetype Position = PositionOfRow(Row);
        // A row past the view's record count, after the view shrank, shows empty cells.
        if (!NewRow && (Position < 0 || Position >= View.RecordCount()))
            return {};
        for (std::size_t C = 0; C < FSources.size(); ++C) {
            const TColumnSource &Source = FSources[C];
            if (Source.FieldIndex < 0)
                continue;
            const TDbValue Value =
                NewRow ? View.ValueAt(Source.FieldIndex) : View.ValueAtPosition(Position, Source.FieldIndex);
            Texts[C] = CellDisplayText(Value, Source.Type);
        }
    } catch (const std::exception &) {
        // A row another program deleted meanwhile: empty until the next reload.
        return {};
    }
    const QString Text = Texts[std::size_t(Column)];
    // The row in edit is never cached, because its texts change with each typed value.
    if (!Editing) {
        // The whole cache is dropped at the limit rather than one row. Dropped rows are read again
        // when they are painted.
        if (FShown.size() >= ShownRowsKept)
            FShown.clear();
        FShown.insert(Row, std::move(Texts));
    }
    return Text;
}

QVariant TContactGridModel::data(const QModelIndex &Index, int Role) const
{
    // Indexes past the kept count or columns, such as those asked for during a reset, get nothing.
    if (!Index.isValid() || Index.row() >= FRowCount || Index.column() >= int(FSources.size()))
        return {};
    if (Role != Qt::DisplayRole && Role != Qt::EditRole)
        return {};
    return CellText(Index.row(), Index.column());
}

QVariant TContactGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return {};
    if (Orientation == Qt::Horizontal) {
        const TGridColumns &Columns = FGroups.Columns();
        return Section >= 0 && Section < Columns.size() ? Columns[Section].Title : QString();
    }
    // The row indicator: the new row, the row being edited, the current row.
    if (Section == FInsertRow)
        return u"*"_s;
    if (Section == EditRow())
        return u"\u270E"_s;
    if (Section == CurrentRow())
        return u"\u25B8"_s;
    return QString();
}

Qt::ItemFlags TContactGridModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Nothing is editable while frozen, so no cell editor opens during long work.
    if (!FFrozen && Index.column() < int(FSources.size()) && FSources[std::size_t(Index.column())].Editable)
        Flags |= Qt::ItemIsEditable;
    return Flags;
}

void TContactGridModel::Report(const std::exception_ptr &Error) const
{
    if (FOnError)
        FOnError(Error);
}

bool TContactGridModel::NewRowHasNoPhone() const
{
    const TTableView &View = FGroups.tblCustomersGrid();
    return FInsertRow >= 0 && View.State() == TTableView::TState::Insert && View.HasField(u"Phone"_s) &&
           View.Value(u"Phone"_s).ToString().isEmpty();
}

bool TContactGridModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    FLastEditFailed = false;
    if (FFrozen || Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable))
        return false;
    int Row = Index.row();
    TTableView &View = FGroups.tblCustomersGrid();
    // An editor closed on the text it was opened with changes nothing: the row is not taken into edit.
    if (Row != EditRow() && Value.toString() == data(Index, Qt::EditRole).toString())
        return true;
    try {
        if (Row != EditRow()) {
            // MoveToRow may write another row's pending edit and shift Row to that row's new
            // place. The removal and signals below then use the shifted Row.
            if (!MoveToRow(Row)) {
                FLastEditFailed = true;
                return false;
            }
            // A new row is already in insert state; an existing row is taken into edit here.
            if (FInsertRow < 0)
                View.Edit();
        }
        SetCellText(View, FGroups.Columns()[Index.column()].FieldName, Value.toString());
    } catch (...) {
        // LastEditFailed plus the false return tell the grid that the editor's text was refused,
        // while OnError shows why.
        FLastEditFailed = true;
        Report(std::current_exception());
        return false;
    }
    // The cached texts are dropped so the row is read again with the new value.
    FShown.remove(Row);
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, Row, Row);
    return true;
}

bool TContactGridModel::submit()
{
    try {
        // When Post raises, the row stays in edit and the error goes to OnError instead of into
        // Qt's code.
        Post();
    } catch (...) {
        Report(std::current_exception());
        return false;
    }
    return true;
}

void TContactGridModel::revert()
{
    Cancel();
}

void TContactGridModel::Post()
{
    const TChanging Changing(*this);
    TTableView &View = FGroups.tblCustomersGrid();
    if (!View.IsEditing())
        return;
    // The count before the write tells whether the row stays in the view. An edited row keeps the
    // count, a written new row adds one, and anything less means the filter no longer passes the
    // row.
    const qsizetype Count = View.RecordCount();
    const int Row = EditRow();
    View.Post(); // raises with the row still in edit
    FShown.clear();
    const bool Inserted = FInsertRow >= 0;
    const bool Visible = View.RecordCount() == Count + (Inserted ? 1 : 0);
    // The written row leaves its place when it was new (it goes last) or left the filter. Until the removal
    // is announced, its place is kept as a gap the later rows are counted around.
    FInsertRow = Row;
    // For example, a new row started at grid row 2 among 10 records, written and reported at RecNo
    // 10, is removed from row 2 and inserted at row 10. The count goes from 11 to 10 and back to
    // 11.
    const int NewRow = Inserted && Visible ? int(View.RecNo()) : -1;
    // An edited row still in the filter, or a new row already at its final place, is only
    // repainted.
    if (Visible && (!Inserted || NewRow == Row)) {
        FInsertRow = -1;
        emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, Row, Row);
        return;
    }
    beginRemoveRows(QModelIndex(), Row, Row);
    FInsertRow = -1;
    --FRowCount;
    endRemoveRows();
    if (NewRow >= 0) {
        beginInsertRows(QModelIndex(), NewRow, NewRow);
        ++FRowCount;
        endInsertRows();
    }
}

bool TContactGridModel::MoveToRow(int &Row)
{
    TTableView &View = FGroups.tblCustomersGrid();
    // Returns false without a report when frozen or closed.
    if (FFrozen || !View.IsOpen())
        return false;
    // Moving onto the row in edit keeps the edit unwritten.
    if (Row == EditRow())
        return true;
    if (IsEditing()) {
        const int Written = EditRow();
        const bool Inserted = FInsertRow >= 0;
        const int Before = FRowCount;
        try {
            Post();
        } catch (...) {
            Report(std::current_exception());
            return false;
        }
        // The rows after a row that left its place moved up, and a new row that took its place among the
        // rows (the last) moved those after that place down.
        const int NewPosition = Inserted && FRowCount == Before ? int(View.RecNo()) : -1;
        const bool Moved = FRowCount < Before || (NewPosition >= 0 && NewPosition != Written);
        if (Moved && Row > Written)
            --Row;
        if (Moved && NewPosition >= 0 && Row >= NewPosition)
            ++Row;
    }
    // On an empty grid there is nowhere to move, yet the call succeeds.
    if (FRowCount == 0)
        return true;
    // The clamp brings a target that fell past the end after a removal back onto the last row.
    Row = std::clamp(Row, 0, FRowCount - 1);
    const int Previous = CurrentRow();
    View.MoveTo(PositionOfRow(Row));
    // Both the old and the new row's markers repaint. The old row is checked against the count,
    // since a removal may have put it past the end.
    if (Previous >= 0 && Previous < FRowCount)
        emit headerDataChanged(Qt::Vertical, Previous, Previous);
    emit headerDataChanged(Qt::Vertical, Row, Row);
    return true;
}

void TContactGridModel::Append()
{
    const TChanging Changing(*this);
    TTableView &View = FGroups.tblCustomersGrid();
    // When the pending edit cannot be written, Post raises before beginInsertRows, so no row is
    // announced.
    Post();
    const int Row = std::max(0, CurrentRow());
    // The insertion is announced before the view changes, as the model protocol requires.
    beginInsertRows(QModelIndex(), Row, Row);
    View.Append();
    InitNewRow(View);
    FInsertRow = Row;
    ++FRowCount;
    endInsertRows();
}

void TContactGridModel::Cancel()
{
    const TChanging Changing(*this);
    TTableView &View = FGroups.tblCustomersGrid();
    // Without an edit there is nothing to drop.
    if (!View.IsEditing())
        return;
    const int Row = EditRow();
    // A new row disappears from the grid, while an edited existing row keeps its place and is
    // repainted with its stored values.
    if (FInsertRow >= 0) {
        beginRemoveRows(QModelIndex(), Row, Row);
        View.Cancel();
        FInsertRow = -1;
        --FRowCount;
        endRemoveRows();
        return;
    }
    View.Cancel();
    FShown.remove(Row);
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, Row, Row);
}

void TContactGridModel::DeleteCurrent()
{
    const TChanging Changing(*this);
    TTableView &View = FGroups.tblCustomersGrid();
    // A new row is dropped rather than deleted from the store.
    if (FInsertRow >= 0) {
        Cancel();
        return;
    }
    // A pending edit of another row is written first; Post raises when it cannot be, and nothing
    // is deleted.
    Post();
    if (View.IsEmpty())
        return;
    const int Row = CurrentRow();
    View.Delete();
    FShown.clear();
    FInsertRow = Row; // the gap, until the removal is announced
    beginRemoveRows(QModelIndex(), Row, Row);
    FInsertRow = -1;
    --FRowCount;
    endRemoveRows();
}
