#include "core/SecretMasking.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

QString MaskSecrets(const QString &Text, const QStringList &Secrets)
{
    QString Result = Text;
    for (const QString &Secret : Secrets) {
        if (Secret.isEmpty())
            continue;
        Result.replace(Secret, MaskedSecret);
        const QString Encoded = QString::fromLatin1(QUrl::toPercentEncoding(Secret));
        if (Encoded != Secret)
            Result.replace(Encoded, MaskedSecret, Qt::CaseInsensitive);
    }
    // "scheme://user:password@host" and a bare "user:password@host"; the user name stays, it helps the reader.
    static const QRegularExpression UserInfo(u"((?:[A-Za-z][A-Za-z0-9+.\\-]*://)?[^\\s:/@'\"]+:)[^\\s/@'\"]*@"_s);
    Result.replace(UserInfo, u"\\1"_s + MaskedSecret + u'@');
    static const QRegularExpression QueryPassword(u"([?&;](?:password|passwd|pwd|pass)=)[^&;#\\s'\"]*"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    Result.replace(QueryPassword, u"\\1"_s + MaskedSecret);
    return Result;
}

QString PasswordInAddress(const QString &Address)
{
    const qsizetype At = Address.lastIndexOf(u'@');
    if (At < 0)
        return {};
    qsizetype Start = Address.indexOf(u"://"_s);
    Start = Start >= 0 && Start < At ? Start + 3 : 0;
    const qsizetype Colon = Address.indexOf(u':', Start);
    if (Colon < 0 || Colon > At)
        return {};
    return QUrl::fromPercentEncoding(Address.mid(Colon + 1, At - Colon - 1).toUtf8());
}
