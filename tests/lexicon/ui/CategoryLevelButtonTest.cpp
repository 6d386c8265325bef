// The category manager's level button opens the lexicon's level picker (through the shell's
// wiring) on the work database; the level chosen there becomes the category's type.
#include "categories/ui/CategoryWindows.h"
#include "categories/ui/FrmKategorieManagement.h"
#include "common/ui/FillSinkWidgets.h"
#include "editor/EditorHooks.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "recipes/RecipeDbFixture.h"
#include "shell/ui/LexiconWiring.h"
#include "ui_FrmKategorieManagement.h"
#include "ui_FrmLexiHierarchie.h"

#include <QApplication>
#include <QTimer>

using namespace testing_support;

namespace {

// Each case starts with its own open work database and the lexicon wiring installed on top. The
// database must be open first, and a failed assertion in SetUp keeps the test body from running.
class CategoryLevelButton : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        shell::ui::InstallLexiconWiring();
    }
    void TearDown() override
    {
        // The hooks outlive the fixture object, so they are emptied here; otherwise a later case
        // would find the wiring of this one still in place.
        categories::ui::windowHooks().pickTypeLevel = nullptr;
        editor::editorHooks().setLexiconWord = nullptr;
        RecipeDbFixture::TearDown();
    }
};

// Works the level picker as soon as it shows (polled: events may run before it opens).
void onPicker(std::function<void(lexicon::ui::FrmLexiHierarchie &)> work, int triesLeft = 200)
{
    // The timer fires only once events run, so this returns at once and must be called before the
    // picker is opened. Each miss arms a new 5 ms timer: 201 looks, about one second at least. The
    // function is copied into the timer, so it survives the caller's temporary.
    QTimer::singleShot(5, [work, triesLeft] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<lexicon::ui::FrmLexiHierarchie *>(w); d && d->isVisible()) {
                work(*d);
                return;
            }
        if (triesLeft > 0)
            onPicker(work, triesLeft - 1);
        else
            ADD_FAILURE() << "no level picker shown";
    });
}

TEST_F(CategoryLevelButton, OpensTheLevelPickerAndStoresTheChosenLevel)
{
    // An own category (level 1), enabled for data entry.
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                        "CatParent) VALUES (9001,'Testkategorie',-1,0,1,0)"));
    const qint32 id = 9001;
    const qint32 target = 9;
    categories::ui::FrmKategorieManagement window;
    window.ui->chkPrimary->setChecked(false);
    window.ui->chkBenutzt->setChecked(false);
    // The tree keys a category by "N" and its ID, here "N9001".
    QTreeWidgetItem *node
        = fill::TreeWidgetSink::findKey(window.ui->lbCat, QStringLiteral("N%1").arg(id));
    ASSERT_NE(node, nullptr);
    window.lbCat_NodeClick(node);
    QString title;
    // The lambda uses locals by reference. That holds because the click below has the picker
    // worked before it returns, as the checks right after it need.
    onPicker([&](lexicon::ui::FrmLexiHierarchie &picker) {
        title = picker.windowTitle();
        QTreeWidgetItem *level
            = fill::TreeWidgetSink::findKey(picker.ui->TrClass, QStringLiteral("T%1").arg(target));
        ASSERT_NE(level, nullptr);
        picker.ui->TrClass->setCurrentItem(level);
        picker.ui->cmdOK->click();
    });
    window.cmdHierarchie_Click();
    EXPECT_EQ(title, QStringLiteral("Kategorie-Hierarchie"));
    // Read from the table, not the window: the inserted row had type 1, so 9 can only come from
    // the picker.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CatType FROM T_CAT WHERE ID=%1").arg(id)).toInt(), target);
}

} // namespace
