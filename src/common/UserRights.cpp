#include "common/UserRights.h"

#include "common/ProgramGlobals.h"
#include "platform/interaction/Interaction.h"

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

QString MissingRightText()
{
    return QStringLiteral("Für diese Funktion fehlt Ihnen die Berechtigung.");
}

void TellMissingRight()
{
    interaction::MsgBox(MissingRightText(), interaction::vbInformation);
}

bool CheckRight(qint32 bits)
{
    if (hasRight(bits))
        return true;
    TellMissingRight();
    return false;
}
