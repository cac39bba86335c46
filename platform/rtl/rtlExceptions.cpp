/*
 * Gives the exception base its message plus a UTF-8 copy for what(), raises the list-index error,
 * and builds message texts, walking exceptions nested with std::throw_with_nested one level at a
 * time.
 */
#include "platform/rtl/rtlExceptions.h"

Exception::Exception(const QString &message)
    : fMessage(message), fWhat(message.toUtf8())
{
}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &message)
{
    fMessage = message;
    // Both copies change together, or what() would keep returning the old text.
    fWhat = message.toUtf8();
}

void RaiseListIndexError(qsizetype index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString ExceptionMessage(const std::exception &e)
{
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

namespace {
void AppendNested(const std::exception &e, QString &text)
{
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception &inner) {
        text += QStringLiteral("\r\n") + ExceptionMessage(inner);
        AppendNested(inner, text);
    } catch (...) {
    }
}
} // namespace

QString ExceptionFullMessage(const std::exception &e)
{
    QString text = ExceptionMessage(e);
    AppendNested(e, text);
    return text;
}
