// The window-free parts of main-menu commands: the information file and where it opens, the
// start folder of the database imports, and the arrangement of child windows.
#include "shell/MainMenu.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shell;

namespace {

TEST(MainMenu, InformationFileIsTheFirstReadmeAndOpensAtTheRevision)
{
    QTemporaryDir folder;
    EXPECT_EQ(InfoFilePath(folder.path()), QString()) << "no README: nothing happens";
    for (const char *name : {"readme.txt", "README.doc", "Tellaron.pdf"}) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(QFileInfo(InfoFilePath(folder.path())).fileName(), QStringLiteral("README.doc"));

    const QString head = QString(199, u'.');
    struct Case {
        QString text;
        qsizetype expected;
    };
    const Case cases[] = {
        {head + QStringLiteral("Version 2.10.134"), 199 + 13},
        // Only before the 200th character: the text opens at the top.
        {QStringLiteral("134") + head, -1},
        {head + QStringLiteral("134"), 199},
        {QString(), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InfoFileStartPosition(c.text, QStringLiteral("134")), c.expected);
    EXPECT_EQ(InfoFileStartPosition(head + QStringLiteral("134"), QString()), -1);
    EXPECT_FALSE(ProgramRevision().isEmpty());
}

TEST(MainMenu, StartFolderFallsBackOnceWhenTheRememberedOneIsGone)
{
    QTemporaryDir folder, before;
    const QString gone = QDir(folder.path()).filePath(QStringLiteral("entfernt"));
    const QString previous = before.path();
    EXPECT_EQ(UsableStartFolder(folder.path(), previous), folder.path());
    EXPECT_EQ(UsableStartFolder(gone, previous), previous);
    EXPECT_EQ(UsableStartFolder(QString(), previous), previous);
    // Nothing taken yet, or every folder gone: the home folder, not the folder the program was
    // started from (where a dialog asked for no folder or a missing one opens).
    EXPECT_EQ(UsableStartFolder(QString(), QString()), QDir::homePath());
    EXPECT_EQ(UsableStartFolder(gone, QString()), QDir::homePath());
    EXPECT_EQ(
        UsableStartFolder(gone, QDir(previous).filePath(QStringLiteral("weg"))), QDir::homePath());
}

TEST(MainMenu, TilesShareTheAreaWithoutGapsOrOverlap)
{
    const QRect area(0, 0, 1001, 700);
    const QList<QRect> columns = TileRects(area, 3, true);
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0].left(), 0);
    EXPECT_EQ(columns[1].left(), columns[0].right() + 1);
    EXPECT_EQ(columns[2].right(), area.right());
    for (const QRect &r : columns)
        EXPECT_EQ(r.height(), 700);
    const QList<QRect> rows = TileRects(area, 2, false);
    EXPECT_EQ(rows[0], QRect(0, 0, 1001, 350));
    EXPECT_EQ(rows[1], QRect(0, 350, 1001, 350));
    EXPECT_TRUE(TileRects(area, 0, true).isEmpty());
}

} // namespace
