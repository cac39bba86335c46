/*
 * Gives tests fixture files, gzip data and TLS material. Files are read from a base folder set at
 * build time or by an environment variable. GzipCompress wraps qCompress output in a gzip
 * container. MakeTestCertificates uses OpenSSL to generate a fresh authority and a server
 * certificate that the authority signs, returned as Qt types.
 */
#include "tests/support/webFixtures.h"

#include <QFile>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

// A set environment variable takes priority over the built-in folder; with neither, or with a file
// that cannot be opened, it throws.
QByteArray ReadUnder(const char *variable, const char *builtIn, const QString &relativePath)
{
    QString base = variable ? qEnvironmentVariable(variable) : QString();
    if (base.isEmpty())
        base = QString::fromUtf8(builtIn);
    if (base.isEmpty())
        throw std::runtime_error(std::string(variable ? variable : "the fixture folder") + " is not set");
    QFile file(base + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString());
    return file.readAll();
}

quint32 Crc32(const QByteArray &data)
{
    // The lookup table is filled on the first call and then reused; each input byte then costs one
    // lookup and one shift.
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ static_cast<quint8>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Binds an OpenSSL free function into a unique_ptr deleter, so keys, certificates and BIOs are
// freed when Check throws.
template <typename T, void (*Free)(T *)>
struct TOpenSslDeleter
{
    void operator()(T *p) const { Free(p); }
};
using TKey = std::unique_ptr<EVP_PKEY, TOpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using TCert = std::unique_ptr<X509, TOpenSslDeleter<X509, X509_free>>;
using TBio = std::unique_ptr<BIO, TOpenSslDeleter<BIO, BIO_free_all>>;

void Check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

void AddExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Both issuer and subject are given, so extensions such as the "hash" key identifier can be
    // derived from them.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so the local extension is freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

TCert MakeCertificate(EVP_PKEY *key, const char *commonName, long serial, X509 *issuer, EVP_PKEY *issuerKey,
                      bool authority)
{
    TCert cert(X509_new());
    Check(cert != nullptr, "X509_new");
    // Version value 2 means an X.509 v3 certificate, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from one hour before creation until one day after it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Zorvant tests"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1,
                               -1, 0);
    // Without an issuer the certificate is self-signed: its own subject becomes the issuer name
    // and its own key signs it.
    X509 *issuerCert = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert));
    if (authority) {
        AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), issuerCert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
    return cert;
}

QByteArray CertificatePem(X509 *cert)
{
    TBio bio(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM");
    char *data = nullptr;
    // The data pointer refers into the BIO's buffer; the QByteArray copies it before the BIO is
    // freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

QByteArray KeyPem(EVP_PKEY *key)
{
    TBio bio(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

} // namespace

#ifndef ZV_DEFAULT_FIXTURES
#define ZV_DEFAULT_FIXTURES ""
#endif
#ifndef ZV_DEFAULT_SOURCE_DIR
#define ZV_DEFAULT_SOURCE_DIR ""
#endif

// No environment override here: only the build-time folder is used, so an empty default makes it
// throw.
QByteArray ReadFixtureFile(const QString &relativePath)
{
    return ReadUnder(nullptr, ZV_DEFAULT_FIXTURES, relativePath);
}

QByteArray ReadSourceFile(const QString &relativePath)
{
    return ReadUnder("ZV_SOURCE_DIR", ZV_DEFAULT_SOURCE_DIR, relativePath);
}

QByteArray GzipCompress(const QByteArray &data)
{
    // qCompress: 4-byte length, then a zlib stream (2-byte header, deflate data, Adler-32).
    const QByteArray zlib = qCompress(data, 9);
    // Drops the 4-byte length and the 2-byte header in front and the 4-byte checksum at the end; a
    // 30-byte result leaves 20 bytes of deflate data.
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    // A fixed 10-byte gzip header precedes the raw deflate data.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    out += deflate;
    char tail[8];
    // Trailer: the CRC-32 of the uncompressed data, then its size, each as a little-endian 32-bit
    // value.
    qToLittleEndian<quint32>(Crc32(data), tail);
    qToLittleEndian<quint32>(static_cast<quint32>(data.size()), tail + 4);
    out.append(tail, 8);
    return out;
}

TTestCertificates MakeTestCertificates()
{
    // Two new P-256 keys on every call, so each call yields an authority unrelated to earlier
    // ones.
    TKey caKey(EVP_EC_gen("P-256"));
    TKey serverKey(EVP_EC_gen("P-256"));
    Check(caKey && serverKey, "key generation");
    TCert ca = MakeCertificate(caKey.get(), "Zorvant test authority", 1, nullptr, nullptr, true);
    TCert server = MakeCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), false);
    TTestCertificates result;
    result.Authority = QSslCertificate(CertificatePem(ca.get()), QSsl::Pem);
    result.Server = QSslCertificate(CertificatePem(server.get()), QSsl::Pem);
    result.ServerKey = QSslKey(KeyPem(serverKey.get()), QSsl::Ec, QSsl::Pem);
    // Fails when Qt cannot read back any one of the three PEM blocks.
    Check(!result.Authority.isNull() && !result.Server.isNull() && !result.ServerKey.isNull(), "Qt import");
    return result;
}
