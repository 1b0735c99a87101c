#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

// The dialog "Добавление адреса отправителя": the heading, what an address may hold, and the field "Адрес:".
// "ОК" closes it only when the check accepts the address as typed; the check shows its own error, and the
// dialog stays open with the focus in the field.
//
// Threads: user-interface thread only.
class TfrmAddSenderAddress : public QDialog
{
public:
    // The check of "ОК" (TGatewayLogin::CheckSenderAddress): true when the address may go to the moderator.
    using TCheck = std::function<bool(const QString &Address)>;

    explicit TfrmAddSenderAddress(TCheck Check, QWidget *Parent = nullptr);

    // The address as typed (not trimmed).
    QString Address() const;
    QLineEdit *AddressField() const { return edAddress; }

    void accept() override;

private:
    TCheck FCheck;
    QLineEdit *edAddress = nullptr;
};
