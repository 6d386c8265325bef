/*
 * Fills callback slots in the export, recipe, editor and search code, so that these reach the
 * literature catalogue without depending on it. The first function hands one title function to
 * both export and recipes; the second registers the menu command and the window callbacks.
 * Installing opens no window: the callbacks run later, when a menu entry or another window calls
 * them.
 */
#include "shell/ui/LiteratureWiring.h"

#include "editor/ui/FrmMenuData.h"
#include "export/ExportHooks.h"
#include "literature/clLiteratur.h"
#include "literature/ui/FrmLiteratur.h"
#include "literature/ui/FrmLiteraturGallery.h"
#include "literature/ui/FrmLiteraturInhaltsverzeichnis.h"
#include "literature/ui/FrmTreeSelect.h"
#include "recipes/RecipeHelpers.h"
#include "search/ui/SearchWindowHooks.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"

namespace shell::ui {

void InstallLiteratureWiring()
{
    exporting::exportHooks().SourceBookText = literature::SourceTitleText;
    recipes::recipeHelperHooks().sourceTitleText = literature::SourceTitleText;
}

void InstallLiteratureWindows()
{
    // The main window is looked up at each call, not at registration; without one the literature
    // window is shown on its own.
    RegisterMenuCommand(QStringLiteral("Mnu02Literatur"), [] {
        literature::ui::ShowLiteratureWindow([](QWidget *w) {
            if (Mainform *main = MainWindow())
                main->showChild(w);
            else
                w->show();
        });
    });
    literature::ui::literatureWindowHooks().showContents = literature::ui::ShowContents;
    literature::ui::literatureWindowHooks().showLiteratureList
        = [] { literature::ui::ShowLiteratureList(); };
    editor::ui::recipeWindowHooks().selectSource = literature::ui::FrmTreeSelect::pickSource;
    search::ui::searchWindowHooks().showGallery
        = [](QWidget *parent, const QStringList &keys, const QStringList &texts,
              const QString &startKey) {
              std::vector<literature::GalleryEntry> items;
              items.reserve(size_t(keys.size()));
              // The texts may be fewer than the keys: with three keys and two texts, the third
              // picture gets an empty text.
              for (qsizetype i = 0; i < keys.size(); ++i)
                  items.push_back({keys[i], i < texts.size() ? texts[i] : QString()});
              literature::ui::FrmLiteraturGallery gallery(parent);
              gallery.SetRezepte(items);
              if (!startKey.isEmpty())
                  gallery.setSelectedKey(startKey);
              gallery.exec();
              // The gallery is modal and lives on the stack, so the selection is read after it
              // closes and before it is destroyed.
              return gallery.SelectedKey();
          };
}

} // namespace shell::ui
