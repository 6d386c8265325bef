// Texts other programs choke on: control characters (also in titles) and "]]>" give exchange
// files that a strict XML parser reads and text files without raw control bytes; the texts
// come back as they were, less the characters no file may hold.
#include "ExportFixture.h"

#include "import/ImportLookup.h"
#include "import/ImportSession.h"
#include "import/ImportedRecipe.h"
#include "platform/codepage/CodePage.h"

#include <QXmlStreamReader>

using namespace testing_support;

namespace {

class ExportHostileText : public ExportFixture {
protected:
    qint32 saveHostile()
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Gef\u00e4hrlich \u0001 ]]> \u001a Titel"));
        r.setYield(2);
        r.IngredAdd(*line(QStringLiteral("Zucker \u000c ]]> fein"), Currency(1), 1), 0);
        r.setZubereitung(QStringLiteral("Erst \u0007 kochen, dann ]]> k\u00fchlen.\u001b\r\n"
                                        "Nullbyte: \u0000 Ende"));
        r.setNotizen(QStringLiteral("Notiz ]]> mit \u0001 Zeichen"));
        return finish(r, 77, 88);
    }
    static QString rawControls(const QByteArray &bytes)
    {
        QString found;
        for (const char c : bytes)
            if (uchar(c) < 0x20 && c != '\r' && c != '\n' && c != '\t')
                found += QStringLiteral("0x%1 ").arg(uchar(c), 2, 16, QChar(u'0'));
        return found;
    }
};

TEST_F(ExportHostileText, EveryWrittenFileIsStrictXmlOrPlainText)
{
    const qint32 id = saveHostile();
    const QByteArray cml = exportToFile(61, {id}, QStringLiteral("hostile.cml"));
    QXmlStreamReader xml(cml);
    QStringList steps;
    QString title;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("head"))
            title = xml.attributes().value(QLatin1String("title")).toString();
        if (xml.isStartElement() && xml.name() == QLatin1String("step"))
            steps << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " in line "
                                 << xml.lineNumber() << "\n"
                                 << cml.toStdString();
    EXPECT_EQ(title, QStringLiteral("Gef\u00e4hrlich  ]]>  Titel"));
    EXPECT_TRUE(steps.join(u'\n').contains(QStringLiteral("dann ]]> k\u00fchlen.")))
        << steps.join(u'\n').toStdString();
    EXPECT_EQ(rawControls(cml), QString());

    for (const auto &[mode, name] : {std::pair {1, "hostile.mm"}, {51, "hostile.rez"}}) {
        const QByteArray text = exportToFile(mode, {id}, QString::fromLatin1(name));
        EXPECT_EQ(rawControls(text), QString()) << name;
        EXPECT_TRUE(text.contains("dann ]]> k")) << name;
    }

    // Read back, the texts keep everything but the control characters.
    DatabaseImportLookup lookup(db());
    ImportSession session(lookup);
    session.AutoImport = true;
    session.BeginRun();
    std::vector<ImportedRecipe> back;
    session.ReadStream(cml, QStringLiteral("hostile.cml"),
        [&](ImportedRecipe &rec, const QString &) { back.push_back(rec); });
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Title, QStringLiteral("Gef\u00e4hrlich  ]]>  Titel"));
    ASSERT_EQ(back[0].Ingredients.size(), 1);
    EXPECT_EQ(back[0].Ingredients[0].Ingredient, QStringLiteral("Zucker  ]]> fein"));
}

} // namespace

// Meal-Master lines go out in steps of several characters: a control character is dropped
// (and tab, U+007F or a letter kept) wherever it stands inside a line, at the edges of the
// steps and among the last characters, in a head line and in an ingredient line alike.
TEST_F(ExportHostileText, MealMasterLinesDropControlsWhereverTheyStand)
{
    const auto plain = [](const QString &text) {
        QString s;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != u'\t') || u >= 0xFFFE)
                continue;
            s += c;
        }
        return s;
    };
    QStringList texts;
    QList<qint32> ids;
    for (const char16_t probe : {char16_t(0x00), char16_t(0x01), char16_t(0x08), char16_t(0x09),
             char16_t(0x0B), char16_t(0x1A), char16_t(0x1F), char16_t(0x7F), char16_t(0xFFFE),
             char16_t(0xFFFF), char16_t(0xE4)}) {
        for (const qsizetype size : {3, 4, 11, 19}) {
            for (const qsizetype at : {qsizetype(1), size / 2, size - 1}) {
                QString text = QStringLiteral("Apfelstrudel mit Zimt").left(size);
                text.insert(at, QChar(probe));
                ClRecipe r;
                r.setTitle(text);
                r.setYield(2);
                r.IngredAdd(*line(text, Currency(1), 0), 0);
                ids << finish(r, 500 + qint32(ids.size()), 900);
                texts << plain(text);
            }
        }
    }
    const QByteArray file = exportToFile(1, ids, QStringLiteral("controls.mm"));
    EXPECT_EQ(rawControls(file), QString());
    QStringList titles, ingredients;
    for (const QByteArray &row : file.split('\n')) {
        const QString text = codepage::fromAnsi(row.endsWith('\r') ? row.chopped(1) : row);
        if (text.startsWith(QStringLiteral("      Title: ")))
            titles << text.mid(13);
        else if (text.startsWith(QStringLiteral("      1    ")))
            ingredients << text.mid(11);
    }
    ASSERT_EQ(titles.size(), texts.size());
    ASSERT_EQ(ingredients.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(titles[i], texts[i]) << i;
        EXPECT_EQ(ingredients[i], texts[i]) << i;
    }
}
