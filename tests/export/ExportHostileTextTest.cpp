// Texts other programs choke on: control characters (also in titles) and "]]>" give exchange
// files that a strict XML parser reads and text files without raw control bytes; the texts
// come back as they were, less the characters no file may hold.
#include "ExportFixture.h"

#include "import/ImportLookup.h"
#include "import/ImportSession.h"
#include "import/ImportedRecipe.h"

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
