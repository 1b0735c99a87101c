#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// The single-SMS dialog ("Отправка СМС"): the recipient's phone and the message. "ОК" closes it only when
// both pass the checks of a single SMS; otherwise the error is shown and the field concerned gets the focus.
//
// Threads: user-interface thread only.
class TfrmSendMessage : public QDialog
{
public:
    TfrmSendMessage(const QString &Phone, const QString &Text, QWidget *Parent = nullptr);

    QString Phone() const;
    QString Text() const;
    QLineEdit *PhoneField() const { return edPhone; }
    QPlainTextEdit *TextField() const { return memText; }

    void accept() override;

private:
    QLineEdit *edPhone = nullptr;
    QPlainTextEdit *memText = nullptr;
};
