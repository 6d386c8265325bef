#include "common/MainStatus.h"

#include "common/AppContext.h"

MainWindowHooks &mainWindowHooks()
{
    static MainWindowHooks hooks;
    return hooks;
}

void RefreshMainStatus()
{
    if (appContext().MainWindowLoaded && mainWindowHooks().refreshMainStatus)
        mainWindowHooks().refreshMainStatus();
}

void SetUserSecurity()
{
    if (mainWindowHooks().setUserSecurity)
        mainWindowHooks().setUserSecurity();
}
