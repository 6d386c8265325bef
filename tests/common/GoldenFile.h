// The one comparer of golden-file tests: an output is compared with a checked-in expected file
// under tests/fixtures/. Set TELLARON_UPDATE_GOLDEN=1 to write the expected files anew (then
// review the diff before committing).
#pragma once

#include <QByteArray>
#include <QString>

namespace testing_support {

// Absolute path of a file below tests/fixtures/.
QString fixturePath(const QString &relative);
// The bytes of a fixture; fails the test when it cannot be read.
QByteArray readFixture(const QString &relative);

// Compares actual with the expected file (relative to tests/fixtures/) byte for byte, lengths
// included, and reports the first differing line. Use as EXPECT_TRUE(matchesGolden(...)).
bool matchesGolden(const QByteArray &actual, const QString &expectedRelative);

} // namespace testing_support
