#include "common/TestFiles.h"

#include "platform/dao/JetFunctions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QSysInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testing_support {

void writeEndedLockFile(const QString &path)
{
    // A process number above the kernel's limit is never running.
    writeFile(path, "2147483646\ntellaron\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

void writeForeignSqliteFile(const QString &path)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw,
                  "PRAGMA journal_mode=DELETE; CREATE TABLE notes(x TEXT); "
                  "INSERT INTO notes VALUES('a')",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
}

void execSqlite(const QString &path, const char *sql)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_busy_timeout(raw, 5000);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

QString integrityCheck(const QString &path)
{
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(raw);
        return QStringLiteral("cannot open ") + path;
    }
    // The layer's collations and functions, which its indexes use.
    dao::RegisterJetFunctions(raw);
    QStringList out;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    }
    if (out.isEmpty())
        out << QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return out.join(u'\n');
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldSignal);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray encodedImage(const QColor &color, int w, int h, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace testing_support
