#include "sandbox/OperatorSandbox.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TKeyFree
{
    void operator()(EVP_PKEY *Key) const { EVP_PKEY_free(Key); }
};
struct TCertificateFree
{
    void operator()(X509 *Certificate) const { X509_free(Certificate); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCertificate = std::unique_ptr<X509, TCertificateFree>;

QString OpenSslError(const QString &What)
{
    // Only the oldest queued error is reported, and the whole queue is then cleared so that stale
    // entries do not show up in later messages.
    const unsigned long Code = ERR_get_error();
    char Text[256] = {};
    if (Code != 0)
        ERR_error_string_n(Code, Text, sizeof(Text));
    ERR_clear_error();
    return What + (Code != 0 ? u": "_s + QString::fromLatin1(Text) : QString());
}

bool AddExtension(X509 *Certificate, X509 *Issuer, int Nid, const char *Value)
{
    X509V3_CTX Context;
    X509V3_set_ctx_nodb(&Context);
    // The issuer is set in the context because the authority key identifier is read from it; the
    // subject key identifier is computed from the certificate's public key.
    X509V3_set_ctx(&Context, Issuer, Certificate, nullptr, nullptr, 0);
    X509_EXTENSION *Extension = X509V3_EXT_conf_nid(nullptr, &Context, Nid, Value);
    if (!Extension)
        return false;
    const bool Added = X509_add_ext(Certificate, Extension, -1) == 1;
    X509_EXTENSION_free(Extension);
    return Added;
}

// A certificate for Subject's key, valid from a day ago for ten years, signed by the issuer's key (the
// certificate's own key when Issuer is null: a self-signed one).
TCertificate MakeCertificate(EVP_PKEY *Key, const char *CommonName, X509 *Issuer, EVP_PKEY *IssuerKey)
{
    TCertificate Certificate(X509_new());
    // Version value 2 means an X.509 v3 certificate, which is required for the extensions added
    // below.
    if (!Certificate || X509_set_version(Certificate.get(), 2) != 1)
        return nullptr;
    BIGNUM *Serial = BN_new();
    // A 120-bit random serial keeps certificates made on different runs from sharing a serial
    // under the same subject.
    if (!Serial || BN_rand(Serial, 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(Serial, X509_get_serialNumber(Certificate.get()))) {
        BN_free(Serial);
        return nullptr;
    }
    BN_free(Serial);
    // Validity starts one day in the past, so a clock running slightly behind still accepts the
    // certificate. Ten years is counted as 3650 days, without leap days.
    if (!X509_gmtime_adj(X509_getm_notBefore(Certificate.get()), -24L * 60 * 60) ||
        !X509_gmtime_adj(X509_getm_notAfter(Certificate.get()), 10L * 365 * 24 * 60 * 60))
        return nullptr;
    X509_NAME *Name = X509_get_subject_name(Certificate.get());
    if (X509_NAME_add_entry_by_txt(Name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Pelicast sandbox"),
                                   -1, -1, 0) != 1 ||
        X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(CommonName), -1,
                                   -1, 0) != 1)
        return nullptr;
    X509 *Signer = Issuer ? Issuer : Certificate.get();
    // The public key must be set before the extensions, because the subject key identifier "hash"
    // is derived from it.
    if (X509_set_issuer_name(Certificate.get(), X509_get_subject_name(Signer)) != 1 ||
        X509_set_pubkey(Certificate.get(), Key) != 1)
        return nullptr;
    bool Extended = AddExtension(Certificate.get(), Signer, NID_subject_key_identifier, "hash");
    // A server certificate is marked as a non-CA, limited to TLS server use, and bound to the
    // loopback address and localhost. The self-signed root instead gets CA:TRUE and the right to
    // sign certificates and CRLs.
    if (Issuer) {
        Extended = Extended && AddExtension(Certificate.get(), Signer, NID_authority_key_identifier, "keyid:always") &&
                   AddExtension(Certificate.get(), Signer, NID_basic_constraints, "critical,CA:FALSE") &&
                   AddExtension(Certificate.get(), Signer, NID_key_usage, "critical,digitalSignature") &&
                   AddExtension(Certificate.get(), Signer, NID_ext_key_usage, "serverAuth") &&
                   AddExtension(Certificate.get(), Signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    } else {
        Extended = Extended && AddExtension(Certificate.get(), Signer, NID_basic_constraints, "critical,CA:TRUE") &&
                   AddExtension(Certificate.get(), Signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    if (!Extended || X509_sign(Certificate.get(), IssuerKey ? IssuerKey : Key, EVP_sha256()) <= 0)
        return nullptr;
    return Certificate;
}

bool WritePem(const QString &FileName, const std::function<int(FILE *)> &Write)
{
    FILE *File = std::fopen(QFile::encodeName(FileName).constData(), "wb");
    if (!File)
        return false;
    // fclose is called even when Write fails, and success requires both the PEM writer's 1 and a
    // clean close.
    const bool Written = Write(File) == 1;
    return std::fclose(File) == 0 && Written;
}

} // namespace

std::optional<TSandboxCertificates> GenerateSandboxCertificates(const QString &Folder, QString *ErrorText)
{
    const auto Fail = [&](const QString &Text) -> std::optional<TSandboxCertificates> {
        if (ErrorText)
            *ErrorText = Text;
        return std::nullopt;
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(Folder))
        return Fail(u"Cannot create the folder "_s + Folder);

    const TKey CaKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    const TKey ServerKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!CaKey || !ServerKey)
        return Fail(OpenSslError(u"Cannot generate a key"_s));
    const TCertificate Ca = MakeCertificate(CaKey.get(), "Pelicast sandbox CA", nullptr, nullptr);
    if (!Ca)
        return Fail(OpenSslError(u"Cannot make the CA certificate"_s));
    const TCertificate Server = MakeCertificate(ServerKey.get(), "127.0.0.1", Ca.get(), CaKey.get());
    if (!Server)
        return Fail(OpenSslError(u"Cannot make the server certificate"_s));

    const QDir Directory(Folder);
    TSandboxCertificates Files;
    Files.CaFile = Directory.absoluteFilePath(u"ca.pem"_s);
    Files.CertFile = Directory.absoluteFilePath(u"server.pem"_s);
    Files.KeyFile = Directory.absoluteFilePath(u"server.key"_s);
    // The old key file is deleted first, so fopen creates a new file rather than reusing one with
    // different permissions. Read and write rights for the owner only are then set once the key
    // has been written.
    QFile::remove(Files.KeyFile);
    // The writes stop at the first failure, and files already written are left in place.
    const bool Written =
        WritePem(Files.CaFile, [&](FILE *File) { return PEM_write_X509(File, Ca.get()); }) &&
        WritePem(Files.CertFile, [&](FILE *File) { return PEM_write_X509(File, Server.get()); }) &&
        WritePem(Files.KeyFile,
                 [&](FILE *File) {
                     return PEM_write_PrivateKey(File, ServerKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
                 }) &&
        QFile::setPermissions(Files.KeyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!Written)
        return Fail(u"Cannot write the certificates into "_s + Folder);
    return Files;
}
