// Menus in CookML documents: the reader of a MENU element and the storing of the menus read,
// with each course linked to a recipe of the work database.
#pragma once

class ImportSession;
class XMLParser;
namespace dao {
class Database;
}

namespace menus {

// Reads one MENU element and stores the menu (unclassified), or, in a run that writes a
// temporary database, keeps it in the session until the recipes were transferred. Problems go
// to the session's file report; none of them stops the reading of later recipes and menus.
void ReadCookMLMenu(ImportSession &s, XMLParser &menu);
// Stores the menus the session kept, looking their courses up in work, and empties the list.
void StoreKeptCookMLMenus(ImportSession &s, dao::Database &work);

} // namespace menus
