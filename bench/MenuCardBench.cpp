// The menu card printed to PDF: prints "menu-card-pdf-ms <n>", both passes (outside and inside
// page) of one card with 8 courses, each with a formatted description and a drink, and a rich
// front and back page; the best of the rounds, every round printed too. Needs a display or the
// offscreen platform (fonts).
#include "menus/MenuCard.h"
#include "platform/printing/PrintCanvas.h"
#include "platform/richtext/Rtf.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRounds = 5;

// Gives one centred heading and text as RTF; sizes count in half points, so 36 is 18 points and 20
// is 10. The strings are put in as they are and must not hold backslashes or braces, which RTF
// reads as markup.
QString rich(const QString &heading, const QString &body)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                          "\\pard\\qc\\f1\\fs36\\b %1\\b0\\par\\pard\\qc\\f0\\fs20\\i %2\\i0\\par}")
        .arg(heading, body);
}

// Adds to the end of area: the RTF is read into a document of its own and copied over as a
// fragment, so earlier paragraphs stay. An area with content first gets a new block; an empty one
// does not, which avoids a blank paragraph at the top.
void append(QTextDocument &area, const QString &rtf)
{
    QTextDocument part;
    richtext::ReadRtf(rtf, &part);
    QTextCursor c(&area);
    c.movePosition(QTextCursor::End);
    if (!area.isEmpty())
        c.insertBlock();
    c.insertFragment(QTextDocumentFragment(&part));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QTextDocument front, drinks, courses, back;
    append(front,
        rich(QStringLiteral("Herbstmenü"),
            QStringLiteral("zum Erntedank am 3. Oktober, mit Freunden und Familie")));
    append(back,
        rich(QStringLiteral("Küche"),
            QStringLiteral(
                "Familie Berger dankt für den schönen Abend. Alle Rezepte auf Wunsch.")));
    for (int i = 1; i <= 8; ++i) {
        append(courses,
            rich(QStringLiteral("Gang %1").arg(i),
                QStringLiteral("Kürbissuppe mit gerösteten Kernen, Kernöl und frischem Brot")));
        append(drinks,
            rich(QStringLiteral("Wein %1").arg(i), QStringLiteral("Riesling Spätlese, 2015")));
    }
    // The array holds pointers, so the four documents must outlive the printing.
    const std::array<const QTextDocument *, menus::kCardAreas> areas {
        &front, &drinks, &courses, &back};
    const menus::MenuCardMargins margins = menus::DefaultMenuCardMargins();
    qint64 best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        // Each round writes a file of its own, so no round overwrites an earlier card.
        const QString path = dir.filePath(QStringLiteral("card%1.pdf").arg(round));
        QElapsedTimer timer;
        timer.start();
        // PrintToPdf hands the canvas to the lambda; the orientation is set before anything is
        // drawn, and the two sides go on pages of their own, split by NewPage.
        const bool ok = printing::PrintToPdf(path, [&](printing::PrintCanvas &canvas) {
            canvas.SetOrientation(printing::vbPRORLandscape);
            menus::PrintCardSide(canvas, areas, margins, false);
            canvas.NewPage();
            menus::PrintCardSide(canvas, areas, margins, true);
        });
        const qint64 ms = timer.elapsed();
        if (!ok) {
            std::fprintf(stderr, "card not written\n");
            return 1;
        }
        std::printf("round %d: menu-card-pdf-ms %lld\n", round, ms);
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("menu-card-pdf-ms %lld\n", best);
    return 0;
}
