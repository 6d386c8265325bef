// The search window's saved searches as a user works with them: saving the current criteria
// under a name, the list and its default search, deleting, and applying a saved search, which
// puts back every criterion so that saving it again gives the same definition.
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/ui/RecipeWindows.h"
#include "search/SearchTestDb.h"
#include "search/ui/FrmSearchandDisplay.h"

#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace interaction;
using search::ui::FrmSearchandDisplay;
using testing_support::ScriptedAnswerer;

namespace {

class SavedSearchWindow : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        context = appContext();
        appContext().WindowsUserName = QStringLiteral("anna");
        settings = programGlobals().Settings;
        programGlobals().Settings.RezSearchType = 2;
        sql(QStringLiteral("DELETE FROM T_SUCHE_KOPF"));
        ActiveCookbook().Void();
    }
    void TearDown() override
    {
        programGlobals().Settings = settings;
        appContext() = context;
        SearchDb::TearDown();
    }
    std::unique_ptr<FrmSearchandDisplay> open()
    {
        auto w = std::make_unique<FrmSearchandDisplay>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 700);
        w->show();
        return w;
    }
    static void type(FrmSearchandDisplay &w, const QString &text)
    {
        w.ui->tbSearchtext->setText(text);
        emit w.ui->tbSearchtext->textEdited(text);
        w.FlushLiveCount();
    }
    static QStringList entries(const FrmSearchandDisplay &w)
    {
        QStringList out;
        for (int i = 0; i < w.ui->lbTemplate->count(); ++i)
            out << w.ui->lbTemplate->item(i)->text();
        return out;
    }
    static void choose(FrmSearchandDisplay &w, const QString &text)
    {
        const QList<QListWidgetItem *> found = w.ui->lbTemplate->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        w.ui->lbTemplate->setCurrentItem(found.first());
    }
    void row(qint32 id, const QString &name, const QString &data)
    {
        sql(QStringLiteral(
            "INSERT INTO T_SUCHE_KOPF (ID,Suchname,Owner,Daten) VALUES (%1,%2,NULL,%3)")
                .arg(id)
                .arg(dao::SqlQuote(name), dao::SqlQuote(data)));
    }
    QString stored(qint32 id)
    {
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT Daten FROM T_SUCHE_KOPF WHERE ID=%1").arg(id),
            dao::dbOpenSnapshot);
        return rs->EOF() ? QStringLiteral("<none>") : rs->Fields(0).Value().toString();
    }
    qint32 rows()
    {
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_SUCHE_KOPF"), dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toInt();
    }

    AppContext context;
    UserSettings settings;
};

// Save a search, make it the default, open a new window: the default is applied at once.
// "Kein Standard" ends that; Delete on an entry removes it after Yes.
TEST_F(SavedSearchWindow, SavesSearchMakesItDefaultAndANewWindowAppliesIt)
{
    auto w = open();
    EXPECT_TRUE(w->ui->lbTemplate->isEnabled());
    type(*w, QStringLiteral("Apfel"));
    ASSERT_TRUE(w->ui->cmdSave->isEnabled()) << "criteria that find recipes can be saved";
    ScriptedAnswerer user;
    user.answerText(QStringLiteral("  Apfel \"alles\"  "));
    w->ui->cmdSave->click();
    EXPECT_EQ(user.last().text, QStringLiteral("Name für den zu speichernden Suchlauf wählen"));
    EXPECT_EQ(user.last().title, QStringLiteral("Suchlauf speichern"));
    EXPECT_EQ(entries(*w), QStringList({QStringLiteral("Apfel 'alles'")}));
    const QString definition = stored(1);
    EXPECT_EQ(definition, w->SaveSearchData());

    choose(*w, QStringLiteral("Apfel 'alles'"));
    EXPECT_TRUE(w->ui->cmdSearchTemplateDefault->isEnabled());
    w->ui->cmdSearchTemplateDefault->click();
    EXPECT_EQ(entries(*w), QStringList({QStringLiteral("Apfel 'alles' [Standard]")}));
    EXPECT_EQ(stored(0), definition);

    // Another window (or the next start of the program) begins with the default search.
    auto second = open();
    EXPECT_EQ(second->ui->tbSearchtext->text(), QStringLiteral("Apfel"));
    EXPECT_TRUE(second->ui->cmdSearchNoDefault->isEnabled());
    EXPECT_TRUE(second->ui->tbSearchDefinition->toPlainText().contains(QStringLiteral("Apfel")));
    EXPECT_EQ(second->SaveSearchData(), definition);

    second->ui->cmdSearchNoDefault->click();
    EXPECT_EQ(entries(*second), QStringList({QStringLiteral("Apfel 'alles'")}));
    EXPECT_FALSE(second->ui->cmdSearchNoDefault->isEnabled());
    auto third = open();
    EXPECT_EQ(third->ui->tbSearchtext->text(), QString()) << "no default any more";

    choose(*third, QStringLiteral("Apfel 'alles'"));
    user.answer(vbNo);
    QKeyEvent del(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(third->ui->lbTemplate, &del);
    EXPECT_EQ(user.last().text, QStringLiteral("Soll die Suchvorlage wirklich gelöscht werden?"));
    EXPECT_EQ(rows(), 1);
    user.answer(vbYes);
    QApplication::sendEvent(third->ui->lbTemplate, &del);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(entries(*third).isEmpty());
}

// The same definition refreshes its row (the stored name is offered and kept); a new
// definition under a listed name asks before it replaces that search, and No asks for another
// name; no name saves nothing.
TEST_F(SavedSearchWindow, SavingOverAnotherSearchAsksFirst)
{
    row(0, QStringLiteral("Mittag"), QStringLiteral("5,0,1,\"Suppe\""));
    row(4, QStringLiteral("Kuchen"), QStringLiteral("5,0,1,\"KUCHEN\""));
    auto w = open();
    EXPECT_EQ(w->ui->tbSearchtext->text(), QStringLiteral("Suppe")) << "the default applied";
    ScriptedAnswerer user;

    type(*w, QStringLiteral("kuchen"));
    user.answerText(QStringLiteral("Egal"));
    w->ui->cmdSave->click();
    EXPECT_EQ(user.last().defaultValue, QStringLiteral("Kuchen"));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(stored(4), w->SaveSearchData());

    type(*w, QStringLiteral("Strudel"));
    user.answerText(QStringLiteral("mittag")).answer(vbNo).answerText(QStringLiteral("Strudel"));
    w->ui->cmdSave->click();
    EXPECT_EQ(user.asked().at(user.asked().size() - 2).text,
        QStringLiteral("Ein Suchlauf unter diesem Namen existiert bereits. Soll dieser vorhandene "
                       "Suchlauf durch die neuen Angaben ersetzt werden ?"));
    EXPECT_EQ(stored(0), QStringLiteral("5,0,1,\"Suppe\"")) << "No keeps the default";
    EXPECT_EQ(rows(), 3);

    type(*w, QStringLiteral("Grütze"));
    user.answerText(QStringLiteral("Mittag")).answer(vbYes);
    w->ui->cmdSave->click();
    EXPECT_EQ(stored(0), w->SaveSearchData()) << "the default's name matches with its mark";
    EXPECT_EQ(rows(), 3);

    type(*w, QStringLiteral("Vanille"));
    user.cancel().answer(vbOK);
    w->ui->cmdSave->click();
    EXPECT_EQ(user.last().text, QStringLiteral("Nicht gespeichert ..."));
    EXPECT_EQ(rows(), 3);
}

// Every kind of criterion comes back when a saved search is applied: save -> load -> save
// gives the same definition.
TEST_F(SavedSearchWindow, AppliedSearchGivesBackTheSameDefinition)
{
    sql(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (9001,'Z999999','Testmehl')"));
    const char *definitions[] = {
        "5,0,1,\"Apfel\"",
        "5,0,1005,1006,1,\"Apfel Zimt\",1004,1001,1002,1003",
        "5,0,3,\"2 Eier\",3,\"Äpfel\",3002",
        "5,0,3,9001,3,\"Zucker\",3003",
        "5,0,7,100,7,101,7001,1",
        "5,0,4002,1",
        "5,2,1,\"Apfel\"",
        "5,0,6,1",
        "5,0,6,2,2",
        "5,0,6,3",
        "5,0,6,4",
        "5,0,6,5",
        "5,0,6,6",
        "5,0,6,7,\"#03/05/2024 14:07:09#\"",
        "5,0,6,8,\"2-5\"",
        "5,0,8,7",
    };
    auto w = open();
    ASSERT_GT(w->ui->lbHerkunft->count(), 1);
    const QString origins = QStringLiteral("5,0,4,%1,4,%2,4001,1")
                                .arg(w->ui->lbHerkunft->item(0)->data(Qt::UserRole).toInt())
                                .arg(w->ui->lbHerkunft->item(1)->data(Qt::UserRole).toInt());
    // Switches a definition does not set are off afterwards, whatever they were before.
    w->ui->chkZutAlle->setChecked(true);
    w->ui->chkGeraetNicht->setChecked(true);
    ScriptedAnswerer quiet;
    qint32 id = 10;
    QStringList all;
    for (const char *text : definitions)
        all << QString::fromUtf8(text);
    all << origins;
    for (const QString &definition : std::as_const(all)) {
        ++id;
        row(id, QStringLiteral("R%1").arg(id), definition);
        w->LoadSearchTemplate(id);
        EXPECT_EQ(w->SaveSearchData(), definition);
    }
    EXPECT_EQ(w->ui->lbZut->count(), 0);
}

// Categories: the checked ones and "alle Kategorien" come back; a category, cookbook or import
// date that no longer exists is left out, the last two with a message.
TEST_F(SavedSearchWindow, AppliesWhatStillExistsAndSaysWhatIsGone)
{
    auto w = open();
    QListWidgetItem *category
        = w->ui->lbCategory->count() > 0 ? w->ui->lbCategory->item(0) : nullptr;
    ASSERT_TRUE(category);
    const qint32 catId = category->data(Qt::UserRole).toInt();
    category->setCheckState(Qt::Checked);
    w->ui->chkCatAlle->setChecked(true);
    const QString withCategories = w->SaveSearchData();
    ASSERT_TRUE(withCategories.contains(QStringLiteral("2,%1").arg(catId)));
    row(1, QStringLiteral("Kategorien"), withCategories);
    w->cmdCatNo_Click();
    w->ui->chkCatAlle->setChecked(false);
    w->LoadSearchTemplate(1);
    EXPECT_EQ(w->SaveSearchData(), withCategories);

    ScriptedAnswerer user;
    row(2, QStringLiteral("Weg"), QStringLiteral("5,77,2,999999,1,\"Apfel\""));
    user.answer(vbOK);
    w->LoadSearchTemplate(2);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Warnung: Gespeicherte Kochbuch-Identität \"77\"konnte nicht aktiviert "
                       "werden."));
    EXPECT_EQ(w->ui->tbSearchtext->text(), QStringLiteral("Apfel"));

    row(3, QStringLiteral("Datum"), QStringLiteral("5,0,6,7,\"#01/01/2001 10:00:00#\""));
    user.answer(vbOK);
    w->LoadSearchTemplate(3);
    EXPECT_TRUE(w->ui->chkImportDate->isChecked());
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Das ausgewählte Import-Datum ")));
    EXPECT_TRUE(user.last().text.endsWith(QStringLiteral(" existiert nicht (mehr).")));
}

} // namespace
