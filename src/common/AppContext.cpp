#include "common/AppContext.h"

AppContext &appContext()
{
    static AppContext context;
    return context;
}
