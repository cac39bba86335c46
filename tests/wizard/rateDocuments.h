#pragma once
// Rate documents made at test time, in the sources' formats.

#include <QByteArray>
#include <QString>

#include <tuple>

// A SOAP fault of the central bank's service.
inline QByteArray MnbFault()
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
           "<faultcode>s:Server</faultcode><faultstring xml:lang=\"hu-HU\">Belso hiba</faultstring>"
           "</s:Fault></s:Body></s:Envelope>";
}

// The central bank's answer to `operation` holding `inner` (its result document).
inline QByteArray MnbAnswer(const QString &inner, const QString &operation = QStringLiteral("GetCurrentExchangeRates"))
{
    return QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                          "<%2Response xmlns=\"http://www.mnb.hu/webservices/\">"
                          "<%2Result>%1</%2Result>"
                          "</%2Response></s:Body></s:Envelope>")
        .arg(inner.toHtmlEscaped(), operation)
        .toUtf8();
}

// An SDMX generic answer with a forint and a dollar series on two days.
inline QByteArray SdmxAnswer()
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<message:GenericData "
        "xmlns:message=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/message\" "
        "xmlns:generic=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/data/generic\">\n"
        "<message:DataSet action=\"Replace\">\n");
    for (auto [code, a, b] : {std::tuple{"HUF", "390.5", "391.0"}, std::tuple{"USD", "1.0850", "1.0900"}}) {
        text += QStringLiteral("<generic:Series><generic:SeriesKey><generic:Value id=\"CURRENCY\" value=\"%1\"/>"
                               "</generic:SeriesKey>\n").arg(QString::fromLatin1(code));
        text += QStringLiteral("<generic:Obs><generic:ObsDimension value=\"2026-01-05\"/><generic:ObsValue value=\"%1\"/></generic:Obs>\n"
                               "<generic:Obs><generic:ObsDimension value=\"2026-01-06\"/><generic:ObsValue value=\"%2\"/></generic:Obs>\n"
                               "</generic:Series>\n").arg(QString::fromLatin1(a), QString::fromLatin1(b));
    }
    return (text + QStringLiteral("</message:DataSet></message:GenericData>\n")).toUtf8();
}
