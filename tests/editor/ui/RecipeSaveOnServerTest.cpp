// A recipe saved through its window into the shared database on a server, with the
// connection cut at the save's COMMIT: before the server has it, or after the server stored it
// and before its answer arrives; the server back at once, or away for longer than the program
// waits. The window says what the server holds, and saving again stores the recipe once.
// Skipped, visibly, without a server.
#include "editor/ui/RecipeWindowFixture.h"

#include "common/ServerWorkDatabase.h"
#include "editor/ui/FrmMenuData.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace testing_support;
using editor::ui::FrmMenuData;

namespace {

class RecipeSaveOnServer : public RecipeWindowFixture {
protected:
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        if (!serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        server = ServerWorkDatabase::replaceWorkDatabase(path(QStringLiteral("odbc")), db());
        ASSERT_TRUE(database::WorkDatabase() && database::WorkDatabase()->IsServer());
        programGlobals() = ProgramGlobals {};
        programGlobals().RecipeRing = QList<qint32>(programGlobals().RingSize, 0);
        editor::ui::recipeWindowHooks() = editor::ui::RecipeWindowHooks {};
        recipeWindowFactories() = RecipeWindowFactories {};
        editor::ui::InstallRecipeWindow();
    }
    void TearDown() override
    {
        RecipeWindowFixture::TearDown();
        server.reset();
    }

    std::unique_ptr<ServerWorkDatabase> server;
};

TEST_F(RecipeSaveOnServer, ACutAtTheSavesCommitIsToldAsTheServerHoldsIt)
{
    using Cut = ServerProxy::Cut;
    const struct {
        Cut cut;
        const char *title;
        bool stored;
    } cases[]
        = {{Cut::BeforeServer, "Linsensuppe", false}, {Cut::AfterCommit, "Erbsensuppe", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QString where = QStringLiteral(" FROM T_REZ_KOPF WHERE RezTitle='%1'").arg(c.title);
        ScriptedAnswerer user;
        FrmMenuData *w = editor::ui::OpenBlankRecipe();
        ASSERT_NE(w, nullptr);
        ctl<QLineEdit>(w, "tbTitle")->setText(QString::fromUtf8(c.title));
        auto *save = ctl<QPushButton>(w, "cmdApply_0");
        server->proxy().cutNextCommit(c.cut, false, "INSERT INTO \"T_REZ_KOPF\"");
        if (!c.stored)
            user.answer(interaction::vbOK); // the message that it was not stored
        save->click();
        EXPECT_TRUE(server->proxy().cutDone());
        EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*)") + where).toInt(), c.stored);
        EXPECT_EQ(w->SaveOk(), c.stored);
        if (c.stored) {
            EXPECT_TRUE(user.asked().isEmpty());
            EXPECT_FALSE(save->isEnabled()); // nothing left to save
        } else {
            ASSERT_EQ(user.asked().size(), 1);
            EXPECT_TRUE(user.last().text.startsWith("Das Rezept konnte nicht gespeichert werden."))
                << user.last().text.toStdString();
            EXPECT_TRUE(user.last().text.contains("nicht gespeichert; bitte wiederholen"))
                << user.last().text.toStdString();
            // The user saves again: the recipe is stored, once.
            ASSERT_TRUE(save->isEnabled());
            save->click();
            EXPECT_TRUE(w->SaveOk());
            EXPECT_EQ(user.asked().size(), 1);
        }
        EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 1);
        EXPECT_EQ(ctl<QLabel>(w, "lblNummer")->text(),
            server->value(QStringLiteral("SELECT ID") + where).toString());
        delete w;
    }
}

TEST_F(RecipeSaveOnServer, ASaveLeftInDoubtIsStoredOnceWhenTheServerIsBack)
{
    using Cut = ServerProxy::Cut;
    const struct {
        Cut cut;
        const char *title;
        bool stored; // by the save that was cut
        bool changedSince;
    } cases[] = {{Cut::AfterCommit, "Bohnensuppe", true, false},
        {Cut::AfterCommit, "Kichererbsensuppe", true, true},
        {Cut::BeforeServer, "Gerstensuppe", false, false}};
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QString where = QStringLiteral(" FROM T_REZ_KOPF WHERE RezTitle='%1'").arg(c.title);
        const auto rows
            = [&] { return server->value(QStringLiteral("SELECT COUNT(*)") + where).toInt(); };
        ScriptedAnswerer user;
        FrmMenuData *w = editor::ui::OpenBlankRecipe();
        ASSERT_NE(w, nullptr);
        ctl<QLineEdit>(w, "tbTitle")->setText(QString::fromUtf8(c.title));
        auto *save = ctl<QPushButton>(w, "cmdApply_0");
        server->proxy().cutNextCommit(c.cut, true, "INSERT INTO \"T_REZ_KOPF\"");
        user.answer(interaction::vbOK);
        save->click();
        EXPECT_TRUE(server->proxy().cutDone());
        ASSERT_EQ(user.asked().size(), 1);
        EXPECT_TRUE(user.last().text.contains("nicht bekannt")) << user.last().text.toStdString();
        EXPECT_FALSE(w->SaveOk());
        ASSERT_TRUE(save->isEnabled());
        if (first) {
            // Still away: the save is refused as before, and nothing is stored meanwhile.
            user.answer(interaction::vbOK);
            save->click();
            ASSERT_EQ(user.asked().size(), 2);
            EXPECT_TRUE(user.last().text.contains("nicht erreichbar"))
                << user.last().text.toStdString();
            EXPECT_FALSE(w->SaveOk());
        }
        server->proxy().setAway(false);
        EXPECT_EQ(rows(), c.stored);
        const QString storedPrint
            = server->value(QStringLiteral("SELECT Fingerprint2") + where).toString();
        if (c.changedSince)
            ctl<QLineEdit>(w, "tbMenucard")->setText(QStringLiteral("Suppe mit Kichererbsen"));
        const qsizetype asked = user.asked().size();
        save->click();
        EXPECT_TRUE(w->SaveOk());
        EXPECT_EQ(user.asked().size(), asked); // nothing more to tell
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(ctl<QLabel>(w, "lblNummer")->text(),
            server->value(QStringLiteral("SELECT ID") + where).toString());
        if (c.changedSince) {
            EXPECT_EQ(server->value(QStringLiteral("SELECT RezMenuCard") + where).toString(),
                "Suppe mit Kichererbsen");
        } else if (c.stored) { // the stored recipe is unchanged: not even its change time moves
            EXPECT_EQ(server->value(QStringLiteral("SELECT Fingerprint2") + where).toString(),
                storedPrint);
        }
        delete w;
        first = false;
    }
}

} // namespace
