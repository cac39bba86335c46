#pragma once
// A multipart/form-data request body (RFC 7578): parts in the order added, each
// with its Content-Disposition, an optional content type and extra headers.

#include "platform/net/netWebClient.h"

#include <QByteArray>
#include <QString>

class TMultipartFormData
{
public:
    // A random boundary.
    TMultipartFormData();

    void AddField(const QByteArray &name, const QByteArray &value, const THttpHeaders &extraHeaders = {});
    // A file part: the name without folder as "filename", and its content type.
    void AddFile(const QByteArray &name, const QString &fileName, const QByteArray &contentType,
                 const QByteArray &data);

    // "multipart/form-data; boundary=..."
    QByteArray ContentType() const;
    // Every part, then the closing boundary.
    QByteArray Body() const;

private:
    void AddPart(const QByteArray &disposition, const THttpHeaders &headers, const QByteArray &data);

    QByteArray fBoundary;
    QByteArray fParts;
};
