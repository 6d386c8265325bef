/*
 * Keeps one program-wide hook table, created on the first call.
 */
#include "shell/ShellHooks.h"

namespace shell {

ShellHooks &shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

} // namespace shell
