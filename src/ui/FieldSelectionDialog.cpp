/*
 * Shows each grid column as a checkable line and reports which lines are checked. The constructor
 * copies titles and visibility from Columns in order, so a line's row equals the column's position
 * in the grid. GetSelectedFields returns the rows of the checked lines. The two side buttons tick
 * or untick every line through SetAllChecked, and a show requested by the program makes the first
 * line current.
 */
#include "ui/FieldSelectionDialog.h"

#include "core/Platform.h"
#include "ui/DialogParts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmFieldSelection::TfrmFieldSelection(const QString &Title, const TGridColumns &Columns, QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Title);
    auto *Layout = new QVBoxLayout(this);
    auto *Row = new QHBoxLayout;
    clbField = new QListWidget(this);
    for (const TGridColumn &Column : Columns) {
        auto *Item = new QListWidgetItem(Column.Title, clbField);
        // No ItemIsEditable: the user can tick a line but not change its title.
        Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        Item->setCheckState(Column.Visible ? Qt::Checked : Qt::Unchecked);
    }
    Row->addWidget(clbField, 1);
    auto *Side = new QVBoxLayout;
    btnSelectAll = new QPushButton(Translate("&Выбрать все"), this);
    btnClear = new QPushButton(Translate("&Снять выбор"), this);
    for (QPushButton *Button : {btnSelectAll, btnClear}) {
        // With autoDefault off, Enter still presses OK instead of whichever side button has focus.
        Button->setAutoDefault(false);
        Side->addWidget(Button);
    }
    Side->addStretch(1);
    Row->addLayout(Side);
    Layout->addLayout(Row, 1);
    QDialogButtonBox *Buttons = AddOkCancelButtons(*Layout, this);
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Against the stretch of 1 that AddOkCancelButtons adds above the buttons, the row gets ten
    // parts of any extra height to its one.
    Layout->setStretchFactor(Row, 10); // the list takes the height, not the space above the buttons
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(btnClear, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
    resize(380, 420);
}

QString TfrmFieldSelection::ColumnsTitle()
{
    return Translate("Выбор колонок");
}

QString TfrmFieldSelection::ExportTitle()
{
    return Translate("Выбор колонок для экспорта данных");
}

void TfrmFieldSelection::showEvent(QShowEvent *Event)
{
    // An empty column list has no first line to select, so nothing is made current.
    if (!Event->spontaneous() && clbField->count() > 0) {
        clbField->setCurrentRow(0);
        clbField->setFocus();
    }
    QDialog::showEvent(Event);
}

QList<int> TfrmFieldSelection::GetSelectedFields() const
{
    QList<int> Selected;
    for (int I = 0; I < clbField->count(); ++I)
        if (clbField->item(I)->checkState() == Qt::Checked)
            Selected.append(I);
    return Selected;
}

void TfrmFieldSelection::SetAllChecked(bool Checked)
{
    for (int I = 0; I < clbField->count(); ++I)
        clbField->item(I)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}
