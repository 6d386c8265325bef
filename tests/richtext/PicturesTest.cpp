#include "common/Pictures.h"
#include "common/ScriptedAnswerer.h"
#include "platform/interaction/VbFilter.h"

#include <QDir>

using testing_support::ScriptedAnswerer;
using namespace interaction;

TEST(Pictures, ScaleToFitKeepsProportions)
{
    const struct {
        qint32 w, h, maxW, maxH, expectW, expectH;
    } cases[] = {
        {800, 600, 200, 200, 200, 150}, {600, 800, 200, 200, 150, 200}, {1000, 100, 50, 2, 20, 2},
        {100, 1000, 2, 50, 2, 20}, {1600, 1200, 400, 100, 133, 100}, {500, 500, 300, 200, 200, 200},
        {0, 600, 200, 200, 0, 0}, // an empty picture has nothing to show
    };
    for (const auto &c : cases) {
        qint32 w = -1, h = -1;
        ScaleToFit(c.w, c.h, c.maxW, c.maxH, w, h);
        EXPECT_EQ(w, c.expectW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.expectH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    }
}

TEST(Pictures, DetectPictureTypeFromHead)
{
    const struct {
        QByteArray head;
        const char *type;
    } cases[] = {
        {QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11), "jpg"},
        {QByteArray("\xff\xd8\xff\xe1\x00\x10"
                    "ExIf\x00",
             11),
            "jpg"},
        {QByteArray("\xff\xd8\xff\xe0\x00\x10jfif\x00", 11), ""},
        {QByteArray("BM\x36\x00"), "bmp"},
        {QByteArray("GIF89a"), "gif"},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "png"},
        {QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), ""},
        {QByteArray(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DetectPictureType(c.head, true), QString::fromLatin1(c.type))
            << c.head.toHex().constData();
}

TEST(Pictures, UnknownKindIsReportedWithAnalysisCode)
{
    ScriptedAnswerer user;
    user.answer(vbOK);
    const QByteArray webp("RIFF\x10\0\0\0WEBPVP8 \xe4", 17);
    EXPECT_EQ(DetectPictureType(webp, false), QString());
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().buttons(), vbOKOnly);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Derzeit nicht unterstützter Bild-Typ.\nBitte das Rezept als "
                       "Tellaron-Kochbuchexport zur Analyse zusenden.\n\nAnalysecode:\n"
                       "52 49 46 46 10 00 00 00 57 45 42 50 56 50 38 20 RIFF0000WEBPVP8 "));
    // A short head gives as much of the code as there is.
    EXPECT_EQ(PictureAnalysisCode(QByteArray("GI\x01", 3)), QStringLiteral("47 49 01 GI0"));
}

TEST(Pictures, ExportRecipePictureAsksAndReports)
{
    QList<QString> written;
    pictureHooks().SaveRecipePicture = [&](qint32 id, qint16 n, const QString &path) {
        written << QStringLiteral("%1/%2/%3").arg(id).arg(n).arg(path);
        return id == 7 ? 1 : 0;
    };
    ScriptedAnswerer user;
    QString name = QStringLiteral("Bild.jpg");
    qint16 number = 1;
    user.answerText(QStringLiteral("/tmp/x/Bild.jpg")).answer(vbOK);
    EXPECT_EQ(ExportRecipePicture(7, QString(), name, number), 1);
    EXPECT_EQ(user.asked()[0].filter, QStringLiteral("jpg (*.jpg)"));
    // A bare name is offered in the user's files folder (home while there is no documents
    // folder), not in the program's working folder.
    EXPECT_EQ(user.asked()[0].defaultValue,
        QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("Bild.jpg"))));
    EXPECT_EQ(
        user.last().text, QStringLiteral("Bild wurde in Datei \"/tmp/x/Bild.jpg\" exportiert."));
    EXPECT_EQ(user.last().icon(), vbInformation);
    // Cancelled, and a recipe without picture: 0 and no message.
    user.cancel().answerText(QStringLiteral("/tmp/y.jpg"));
    EXPECT_EQ(ExportRecipePicture(7, QString(), name, number), 0);
    EXPECT_EQ(ExportRecipePicture(8, QString(), name, number), 0);
    EXPECT_EQ(user.asked().size(), 4);
    EXPECT_EQ(written,
        (QList<QString> {QStringLiteral("7/1//tmp/x/Bild.jpg"), QStringLiteral("8/1//tmp/y.jpg")}));
    pictureHooks() = PictureHooks();
}

TEST(Pictures, OldStyleDialogFilter)
{
    EXPECT_EQ(QtFilterFromVb(QStringLiteral("Alle Bilder|*.gif;*.jpg|JPEG|*.jpg|Alle Dateien|*.*")),
        QStringLiteral("Alle Bilder (*.gif *.jpg);;JPEG (*.jpg);;Alle Dateien (*)"));
}
