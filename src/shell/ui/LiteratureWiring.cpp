#include "shell/ui/LiteratureWiring.h"

#include "export/ExportHooks.h"
#include "literature/clLiteratur.h"
#include "recipes/RecipeHelpers.h"

namespace shell::ui {

void InstallLiteratureWiring()
{
    exporting::exportHooks().SourceBookText = literature::SourceTitleText;
    recipes::recipeHelperHooks().sourceTitleText = literature::SourceTitleText;
}

} // namespace shell::ui
