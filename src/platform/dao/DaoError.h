// Errors of the data-access layer. They carry the Jet/DAO error number that callers test for
// (3022 duplicate key, 3021 no current record, 3163 field too small, 3265 item not found, ...)
// and a German message.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace dao {

// The error numbers callers test for. The layer may raise others with their own numbers.
enum ErrorNumber : int {
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errInvalidPattern = 93, // LIKE pattern that Jet cannot read
    errNoCurrentRecord = 3021,
    errDuplicateKey = 3022,
    errFileNotFound = 3024,
    errNotADatabase = 3049, // damaged or unrecognised database file
    errDatabaseLocked = 3050,
    errTooFewParameters = 3061, // unknown column or parameter in a query
    errSyntax = 3075,
    errUndefinedFunction = 3085,
    errInvalidStatement = 3129, // not SELECT, UPDATE, DELETE or INSERT
    errTextAfterEnd = 3142, // characters after the end of the statement
    errTableNotFound = 3078,
    errNotUpdatable = 3027,
    errNoUpdateWithoutEdit = 3020,
    errFieldTooSmall = 3163,
    errItemNotFound = 3265,
    errFieldRequired = 3314,
    errZeroLengthNotAllowed = 3315,
    errTableInUse = 3211,
    errInvalidArgument = 3001,
    errValueOutOfRange = 3349, // numeric field overflow
    errCannotOpen = 3051,
    errOdbcFailed = 3146,
    errLoginRefused = 3029, // the server wants a password, or refused the one given
    errRecordLocked = 3260,
    errNoTransaction = 3034,
    errPrimaryKeyNull = 3058,
    errIntegrity = 3320, // validation rule (used by the schema for constrained fields)
    errConversion = 3421, // value does not fit the field's data type
    errRecordDeleted = 3167,
    errDataChanged = 3197, // the row changed since it was read: reload and try again
    errNotSupported = 3251, // operation not supported by this kind of record set
    errDatabaseExists = 3204,
    errTableExists = 3010,
    errFieldExists = 3191,
    errFieldInIndex = 3280,
    errSelectExecuted = 3065,
    errDiskFull = 3026,
    errDiskError = 3043, // the file cannot be written (I/O error of the disk or network)
    errObjectClosed = 3420, // object invalid or no longer set (closed record set or database)
    errInvalidBookmark = 3159,
};

class Error;
namespace detail {
void recordEngineErrors(const Error &error);
}

// The engine's error list of the error raised last (DAO's DBEngine.Errors): the database
// engine's own texts first, the layer's description last.
QStringList EngineErrors();

class Error : public std::runtime_error {
public:
    // details: the database engine's own texts behind this error, if any.
    Error(int number, const QString &description, const QString &source = QString(),
        const QStringList &details = QStringList())
        : std::runtime_error(description.toStdString())
        , m_number(number)
        , m_description(description)
        , m_source(source)
        , m_details(details)
    {
        detail::recordEngineErrors(*this);
    }
    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    const QStringList &details() const { return m_details; }

private:
    int m_number;
    QString m_description;
    QString m_source;
    QStringList m_details;
};

// The layer's error of that number with its German text, for callers that find a condition the
// layer reports itself (a row another program changed since it was read: 3197).
Error MakeError(int number, const QString &arg = QString());

} // namespace dao
