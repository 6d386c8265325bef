#include "GoldenFile.h"

#include "TestFiles.h"

#include <QFile>
#include <QList>
#include <gtest/gtest.h>

namespace testing_support {

QString fixturePath(const QString &relative)
{
    return QStringLiteral(TELLARON_FIXTURES "/") + relative;
}

QByteArray readFixture(const QString &relative)
{
    QFile f(fixturePath(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << f.fileName().toStdString();
        return {};
    }
    return f.readAll();
}

bool matchesGolden(const QByteArray &actual, const QString &expectedRelative)
{
    const QString path = fixturePath(expectedRelative);
    if (qEnvironmentVariableIntValue("TELLARON_UPDATE_GOLDEN") == 1) {
        writeFile(path, actual);
        return true;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "expected file missing: " << path.toStdString()
                      << " (run with TELLARON_UPDATE_GOLDEN=1 to create it)";
        return false;
    }
    const QByteArray expected = f.readAll();
    if (expected == actual)
        return true;
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    qsizetype line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line])
        ++line;
    ADD_FAILURE() << expectedRelative.toStdString() << ": " << actual.size() << " bytes, expected "
                  << expected.size() << "; first difference in line " << line + 1
                  << "\n  expected: " << (line < e.size() ? e[line].toStdString() : "<end>")
                  << "\n  actual:   " << (line < a.size() ? a[line].toStdString() : "<end>");
    return false;
}

} // namespace testing_support
