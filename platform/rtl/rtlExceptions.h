#pragma once
// The program's exception hierarchy: one base class carrying a QString message,
// and the few kinds the units raise and catch by type.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString &message = QString());
    ~Exception() override;

    const QString &Message() const noexcept { return fMessage; }
    void SetMessage(const QString &message);

    // The platform's class name of the exception, as the error texts show it.
    virtual QString ClassName() const { return QStringLiteral("Exception"); }

    const char *what() const noexcept override { return fWhat.constData(); }

private:
    QString fMessage;
    QByteArray fWhat;
};

// A text that does not convert to a number, date or time.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// An index outside a list; the message is "List index out of bounds (n)".
class EListError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EListError"); }
};

// A division by zero that the caller expects to fail.
class EZeroDivide : public Exception
{
public:
    EZeroDivide() : Exception(QStringLiteral("Floating point division by zero")) {}
    QString ClassName() const override { return QStringLiteral("EZeroDivide"); }
};

// A failure of the database platform (server status text, SQL code, error code).
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(const QString &message = QString(), int sqlCode = 0, qint64 errorCode = 0)
        : Exception(message), fSqlCode(sqlCode), fErrorCode(errorCode) {}
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
    int SqlCode() const noexcept { return fSqlCode; }
    qint64 ErrorCode() const noexcept { return fErrorCode; }

private:
    int fSqlCode;
    qint64 fErrorCode;
};

// A host name that could not be resolved to an address.
class EResolverError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EResolverError"); }
};

// A failed web request: the HTTP status (0 when none arrived) and the error text.
class EWebError : public Exception
{
public:
    explicit EWebError(const QString &message = QString(), int httpStatus = 0)
        : Exception(message), fHttpStatus(httpStatus) {}
    QString ClassName() const override { return QStringLiteral("EWebError"); }
    int HttpStatus() const noexcept { return fHttpStatus; }

private:
    int fHttpStatus;
};

// Raises the list-index error for `index`.
[[noreturn]] void RaiseListIndexError(qsizetype index);

// Checked element access for lists of outside data: raises the list-index error
// instead of reading past the end.
template <typename List>
decltype(auto) ListItem(List &list, qsizetype index)
{
    if (index < 0 || index >= static_cast<qsizetype>(list.size()))
        RaiseListIndexError(index);
    return list[index];
}

// The message of an exception; for ours the message text, for others what().
QString ExceptionMessage(const std::exception &e);

// The message of an exception followed by the messages of the exceptions nested
// in it (std::throw_with_nested), each on its own line.
QString ExceptionFullMessage(const std::exception &e);
