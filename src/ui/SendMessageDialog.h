#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class TSingleSms;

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

// "Отправить СМС..." and "Отправить тестовое СМС": the checks before the dialog, the dialog pre-filled with
// the phone and the personal message of the contact with ContactId, and the message sent on "ОК". True when
// it got as far as sending (the rows and the balance may have changed). Errors go up.
bool SendSingleSmsTo(TSingleSms &SingleSms, qint64 ContactId, QWidget *Parent);
