#include "gateways/HttpTransport.h"

#include <QFile>

#include <curl/curl.h>
#include <mutex>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void InitializeCurlOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendToByteArray(char *Data, size_t Size, size_t Count, void *Target)
{
    static_cast<QByteArray *>(Target)->append(Data, static_cast<qsizetype>(Size * Count));
    return Size * Count;
}

// Adds the certificates of an extra CA bundle to the store that already holds the system's ones.
CURLcode AddExtraCertificates(CURL *, void *SslContext, void *CaFile)
{
    const QByteArray &FileName = *static_cast<const QByteArray *>(CaFile);
    BIO *Bio = BIO_new_file(FileName.constData(), "r");
    if (Bio == nullptr)
        return CURLE_SSL_CACERT_BADFILE;
    X509_STORE *Store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(SslContext));
    int Added = 0;
    while (X509 *Certificate = PEM_read_bio_X509(Bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(Store, Certificate) == 1)
            ++Added;
        X509_free(Certificate);
    }
    ERR_clear_error();
    BIO_free(Bio);
    return Added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

struct THeaderList
{
    curl_slist *List = nullptr;
    ~THeaderList() { curl_slist_free_all(List); }
    void Append(const QByteArray &Line) { List = curl_slist_append(List, Line.constData()); }
};

} // namespace

THttpTransport::THttpTransport(THttpOptions Options)
    : FOptions(std::move(Options))
    , FCaFile(QFile::encodeName(FOptions.CaFile))
{
    InitializeCurlOnce();
}

THttpTransport::~THttpTransport()
{
    if (FCurl != nullptr)
        curl_easy_cleanup(static_cast<CURL *>(FCurl));
}

void THttpTransport::SetProxy(const THttpProxy &Proxy)
{
    if (Proxy == FProxy)
        return;
    FProxy = Proxy;
    // The open connection went through the old proxy (or none): start afresh.
    if (FCurl != nullptr) {
        curl_easy_cleanup(static_cast<CURL *>(FCurl));
        FCurl = nullptr;
    }
}

void *THttpTransport::Handle()
{
    if (FCurl == nullptr) {
        FCurl = curl_easy_init();
        if (FCurl == nullptr)
            throw EHttpError(u"Не удалось создать HTTP-соединение"_s);
        // The handle keeps these for every request it makes; a changed proxy makes a new handle.
        ApplyCommonOptions(FCurl);
    }
    return FCurl;
}

void THttpTransport::ApplyCommonOptions(void *Handle)
{
    CURL *Curl = static_cast<CURL *>(Handle);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FOptions.ConnectTimeoutSeconds) * 1000L);
    // A stalled transfer (no byte at all for the stall time) is given up instead of freezing a mailing.
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(FOptions.StallTimeoutSeconds));
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy also keeps libcurl from taking one from the environment.
    const QByteArray ProxyAddress = FProxy.Address.toUtf8();
    curl_easy_setopt(Curl, CURLOPT_PROXY, ProxyAddress.constData());
    if (!FProxy.Address.isEmpty() && !FProxy.UserName.isEmpty()) {
        const QByteArray UserName = FProxy.UserName.toUtf8();
        const QByteArray Password = FProxy.Password.toUtf8();
        curl_easy_setopt(Curl, CURLOPT_PROXYUSERNAME, UserName.constData());
        curl_easy_setopt(Curl, CURLOPT_PROXYPASSWORD, Password.constData());
        curl_easy_setopt(Curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    } else {
        curl_easy_setopt(Curl, CURLOPT_PROXYUSERNAME, nullptr);
        curl_easy_setopt(Curl, CURLOPT_PROXYPASSWORD, nullptr);
    }
    if (!FCaFile.isEmpty()) {
        curl_easy_setopt(Curl, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCertificates);
        curl_easy_setopt(Curl, CURLOPT_SSL_CTX_DATA, &FCaFile);
    }
}

THttpResponse THttpTransport::Post(const QString &Url, const QByteArray &Body, const QList<QByteArray> &Headers)
{
    CURL *Curl = static_cast<CURL *>(Handle());

    THeaderList HeaderList;
    for (const QByteArray &Line : Headers)
        HeaderList.Append(Line);
    // No "Expect: 100-continue" round trip before larger bodies.
    HeaderList.Append("Expect:");

    THttpResponse Response;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray UrlBytes = Url.toUtf8();
    curl_easy_setopt(Curl, CURLOPT_URL, UrlBytes.constData());
    curl_easy_setopt(Curl, CURLOPT_POST, 1L);
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Body.constData());
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, HeaderList.List);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &AppendToByteArray);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Response.Body);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorBuffer);

    const CURLcode Code = curl_easy_perform(Curl);
    // The options below point at locals of this call.
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, nullptr);
    if (Code != CURLE_OK) {
        const QString Detail =
            ErrorBuffer[0] != 0 ? QString::fromUtf8(ErrorBuffer) : QString::fromUtf8(curl_easy_strerror(Code));
        throw EHttpError(Detail);
    }
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Response.Status);
    return Response;
}
