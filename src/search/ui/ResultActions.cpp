/*
 * Holds the single set of hooks, created on the first call and shared by all callers.
 */
#include "search/ui/ResultActions.h"

namespace search::ui {

ResultActionHooks &resultActionHooks()
{
    static ResultActionHooks hooks;
    return hooks;
}

} // namespace search::ui
