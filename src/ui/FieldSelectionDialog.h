#pragma once

#include "store/GridColumns.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

// The column choice ("Выбор колонок", or "Выбор колонок для экспорта данных" before an export): one
// line per grid column in grid order, captioned with its title and ticked when the column is shown, with
// "Выбрать все" and "Снять выбор"; on show the first line is current.
//
// Threads: user-interface thread only.
class TfrmFieldSelection : public QDialog
{
public:
    TfrmFieldSelection(const QString &Title, const TGridColumns &Columns, QWidget *Parent = nullptr);

    // The titles of the caller's two uses.
    static QString ColumnsTitle(); // "Выбор колонок"
    static QString ExportTitle();  // "Выбор колонок для экспорта данных"

    // The grid positions of the ticked lines, ascending.
    QList<int> GetSelectedFields() const;
    // Ticks or unticks every line.
    void SetAllChecked(bool Checked);

    QListWidget *FieldList() const { return clbField; }
    QPushButton *SelectAllButton() const { return btnSelectAll; }
    QPushButton *ClearButton() const { return btnClear; }

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QListWidget *clbField = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnClear = nullptr;
};
