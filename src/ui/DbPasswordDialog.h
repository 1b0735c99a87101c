#pragma once

#include "store/Database.h"

#include <QDialog>

class QLineEdit;

// "Открытие базы данных": the password of an encrypted database, or "Создать новую" to give up the old one.
//
// Threads: user-interface thread only (the database is opened there at start-up).
class TfrmDbPassword : public QDialog
{
public:
    // The results of exec() besides Accepted and Rejected.
    static constexpr int CreateNewResult = 2; // "Создать новую", and Yes to its warning
    static constexpr int AskAgainResult = 3;  // "Создать новую", and No to its warning

    explicit TfrmDbPassword(QWidget *Parent = nullptr);

    QString Password() const;
    QLineEdit *PasswordField() const { return edPassword; }
    // "Создать новую" was pressed and the warning answered Yes.
    bool CreateNewChosen() const { return FCreateNew; }

    // The callback the database asks while opening: the dialog for every missing or wrong password;
    // "Создать новую" with Yes to its warning deletes the file (a new database is created), No shows the
    // dialog again.
    static TPasswordCallback Callback(QWidget *Parent);

    static QString CreateNewWarning();

private:
    void CreateNewClick();

    QLineEdit *edPassword = nullptr;
    bool FCreateNew = false;
};
