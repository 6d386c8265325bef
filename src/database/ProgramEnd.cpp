#include "database/ProgramEnd.h"

#include "database/WorkDatabase.h"

namespace database {

namespace {
std::function<void()> &handler()
{
    static std::function<void()> fn;
    return fn;
}
} // namespace

void CloseOpenDatabases()
{
    CloseWorkDatabase();
}

void SetProgramEndHandler(std::function<void()> fn)
{
    handler() = std::move(fn);
}

void EndProgram()
{
    CloseOpenDatabases();
    if (handler())
        handler()();
    throw ProgramEnd();
}

} // namespace database
