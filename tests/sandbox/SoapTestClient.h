#pragma once

#include "sandbox/OperatorSandbox.h"

#include <QString>

#include <httplib.h>
#include <string>
#include <utility>
#include <vector>

// Posts SOAP calls to a sandbox the way the program's gateway client builds them, over one kept-alive
// connection.
class TSoapTestClient
{
public:
    struct TAnswer
    {
        httplib::Error Error = httplib::Error::Unknown;
        int Status = 0;
        std::string Body;

        bool Arrived() const { return Error == httplib::Error::Success; }
        // The text of the first <Name> element; a null string when there is none.
        QString Field(const QString &Name) const
        {
            const QString Text = QString::fromStdString(Body);
            const QString Open = u'<' + Name + u'>';
            const qsizetype Start = Text.indexOf(Open);
            if (Start < 0)
                return {};
            const qsizetype End = Text.indexOf(u"</" + Name + u'>', Start);
            if (End < 0)
                return {};
            return Text.mid(Start + Open.size(), End - Start - Open.size());
        }
        QString Result() const { return Field(QStringLiteral("Result")); }
    };
    using TFields = std::vector<std::pair<QString, QString>>;

    explicit TSoapTestClient(const QString &BaseUrl, QString Namespace)
        : FClient(BaseUrl.toStdString())
        , FNamespace(std::move(Namespace))
    {
        FClient.set_keep_alive(true);
        FClient.set_tcp_nodelay(true);
    }

    httplib::Client &Http() { return FClient; }

    static QString Escape(const QString &Value)
    {
        QString Result;
        for (const QChar Char : Value) {
            if (Char == u'&')
                Result += QStringLiteral("&amp;");
            else if (Char == u'<')
                Result += QStringLiteral("&lt;");
            else if (Char == u'>')
                Result += QStringLiteral("&gt;");
            else if (Char == u'"')
                Result += QStringLiteral("&quot;");
            else if (Char == u'\'')
                Result += QStringLiteral("&apos;");
            else
                Result += Char;
        }
        return Result;
    }

    // Values go in as they are: escape them with Escape() first where the client would.
    std::string Envelope(const QString &Operation, const TFields &Fields) const
    {
        QString Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                      "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><") +
                       Operation + QStringLiteral(" xmlns=\"") + FNamespace + QStringLiteral("\">");
        for (const auto &[Name, Value] : Fields)
            Text += u'<' + Name + u'>' + Value + QStringLiteral("</") + Name + u'>';
        Text += QStringLiteral("</") + Operation + QStringLiteral("></soap:Body></soap:Envelope>");
        return Text.toStdString();
    }

    TAnswer Post(const std::string &Body, const httplib::Headers &Headers,
                 const char *ContentType = "text/xml; charset=utf-8")
    {
        TAnswer Answer;
        httplib::Result Result = FClient.Post("/SMSWebService.asmx", Headers, Body, ContentType);
        Answer.Error = Result.error();
        if (Result) {
            Answer.Status = Result->status;
            Answer.Body = Result->body;
        }
        return Answer;
    }

    TAnswer Call(const QString &Operation, const TFields &Fields)
    {
        const std::string Action = '"' + QString(FNamespace + Operation).toStdString() + '"';
        return Post(Envelope(Operation, Fields), {{"SOAPAction", Action}});
    }

    // userName and password first, then the operation's own values.
    TAnswer Call(const QString &Operation, const QString &UserName, const QString &Password, TFields Fields = {})
    {
        Fields.insert(Fields.begin(),
                      {{QStringLiteral("userName"), Escape(UserName)}, {QStringLiteral("password"), Escape(Password)}});
        return Call(Operation, Fields);
    }

    TAnswer Send(const QString &UserName, const QString &Password, const QString &Phone, const QString &Text,
                 const QString &Sender = QStringLiteral("TESTSMS"), bool IsFlash = false, int LifeTimeMinutes = 10080)
    {
        return Call(QStringLiteral("SendRoubleMessage"), UserName, Password,
                    {{QStringLiteral("isFlash"), IsFlash ? QStringLiteral("true") : QStringLiteral("false")},
                     {QStringLiteral("lifeTime"), QString::number(LifeTimeMinutes)},
                     {QStringLiteral("destNumber"), Phone},
                     {QStringLiteral("senderAddr"), Escape(Sender)},
                     {QStringLiteral("text"), Escape(Text)}});
    }

private:
    httplib::Client FClient;
    QString FNamespace;
};
