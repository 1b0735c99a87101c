/*
 * Shows a list of names with delete, rename and close buttons around a TNameListEditor, which
 * holds the names and the current position. Each action first copies the list's current row into
 * the editor and lets the editor act, with its questions shown through FInteraction. The widget is
 * rebuilt from the editor only when the editor reports a change. currentRowChanged also feeds the
 * editor, so ShowNames blocks that signal while refilling.
 */
#include "ui/EditListDialog.h"

#include "core/Platform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmEditList::TfrmEditList(const QString &Label, const QStringList &Names, TOnRename OnRename, TOnDelete OnDelete,
                           QWidget *Parent)
    : QDialog(Parent)
    , FEditor(FInteraction, Names, std::move(OnRename), std::move(OnDelete))
{
    // FInteraction is declared before FEditor, so it already exists when the editor is built; it
    // gets this dialog as parent only once QDialog is constructed.
    FInteraction.SetParentWindow(this);
    setWindowTitle(Translate("Список"));
    auto *Layout = new QVBoxLayout(this);
    auto *Caption = new QLabel(Label, this);
    Layout->addWidget(Caption);
    auto *Row = new QHBoxLayout;
    lbName = new QListWidget(this);
    Caption->setBuddy(lbName);
    Row->addWidget(lbName, 1);
    auto *Buttons = new QVBoxLayout;
    btnDelete = new QPushButton(Translate("Удалить"), this);
    btnRename = new QPushButton(Translate("Переименовать..."), this);
    btnClose = new QPushButton(Translate("Закрыть"), this);
    for (QPushButton *Button : {btnDelete, btnRename})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    Buttons->addWidget(btnClose);
    Row->addLayout(Buttons);
    Layout->addLayout(Row, 1);

    // Enter in the list is no reason to close it.
    for (QPushButton *Button : {btnDelete, btnRename, btnClose})
        Button->setAutoDefault(false);
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btnRename, &QPushButton::clicked, this, [this] { RenameClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lbName, &QListWidget::itemDoubleClicked, this, [this] { RenameClick(); });
    // Keeps the editor's position in step with clicks and arrow keys between actions.
    connect(lbName, &QListWidget::currentRowChanged, this, [this](int Row) { FEditor.SetCurrent(Row); });
    resize(420, 300);
    ShowNames();
}

void TfrmEditList::showEvent(QShowEvent *Event)
{
    // Only a show requested by the program, not one from the window system such as restoring a
    // minimized window, resets to the first name and refills the list.
    if (!Event->spontaneous()) {
        FEditor.SetCurrent(0);
        ShowNames();
        lbName->setFocus();
    }
    QDialog::showEvent(Event);
}

void TfrmEditList::ShowNames()
{
    const QStringList &Names = FEditor.Names();
    {
        // Rebuilding the list moves its current line; the editor's stays as it is.
        const QSignalBlocker Blocker(lbName);
        lbName->clear();
        lbName->addItems(Names);
        lbName->setCurrentRow(FEditor.Current());
    }
    // Both buttons follow the same CanEdit answer from the editor.
    btnDelete->setEnabled(FEditor.CanEdit());
    btnRename->setEnabled(FEditor.CanEdit());
}

void TfrmEditList::RenameClick()
{
    // The row is read from the widget at the click, so the editor acts on the line the user sees.
    FEditor.SetCurrent(lbName->currentRow());
    if (FEditor.RenameCurrent())
        ShowNames();
}

void TfrmEditList::DeleteClick()
{
    FEditor.SetCurrent(lbName->currentRow());
    if (FEditor.DeleteCurrent())
        ShowNames();
    // Focus returns to the list even when nothing was deleted, so keyboard work can continue.
    lbName->setFocus();
}
