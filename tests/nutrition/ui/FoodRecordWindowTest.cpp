// The food record window as the user drives it, on a database made from the template: opened
// from an ingredient line, edited on every tab, saved and opened again; cancelled, closed, made
// to fail while saving, read-only, and a new food given up again. The tables T_BLS_KEY,
// T_BLS_DAT and T_BLS_INFO are read back after each step.
#include "editor/ui/RecipeWindowFixture.h"

#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "database/DatabaseTemplate.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/IngredientLineEditor.h"
#include "lexicon/LexNodeKey.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/ui/FrmNaehrdataInfo.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "shell/ui/NutritionWiring.h"
#include "ui_FrmNaehrdataInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

using namespace testing_support;
using namespace interaction;
using nutrition::ui::FoodRecordMode;
using nutrition::ui::FrmNaehrdataInfo;

namespace {

QTemporaryDir *suiteDir = nullptr;

class FoodRecordWindow : public RecipeWindowFixture {
protected:
    static void SetUpTestSuite() { suiteDir = new QTemporaryDir; }
    static void TearDownTestSuite()
    {
        delete suiteDir;
        suiteDir = nullptr;
    }
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        // Numbers the German way, as a German user's settings write them.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QString master = suiteDir->filePath(QStringLiteral("Kueche.db"));
        if (!QFile::exists(master)) {
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(master, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            dao::RemoveSideFiles(master);
        }
        kitchen = path(QStringLiteral("Kueche.db"));
        ASSERT_TRUE(QFile::copy(master, kitchen));
        openWork(kitchen);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        shell::ui::InstallNutritionWiring();
        editor::ui::InstallRecipeWindow();
        onion = id("G480100");
        apple = id("F110100");
        frozen = id("G480200");
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                            "(9001,0,'Zwiebelgewächs','Z',0)"));
        // The onion starts with a link to the frozen onion, which links back.
        link(onion, frozen, 3);
        link(frozen, onion, 3);
        nutrition::ui::foodRecordHooks().pickLexiconEntry
            = [this](QWidget *) -> std::optional<std::pair<QString, QString>> {
            if (picks.isEmpty())
                return std::nullopt;
            return picks.takeFirst();
        };
    }
    void TearDown() override
    {
        nutrition::ui::modalRunner() = nullptr;
        nutrition::ui::foodRecordHooks() = nutrition::ui::FoodRecordHooks {};
        nutrition::foodInfoHooks() = nutrition::FoodInfoHooks {};
        editor::ui::ingredientEditorHooks() = editor::ui::IngredientEditorHooks {};
        programGlobals().Settings.EditFPWarnung = false;
        nutrition::ResetBLSLookupCache();
        RecipeWindowFixture::TearDown();
    }
    qint32 id(const char *code)
    {
        return value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=")
            + dao::SqlQuote(QString::fromLatin1(code)))
            .toInt();
    }
    void link(qint32 food, qint32 key, qint32 type)
    {
        exec(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE,Prefered) VALUES "
                            "(%1,%2,%3,0)")
                 .arg(food)
                 .arg(key)
                 .arg(type));
    }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cells << rs->Fields(i).Value().toString();
            out << cells.join(u'|');
        }
        return out;
    }
    // Everything the window may write.
    QStringList tables()
    {
        return rows(QStringLiteral("SELECT * FROM T_BLS_KEY WHERE SBLS LIKE 'G48*' OR SBLS LIKE "
                                   "'F1101*' OR SBLS LIKE 'Z*' ORDER BY ID"))
            + rows(QStringLiteral("SELECT SBLS,GP,GD FROM T_BLS_DAT WHERE SBLS LIKE 'G48*' OR "
                                  "SBLS LIKE 'Z*' ORDER BY SBLS"))
            + infoRows();
    }
    QStringList infoRows()
    {
        return rows(QStringLiteral(
            "SELECT BLSID,KEYID,KEYTYPE FROM T_BLS_INFO ORDER BY BLSID,KEYTYPE,KEYID"));
    }
    static QString foodKey(const char *code)
    {
        return lexicon::LexNodeKey::FoodHit(QString::fromLatin1(code));
    }
    // Opens the window as OpenFoodRecord does and lets body drive it.
    bool drive(const QString &code, FoodRecordMode mode,
        const std::function<void(FrmNaehrdataInfo &)> &body)
    {
        bool ran = false;
        nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
            auto *w = qobject_cast<FrmNaehrdataInfo *>(&dialog);
            EXPECT_NE(w, nullptr);
            if (!w)
                return QDialog::Rejected;
            ran = true;
            body(*w);
            return w->result();
        };
        const bool saved = nutrition::ui::OpenFoodRecord(code, mode);
        EXPECT_TRUE(ran);
        nutrition::ui::modalRunner() = nullptr;
        return saved;
    }
    static QStringList grid(FrmNaehrdataInfo &w)
    {
        QStringList out;
        for (int r = 0; r < w.ui->GdLink->rowCount(); ++r)
            out << w.ui->GdLink->item(r, 0)->text() + u'|' + w.ui->GdLink->item(r, 1)->text();
        return out;
    }
    static void shot(QWidget &w, const char *name)
    {
        const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(QDir(folder).filePath(
            QStringLiteral("70-%1-x%2.png").arg(QString::fromLatin1(name), scale)));
    }

    QString kitchen;
    qint32 onion = 0;
    qint32 apple = 0;
    qint32 frozen = 0;
    QList<std::pair<QString, QString>> picks;
};

TEST_F(FoodRecordWindow, EditedFromAnIngredientLineSavedAndShownAgain)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Zwiebelkuchen"));
    r.setYield(4);
    r.setZubereitung(QStringLiteral("Backen."));
    ClIngredient line;
    line.setIngredient(QStringLiteral("Zwiebeln"));
    line.setBLSid(QString::number(onion));
    r.IngredAdd(line, 0);
    ASSERT_TRUE(r.Save());
    const QString picture = path(QStringLiteral("zwiebel.png"));
    writeFile(picture, encodedImage(QColor(200, 120, 40), 60, 40, "PNG"));

    ScriptedAnswerer user;
    editor::ui::FrmMenuData *recipeWindow = open(r.id());
    ASSERT_NE(recipeWindow, nullptr);
    editor::ui::IngredientLineEditor &e = recipeWindow->ingredients();
    e.setCurrentLine(1);
    bool shown = false;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *w = qobject_cast<FrmNaehrdataInfo *>(&dialog);
        EXPECT_NE(w, nullptr);
        if (!w)
            return QDialog::Rejected;
        shown = true;
        auto &ui = *w->ui;
        EXPECT_EQ(w->ProductID, onion);
        EXPECT_EQ(ui.tbNameD->text(), "Speisezwiebel roh");
        EXPECT_EQ(w->windowTitle(), LoadResText(2168) + "Speisezwiebel roh");
        EXPECT_FALSE(ui.cmdOK->isEnabled());
        EXPECT_TRUE(ui.cmdExit->isVisibleTo(w));
        EXPECT_EQ(grid(*w),
            (QStringList {"Nahrungsmittel (Gemüse und Gemüseerzeugnisse)|"
                          "Speisezwiebel tiefgefroren"}));
        ui.tbNameD->setText(QStringLiteral("Zwiebel, roh"));
        ui.tbNameF->setText(QStringLiteral("Oignon cru"));
        EXPECT_TRUE(ui.cmdOK->isEnabled());
        ui.TabStrip->setCurrentIndex(1);
        EXPECT_TRUE(ui.PicOptions_1->isEnabled());
        EXPECT_FALSE(ui.PicOptions_0->isEnabled());
        ui.chkSaison_1->click();
        ui.chkSaison_12->click();
        ui.TabStrip->setCurrentIndex(2);
        ui.tbGP->setText(QStringLiteral("1.234,5"));
        ui.tbMengePrimaer_0->setText(QStringLiteral("80"));
        ui.lbUnitPrimaer_0->setCurrentIndex(1);
        ui.TabStrip->setCurrentIndex(3);
        ui.tbInfo->setPlainText(QStringLiteral("Milde Sorte aus dem Garten."));
        ui.TabStrip->setCurrentIndex(4);
        user.answerText(picture);
        ui.cmdLoadBild->click();
        EXPECT_TRUE(ui.ImgContainer->isVisibleTo(w));
        // A cancelled choice keeps the picture.
        user.cancel().answer(vbNo);
        ui.cmdLoadBild->click();
        EXPECT_TRUE(ui.ImgContainer->isVisibleTo(w));
        // Links: the apple with a back-link, a technical term.
        ui.TabStrip->setCurrentIndex(5);
        picks = {{foodKey("F110100"), QStringLiteral("Apfel roh")},
            {lexicon::LexNodeKey::Entry(lexicon::LexNodeKey::Level(0, QStringLiteral("Z")), 9001,
                 QStringLiteral("Zwiebelgewächs")),
                QStringLiteral("Zwiebelgewächs")}};
        user.answer(vbYes);
        ui.cmdLexAdd->click();
        EXPECT_TRUE(user.last().text.contains("Apfel roh"));
        EXPECT_TRUE(user.last().text.contains("Zwiebel, roh"));
        ui.cmdLexAdd->click();
        EXPECT_EQ(grid(*w).size(), 3);
        EXPECT_TRUE(grid(*w).first().endsWith("|Zwiebelgewächs"));
        // Nothing is written before OK: the back-link waits for the save.
        EXPECT_EQ(rows(QStringLiteral("SELECT BLSID FROM T_BLS_INFO WHERE BLSID=%1").arg(apple)),
            QStringList {});
        shot(*w, "links");
        ui.cmdOK->click();
        return w->result();
    };
    e.ButtonClick();
    ASSERT_TRUE(shown);

    EXPECT_EQ(rows(QStringLiteral("SELECT ST,STE,STF,ProduktSaison,ProduktStandardMenge FROM "
                                  "T_BLS_KEY WHERE ID=%1")
                       .arg(onion)),
        (QStringList {"Zwiebel, roh|Onion raw|Oignon cru|2049|80"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='G480100'")),
        (QStringList {"1234.5"}));
    EXPECT_EQ(value(QStringLiteral("SELECT ProduktBild FROM T_BLS_KEY WHERE ID=%1").arg(onion))
                  .toByteArray(),
        readFile(picture));
    EXPECT_EQ(rows(QStringLiteral("SELECT KEYID,KEYTYPE FROM T_BLS_INFO WHERE BLSID=%1 ORDER BY "
                                  "KEYTYPE,KEYID")
                       .arg(onion)),
        (QStringList {
            "9001|0", QStringLiteral("%1|3").arg(apple), QStringLiteral("%1|3").arg(frozen)}));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT KEYID,KEYTYPE FROM T_BLS_INFO WHERE BLSID=%1").arg(apple)),
        (QStringList {QStringLiteral("%1|3").arg(onion)}));
    EXPECT_NE(
        value(QStringLiteral("SELECT Fingerprint2 FROM T_BLS_KEY WHERE ID=%1").arg(onion)).toInt(),
        0);

    // Opened again: everything shows as saved.
    drive(QStringLiteral("G480100"), FoodRecordMode::Edit, [&](FrmNaehrdataInfo &w) {
        auto &ui = *w.ui;
        EXPECT_EQ(ui.tbNameD->text(), "Zwiebel, roh");
        EXPECT_EQ(ui.tbNameF->text(), "Oignon cru");
        EXPECT_TRUE(ui.chkSaison_1->isChecked());
        EXPECT_FALSE(ui.chkSaison_2->isChecked());
        EXPECT_TRUE(ui.chkSaison_12->isChecked());
        EXPECT_EQ(ui.tbGP->text(), QLocale().toString(1234.5));
        EXPECT_EQ(ui.tbMengePrimaer_0->text(), nutrition::StandardNumberText(80));
        EXPECT_EQ(ui.lbUnitPrimaer_0->currentIndex(), 1);
        EXPECT_EQ(ui.tbInfo->toPlainText(), "Milde Sorte aus dem Garten.");
        ui.TabStrip->setCurrentIndex(4);
        EXPECT_TRUE(ui.ImgContainer->isVisibleTo(&w));
        EXPECT_EQ(grid(w).size(), 3);
        EXPECT_FALSE(ui.cmdOK->isEnabled());
        shot(w, "saved");
        // OK on an unchanged food writes nothing and closes.
        const QStringList before = tables();
        ui.cmdOK->click();
        EXPECT_EQ(tables(), before);
    });
    EXPECT_EQ(user.pending(), 0);
}

TEST_F(FoodRecordWindow, CancelAndTheCloseBoxLeaveEveryTableAsItWas)
{
    const QStringList before = tables();
    ScriptedAnswerer user;
    const auto edit = [&](FrmNaehrdataInfo &w) {
        auto &ui = *w.ui;
        ui.tbNameD->setText(QStringLiteral("Anders"));
        ui.chkPrimary->click();
        ui.TabStrip->setCurrentIndex(5);
        picks = {{foodKey("F110100"), QStringLiteral("Apfel roh")}};
        user.answer(vbYes);
        ui.cmdLexAdd->click();
        // Removing the frozen onion, with its back-link.
        for (int r = 0; r < ui.GdLink->rowCount(); ++r)
            if (ui.GdLink->item(r, 1)->text() == "Speisezwiebel tiefgefroren")
                ui.GdLink->setCurrentCell(r, 0);
        user.answer(vbYes);
        ui.cmdLexDel->click();
        EXPECT_EQ(w.PendingBackLinks().size(), 2);
    };
    EXPECT_FALSE(drive(QStringLiteral("G480100"), FoodRecordMode::Edit, [&](FrmNaehrdataInfo &w) {
        edit(w);
        w.ui->cmdExit->click();
    }));
    EXPECT_EQ(tables(), before);

    // The close box asks; Cancel keeps the window and its edits, No closes without saving.
    drive(QStringLiteral("G480100"), FoodRecordMode::Edit, [&](FrmNaehrdataInfo &w) {
        edit(w);
        user.answer(vbCancel);
        w.reject();
        EXPECT_EQ(user.last().text, LoadResText(2164) + "G480100" + LoadResText(2165));
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(w.ui->tbNameD->text(), "Anders");
        EXPECT_TRUE(w.Changed);
        user.answer(vbNo);
        w.reject();
        EXPECT_FALSE(w.Changed);
    });
    EXPECT_EQ(tables(), before);

    // Yes saves, the back-links included.
    EXPECT_TRUE(drive(QStringLiteral("G480100"), FoodRecordMode::Edit, [&](FrmNaehrdataInfo &w) {
        edit(w);
        user.answer(vbYes).answer(vbOK);
        w.reject();
        EXPECT_EQ(user.last().text, LoadResText(2161));
    }));
    EXPECT_EQ(rows(QStringLiteral("SELECT BLSID,KEYID FROM T_BLS_INFO WHERE KEYID=%1 AND "
                                  "KEYTYPE=3")
                       .arg(onion)),
        (QStringList {QStringLiteral("%1|%2").arg(apple).arg(onion)}));
    EXPECT_EQ(user.pending(), 0);
}

TEST_F(FoodRecordWindow, AFailedSaveChangesNothingSaysSoAndKeepsTheEdits)
{
    const QStringList before = tables();
    ScriptedAnswerer user;
    execSqlite(kitchen,
        "CREATE TRIGGER refuse BEFORE INSERT ON T_BLS_INFO WHEN NEW.KEYID=9001 "
        "BEGIN SELECT RAISE(ABORT, 'Schreiben verweigert'); END;");
    bool saved = drive(QStringLiteral("G480100"), FoodRecordMode::Edit, [&](FrmNaehrdataInfo &w) {
        auto &ui = *w.ui;
        ui.tbNameD->setText(QStringLiteral("Zwiebel"));
        ui.tbGP->setText(QStringLiteral("70"));
        picks = {{foodKey("F110100"), QStringLiteral("Apfel roh")},
            {lexicon::LexNodeKey::Entry(lexicon::LexNodeKey::Level(0, QStringLiteral("Z")), 9001,
                 QStringLiteral("Zwiebelgewächs")),
                QStringLiteral("Zwiebelgewächs")}};
        ui.TabStrip->setCurrentIndex(5);
        user.answer(vbYes);
        ui.cmdLexAdd->click();
        ui.cmdLexAdd->click();
        user.answer(vbOK);
        ui.cmdOK->click();
        EXPECT_TRUE(user.last().text.startsWith("Das Nahrungsmittel \"G480100\" konnte nicht "
                                                "gespeichert werden"))
            << user.last().text.toStdString();
        EXPECT_EQ(tables(), before);
        // Still open with every edit.
        EXPECT_EQ(w.result(), 0);
        EXPECT_TRUE(w.Changed);
        EXPECT_EQ(ui.tbNameD->text(), "Zwiebel");
        EXPECT_EQ(w.Links().size(), 3);
        // A number the box cannot read is named, nothing is written.
        ui.tbGP->setText(QStringLiteral("viel"));
        user.answer(vbOK);
        ui.cmdOK->click();
        EXPECT_TRUE(user.last().text.startsWith("\"viel\" ist keine Zahl"));
        ui.tbGP->setText(QStringLiteral("70"));
        // The fingerprint warning answered No: nothing saved, the window stays.
        programGlobals().Settings.EditFPWarnung = true;
        user.answer(vbNo);
        ui.cmdOK->click();
        EXPECT_EQ(w.result(), 0);
        EXPECT_TRUE(w.Changed);
        programGlobals().Settings.EditFPWarnung = false;
        execSqlite(kitchen, "DROP TRIGGER refuse;");
        ui.cmdOK->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST FROM T_BLS_KEY WHERE ID=%1").arg(onion)),
        QStringList {"Zwiebel"});
    EXPECT_EQ(
        rows(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='G480100'")), QStringList {"70"});
    EXPECT_EQ(rows(QStringLiteral("SELECT BLSID FROM T_BLS_INFO WHERE KEYID=%1 AND BLSID=%2")
                       .arg(onion)
                       .arg(apple)),
        QStringList {QString::number(apple)});
    EXPECT_EQ(user.pending(), 0);
}

TEST_F(FoodRecordWindow, ReadOnlyCodeTypingAndANewFoodGivenUp)
{
    ScriptedAnswerer user;
    const QStringList before = tables();
    drive(QStringLiteral("G480100"), FoodRecordMode::View, [&](FrmNaehrdataInfo &w) {
        auto &ui = *w.ui;
        EXPECT_TRUE(ui.cmdOK->isEnabled());
        EXPECT_FALSE(ui.cmdExit->isVisibleTo(&w));
        EXPECT_TRUE(ui.tbNameD->isReadOnly());
        EXPECT_TRUE(ui.tbBLS->isReadOnly());
        EXPECT_TRUE(ui.tbGP->isReadOnly());
        EXPECT_TRUE(ui.tbPreis->isReadOnly());
        EXPECT_FALSE(ui.chkPrimary->isEnabled());
        EXPECT_FALSE(ui.cmdLoadBild->isEnabled());
        EXPECT_FALSE(ui.cmdLexAdd->isEnabled());
        EXPECT_FALSE(ui.FrameSaison->isEnabled());
        ui.GdLink->setCurrentCell(0, 0);
        EXPECT_FALSE(ui.cmdLexDel->isEnabled());
        EXPECT_FALSE(ui.cmdLexView->isEnabled());
        ui.cmdOK->click();
    });
    EXPECT_EQ(tables(), before);

    // Typing a code: each start loads the first food in code order; an unknown code leaves
    // nothing to save.
    drive(QStringLiteral("G480100"), FoodRecordMode::Edit, [&](FrmNaehrdataInfo &w) {
        auto &ui = *w.ui;
        ui.tbBLS->setText(QStringLiteral("F11"));
        EXPECT_EQ(w.ProductSBLS, "F110100");
        EXPECT_EQ(ui.lblKategorie_0->text().isEmpty(), false);
        ui.tbBLS->setText(QStringLiteral("G48*"));
        EXPECT_FALSE(w.FoodLoaded());
        EXPECT_EQ(ui.tbBLSInfo->toPlainText(), LoadResText(2167));
        EXPECT_EQ(w.ProductID, 0);
        ui.tbNameD->setText(QStringLiteral("Irgendwas"));
        EXPECT_FALSE(ui.cmdOK->isEnabled());
        EXPECT_FALSE(w.Changed);
        ui.tbBLS->clear();
        EXPECT_EQ(ui.tbBLSInfo->toPlainText(), LoadResText(2166));
        EXPECT_EQ(w.windowTitle(), LoadResText(2168));
        // A changed food asks before the next code loads; an empty German name keeps it.
        ui.tbBLS->setText(QStringLiteral("G480100"));
        ui.tbNameD->clear();
        user.answer(vbYes).answer(vbOK);
        ui.tbBLS->setText(QStringLiteral("F110100"));
        EXPECT_EQ(user.last().text, LoadResText(2169));
        EXPECT_EQ(ui.tbBLS->text(), "G480100");
        EXPECT_EQ(w.ProductSBLS, "G480100");
        EXPECT_TRUE(w.Changed);
        user.answer(vbNo);
        ui.tbBLS->setText(QStringLiteral("F110100"));
        EXPECT_EQ(w.ProductSBLS, "F110100");
        EXPECT_EQ(ui.tbNameD->text(), "Apfel roh");
        w.ui->cmdExit->click();
    });
    EXPECT_EQ(tables(), before);

    // A food made just before: cancel offers to remove it, with its links and back-links.
    exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST,STE,STF,Userflag,ProduktHauptFlag) "
                        "VALUES (90001,'G999999','Neu','Neu','Neu',1,1)"));
    exec(QStringLiteral("INSERT INTO T_BLS_DAT (SBLS) VALUES ('G999999')"));
    drive(QStringLiteral("G999999"), FoodRecordMode::NewFood, [&](FrmNaehrdataInfo &w) {
        EXPECT_FALSE(w.ui->tbBLS->isEnabled());
        EXPECT_TRUE(w.ui->cmdOK->isEnabled());
        EXPECT_TRUE(w.ui->lblUserflag->isVisibleTo(&w));
        user.answer(vbNo);
        w.ui->cmdExit->click();
    });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BLS_KEY WHERE SBLS='G999999'")), 1);
    drive(QStringLiteral("G999999"), FoodRecordMode::NewFood, [&](FrmNaehrdataInfo &w) {
        picks = {{foodKey("F110100"), QStringLiteral("Apfel roh")}};
        w.ui->TabStrip->setCurrentIndex(5);
        user.answer(vbYes);
        w.ui->cmdLexAdd->click();
        EXPECT_EQ(w.Links().size(), 1);
        user.answer(vbYes);
        w.ui->cmdExit->click();
        EXPECT_EQ(user.last().text, LoadResText(2153));
    });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BLS_KEY WHERE SBLS='G999999'")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BLS_DAT WHERE SBLS='G999999'")), 0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM T_BLS_INFO WHERE BLSID=90001 OR KEYID=90001")),
        0);
    EXPECT_EQ(user.pending(), 0);
}

} // namespace
