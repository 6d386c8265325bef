// The search window's criteria page: the lists of categories, ingredients, countries and
// tools, the description of the search and the live count of matching recipes.
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/FrmSearchandDisplayInternal.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/WindowHelpers.h"
#include "literature/clLiteratur.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "search/CriteriaSteps.h"
#include "search/RecipeSearch.h"
#include "search/SearchDefinition.h"
#include "search/ui/ResultModels.h"
#include "search/ui/SearchWindowHooks.h"

#include "ui_FrmSearchandDisplay.h"

#include <QSet>
#include <QTimer>
#include <optional>

using namespace interaction;
using namespace search::ui::searchwindow;

namespace search::ui {

// ---- criteria lists ----------------------------------------------------------------------

void FrmSearchandDisplay::makeCheckable(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The flag alone draws no box: a list item shows one only once it carries a check state.
        // Rows that already have a state keep it, so running this twice on a list does not lose
        // checks.
        if (item->data(Qt::CheckStateRole).isNull())
            item->setCheckState(Qt::Unchecked);
    }
}

// The ids come in list order, not in the order of checking. A list without a checked row gives an
// empty result.
QList<qint32> FrmSearchandDisplay::checkedIds(const QListWidget *list)
{
    QList<qint32> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << itemId(list->item(i));
    return ids;
}

// Leaves the list untouched, current row included, when nothing is checked. While rows change,
// m_refreshCatBusy makes RefreshSearchCat and lbCategory_Click return at once, so the caller has
// to run UpdateSearchInfo itself afterwards.
void FrmSearchandDisplay::uncheckAll(QListWidget *list)
{
    if (!hasChecked(list))
        return;
    // The former value is put back, not a plain false, so that a call made while a refresh holds
    // the flag does not release it too early.
    const bool saved = m_refreshCatBusy;
    m_refreshCatBusy = true; // one notification for the whole list, not one per item
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    m_refreshCatBusy = saved;
    list->setCurrentRow(-1);
}

// Rebuilds the category, origin and device lists from the database and carries the checks over by
// id. An entry that the new filter or the data no longer yields loses its check. The description
// and the count are left to the caller.
void FrmSearchandDisplay::RefreshSearchCat()
{
    if (m_refreshCatBusy)
        return;
    m_refreshCatBusy = true;
    // The checks have to be read before the lists are cleared, because clear() deletes the items
    // that hold them. Ids are kept, not row numbers, since the same entry can land on another row
    // after the refill.
    const QList<qint32> categories = checkedIds(ui->lbCategory);
    const QList<qint32> origins = checkedIds(ui->lbHerkunft);
    const QList<qint32> devices = checkedIds(ui->lbGeraet);
    // Errors are caught list by list, so a failure in the categories still lets the origins and
    // devices fill and lets the busy flag drop at the end.
    try {
        ui->lbCategory->clear();
        ClCategory cat;
        ClCategory::ListFilter filter;
        filter.country = 0;
        filter.type = ui->chkCatOwn->isChecked() ? 1 : -1;
        filter.subLevels = true;
        filter.activatedOnly = ui->chkCatActivated->isChecked();
        fill::ListWidgetSink sink(ui->lbCategory);
        cat.FillListbox(sink, filter);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("RefreshSearchCat"));
    }
    makeCheckable(ui->lbCategory);
    // The sink fills the category rows, so the checks are put back in a second pass: for an id
    // such as 12 the rows are walked until one carries 12. Without such a row the check is simply
    // dropped.
    for (const qint32 id : categories) {
        for (int i = 0; i < ui->lbCategory->count(); ++i) {
            if (itemId(ui->lbCategory->item(i)) == id) {
                ui->lbCategory->item(i)->setCheckState(Qt::Checked);
                break;
            }
        }
    }
    ui->lbCategory->setCurrentRow(-1);

    ui->lbHerkunft->clear();
    try {
        ClCategory origin;
        // FindFirst already loads the first record, so the body runs once before FindNext is
        // asked. When it finds nothing, the list stays empty.
        if (origin.FindFirst(QString(), -1, -1, false, false, false, 0, false, 1)) {
            do {
                auto *item = new QListWidgetItem(origin.Description());
                item->setData(Qt::UserRole, origin.id());
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // The state is set before the item joins the list, so the widget sends no change
                // signal for it.
                item->setCheckState(origins.contains(origin.id()) ? Qt::Checked : Qt::Unchecked);
                ui->lbHerkunft->addItem(item);
            } while (origin.FindNext());
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("RefreshSearchCat"));
    }
    ui->lbHerkunft->setCurrentRow(-1);

    ui->lbGeraet->clear();
    const QString deviceQuery
        = QStringLiteral("SELECT * FROM T_INFO_KEY WHERE KEYTYPE=2 ORDER BY [KEY]");
    // Without a database the device list stays empty and its former checks are gone.
    if (dao::Database *db = workDb()) {
        try {
            const auto rs = db->OpenRecordset(deviceQuery, dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext()) {
                const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
                auto *item
                    = new QListWidgetItem(rs->Fields(QStringLiteral("Key")).Value().toString());
                item->setData(Qt::UserRole, id);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(devices.contains(id) ? Qt::Checked : Qt::Unchecked);
                ui->lbGeraet->addItem(item);
            }
        } catch (const dao::Error &e) {
            // The message shows the query along with the error text. Rows added before the failure
            // stay in the list.
            MsgBox(e.description() + u'\n' + deviceQuery, vbExclamation);
        }
    }
    m_refreshCatBusy = false;
}

// Passes the new state of the clicked category, checked or unchecked, on to its listed
// descendants, then refreshes the description and count once. The busy flag keeps the state
// changes made here from starting the same work again for the rows they touch. A null item only
// refreshes the description.
void FrmSearchandDisplay::lbCategory_Click(QListWidgetItem *item)
{
    if (m_categoryClickBusy || m_refreshCatBusy)
        return;
    m_categoryClickBusy = true;
    // UpdateSearchInfo describes the criteria lists only when no special option is chosen, so
    // checking a category goes back to the ordinary search. Unchecking one leaves the option
    // alone.
    if (item && item->checkState() == Qt::Checked)
        ui->optNoSpecial->setChecked(true);
    {
        WaitCursor wait;
        ui->lbCategory->setEnabled(false);
        if (item) {
            // Checking a category passes the check to all its descendants.
            ClCategory cat;
            if (cat.LoadByID(itemId(item))) {
                // The ids arrive as comma-separated text and are compared as text. They are
                // trimmed because QString::number writes no blanks: from "12, 15" the set holds
                // "12" and "15", and row 15 matches, which " 15" would not.
                const QSet<QString> family = [&] {
                    QSet<QString> ids;
                    for (const QString &id : cat.GetChilds(false).split(u',', Qt::SkipEmptyParts))
                        ids.insert(id.trimmed());
                    return ids;
                }();
                for (int i = 0; i < ui->lbCategory->count(); ++i) {
                    QListWidgetItem *other = ui->lbCategory->item(i);
                    if (family.contains(QString::number(itemId(other))))
                        other->setCheckState(item->checkState());
                }
            }
        }
        ui->lbCategory->setEnabled(true);
    }
    // Released before UpdateSearchInfo, which is outside the guarded part: by then the rows have
    // their final state, and the description reads them.
    m_categoryClickBusy = false;
    UpdateSearchInfo();
}

// uncheckAll takes away the current row when it had something to uncheck. Row 0 is then made
// current, which brings the list back to its top.
void FrmSearchandDisplay::cmdCatNo_Click()
{
    uncheckAll(ui->lbCategory);
    if (ui->lbCategory->count() > 0)
        ui->lbCategory->setCurrentRow(0);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdLandunsel_Click()
{
    uncheckAll(ui->lbHerkunft);
    if (ui->lbHerkunft->count() > 0)
        ui->lbHerkunft->setCurrentRow(0);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdToolUnsel_Click()
{
    uncheckAll(ui->lbGeraet);
    if (ui->lbGeraet->count() > 0)
        ui->lbGeraet->setCurrentRow(0);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::chkCatOwn_Click()
{
    RefreshSearchCat();
}

void FrmSearchandDisplay::chkCatActivated_Click()
{
    RefreshSearchCat();
    // The box for own categories is only greyed here. Its check stays and still decides
    // filter.type in RefreshSearchCat.
    ui->chkCatOwn->setEnabled(!ui->chkCatActivated->isChecked());
}

void FrmSearchandDisplay::chkCatMain_Click()
{
    RefreshSearchCat();
    // The box is a criterion of its own: the description and the count follow it.
    UpdateSearchInfo();
}

// Adds an ingredient in one of two forms. With chkBLSOnly checked it comes from the food picker
// and carries a positive id; otherwise it is typed text with id 0. The id is what later tells them
// apart: describeCriteria marks positive ids with [BLS], and chkBLSOnly_Click removes the rest.
void FrmSearchandDisplay::cmdZutAdd_Click()
{
    if (ui->chkBLSOnly->isChecked()) {
        if (!searchWindowHooks().pickFood)
            return;
        const auto [id, name] = searchWindowHooks().pickFood(this);
        // An id of 0 or less means that no food was picked, so nothing is added. Duplicates are
        // looked for by id, which works for picked foods only, as typed entries share the id 0.
        if (id > 0) {
            bool listed = false;
            for (int i = 0; i < ui->lbZut->count() && !listed; ++i)
                listed = itemId(ui->lbZut->item(i)) == id;
            if (!listed) {
                auto *item = new QListWidgetItem(name);
                item->setData(Qt::UserRole, id);
                ui->lbZut->addItem(item);
            }
        }
        UpdateSearchInfo();
        return;
    }
    QString answer
        = InputBox(QStringLiteral("Zutat eingeben, z.B. Rosenkohl"), programGlobals().ProgramTitle);
    // Quotes go first and blanks second, so that blanks inside the quotes disappear as well: the
    // input " Salz " with its quotes ends up as Salz. An answer of nothing but quotes and blanks
    // becomes empty and adds no row.
    answer.remove(u'"');
    answer = answer.trimmed();
    if (!answer.isEmpty()) {
        auto *item = new QListWidgetItem(answer);
        item->setData(Qt::UserRole, 0);
        ui->lbZut->addItem(item);
    }
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdZutDel_Click()
{
    const int row = ui->lbZut->currentRow();
    if (row < 0)
        return;
    ui->cmdZutDel->setEnabled(false);
    // takeItem removes the row but hands ownership of the item to the caller, so it has to be
    // deleted here.
    delete ui->lbZut->takeItem(row);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::chkBLSOnly_Click()
{
    if (ui->chkBLSOnly->isChecked()) {
        // Runs from the end because removing a row moves the later ones up. With typed entries in
        // rows 0 and 1, counting upwards would remove row 0 and then miss the second entry, now in
        // row 0 itself. Unchecking the box does not bring the removed entries back.
        for (int i = ui->lbZut->count() - 1; i >= 0; --i)
            if (itemId(ui->lbZut->item(i)) <= 0)
                delete ui->lbZut->takeItem(i);
    }
    UpdateSearchInfo();
}

// This box and chkZutNicht exclude each other. The other handler is called directly, since
// setChecked sends no clicked signal. It finds its own box off, so the mutual calls end there, and
// its UpdateSearchInfo describes the final state after the first one may have seen both boxes on.
void FrmSearchandDisplay::chkZutAlle_Click()
{
    UpdateSearchInfo();
    if (ui->chkZutAlle->isChecked() && ui->chkZutNicht->isChecked()) {
        ui->chkZutNicht->setChecked(false);
        chkZutNicht_Click();
    }
}

// Mirror image of chkZutAlle_Click: the box clicked last wins and the other one is switched off.
void FrmSearchandDisplay::chkZutNicht_Click()
{
    UpdateSearchInfo();
    if (ui->chkZutNicht->isChecked() && ui->chkZutAlle->isChecked()) {
        ui->chkZutAlle->setChecked(false);
        chkZutAlle_Click();
    }
}

void FrmSearchandDisplay::FillLanguageList()
{
    // The current row survives a refill by its language code. On an empty list or one without a
    // current row, the language from the settings takes its place.
    qint32 keep = programGlobals().Settings.EditSprache;
    if (QListWidgetItem *current = ui->lbSprache->currentItem())
        keep = itemId(current);
    const bool saved = m_refreshCatBusy;
    m_refreshCatBusy = true;
    ui->lbSprache->clear();
    // Codes without a name get no row, so a row number is not a language code. The code has to be
    // read from the item's UserRole.
    for (qint16 code = 0; code <= 99; ++code) {
        const QString name = GetLanguageDesc(code, 0);
        if (name.isEmpty())
            continue;
        auto *item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, code);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        ui->lbSprache->addItem(item);
        // The kept language becomes the current row but not a checked one. Only checked rows reach
        // the search, through checkedIds in collectPage, so a refill leaves the language filter
        // empty.
        if (code == keep)
            ui->lbSprache->setCurrentItem(item);
    }
    m_refreshCatBusy = saved;
}

// ---- description and live count ---------------------------------------------------------

QRadioButton *FrmSearchandDisplay::chosenSpecial() const
{
    // Null stands for the ordinary search by criteria, and UpdateSearchInfo and
    // enableSpecialPickers rely on that. A new special option has to be added both here and to the
    // chain in collectPage, or the description and the search would disagree.
    for (QRadioButton *option : {ui->chkImportDate, ui->chkImportTyp, ui->chkNummern,
             ui->chkSpecialGeneric, ui->chkSpecialTemplate, ui->chkRezRing, ui->chkEigeneRezepte,
             ui->chkLiteratur, ui->chkSpecialPictures})
        if (option->isChecked())
            return option;
    return nullptr;
}

void FrmSearchandDisplay::collectPage(SearchPageState &page) const
{
    using Special = SearchPageState::Special;
    // Copies the controls as they stand, including criteria that a special option has greyed out.
    // Ingredients are appended, so the page has to come in fresh, as SaveSearchData passes it.
    page.scopeBookId = ScopeBookID;
    page.special = Special::None;
    if (ui->chkLiteratur->isChecked())
        page.special = Special::Literature;
    else if (ui->chkRezRing->isChecked())
        page.special = Special::RecentRing;
    else if (ui->chkImportTyp->isChecked())
        page.special = Special::ImportType;
    else if (ui->chkSpecialGeneric->isChecked())
        page.special = Special::Generic;
    else if (ui->chkSpecialTemplate->isChecked())
        page.special = Special::Template;
    else if (ui->chkSpecialPictures->isChecked())
        page.special = Special::Pictures;
    else if (ui->chkEigeneRezepte->isChecked())
        page.special = Special::OwnRecipes;
    else if (ui->chkImportDate->isChecked())
        page.special = Special::ImportDate;
    else if (ui->chkNummern->isChecked())
        page.special = Special::Numbers;

    page.picturesOnly = ui->chkPicturesOnly->isChecked();
    page.parentsOnly = ui->chkParentsOnly->isChecked();
    page.searchText = ui->tbSearchtext->text().trimmed();
    page.freeSearch = ui->chkSearchFreesearch->isChecked();
    page.beginningOnly = ui->chkTextBeginningOnly->isChecked();
    page.titleNot = ui->chkTitleNOT->isChecked();
    page.anyWord = ui->optTextSearch_1->isChecked();
    for (int i = 0; i < ui->lbZut->count(); ++i)
        page.ingredients.append({ui->lbZut->item(i)->text(), itemId(ui->lbZut->item(i))});
    page.allIngredients = ui->chkZutAlle->isChecked();
    page.ingredientsNot = ui->chkZutNicht->isChecked();
    page.devices = checkedIds(ui->lbGeraet);
    page.devicesNot = ui->chkGeraetNicht->isChecked();
    page.categories = checkedIds(ui->lbCategory);
    page.allCategories = ui->chkCatAlle->isChecked();
    page.mainCategoryOnly = ui->chkCatMain->isChecked();
    page.origins = checkedIds(ui->lbHerkunft);
    page.originNot = ui->chkHerkunftNicht->isChecked();
    page.languages = checkedIds(ui->lbSprache);
    page.literatureId = chosenData(ui->lbLiteratur);
    page.importType = chosenData(ui->lbImportType);
    // The time comes from the entry's data role, not from its displayed text. With no entry chosen
    // the index is -1 and importDate stays unset, which SaveSearchData checks.
    const int date = ui->lbImportDate->currentIndex();
    if (date >= 0)
        page.importDate = ui->lbImportDate->itemData(date, kImportTimeRole).toDateTime();
    page.numbers = ui->tbNummern->text();
}

// An empty result means that there is nothing to search for yet. runLiveCount then keeps its count
// of 0, and showCount reports no recipes and greys the search button until the criteria change.
QString FrmSearchandDisplay::SaveSearchData()
{
    SearchPageState page;
    collectPage(page);
    // The literature option without a chosen entry, like the other pickers, has no search.
    if (page.special == SearchPageState::Special::Literature && !page.literatureId)
        return QString();
    if (page.special == SearchPageState::Special::ImportDate
        && (!page.importDate || !page.importDate->isValid()))
        return QString();
    return WriteSearchDefinition(page);
}

// A hidden window ignores the change, and nothing is remembered for later: the description stays
// as it was until something calls UpdateSearchInfo.
void FrmSearchandDisplay::SearchCriteriaChanged()
{
    if (isVisible())
        UpdateSearchInfo();
}

// Names the checked categories together with what GetChilds(true) returns for them. The count is
// the number of names, not of checked boxes, so one checked box can lead to the plural wording in
// describeCriteria.
QString FrmSearchandDisplay::categoryNames(qint32 &count)
{
    QStringList ids;
    for (const qint32 id : checkedIds(ui->lbCategory)) {
        ClCategory cat;
        if (cat.LoadByID(id))
            ids << cat.GetChilds(true).split(u',', Qt::SkipEmptyParts);
    }
    QStringList names;
    QSet<qint32> seen;
    for (const QString &text : std::as_const(ids)) {
        // A checked parent and its checked child can both yield the child. If the ids are 5, 6, 7
        // and again 6, the second 6 is skipped. Different categories with the same description are
        // also listed once.
        const qint32 id = text.trimmed().toInt();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        ClCategory cat;
        if (cat.LoadByID(id) && !names.contains(cat.Description()))
            names << cat.Description();
    }
    count = qint32(names.size());
    return names.join(QStringLiteral(", "));
}

QString FrmSearchandDisplay::describeCriteria()
{
    QStringList lines;
    const QString t = SqlSafeText(ui->tbSearchtext->text().trimmed(), 1);
    if (!t.isEmpty()) {
        QString line = QStringLiteral("Suche nach \"") + t + u'"'
            + (ui->chkSearchFreesearch->isChecked()
                    ? QStringLiteral(" im Titel, Menükartentitel und Zubereitung")
                    : QStringLiteral(" nur im Titel und Menükartentitel"));
        if (ui->chkTextBeginningOnly->isChecked())
            line += QStringLiteral(" und nur am Feldanfang");
        if (ui->chkTitleNOT->isChecked())
            line += QStringLiteral("\r\nDer Text darf nicht enthalten sein");
        QStringList patterns;
        for (const QString &spelling : search::SpellingVariants(t))
            patterns.append(MakeAccentPattern(spelling));
        const QString v = patterns.join(QStringLiteral("\" und \""));
        const QString variation
            = QStringLiteral("Suchvariationen von \"") + t + QStringLiteral("\" = \"") + v + u'"';
        // The line is added only when it contains both brackets, the marks of a character set in a
        // search pattern.
        if (variation.contains(u'[') && variation.contains(u']'))
            line += QStringLiteral("\r\n") + variation;
        lines << line;
    }
    // For the typed entry Salz and a picked food Mehl the line reads "Suche nach den 2 Zutaten
    // Salz, Mehl [BLS]". The test for n > 0 also ensures that items.first() has an entry.
    if (const int n = ui->lbZut->count(); n > 0) {
        QStringList items;
        for (int i = 0; i < n; ++i)
            items << ui->lbZut->item(i)->text()
                    + (itemId(ui->lbZut->item(i)) > 0 ? QStringLiteral(" [BLS]") : QString());
        QString line = n != 1
            ? QStringLiteral("Suche nach den %1 Zutaten ").arg(n) + items.join(QStringLiteral(", "))
            : QStringLiteral("Suche nach der Zutat ") + items.first();
        if (ui->chkZutAlle->isChecked())
            line += QStringLiteral(" (") + ui->chkZutAlle->text() + u')';
        if (ui->chkZutNicht->isChecked())
            line += QStringLiteral(" (") + ui->chkZutNicht->text() + u')';
        lines << line;
    }
    if (hasChecked(ui->lbGeraet))
        lines << QStringLiteral("Suche nach Rezepten, die die folgenden ")
                + (ui->chkGeraetNicht->isChecked() ? QStringLiteral("nicht ") : QString())
                + QStringLiteral("Geräte benötigen: ")
                + checkedTexts(ui->lbGeraet).join(QStringLiteral(", "));
    if (hasChecked(ui->lbCategory)) {
        qint32 n = 0;
        // Has to be a statement of its own before the line is built, because the call fills n and
        // the wording below depends on it.
        const QString names = categoryNames(n);
        lines << (n != 1 ? QStringLiteral("Suche nach den %1 Kategorien ").arg(n) + names
                    + (ui->chkCatAlle->isChecked() ? QStringLiteral(" (alle Kategorien)")
                                                   : QString())
                         : QStringLiteral("Suche nach der Kategorie ") + names);
    }
    if (hasChecked(ui->lbSprache)) {
        const QStringList l = checkedTexts(ui->lbSprache);
        lines << (l.size() != 1 ? QStringLiteral("Filtere nach den %1 Rezeptprachen ").arg(l.size())
                    + l.join(QStringLiteral(", "))
                                : QStringLiteral("Filtere nach der Rezeptsprache ") + l.first());
    }
    if (hasChecked(ui->lbHerkunft)) {
        const QStringList l = checkedTexts(ui->lbHerkunft);
        lines
            << (l.size() != 1
                       ? QStringLiteral("Suche nach der Herkunft aus den %1 Ländern ").arg(l.size())
                           + l.join(QStringLiteral(", "))
                       : QStringLiteral("Suche nach Herkunft aus dem Land ") + l.first())
                + (ui->chkHerkunftNicht->isChecked() ? QStringLiteral(" (umgekehrt)") : QString());
    }
    // The two option texts are put in front afterwards, so chkParentsOnly comes out on top. With
    // only such an option set the result is its text plus a line break, which is not empty, and
    // UpdateSearchInfo therefore does not call it a search for all recipes.
    QString description = lines.join(QStringLiteral("\r\nDanach: "));
    if (ui->chkPicturesOnly->isChecked())
        description = ui->chkPicturesOnly->text() + QStringLiteral("\r\n") + description;
    if (ui->chkParentsOnly->isChecked())
        description = ui->chkParentsOnly->text() + QStringLiteral("\r\n") + description;
    return description;
}

// A picker is usable only while its own option is chosen. For an ordinary search the pointer is
// null, matches none of the four options and disables all four pickers.
void FrmSearchandDisplay::enableSpecialPickers()
{
    QRadioButton *special = chosenSpecial();
    ui->lbImportDate->setEnabled(special == ui->chkImportDate);
    ui->lbImportType->setEnabled(special == ui->chkImportTyp);
    ui->tbNummern->setEnabled(special == ui->chkNummern);
    ui->lbLiteratur->setEnabled(special == ui->chkLiteratur);
}

// The common end of the criteria handlers: it rewrites the description, empties the outdated
// result and starts the live count. SuppressSearchInfo stops it altogether. SuppressLiveCount
// still lets it clear the caption and the info line and lock saving, but then only counts the
// skipped update in SuppressedCounts.
void FrmSearchandDisplay::UpdateSearchInfo()
{
    if (SuppressSearchInfo)
        return;
    ResultCaption.clear();
    SearchInfoLine.clear();
    // Saving stays locked until showCount reports more than zero recipes for the new criteria.
    ui->cmdSave->setEnabled(false);
    if (!SuppressLiveCount) {
        // An earlier count of zero may have greyed the button. That verdict belonged to the old
        // criteria, so it is lifted here.
        ui->cmdSearch->setEnabled(true);
        QString description;
        QWidget *frames[] = {ui->FrameSearchtext, ui->FrameIngredients, ui->FrameCategory,
            ui->FrameSprache, ui->FrameOrigin, ui->FrameTools};
        QRadioButton *special = chosenSpecial();
        for (QWidget *frame : frames)
            EnableFrameControls(this, frame, special == nullptr, false);
        // The main-category box starts greyed and sits in the options strip below the list,
        // which the frame helper does not walk; it is usable whenever the frame is.
        if (!special)
            ui->chkCatMain->setEnabled(true);
        enableSpecialPickers();
        if (!special) {
            description = describeCriteria();
        } else {
            QString line;
            if (special == ui->chkImportDate)
                line = special->text() + QStringLiteral(": ") + ui->lbImportDate->currentText();
            else if (special == ui->chkImportTyp)
                line = special->text() + QStringLiteral(": ") + ui->lbImportType->currentText();
            else if (special == ui->chkNummern)
                line = special->text() + QStringLiteral(": ") + ui->tbNummern->text()
                    + (ui->tbNummern->text().isEmpty()
                            ? QStringLiteral(" (Bereich muss noch spezifiziert werden)")
                            : QString());
            else if (special == ui->chkLiteratur)
                line = ui->lbLiteratur->currentIndex() >= 0
                    ? special->text() + u'=' + ui->lbLiteratur->currentText()
                    : QString();
            else
                line = special->text(); // also "Rezepte mit Bildern"
            SearchInfoLine = line;
            description = QStringLiteral("Suche nach : ") + line;
        }
        // Without a chosen cookbook entry the scope keeps its former value. The value 0 stands for
        // all cookbooks.
        if (const std::optional<qint32> book = chosenData(ui->lbCookbook))
            ScopeBookID = *book;
        // The wording depends on whether the description is still empty, so this comes before the
        // two are joined. Without criteria and with scope 0 it reads "Alle Rezepte in allen
        // Kochbüchern"; with criteria and a cookbook it starts with "Nur Rezepte im Kochbuch" and
        // the criteria follow on the next line.
        QString bookLine;
        if (ScopeBookID != 0)
            bookLine = (description.isEmpty() ? QStringLiteral("Alle Rezepte im Kochbuch ")
                                              : QStringLiteral("Nur Rezepte im Kochbuch "))
                + ui->lbCookbook->currentText();
        else
            bookLine = description.isEmpty() ? QStringLiteral("Alle Rezepte in allen Kochbüchern")
                                             : QStringLiteral("Rezepte in allen Kochbüchern");
        description
            = description.isEmpty() ? bookLine : bookLine + QStringLiteral("\r\n") + description;
        // The box shows lines; the description keeps CR LF for whoever reads it.
        ui->tbSearchDefinition->setPlainText(
            QString(description).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        ui->tbSearchDefinition->setProperty("description", description);
        // The listed recipes belong to the former criteria. With the list emptied, the buttons
        // that act on marked or listed recipes are disabled below as well.
        clearResultDisplay();
        if (ui->FrameEdit->isVisible())
            EnableFrameControls(this, ui->FrameEdit, false, false);
        if (ui->FrameAll->isVisible())
            EnableFrameControls(this, ui->FrameAll, false, false);
    } else {
        ++SuppressedCounts;
    }
    if (ui->chkSearchCheck->isChecked() && !SuppressLiveCount && isVisible()) {
        ui->lblSearchCount->setText(QStringLiteral("Moment, Anzahl Rezepte wird ermittelt..."));
        // Starting a running QTimer begins its pause anew, so a quick series of changes leads to
        // one count after the last of them.
        m_countTimer->start();
    }
}

// True while a count waits for its pause or a running one has to be repeated. A count in progress
// that needs no repeat is not reported.
bool FrmSearchandDisplay::LiveCountPending() const
{
    return m_countTimer->isActive() || m_countAgain;
}

void FrmSearchandDisplay::FlushLiveCount()
{
    // The timer is stopped first so that it does not trigger the same count again. If a count is
    // already running, runLiveCount only notes the repeat and returns, so the result need not be
    // there yet.
    if (m_countTimer->isActive()) {
        m_countTimer->stop();
        runLiveCount();
    }
}

// One count at a time: a change that arrives while a count runs (the search lets events run)
// is counted once more when it ends, with the criteria as they are then.
void FrmSearchandDisplay::runLiveCount()
{
    if (m_counting) {
        m_countAgain = true;
        return;
    }
    // Asked again here because the box or the suppression may have changed since the timer was
    // started.
    if (!ui->chkSearchCheck->isChecked() || SuppressLiveCount)
        return;
    m_counting = true;
    do {
        m_countAgain = false;
        const QString definition = SaveSearchData();
        qint32 count = 0;
        QString error;
        if (!definition.isEmpty()) {
            if (dao::Database *db = workDb()) {
                WaitCursor wait;
                RecipeSearch finder(*db);
                // With quiet errors a fault comes back as a negative count plus LastErrorText,
                // which showCount puts into the label.
                finder.SetQuietErrors(true);
                finder.SetCountOnly(true);
                bool noCriteria = false;
                count = finder.FindFirst(definition, ScopeBookID, sortMode(), noCriteria);
                if (count < 0)
                    error = finder.LastErrorText();
            }
        }
        // In a do-while loop continue jumps to the condition, which is true here. The outdated
        // number is therefore never shown, and the next pass starts with a newly read definition.
        if (m_countAgain)
            continue;
        showCount(count, error);
    } while (m_countAgain);
    m_counting = false;
}

void FrmSearchandDisplay::showCount(qint32 count, const QString &error)
{
    // The label takes the first 200 characters of the error, the tooltip the full text. The save
    // button is not touched and stays as UpdateSearchInfo left it, disabled.
    if (count < 0) {
        // The search itself still runs and reports the fault in words.
        ui->lblSearchCount->setText(QStringLiteral("Anzahl nicht ermittelbar: ") + error.left(200));
        ui->lblSearchCount->setToolTip(error);
        ui->cmdSearch->setEnabled(true);
        return;
    }
    ui->lblSearchCount->setToolTip(QString());
    if (count == 0) {
        ui->lblSearchCount->setText(kNoRecipes);
        ui->cmdSearch->setEnabled(false);
        return;
    }
    ui->lblSearchCount->setText(QStringLiteral("%1 Rezepte").arg(count));
    ui->cmdSearch->setEnabled(true);
    // Criteria that find recipes can be saved.
    ui->cmdSave->setEnabled(true);
}

void FrmSearchandDisplay::clearResultDisplay()
{
    m_results->clear();
    ui->lbtooltip->hide();
    // The ingredient model is given null before DetailRecipe is destroyed in the next step, so
    // that it is not left with a pointer to a deleted recipe. Keep this order.
    m_ingredients->setRecipe(nullptr);
    DetailRecipe.reset();
    ui->lblZutaten->setText(QStringLiteral("Zutaten:"));
    ui->tbAnweisung->clear();
    ui->lblAnzahl->clear();
    ui->Pict2->setProperty("tag", QString());
    ui->Pict1->clear();
    ui->PictContainer->hide();
}

} // namespace search::ui
