#pragma once

#include <QTableView>

#include <functional>

class TContactGridModel;
class TEditorTrackingDelegate;

// The contact grid: a table view over TContactGridModel whose current row is the grid view's cursor.
// Leaving a row writes its edit first (the row stays when the store refuses it); the keys Insert, Delete,
// Enter and, in the black list, Up act on rows while no cell editor is open (an open editor keeps its own
// keys); the mouse wheel moves the current row one row per notch (a touchpad's small steps add up to
// notches), and scrolling moves the current row with it.
//
// Threads: user-interface thread only.
class TContactGrid : public QTableView
{
public:
    struct THandlers
    {
        std::function<void()> Insert;      // the Insert key
        std::function<void()> Delete;      // the Delete key
        std::function<bool()> BlackList;   // true while the black list is shown
        std::function<void()> RowsChanged; // rows added or removed by a key (the contact count follows)
    };

    explicit TContactGrid(TContactGridModel &Model, QWidget *Parent = nullptr);

    void SetHandlers(THandlers Handlers) { FHandlers = std::move(Handlers); }
    TContactGridModel &GridModel() const { return FModel; }

    // Makes Row current (the view's cursor follows). A pending edit of another row is written first; false
    // when that fails.
    bool MoveCurrent(int Row);
    bool MoveCurrentBy(int Distance);
    // The text typed into an open cell editor goes into the row; false when it cannot be stored.
    bool CommitOpenEditor();
    // Puts the grid's current cell on the view's cursor (after a reload), keeping the column.
    void ShowViewCursor();
    // The rows a screen shows.
    int VisibleRows() const;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;

private:
    class TRowGate;
    // Row changes of any origin (keys, mouse, scrolling) pass here: the edit of the row left is written.
    bool LeaveRow(int &Row);
    void Scrolled(int Action);

    TContactGridModel &FModel;
    TEditorTrackingDelegate *FDelegate = nullptr;
    THandlers FHandlers;
    int FWheelRest = 0;
};
