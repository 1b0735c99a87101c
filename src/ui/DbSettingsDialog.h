#pragma once

#include "app/DbEncryption.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

// "Шифрование базы данных": whether the database is encrypted and the password typed twice. The fields
// start empty and work only while the box is ticked; "ОК" checks them then (ValidateDbEncryption) and
// stays open on an error.
//
// Threads: user-interface thread only.
class TfrmDbSettings : public QDialog
{
public:
    // HasPassword: the database is encrypted now (the box starts ticked).
    explicit TfrmDbSettings(bool HasPassword, QWidget *Parent = nullptr);

    // Shows the dialog; the answer on "ОК", nothing on "Отмена". ChangeEncryption makes the change.
    static std::optional<TDbEncryptionChoice> Ask(bool HasPassword, QWidget *Parent);

    TDbEncryptionChoice Choice() const;

    QCheckBox *EncryptBox() const { return cbDbEncrypt; }
    QLineEdit *PasswordField() const { return edDbPassword1; }
    QLineEdit *ConfirmationField() const { return edDbPassword2; }

    void accept() override;

private:
    void UpdateEnabled();

    QCheckBox *cbDbEncrypt = nullptr;
    QLabel *lblDbPassword1 = nullptr;
    QLineEdit *edDbPassword1 = nullptr;
    QLabel *lblDbPassword2 = nullptr;
    QLineEdit *edDbPassword2 = nullptr;
};
