// Temporary stand-in until the Jet functions land; the real file replaces it.
#include "platform/dao/JetFunctions.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace dao {

int JetCompareText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool JetLike(const QString &text, const QString &pattern)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else if (c == QLatin1Char('#'))
            rx += QLatin1String("[0-9]");
        else
            rx += QRegularExpression::escape(QString(c));
    }
    QRegularExpression re(QRegularExpression::anchoredPattern(rx),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

static int collate(void *, int n1, const void *s1, int n2, const void *s2)
{
    return JetCompareText(QString::fromUtf8(static_cast<const char *>(s1), n1),
        QString::fromUtf8(static_cast<const char *>(s2), n2));
}

void RegisterJetFunctions(sqlite3 *db)
{
    sqlite3_create_collation(db, "JETNOCASE", SQLITE_UTF8, nullptr, collate);
}

} // namespace dao
