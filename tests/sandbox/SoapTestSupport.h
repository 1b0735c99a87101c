/*
 * Holds what both SOAP test clients share: an answer record filled from one HTTP post, an XML text
 * escaper and a keep-alive HTTP client. A derived client builds a body and calls PostTo, which
 * runs the request and copies the status, body and content type into a TSoapAnswer. Tests then
 * read values out of the answer with Field or Result.
 */
#pragma once

#include <QString>

#include <httplib.h>
#include <string>
#include <utility>
#include <vector>

// What the SOAP 1.1 and 1.2 test clients share: the answer as it arrived, value escaping, one kept-alive
// connection and the post itself.

struct TSoapAnswer
{
    // Starts as Unknown, so an answer that was never posted does not count as arrived.
    httplib::Error Error = httplib::Error::Unknown;
    // Stays 0 when no response came back.
    int Status = 0;
    std::string Body;
    std::string ContentType;

    bool Arrived() const { return Error == httplib::Error::Success; }
    // The text of the first <Name> element; a null string when there is none.
    QString Field(const QString &Name) const
    {
        const QString Text = QString::fromStdString(Body);
        const QString Open = u'<' + Name + u'>';
        // Matches only a bare <Name> tag, so an element with attributes or a namespace prefix is
        // not found.
        const qsizetype Start = Text.indexOf(Open);
        if (Start < 0)
            return {};
        // The closing tag is searched for from the opening tag on, so a stray closing tag earlier
        // in the body is ignored.
        const qsizetype End = Text.indexOf(u"</" + Name + u'>', Start);
        if (End < 0)
            return {};
        // Example: for <a>xy</a>, Start is 0 and End is 5, which gives the 2 characters after the
        // 3-character opening tag.
        return Text.mid(Start + Open.size(), End - Start - Open.size());
    }
    QString Result() const { return Field(QStringLiteral("Result")); }
};

class TSoapTestConnection
{
public:
    using TAnswer = TSoapAnswer;
    using TFields = std::vector<std::pair<QString, QString>>;

    explicit TSoapTestConnection(const QString &BaseUrl)
        : FClient(BaseUrl.toStdString())
    {
        // Keeping the connection open lets consecutive calls reuse one socket.
        FClient.set_keep_alive(true);
        FClient.set_tcp_nodelay(true);
    }

    httplib::Client &Http() { return FClient; }

    static QString Escape(const QString &Value)
    {
        QString Result;
        for (const QChar Char : Value) {
            // Escapes all five XML special characters, so the result fits in element text and in
            // an attribute in either kind of quotes.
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

protected:
    TAnswer PostTo(const std::string &Path, const httplib::Headers &Headers, const std::string &Body,
                   const std::string &ContentType)
    {
        TAnswer Answer;
        httplib::Result Result = FClient.Post(Path.c_str(), Headers, Body, ContentType.c_str());
        Answer.Error = Result.error();
        // The fields are copied only when a response came. Otherwise Status stays 0 and Body
        // empty, and Error says why.
        if (Result) {
            Answer.Status = Result->status;
            Answer.Body = Result->body;
            Answer.ContentType = Result->get_header_value("Content-Type");
        }
        return Answer;
    }

private:
    httplib::Client FClient;
};
