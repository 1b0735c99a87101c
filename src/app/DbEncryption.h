#pragma once

#include <QString>

#include <optional>

class TAppSession;

// "Шифрование...": encrypting the contact database with a password, changing the password or removing it,
// as the encryption dialog answers.

// The answer of the encryption dialog.
struct TDbEncryptionChoice
{
    bool Encrypt = false; // "Шифровать базу данных"
    QString Password;     // the password typed twice; unused when Encrypt is false
};

// The error of the dialog's values, nothing when they pass: a ticked box needs a password
// ("Пароль должен быть задан!") typed the same way twice ("Пароль подтвержден неверно!..."). A cleared box
// is never checked.
std::optional<QString> ValidateDbEncryption(bool Encrypt, const QString &Password, const QString &Confirmation);

// Whether the choice changes the database: not when it has no password and is to stay plain.
bool IsEncryptionChange(bool HasPassword, const TDbEncryptionChoice &Choice);

// Makes the choice. Nothing at all happens (false) when it changes nothing. Otherwise a pending grid edit
// is written (its error goes up and nothing else is done), the views of the current group are closed, and
// the database gets the new password (or none) with all its data. Then, whether or not that succeeded, the
// same views are opened again on the same group with the same filter, and the saved filters and templates
// are read again; the window only has to show them again. Returns true; a failure of the change goes up
// afterwards (EDatabaseError, with DatabaseInUseMessage() when another copy of the program holds the file),
// and the database then keeps its old password and data. An error of the reopening itself goes up instead.
//
// Threads: user-interface thread (the session's).
bool ChangeEncryption(TAppSession &Session, const TDbEncryptionChoice &Choice);
