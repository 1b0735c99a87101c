#pragma once

#include "sandbox/Soap12.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class TSandboxHost;

// The operator's customer service: registration of a new customer confirmed by a code sent by SMS to the
// customer's phone, and reminders of forgotten credentials by e-mail. Every call is made with the sandbox's
// lock held.
class TCustomerService
{
public:
    explicit TCustomerService(TSandboxHost &Host);

    static const QStringList &Operations();

    // The result's member name for a call.
    QString Execute(const TSoap12Call &Call);

    QString RegistrationCode(const QString &Login) const; // empty when no registration is pending
    QStringList Reminders() const;
    QJsonObject ToJson() const;
    void Load(const QJsonObject &Object);

private:
    struct TRegistration
    {
        QString Dealer;
        QString Name;
        QString Login;
        QString Password;
        QString Email;
        QString Phone;
        QString ContactName;
        QString ContactSurname;
        QString ContactPhone;
        QString Comments;
        QString Code;
    };

    QString AddCustomer(const TSoap12Call &Call);
    QString ConfirmCustomer(const TSoap12Call &Call);
    QString RememberCustomer(const TSoap12Call &Call);
    const TRegistration *FindRegistration(const QString &Login) const;

    TSandboxHost &FHost;
    QList<TRegistration> FRegistrations;
    QStringList FReminders;
};
