#include "common/ProgramGlobals.h"

ProgramGlobals &programGlobals()
{
    static ProgramGlobals globals;
    return globals;
}

void PushRing(QList<qint32> &ring, qint32 id)
{
    if (ring.isEmpty() || id == 0)
        return;
    const qsizetype n = ring.size();
    ring.removeAll(id);
    ring.removeAll(0);
    ring.prepend(id);
    ring.resize(n, 0);
}

void PushRecentRecipe(qint32 recipeID)
{
    PushRing(programGlobals().RecipeRing, recipeID);
}

void PushRecentMenu(qint32 menuID)
{
    PushRing(programGlobals().MenuRing, menuID);
}
