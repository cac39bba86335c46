/*
 * Builds a multipart/form-data body in one growing byte buffer: each part is appended behind its
 * boundary delimiter as soon as it is added, and Body only appends the closing delimiter. Parts
 * therefore keep the order of the calls, and Body can be called more than once. The boundary is
 * fixed for each object when it is constructed.
 */
#include "platform/net/netMultipart.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// A quoted parameter value: the characters that would end the quote or the line are percent-encoded.
QByteArray Quoted(const QByteArray &value)
{
    QByteArray out = "\"";
    // For example, a name a"b becomes "a%22b", so the quote cannot end early and no line break can
    // start a header of its own.
    for (const char c : value) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out + '"';
}

} // namespace

TMultipartFormData::TMultipartFormData()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // Four random 32-bit words give 16 bytes, which become 32 hex digits after the fixed prefix.
    fBoundary = "----------zv" + QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

void TMultipartFormData::AddPart(const QByteArray &disposition, const THttpHeaders &headers, const QByteArray &data)
{
    fParts += "--" + fBoundary + "\r\nContent-Disposition: " + disposition + "\r\n";
    for (const auto &h : headers)
        fParts += h.first + ": " + h.second + "\r\n";
    fParts += "\r\n" + data + "\r\n";
}

void TMultipartFormData::AddField(const QByteArray &name, const QByteArray &value, const THttpHeaders &extraHeaders)
{
    AddPart("form-data; name=" + Quoted(name), extraHeaders, value);
}

void TMultipartFormData::AddFile(const QByteArray &name, const QString &fileName, const QByteArray &contentType,
                                 const QByteArray &data)
{
    AddPart("form-data; name=" + Quoted(name) + "; filename=" + Quoted(QFileInfo(fileName).fileName().toUtf8()),
            {{"Content-Type", contentType}}, data);
}

QByteArray TMultipartFormData::ContentType() const
{
    return "multipart/form-data; boundary=" + fBoundary;
}

QByteArray TMultipartFormData::Body() const
{
    return fParts + "--" + fBoundary + "--\r\n";
}
