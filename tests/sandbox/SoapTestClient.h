/*
 * Builds SOAP 1.1 envelopes for the sandbox's message service and posts them over the shared
 * connection with a SOAPAction header. Callers choose how values are escaped. Envelope inserts
 * them as given, while the credential overload of Call and Send escape their free-text values
 * before the generic Call posts them.
 */
#pragma once

#include "SoapTestSupport.h"

#include <QString>

#include <string>
#include <utility>

// Posts SOAP calls to a sandbox the way the program's gateway client builds them, over one kept-alive
// connection.
class TSoapTestClient : public TSoapTestConnection
{
public:
    TSoapTestClient(const QString &BaseUrl, QString Namespace)
        : TSoapTestConnection(BaseUrl)
        , FNamespace(std::move(Namespace))
    {
    }

    // Values go in as they are: escape them with Escape() first where the client would.
    std::string Envelope(const QString &Operation, const TFields &Fields) const
    {
        QString Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                      "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><") +
                       Operation + QStringLiteral(" xmlns=\"") + FNamespace + QStringLiteral("\">");
        // Values are pasted as they are, so a caller can pass prepared XML or deliberately
        // unescaped text.
        for (const auto &[Name, Value] : Fields)
            Text += u'<' + Name + u'>' + Value + QStringLiteral("</") + Name + u'>';
        Text += QStringLiteral("</") + Operation + QStringLiteral("></soap:Body></soap:Envelope>");
        return Text.toStdString();
    }

    TAnswer Post(const std::string &Body, const httplib::Headers &Headers,
                 const char *ContentType = "text/xml; charset=utf-8")
    {
        // Every post of this client goes to this one path, so only the action header tells the
        // operations apart.
        return PostTo("/SMSWebService.asmx", Headers, Body, ContentType);
    }

    TAnswer Call(const QString &Operation, const TFields &Fields)
    {
        // The action is the namespace and the operation run together and wrapped in double quotes.
        const std::string Action = '"' + QString(FNamespace + Operation).toStdString() + '"';
        return Post(Envelope(Operation, Fields), {{"SOAPAction", Action}});
    }

    // userName and password first, then the operation's own values.
    TAnswer Call(const QString &Operation, const QString &UserName, const QString &Password, TFields Fields = {})
    {
        // Inserting at the front keeps the credentials ahead of the operation's fields, whatever
        // Fields already holds.
        Fields.insert(Fields.begin(),
                      {{QStringLiteral("userName"), Escape(UserName)}, {QStringLiteral("password"), Escape(Password)}});
        return Call(Operation, Fields);
    }

    TAnswer Send(const QString &UserName, const QString &Password, const QString &Phone, const QString &Text,
                 const QString &Sender = QStringLiteral("TESTSMS"), bool IsFlash = false, int LifeTimeMinutes = 10080)
    {
        // Phone is put in unescaped, while Sender and Text are escaped. The default lifetime of
        // 10080 minutes is 168 hours.
        return Call(QStringLiteral("SendRoubleMessage"), UserName, Password,
                    {{QStringLiteral("isFlash"), IsFlash ? QStringLiteral("true") : QStringLiteral("false")},
                     {QStringLiteral("lifeTime"), QString::number(LifeTimeMinutes)},
                     {QStringLiteral("destNumber"), Phone},
                     {QStringLiteral("senderAddr"), Escape(Sender)},
                     {QStringLiteral("text"), Escape(Text)}});
    }

private:
    QString FNamespace;
};
