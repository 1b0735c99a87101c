/*
 * Carries HTTP requests over one reusable libcurl easy handle. Handle creates the handle lazily
 * and applies the options shared by every request: time-outs, proxy and an extra CA bundle. Post,
 * Head and Get set their own options and pass the handle to Perform, which collects the headers
 * and body through callbacks. Perform turns libcurl failures into EHttpError, or into EHttpAborted
 * when the receiver stopped the transfer. SetProxy discards the handle, so the next request builds
 * a new one with the new proxy, and global libcurl setup runs once per process before any handle
 * is made.
 */
#include "gateways/HttpTransport.h"

#include "core/Platform.h"
#include "core/SecretMasking.h"

#include <QFile>

#include <curl/curl.h>
#include <mutex>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// curl_global_init must run once and before any handle is made; call_once keeps this true when
// several transports are built on different threads.
void InitializeCurlOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Adds the certificates of an extra CA bundle to the store that already holds the system's ones.
CURLcode AddExtraCertificates(CURL *, void *SslContext, void *CaFile)
{
    // CaFile is the transport's FCaFile, which is registered as CURLOPT_SSL_CTX_DATA and outlives
    // the handle that uses it.
    const QByteArray &FileName = *static_cast<const QByteArray *>(CaFile);
    BIO *Bio = BIO_new_file(FileName.constData(), "r");
    if (Bio == nullptr)
        return CURLE_SSL_CACERT_BADFILE;
    X509_STORE *Store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(SslContext));
    int Added = 0;
    // Reads PEM certificates until the first failed read. Certificates the store refuses, such as
    // duplicates of system ones, are not counted.
    while (X509 *Certificate = PEM_read_bio_X509(Bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(Store, Certificate) == 1)
            ++Added;
        X509_free(Certificate);
    }
    // The read that ends the loop leaves an error in OpenSSL's error queue; clearing it keeps that
    // error out of later TLS calls on this thread.
    ERR_clear_error();
    BIO_free(Bio);
    // A bundle with no usable certificate fails the TLS setup, so the request fails instead of
    // going on with the system store alone.
    return Added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

size_t AppendHeaderLine(char *Data, size_t Size, size_t Count, void *Target)
{
    // Line ends are removed, so the blank line that ends a header block is neither stored nor
    // taken for a header.
    QByteArray Line(Data, static_cast<qsizetype>(Size * Count));
    while (Line.endsWith('\n') || Line.endsWith('\r'))
        Line.chop(1);
    auto *Lines = static_cast<QList<QByteArray> *>(Target);
    // A new status line starts the header of a further answer (after a proxy's or a 100 answer).
    if (Line.startsWith("HTTP/"))
        Lines->clear();
    else if (!Line.isEmpty())
        Lines->append(Line);
    // Returning the full size tells libcurl the line was taken; any other value would abort the
    // transfer.
    return Size * Count;
}

// State shared between Perform and the write callback: where the body goes and whether the
// receiver asked to stop.
struct TReceiveTarget
{
    const THttpReceiveEvent *OnReceive = nullptr;
    QByteArray *Body = nullptr;
    bool Stopped = false;
};

size_t Receive(char *Data, size_t Size, size_t Count, void *Target)
{
    auto *Receiver = static_cast<TReceiveTarget *>(Target);
    const size_t Bytes = Size * Count;
    // An empty std::function counts as no receiver, so the bytes go into the response body.
    if (Receiver->OnReceive != nullptr && *Receiver->OnReceive) {
        if (!(*Receiver->OnReceive)(Data, static_cast<qsizetype>(Bytes))) {
            Receiver->Stopped = true;
            return 0; // makes libcurl end the transfer
        }
        return Bytes;
    }
    Receiver->Body->append(Data, static_cast<qsizetype>(Bytes));
    return Bytes;
}

// Frees the header list when a request ends, also when Perform throws.
struct THeaderList
{
    curl_slist *List = nullptr;
    ~THeaderList() { curl_slist_free_all(List); }
    void Append(const QByteArray &Line) { List = curl_slist_append(List, Line.constData()); }
};

} // namespace

// The CA path is converted once into the file system's encoding and kept, because libcurl reads it
// on every TLS connection.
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
    // An equal proxy keeps the handle and its open connection.
    if (Proxy == FProxy)
        return;
    FProxy = Proxy;
    // The open connection went through the old proxy (or none): start afresh.
    if (FCurl != nullptr) {
        curl_easy_cleanup(static_cast<CURL *>(FCurl));
        FCurl = nullptr;
    }
}

// Creates the handle on first use, or after SetProxy dropped it, and keeps it for every later
// request.
void *THttpTransport::Handle()
{
    if (FCurl == nullptr) {
        FCurl = curl_easy_init();
        if (FCurl == nullptr)
            throw EHttpError(Translate("Не удалось создать HTTP-соединение"));
        // The handle keeps these for every request it makes; a changed proxy makes a new handle.
        ApplyCommonOptions(FCurl);
    }
    return FCurl;
}

void THttpTransport::ApplyCommonOptions(void *Handle)
{
    CURL *Curl = static_cast<CURL *>(Handle);
    // Without signals libcurl uses no SIGALRM for time-outs, which is needed when requests run on
    // threads other than the main one.
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_TCP_KEEPALIVE, 1L);
    // Seconds are turned into milliseconds in long arithmetic, so the default 15 becomes 15000.
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FOptions.ConnectTimeoutSeconds) * 1000L);
    // A stalled transfer (no byte at all for the stall time) is given up instead of freezing a mailing.
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(FOptions.StallTimeoutSeconds));
    // Redirects are not followed: a 3xx answer comes back to the caller as it is.
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy also keeps libcurl from taking one from the environment.
    const QByteArray ProxyAddress = FProxy.Address.toUtf8();
    // libcurl copies string options, so pointers to these local arrays stay valid after the
    // function returns.
    curl_easy_setopt(Curl, CURLOPT_PROXY, ProxyAddress.constData());
    curl_easy_setopt(Curl, CURLOPT_PROXYPORT, static_cast<long>(FProxy.Port));
    // Credentials go to libcurl only when there is both a proxy and a user name; otherwise they
    // are cleared, so none are kept from before.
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
    // The callback is installed only for a configured bundle; without one, libcurl verifies
    // against its default store alone.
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

    const QByteArray UrlBytes = Url.toUtf8();
    curl_easy_setopt(Curl, CURLOPT_URL, UrlBytes.constData());
    curl_easy_setopt(Curl, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so Body must live until Perform returns; the option is
    // cleared afterwards.
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Body.constData());
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, HeaderList.List);
    THttpResponse Response = Perform(Curl, {});
    // HeaderList is freed on return, so the handle must not keep pointing at it.
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, nullptr);
    return Response;
}

THttpResponse THttpTransport::Head(const QString &Url)
{
    CURL *Curl = static_cast<CURL *>(Handle());
    const QByteArray UrlBytes = Url.toUtf8();
    curl_easy_setopt(Curl, CURLOPT_URL, UrlBytes.constData());
    // NOBODY is switched off again, so a later request on the same handle receives its body.
    curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);
    THttpResponse Response = Perform(Curl, {});
    curl_easy_setopt(Curl, CURLOPT_NOBODY, 0L);
    return Response;
}

THttpResponse THttpTransport::Get(const QString &Url, const THttpReceiveEvent &OnReceive)
{
    CURL *Curl = static_cast<CURL *>(Handle());
    const QByteArray UrlBytes = Url.toUtf8();
    curl_easy_setopt(Curl, CURLOPT_URL, UrlBytes.constData());
    // HTTPGET switches the handle back from a POST or HEAD left over from an earlier request.
    curl_easy_setopt(Curl, CURLOPT_HTTPGET, 1L);
    return Perform(Curl, OnReceive);
}

THttpResponse THttpTransport::Perform(void *Handle, const THttpReceiveEvent &OnReceive)
{
    CURL *Curl = static_cast<CURL *>(Handle);
    THttpResponse Response;
    // Target and ErrorBuffer live on this stack frame, and the callbacks reach them only while
    // curl_easy_perform runs.
    TReceiveTarget Target{&OnReceive, &Response.Body, false};
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &Receive);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Target);
    curl_easy_setopt(Curl, CURLOPT_HEADERFUNCTION, &AppendHeaderLine);
    curl_easy_setopt(Curl, CURLOPT_HEADERDATA, &Response.HeaderLines);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorBuffer);
    const CURLcode Code = curl_easy_perform(Curl);
    // These options point at locals of this call.
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(Curl, CURLOPT_HEADERDATA, nullptr);
    // Checked before Code: a stop makes libcurl report a write error, and the caller has to tell a
    // stop apart from a failure.
    if (Target.Stopped)
        throw EHttpAborted(Translate("Передача остановлена"));
    if (Code != CURLE_OK) {
        // The error buffer usually holds the more precise text; curl_easy_strerror is the fallback
        // when it stays empty.
        const QString Detail =
            ErrorBuffer[0] != 0 ? QString::fromUtf8(ErrorBuffer) : QString::fromUtf8(curl_easy_strerror(Code));
        // The library quotes a proxy address it cannot use whole, credentials included.
        throw EHttpError(MaskSecrets(Detail, {FProxy.Password, PasswordInAddress(FProxy.Address)}));
    }
    // The status of any answer is returned, including 4xx and 5xx; only the absence of an answer
    // throws.
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Response.Status);
    return Response;
}

void THttpTransport::ProbeProxy(const QString &Url)
{
    // Only useful through a proxy and for https addresses. In every other case nothing is sent.
    if (FProxy.Address.isEmpty() || !Url.startsWith(u"https://"_s))
        return;
    try {
        Post(u"http"_s + Url.mid(5), QByteArray(), {});
    } catch (const EHttpError &) {
    }
}

THttpProxy MakeHttpProxy(const QString &Address, const QString &UserName, const QString &Password)
{
    // No address means an empty proxy, and any credentials are dropped with it.
    THttpProxy Proxy;
    if (Address.isEmpty())
        return Proxy;
    Proxy.Address = Address;
    if (!UserName.isEmpty()) {
        Proxy.UserName = UserName;
        Proxy.Password = Password;
    }
    return Proxy;
}

QByteArray THttpResponse::Header(const QByteArray &Name) const
{
    for (const QByteArray &Line : HeaderLines) {
        // Colon > 0 skips lines with no colon or an empty name. The name is compared ignoring
        // case, and surrounding blanks are trimmed from it and from the value.
        const qsizetype Colon = Line.indexOf(':');
        if (Colon > 0 && Line.left(Colon).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            return Line.mid(Colon + 1).trimmed();
    }
    return {};
}
