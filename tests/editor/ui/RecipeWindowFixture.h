// What the recipe window tests share: a window opened as the program opens it, controls by
// name, and every recipe window closed after the test.
#pragma once

#include "categories/ClCategory.h"
#include "common/ProgramGlobals.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "recipes/RecipeDbFixture.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <gtest/gtest.h>

namespace testing_support {

class RecipeWindowFixture : public RecipeDbFixture {
protected:
    void TearDown() override
    {
        // Combo-box pop-ups are top-level widgets too: collect first, then delete.
        QList<QPointer<editor::ui::FrmMenuData>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *win = qobject_cast<editor::ui::FrmMenuData *>(w))
                windows << win;
        for (const QPointer<editor::ui::FrmMenuData> &win : windows)
            delete win.data();
        programGlobals() = ProgramGlobals {};
        recipeWindowFactories() = RecipeWindowFactories {};
        RecipeDbFixture::TearDown();
    }

    // The recipe window OpenRecipeEditor opened for id; null when it opened none.
    editor::ui::FrmMenuData *open(qint32 id, qint16 mode = 0)
    {
        QSet<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            before.insert(w);
        OpenRecipeEditor(id, mode, 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *win = qobject_cast<editor::ui::FrmMenuData *>(w);
                win && !win->isUnloaded() && !before.contains(w))
                return win;
        return nullptr;
    }

    // A category made as the category manager makes one; open windows hear of it once
    // pending events ran.
    static void makeCategory(qint32 id, const QString &name, bool country)
    {
        ClCategory c;
        c.setId(id);
        c.setDescription(name);
        c.setIsEdit(true);
        c.setTypeID(1);
        c.SetCountry(country);
        c.Save();
        QApplication::processEvents();
    }

    template<typename T> T *ctl(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

} // namespace testing_support
