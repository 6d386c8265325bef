#include "common/UserRights.h"

#include "common/ProgramGlobals.h"

bool hasRight(bool loggedIn, qint32 userFlags, qint32 bits)
{
    return !loggedIn || (userFlags & (rights::Supervisor | bits)) != 0;
}

bool hasRight(const CurrentUser &user, qint32 bits)
{
    return hasRight(!user.TellaronUser.isEmpty(), user.TellaronUserFlag, bits);
}

bool hasRight(qint32 bits)
{
    return hasRight(programGlobals().User, bits);
}
