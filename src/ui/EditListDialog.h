#pragma once

#include "app/NameListEditor.h"
#include "ui/WindowInteraction.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// "Список": the saved names of a kind (filters, templates) under a label the caller gives, with
// "Удалить", "Переименовать..." (also a double click on a name) and "Закрыть". The owner's callbacks do
// the renaming and deleting; the list follows when they agree (TNameListEditor). The questions are the
// program's own: the name dialog and a yes-or-no box.
//
// Threads: user-interface thread only.
class TfrmEditList : public QDialog
{
public:
    using TOnRename = TNameListEditor::TOnRename;
    using TOnDelete = TNameListEditor::TOnDelete;

    TfrmEditList(const QString &Label, const QStringList &Names, TOnRename OnRename, TOnDelete OnDelete,
                 QWidget *Parent = nullptr);

    // The names as the list shows them now.
    QStringList Names() const { return FEditor.Names(); }

    QListWidget *NameList() const { return lbName; }
    QPushButton *DeleteButton() const { return btnDelete; }
    QPushButton *RenameButton() const { return btnRename; }
    QPushButton *CloseButton() const { return btnClose; }

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void RenameClick();
    void DeleteClick();
    // The list widget, the current line and the buttons as the editor has them.
    void ShowNames();

    TWindowInteraction FInteraction;
    TNameListEditor FEditor;
    QListWidget *lbName = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnRename = nullptr;
    QPushButton *btnClose = nullptr;
};
