#pragma once
// Helpers for web tests: recorded documents, gzip bodies, certificates made at test time.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A file under tests/fixtures (the project's recorded documents, e.g. "rates/mnb/x.xml"),
// read as it is. Raises std::runtime_error when it cannot be read.
QByteArray ReadFixtureFile(const QString &relativePath);
// A file of the source tree ($ZV_SOURCE_DIR), e.g. "tests/rates/data/x.xml".
QByteArray ReadSourceFile(const QString &relativePath);

// The gzip member format (RFC 1952) of `data`.
QByteArray GzipCompress(const QByteArray &data);

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
struct TTestCertificates
{
    QSslCertificate Authority;
    QSslCertificate Server;
    QSslKey ServerKey;
};
TTestCertificates MakeTestCertificates();
