#pragma once
// Crafted hostile documents and the check that a reader refuses them.

#include "platform/rtl/rtlExceptions.h"
#include "rates/XMLTools.h"

#include <QElapsedTimer>
#include <QString>

#include <gtest/gtest.h>

// `prefix`, then `depth` nested elements, then `suffix`.
inline QString Nested(const QString &prefix, int depth, const QString &suffix)
{
    return prefix + QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth) + suffix;
}

// A type declaration whose one entity is referenced 100,000 times (300 KB), then `inner`.
inline QString ManyEntityReferences(const QString &root, const QString &inner)
{
    return QStringLiteral("<!DOCTYPE %1 [<!ENTITY e \"0123456789012345678901234567890123456789\">]><%1>").arg(root)
           + QStringLiteral("&e;").repeated(100000) + inner + QStringLiteral("</%1>").arg(root);
}

// `read` must raise, within two seconds, the readers' parse or conversion error
// whose message starts with `error`.
template <typename Read>
void ExpectReaderError(Read read, const char *error)
{
    QElapsedTimer clock;
    clock.start();
    try {
        read();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(error))) << e.Message().toStdString();
        EXPECT_TRUE(dynamic_cast<const EConvertError *>(&e) || dynamic_cast<const EDOMParseError *>(&e))
            << e.ClassName().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 2000);
}
