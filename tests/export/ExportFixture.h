// A work database from the template with three recipes that cover what the export formats
// must carry: headings, long ingredient texts, fractions, umlauts and "€", categories and an
// origin, source text and source book, keeping times, a food code, a picture, a recipe used as
// an ingredient and a parent recipe.
#pragma once

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/TestFiles.h"
#include "export/ExportHooks.h"
#include "export/clsRecipeExport.h"
#include "literature/clLiteratur.h"
#include "platform/clock/Clock.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeDbFixture.h"

#include <QFile>
#include <QLocale>
#include <memory>

namespace testing_support {

class ExportFixture : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        // Saved before the default is replaced. If the assertion above ends SetUp early, the
        // member still holds the default locale from its own construction, so TearDown restores
        // the right one.
        oldLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        appContext().VersionText = QStringLiteral("v2.10.134");
        programGlobals().Settings = UserSettings {};
        exporting::exportHooks() = exporting::ExportHooks {};
        exporting::exportHooks().SourceBookText = literature::SourceTitleText;
        // The two clipboard hooks capture this fixture, so they must not outlive it; TearDown
        // replaces them with empty ones.
        exporting::exportHooks().SetClipboardText = [this](const QString &t) { clipboard = t; };
        exporting::exportHooks().ClearClipboard = [this] { clipboard.clear(); };
        // Key 501 is the food code that the butter line in saveKuchen refers to.
        exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (501,'M100000','Butter')"));
        // Book 3 is the source that saveSosse selects, so the row goes in before the recipes are
        // saved.
        exec(QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,"
                            "Rating) VALUES (3,'Hessische Küche',2001,0,0,0)"));
        // The order matters: saveStreusel stores the id in kuchen as its parent and as an
        // ingredient, and that id is 0 until saveKuchen has returned.
        kuchen = saveKuchen();
        sosse = saveSosse();
        streusel = saveStreusel();
    }
    void TearDown() override
    {
        exporting::exportHooks() = exporting::ExportHooks {};
        QLocale::setDefault(oldLocale);
        RecipeDbFixture::TearDown();
    }

    // The defaults give a line with neither amount nor unit, as "Zucker nach Geschmack" needs.
    static std::unique_ptr<ClIngredient> line(
        const QString &name, Currency amount = Currency(), qint32 unitId = 0)
    {
        auto l = std::make_unique<ClIngredient>();
        l->setEinheitID(unitId);
        l->setMenge(amount);
        l->setIngredient(name);
        return l;
    }
    static std::unique_ptr<ClIngredient> heading(const QString &text)
    {
        auto l = std::make_unique<ClIngredient>();
        l->setTrennzeile(text);
        return l;
    }
    static Currency amount(double value) { return Currency::fromDouble(value); }

    // Saves the recipe, then writes fixed fingerprints straight into its row, so the expected
    // files can hold constant values. The update finds the row by r.id(), hence Save comes first.
    // A failed save is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    qint32 finish(ClRecipe &r, qint32 fp1, qint32 fp2)
    {
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        exec(QStringLiteral("UPDATE T_REZ_KOPF SET Fingerprint1=%1, Fingerprint2=%2 WHERE ID=%3")
                 .arg(fp1)
                 .arg(fp2)
                 .arg(r.id()));
        return r.id();
    }

    qint32 saveKuchen()
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Kuchen"));
        r.setYield(4);
        r.setYieldUnitIndex(3);
        EXPECT_TRUE(r.CatAddID(7));
        EXPECT_TRUE(r.CatAddID(8));
        r.SetOriginID(90);
        r.IngredAdd(*heading(QStringLiteral("Teig")), 0);
        r.IngredAdd(*line(QStringLiteral("Mehl"), Currency(250), 1), 0);
        r.IngredAdd(*line(QStringLiteral("Backpulver"), amount(1.5), 18), 0);
        r.IngredAdd(*line(QStringLiteral("Eier; verquirlt"), Currency(3), 15), 0);
        auto butter = line(QStringLiteral("Butter"), Currency(100), 1);
        butter->setBLSid(QStringLiteral("501"));
        r.IngredAdd(*butter, 0);
        r.IngredAdd(*heading(QStringLiteral("Füllung mit Äpfeln")), 0);
        // Long enough to make the writers deal with an overlong ingredient, with more text after
        // the semicolon.
        r.IngredAdd(*line(QStringLiteral("Äpfel; geschält, entkernt und in feine Würfel "
                                         "geschnitten"),
                        Currency(500), 1),
            0);
        r.IngredAdd(*line(QStringLiteral("Zucker nach Geschmack")), 0);
        auto sahne = line(QStringLiteral("Sahne"), amount(0.25), 7);
        // This preparation sits in a field of its own, unlike "Eier; verquirlt", where it is part
        // of the ingredient's name.
        sahne->setZubereitung(QStringLiteral("steif schlagen"));
        r.IngredAdd(*sahne, 0);
        // Brings together a blank line between paragraphs, "°" and "€", and a last line that
        // starts with a colon.
        r.setZubereitung(QStringLiteral(
            "Mehl und Backpulver mischen, die Eier und die Butter unterrühren.\r\n\r\nDie Äpfel "
            "auf dem Teig verteilen und bei 180 °C etwa 45 Minuten backen. Kostet ungefähr 5 € "
            "pro Blech.\r\n:Tipp: mit Sahne servieren."));
        r.setNotizen(QStringLiteral("Schmeckt auch kalt.\r\nHält sich zwei Tage."));
        r.setSourceText(QStringLiteral("Omas Kochheft, Seite 12"));
        r.setStorageTime(1, 2);
        r.setStorageTime(3, 3);
        r.setLanguageID(1);
        return finish(r, 1001, 2002);
    }

    qint32 saveSosse()
    {
        ClRecipe r;
        // The quotes and the ampersand here, and the angle brackets in the yoghurt line, are
        // characters that XML output has to escape.
        r.setTitle(QStringLiteral("Grüne Soße nach \"Frankfurter\" Art & Weise"));
        r.setYield(6);
        r.setYieldUnitIndex(2);
        EXPECT_TRUE(r.CatAddID(4));
        r.IngredAdd(*line(QStringLiteral("Frankfurter Kräuter; fein gehackt"), Currency(1), 16), 0);
        r.IngredAdd(*line(QStringLiteral("Schmand"), Currency(250), 1), 0);
        r.IngredAdd(*line(QStringLiteral("Joghurt <3,5 %>"), amount(0.75), 7), 0);
        r.IngredAdd(*line(QStringLiteral("Knoblauchzehen"), Currency(2), 15), 0);
        // This preparation is stored as RTF, not plain text: \'e4 stands for "ä", \'fc for "ü",
        // and \par ends a paragraph.
        r.setZubereitung(QStringLiteral(
            "{\\rtf1\\ansi Kr\\'e4uter waschen und trocken tupfen.\\par Alles verr\\'fchren, "
            "mit Salz, Pfeffer und einem Spritzer Zitronensaft abschmecken und mindestens eine "
            "Stunde ziehen lassen, damit sich der Geschmack entfaltet.\\par}"));
        EXPECT_TRUE(r.SourcebookSetID(3));
        r.setSourcePage(42);
        r.setLanguageID(4);
        // The only picture among the three recipes, so tests about pictures must export this one.
        r.setPicture(0, encodedImage(Qt::green, 4, 3, "PNG"));
        return finish(r, 1003, 2004);
    }

    qint32 saveStreusel()
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Apfelkuchen mit Streuseln"));
        r.setYield(12);
        r.setYieldUnitIndex(3);
        r.setRezparent(kuchen);
        r.IngredAdd(*heading(QStringLiteral("Eine sehr lange Überschrift, die länger ist als "
                                            "alles, was hineinpasst")),
            0);
        auto base = line(QStringLiteral("Kuchen"), Currency(1), 0);
        // Makes the line refer to the saved recipe. As the same recipe is also the parent, a
        // search for dependencies meets it by two routes.
        base->setIsRecipeID(kuchen);
        r.IngredAdd(*base, 0);
        r.IngredAdd(*line(QStringLiteral("Streusel"), Currency(200), 1), 0);
        return finish(r, 1005, 2006);
    }

    // Runs one export of the ids with their own yields; returns what the engine reported.
    bool runExport(qint32 mode, const QList<qint32> &ids, const QString &file = QString(),
        bool append = false, QString *error = nullptr)
    {
        clsRecipeExport e;
        e.Settings() = settings;
        // A refused start returns before warnings is assigned, so that member still holds the list
        // from the run before.
        if (!e.CompleteInit(mode, nullptr, file, append)) {
            if (error)
                *error = e.LastError();
            return false;
        }
        // Modes 60 and 61 do not pass through here; they get the menu ids only from the MediaClose
        // call below.
        if (!menuIds.isEmpty() && (mode < 32 || mode == 50 || mode == 51)) {
            bool menusOk = false;
            e.ExportMenuListStart(menuIds, menusOk);
        }
        for (qint32 id : ids) {
            bool ok = false;
            // A recipe that fails does not stop the loop or change the result, which is
            // MediaClose's alone. Tests that care about a single recipe's ok drive the engine
            // themselves.
            e.ExportRecipe(id, yieldOf(id), ok);
        }
        e.ExportMenuListEnd();
        const bool closed = e.MediaClose(menuIds);
        // Read after MediaClose, so warnings raised while the output is completed are included.
        warnings = e.Warnings();
        if (error)
            *error = e.LastError();
        return closed;
    }
    qint32 yieldOf(qint32 id)
    {
        // Exporting with the stored yield (4, 6 and 12 for the three recipes) leaves the amounts
        // unscaled.
        return value(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt();
    }
    QByteArray exportToFile(qint32 mode, const QList<qint32> &ids, const QString &name)
    {
        const QString file = path(name);
        QString error;
        // A failed run is recorded but does not stop the test; whatever the file then holds is
        // still returned.
        EXPECT_TRUE(runExport(mode, ids, file, false, &error)) << error.toStdString();
        return readFile(file);
    }

    ExportSettings settings;
    // Comma-separated; while it is empty, runExport starts no menu list.
    QString menuIds;
    QStringList warnings;
    // Holds the last text delivered, not a sum: each delivery replaces the one before.
    QString clipboard;
    QLocale oldLocale;
    qint32 kuchen = 0;
    qint32 sosse = 0;
    qint32 streusel = 0;
};

} // namespace testing_support
