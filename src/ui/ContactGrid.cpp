#include "ui/ContactGrid.h"

#include "store/ContactGroups.h"
#include "ui/ContactGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

// The cell delegate that knows its open editor, so that the grid can take the typed text before the row
// is left.
class TEditorTrackingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QWidget *Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        FEditor = Editor;
        return Editor;
    }
    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override
    {
        if (FEditor == Editor)
            FEditor = nullptr;
        QStyledItemDelegate::destroyEditor(Editor, Index);
    }
    QWidget *Editor() const { return FEditor; }

private:
    mutable QPointer<QWidget> FEditor;
};

// The selection model through which every change of the current row passes: the row is left only when its
// edit could be written, and the row asked for is corrected when writing a new row moved the rows.
class TContactGrid::TRowGate : public QItemSelectionModel
{
public:
    TRowGate(QAbstractItemModel *Model, TContactGrid &Grid)
        : QItemSelectionModel(Model, &Grid)
        , FGrid(Grid)
    {
    }

    void setCurrentIndex(const QModelIndex &Index, QItemSelectionModel::SelectionFlags Command) override
    {
        FRefused = false;
        FMoved = false;
        if (!Index.isValid() || Index.row() == currentIndex().row() || FGrid.FModel.IsChanging()) {
            QItemSelectionModel::setCurrentIndex(Index, Command);
            return;
        }
        int Row = Index.row();
        if (!FGrid.LeaveRow(Row)) {
            FRefused = true;
            return;
        }
        FMoved = Row != Index.row();
        QItemSelectionModel::setCurrentIndex(model()->index(Row, Index.column()), Command);
    }
    void select(const QItemSelection &Selection, QItemSelectionModel::SelectionFlags Command) override
    {
        // The selection that comes with a refused or corrected move would be of the wrong cell.
        if (FRefused)
            return;
        if (FMoved) {
            FMoved = false;
            QItemSelectionModel::select(QItemSelection(currentIndex(), currentIndex()), Command);
            return;
        }
        QItemSelectionModel::select(Selection, Command);
    }
    using QItemSelectionModel::select;

private:
    TContactGrid &FGrid;
    bool FRefused = false;
    bool FMoved = false;
};

TContactGrid::TContactGrid(TContactGridModel &Model, QWidget *Parent)
    : QTableView(Parent)
    , FModel(Model)
{
    setModel(&Model);
    setSelectionModel(new TRowGate(&Model, *this));
    // Qt writes the model's row whenever the current row changes; the gate does it before the change, so
    // that a refused row keeps the cursor (and a new row is not written when the rows shift around it).
    disconnect(selectionModel(), &QItemSelectionModel::currentRowChanged, &Model, nullptr);
    FDelegate = new TEditorTrackingDelegate(this);
    setItemDelegate(FDelegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    setTabKeyNavigation(true);
    // A million rows: every row as high as the font, never measured one by one.
    QHeaderView *Rows = verticalHeader();
    Rows->setSectionResizeMode(QHeaderView::Fixed);
    Rows->setDefaultSectionSize(fontMetrics().height() + 6);
    Rows->setFixedWidth(fontMetrics().horizontalAdvance(QChar(0x270E)) + 12);
    Rows->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int Action) { Scrolled(Action); });
}

bool TContactGrid::CommitOpenEditor()
{
    QWidget *Editor = FDelegate->Editor();
    if (Editor == nullptr)
        return true;
    FDelegate->setModelData(Editor, &FModel, currentIndex());
    // A refused text leaves the editor open for the person to mend it.
    if (FModel.LastEditFailed())
        return false;
    closeEditor(Editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool TContactGrid::LeaveRow(int &Row)
{
    if (!CommitOpenEditor())
        return false;
    return FModel.MoveToRow(Row);
}

bool TContactGrid::MoveCurrent(int Row)
{
    if (FModel.rowCount() == 0)
        return false;
    Row = std::clamp(Row, 0, FModel.rowCount() - 1);
    const int Column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndexAt(0);
    setCurrentIndex(FModel.index(Row, std::max(0, Column)));
    return currentIndex().row() == Row;
}

bool TContactGrid::MoveCurrentBy(int Distance)
{
    const int From = currentIndex().isValid() ? currentIndex().row() : std::max(0, FModel.CurrentRow());
    return MoveCurrent(From + Distance);
}

void TContactGrid::ShowViewCursor()
{
    const int Row = FModel.CurrentRow();
    if (Row < 0)
        return;
    int Column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (Column < 0 || isColumnHidden(Column)) {
        // The first column shown on the left.
        for (int Visual = 0; Visual < horizontalHeader()->count(); ++Visual)
            if (const int Logical = horizontalHeader()->logicalIndex(Visual); !isColumnHidden(Logical)) {
                Column = Logical;
                break;
            }
    }
    selectionModel()->setCurrentIndex(FModel.index(Row, std::max(0, Column)), QItemSelectionModel::ClearAndSelect);
    scrollTo(currentIndex());
}

int TContactGrid::VisibleRows() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void TContactGrid::keyPressEvent(QKeyEvent *Event)
{
    const bool Plain = (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (Plain && state() != QAbstractItemView::EditingState) {
        switch (Event->key()) {
        case Qt::Key_Insert:
            if (FHandlers.Insert)
                FHandlers.Insert();
            return;
        case Qt::Key_Delete:
            if (FHandlers.Delete)
                FHandlers.Delete();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (FModel.IsEditing()) {
                FModel.submit();
                if (FHandlers.RowsChanged)
                    FHandlers.RowsChanged();
                ShowViewCursor();
                return;
            }
            break;
        case Qt::Key_Up:
            // A new black-list row left empty goes away with Up.
            if (FHandlers.BlackList && FHandlers.BlackList() && FModel.NewRowHasNoPhone()) {
                FModel.Cancel();
                if (FHandlers.RowsChanged)
                    FHandlers.RowsChanged();
                ShowViewCursor();
                return;
            }
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(Event);
}

void TContactGrid::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    QTableView::closeEditor(Editor, Hint);
    // Enter or Escape in the editor wrote or dropped the row: a new row may have taken its place among the
    // rows, or gone.
    if (Hint == QAbstractItemDelegate::SubmitModelCache || Hint == QAbstractItemDelegate::RevertModelCache) {
        ShowViewCursor();
        if (FHandlers.RowsChanged)
            FHandlers.RowsChanged();
    }
}

void TContactGrid::wheelEvent(QWheelEvent *Event)
{
    Event->accept();
    FWheelRest += Event->angleDelta().y();
    const int Notches = FWheelRest / QWheelEvent::DefaultDeltasPerStep;
    if (Notches == 0)
        return;
    FWheelRest -= Notches * QWheelEvent::DefaultDeltasPerStep;
    // Turned towards the person (a negative delta): the next rows.
    MoveCurrentBy(-Notches);
}

void TContactGrid::Scrolled(int Action)
{
    const int Current = currentIndex().isValid() ? currentIndex().row() : 0;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
        MoveCurrent(Current + 1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        MoveCurrent(Current - 1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        MoveCurrent(Current + VisibleRows());
        break;
    case QAbstractSlider::SliderPageStepSub:
        MoveCurrent(Current - VisibleRows());
        break;
    case QAbstractSlider::SliderToMinimum:
        MoveCurrent(0);
        break;
    case QAbstractSlider::SliderToMaximum:
        MoveCurrent(FModel.rowCount() - 1);
        break;
    case QAbstractSlider::SliderMove:
        MoveCurrent(verticalScrollBar()->sliderPosition());
        break;
    default:
        break;
    }
}
