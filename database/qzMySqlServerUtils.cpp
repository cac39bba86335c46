/*
 * Rejects a null connection before the object exists; nothing else is set up here.
 */
#include "database/qzMySqlServerUtils.h"

#include "platform/rtl/rtlExceptions.h"

TqzMySqlServerUtils::TqzMySqlServerUtils(TqzConnection *db)
{
    if (!db)
        throw Exception(QStringLiteral(
            "TqzMySqlServerUtils - A konstruktornak átadott objektum nem a TqzConnection osztályból származik."));
}
