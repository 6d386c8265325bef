// A bare in-memory SQLite connection with the Jet functions, for tests of the SQL layer itself.
#pragma once

#include "platform/dao/JetFunctions.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

class JetTestDb {
public:
    JetTestDb()
    {
        sqlite3_open(":memory:", &m_db);
        // Double-quoted text is an identifier only, so a misspelt column is an error.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        dao::RegisterJetFunctions(m_db);
    }
    ~JetTestDb() { sqlite3_close(m_db); }
    JetTestDb(const JetTestDb &) = delete;
    JetTestDb &operator=(const JetTestDb &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs one statement; returns the error text, empty on success.
    QString run(const QString &sql, int *changes = nullptr)
    {
        QStringList ignored;
        return query(sql, &ignored, changes);
    }

    // Rows of a query, columns joined by "|", rows by ";", Null as "<null>".
    QString rows(const QString &sql)
    {
        QStringList out;
        const QString err = query(sql, &out, nullptr);
        return err.isEmpty() ? out.join(QLatin1Char(';')) : QStringLiteral("ERROR: ") + err;
    }

private:
    QString query(const QString &sql, QStringList *out, int *changes)
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(m_db));
        if (tail && *tail)
            ADD_FAILURE() << "more than one statement: " << sql.toStdString();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                cols << (sqlite3_column_type(st, i) == SQLITE_NULL
                        ? QStringLiteral("<null>")
                        : QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
            }
            out->append(cols.join(QLatin1Char('|')));
        }
        QString err;
        if (rc != SQLITE_DONE)
            err = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        if (changes)
            *changes = sqlite3_changes(m_db);
        return err;
    }

    sqlite3 *m_db = nullptr;
};
