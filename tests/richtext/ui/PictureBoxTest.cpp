/*
 * Checks how a picture gets into a label from a database field or a chosen file, and how it is
 * shown scaled in a second label. The "tag" property carries the state from call to call: the type
 * for a field's picture, the path for a file, "!" for unknown data, empty for no picture. Dialogs
 * take their answers from the ScriptedAnswerer's queue, so answers must be queued in the order in
 * which the questions come.
 */
#include "common/ui/PictureBox.h"
#include "common/AppContext.h"
#include "common/ScriptedAnswerer.h"
#include "common/Status.h"
#include "common/TestFiles.h"

#include <QImage>
#include <QLabel>

using testing_support::ScriptedAnswerer;
using namespace interaction;
using testing_support::encodedImage;

namespace {

// Keeps the status texts in order and marks the end of progress with "<end>", so that one list
// comparison checks both the wording and the sequence. Splash texts and the start of progress do
// not show up in the list.
struct RecordingDisplay : StatusDisplay {
    QStringList seen;
    void setSplashText(const QString &) override { }
    void beginProgress() override { }
    void setStatusText(const QString &text) override { seen << text; }
    void endProgress() override { seen << QStringLiteral("<end>"); }
    QString simpleStatusText() const override { return QString(); }
};

} // namespace

TEST(PictureBox, FieldPicturesAndScaledDisplay)
{
    QLabel holder, image;
    EXPECT_EQ(LoadPictureFromField(&holder, encodedImage(Qt::yellow, 800, 600, "JPG")),
        QStringLiteral("jpg"));
    EXPECT_EQ(holder.property("tag").toString(), QStringLiteral("jpg"));
    // The width is the limit here: 200 / 800 = 1/4, so the height becomes 600 / 4 = 150 and the
    // proportions are kept.
    ShowPictureScaled(&image, &holder, 200, 200);
    EXPECT_EQ(image.size(), QSize(200, 150));
    EXPECT_EQ(image.toolTip(), QStringLiteral("jpg, Anzeige: 200x150 Pixel, 800x600 im Original"));

    EXPECT_EQ(LoadPictureFromField(&holder, encodedImage(Qt::yellow, 30, 60, "PNG")),
        QStringLiteral("png"));
    EXPECT_EQ(holder.pixmap().size(), QSize(30, 60));

    // Unknown data: no picture left behind, tag "!", no type in the tool tip.
    EXPECT_EQ(LoadPictureFromField(&holder, QByteArray("no picture at all")), QStringLiteral("!"));
    EXPECT_TRUE(holder.pixmap().isNull());
    // Setting the pixmap directly leaves the tag at "!". Small pictures are enlarged as well:
    // 40x20 in 100x100 grows by 2.5 to 100x50.
    holder.setPixmap(QPixmap::fromImage(QImage::fromData(encodedImage(Qt::yellow, 40, 20, "PNG"))));
    ShowPictureScaled(&image, &holder, 100, 100);
    EXPECT_EQ(image.toolTip(), QStringLiteral("Anzeige: 100x50 Pixel, 40x20 im Original"));

    // A null field counts as no picture, not as unknown data: the tag becomes empty instead of
    // "!", and the old pixmap goes.
    EXPECT_EQ(LoadPictureFromField(&holder, QVariant()), QString());
    EXPECT_EQ(holder.property("tag").toString(), QString());
    EXPECT_TRUE(holder.pixmap().isNull());
}

TEST(PictureBox, LoadPictureFileAsksAboutSizeAndRemoval)
{
    // The context outlives a single test and MainWindowLoaded is changed below, so each run starts
    // from default values.
    appContext() = AppContext {};
    QTemporaryDir dir;
    // Pads the data with zeros to exactly size bytes, which sets the file size apart from the
    // picture's dimensions; size must not be below the length of the data. The file is closed when
    // f goes out of scope, before a caller uses the path.
    const auto write = [&](const QString &name, QByteArray bytes, qsizetype size) {
        bytes.append(QByteArray(size - bytes.size(), '\0')); // trailing bytes are ignored
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The size question starts above 150000 bytes: 150001 asks, 150000 does not. 150001 / 1024 is
    // about 146.5, which the message shows as 146 KBytes.
    const QString big
        = write(QStringLiteral("big.png"), encodedImage(Qt::yellow, 10, 10, "PNG"), 150001);
    const QString limit
        = write(QStringLiteral("limit.png"), encodedImage(Qt::yellow, 10, 10, "PNG"), 150000);
    const QString broken = write(QStringLiteral("broken.jpg"), QByteArray("xx"), 10);

    QLabel control;
    ScriptedAnswerer user;
    // The first answer goes to the file dialog, the second to the size question. No must leave the
    // label without a tag.
    user.answerText(big).answer(vbNo);
    LoadPictureFile(&control);
    EXPECT_EQ(user.asked()[0].title, QStringLiteral("Bild wird geladen"));
    EXPECT_EQ(user.last().text,
        QStringLiteral("Die Bilddatei ist mit 146 KBytes relativ gross. Wirklich fortfahren?"));
    EXPECT_TRUE(control.property("tag").toString().isEmpty());

    RecordingDisplay display;
    StatusDisplay *previous = setStatusDisplay(&display);
    appContext().MainWindowLoaded = true;
    user.answerText(limit);
    LoadPictureFile(&control);
    // The display is a local object, so the previous one is put back before it goes out of scope.
    setStatusDisplay(previous);
    EXPECT_EQ(display.seen,
        (QStringList {QStringLiteral(" Lade Bilddatei: ") + limit, QStringLiteral("<end>")}));
    EXPECT_EQ(control.property("tag").toString(), limit);
    EXPECT_EQ(control.pixmap().size(), QSize(10, 10));

    user.answerText(broken).answer(vbOK);
    LoadPictureFile(&control);
    EXPECT_TRUE(
        user.last().text.startsWith(QStringLiteral("Bild konnte nicht geladen werden !\n\n")));
    // A failed load leaves the label as it was, with the path of the picture loaded before.
    EXPECT_EQ(control.property("tag").toString(), limit);

    // Cancelled with a picture present: the removal question, No being the default.
    user.cancel().answer(vbNo).cancel().answer(vbYes);
    // The two calls share the four queued answers: the first cancels the dialog and says No, which
    // keeps the picture, the second cancels and says Yes, which removes it.
    LoadPictureFile(&control);
    EXPECT_EQ(user.last().text, QStringLiteral("Soll das vorhandene Bild gelöscht werden ?"));
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    EXPECT_EQ(control.property("tag").toString(), limit);
    LoadPictureFile(&control);
    EXPECT_TRUE(control.property("tag").toString().isEmpty());
    EXPECT_TRUE(control.pixmap().isNull());
    // Nothing to remove: no question.
    user.cancel();
    LoadPictureFile(&control);
    EXPECT_EQ(user.pending(), 0);
}

// A photo of a 36-megapixel camera decodes to 144 MB, more than the image reader allows by
// default: it is loaded as the cook chose it, and shown again from the database.
TEST(PictureBox, ACameraPhotoLoadsAndShowsAgain)
{
    appContext() = AppContext {};
    QTemporaryDir dir;
    const QByteArray photo = encodedImage(Qt::darkGreen, 6000, 6000, "JPG");
    QFile f(dir.filePath(QStringLiteral("Foto.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(photo);
    // Closed before loading, so that the buffered bytes are on disk when the path is opened again.
    f.close();
    QLabel control;
    ScriptedAnswerer user;
    user.answerText(f.fileName()).answer(vbYes);
    LoadPictureFile(&control);
    EXPECT_EQ(control.property("tag").toString(), f.fileName()) << user.last().text.toStdString();
    EXPECT_EQ(control.pixmap().size(), QSize(6000, 6000));

    QLabel holder;
    EXPECT_EQ(LoadPictureFromField(&holder, photo), QStringLiteral("jpg"));
    EXPECT_EQ(holder.pixmap().size(), QSize(6000, 6000));
}
