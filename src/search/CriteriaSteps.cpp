#include "search/CriteriaSteps.h"
#include "common/IdLists.h"
#include "common/Status.h"
#include "common/Umlauts.h"
#include "database/DatabaseHelpers.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "recipes/RecipeHelpers.h"
#include "recipes/clsRecipeUnit.h"
#include "search/RecipeSearch.h"

#include <QRegularExpression>
#include <cmath>

namespace search {

namespace {

const QString kRecipeId = QStringLiteral("T_REZ_KOPF.ID");

// The LIKE forms of a search word, each accent-blind, one per spelling: "grütze" and
// "gruetze", "Muskatnuß" and "muskatnuss" find both (1990s archives write "ß", today's cooks
// type "ss"). Jet wildcards in the word keep their meaning; the text reaches SQL only as a
// quoted literal.
QStringList likeForms(const QString &word, const QString &prefix)
{
    QString w = word;
    w.replace(u'"', u'\'');
    QStringList forms;
    for (const QString &spelling : SpellingVariants(w))
        forms.append(
            QStringLiteral(" LIKE ") + dao::SqlQuote(prefix + MakeAccentPattern(spelling) + u'*'));
    return forms;
}

// "#" followed by a recipe number.
std::optional<qint32> recipeNumberWord(const QString &word)
{
    static const QRegularExpression form(QStringLiteral("^#([0-9]{1,9})$"));
    const QRegularExpressionMatch m = form.match(word);
    if (!m.hasMatch() || m.captured(1).toInt() <= 0)
        return std::nullopt;
    return m.captured(1).toInt();
}

QString ingredientCondition(const SearchIngredient &ingredient)
{
    if (ingredient.isKey)
        return QStringLiteral("ZutBLSID=%1").arg(ingredient.key);
    QStringList conditions;
    for (const QString &like : likeForms(ingredient.text, QStringLiteral("*")))
        conditions.append(QStringLiteral("ZutText") + like);
    return u'(' + conditions.join(QStringLiteral(" OR ")) + u')';
}

// The first three names of a list, joined by ",", with ",..." when there are more.
QString firstNames(const QList<qint32> &ids, QString (*name)(qint32))
{
    QStringList names;
    for (qsizetype i = 0; i < ids.size() && i < 3; ++i)
        names.append(name(ids[i]));
    QString out = names.join(u',');
    if (ids.size() > 3)
        out += QStringLiteral(",...");
    return out;
}

} // namespace

QStringList SpellingVariants(const QString &word)
{
    const QString typed = word.toLower();
    QString digraphs = typed;
    digraphs.replace(QStringLiteral("ü"), QStringLiteral("ue"))
        .replace(QStringLiteral("ö"), QStringLiteral("oe"))
        .replace(QStringLiteral("ä"), QStringLiteral("ae"))
        .replace(QStringLiteral("ß"), QStringLiteral("ss"));
    QString umlauts = typed;
    umlauts.replace(QStringLiteral("ue"), QStringLiteral("ü"))
        .replace(QStringLiteral("oe"), QStringLiteral("ö"))
        .replace(QStringLiteral("ae"), QStringLiteral("ä"))
        .replace(QStringLiteral("ss"), QStringLiteral("ß"));
    QStringList variants {typed};
    for (const QString &v : {digraphs, umlauts})
        if (!variants.contains(v))
            variants.append(v);
    return variants;
}

CriteriaSteps::CriteriaSteps(dao::Database &db, SearchCriteria &criteria, QString &lastSql)
    : m_db(db)
    , c(criteria)
    , m_lastSql(lastSql)
    , m_sets {IdSetScope::name("StepA"), IdSetScope::name("StepB")}
{
}

bool CriteriaSteps::Run()
{
    return title() && categories() && origins() && yieldUnit() && ingredients() && devices()
        && languages() && literature();
}

QString CriteriaSteps::Remaining(const QString &idColumn) const
{
    return m_current < 0 ? QString() : InIdSet(idColumn, m_sets[m_current]);
}

void CriteriaSteps::progress(const QString &text)
{
    if (m_stepNo <= c.stepCount)
        ++m_stepNo;
    if (searchHooks().busyPointer)
        searchHooks().busyPointer(true);
    ShowStatus(c.stepCount + 1, m_stepNo, text);
}

bool CriteriaSteps::step(const QString &select)
{
    m_lastSql = select;
    const int next = m_current == 1 ? 0 : 1;
    const qint64 found = m_db.FillIdSet(m_sets[next], select);
    m_current = next;
    interaction::DoEvents();
    return found > 0;
}

QString CriteriaSteps::where(QStringList conditions, const QString &idColumn) const
{
    conditions << c.scopeCondition(idColumn) << Remaining(idColumn);
    const QString joined = AndJoin(conditions);
    return joined.isEmpty() ? QString() : QStringLiteral(" WHERE ") + joined;
}

bool CriteriaSteps::recipeStep(const QString &condition)
{
    return step(
        QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF") + where({condition}, kRecipeId));
}

bool CriteriaSteps::title()
{
    if (c.titleWords.isEmpty())
        return true;
    progress(c.freeSearch ? QStringLiteral("Suche nach dem Text nicht nur im Titel")
                          : QStringLiteral("Suche nach dem Text"));
    const QString prefix = c.fieldStart ? QString() : QStringLiteral("*");
    QStringList words;
    for (const QString &w : std::as_const(c.titleWords)) {
        if (const std::optional<qint32> id = recipeNumberWord(w)) {
            words.append(QStringLiteral("T_REZ_KOPF.ID=%1").arg(*id));
            continue;
        }
        const QStringList forms = likeForms(w, prefix);
        QStringList alternatives;
        for (const QString &like : forms)
            alternatives << QStringLiteral("RezTitle") + like
                         << QStringLiteral("RezMenuCard") + like;
        if (c.freeSearch) {
            // Any line of the preparation text counts, for every word on its own.
            QStringList lines;
            for (const QString &like : forms)
                lines.append(QStringLiteral("AnwText") + like);
            alternatives << QStringLiteral("T_REZ_KOPF.ID IN (SELECT ID FROM T_REZ_ANWEIS WHERE ")
                    + lines.join(QStringLiteral(" OR ")) + u')';
        }
        words.append(u'(' + alternatives.join(QStringLiteral(" OR ")) + u')');
    }
    QString condition = words.join(c.anyWord ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
    // NOT over the matching recipes rather than row by row, so an empty menu-card title
    // (Null) does not hide a recipe from the negated search.
    if (c.textNot)
        condition
            = QStringLiteral("T_REZ_KOPF.ID NOT IN (SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF WHERE ")
            + condition + u')';
    condition = u'(' + condition + u')';
    if (c.parentsOnly)
        condition += QStringLiteral(" AND RezParent=0");
    return recipeStep(condition);
}

// NOT leaves out every recipe that carries one of the categories.
bool CriteriaSteps::categories()
{
    if (c.categories.isEmpty())
        return true;
    const QString primary = c.mainOnly ? QStringLiteral(" AND CatPrimary<>0") : QString();
    auto categoryStep = [&](const QString &categoryCondition) {
        if (c.catNot)
            return recipeStep(
                QStringLiteral("T_REZ_KOPF.ID NOT IN (SELECT ID FROM T_REZ_CAT_NDX WHERE ")
                + categoryCondition + primary + u')');
        return step(QStringLiteral("SELECT ID FROM T_REZ_CAT_NDX")
            + where({categoryCondition + primary}, QStringLiteral("ID")));
    };
    if (!c.allCategories && c.categories.size() >= 2) {
        progress(QStringLiteral("Selektion nach %1 Kategorien")
                     .arg(c.categories.size() + c.origins.size()));
        m_stepNo += qint32(c.categories.size()) - 1;
        return categoryStep(QStringLiteral("CatID IN (") + JoinIds(c.categories) + u')');
    }
    for (const qint32 category : std::as_const(c.categories)) {
        progress(QStringLiteral("Selektion nach Kategorie"));
        if (!categoryStep(QStringLiteral("CatID=%1").arg(category)))
            return false;
    }
    return true;
}

bool CriteriaSteps::origins()
{
    if (c.origins.isEmpty())
        return true;
    progress(QStringLiteral("Suche nach geographischer Herkunft"));
    return recipeStep((c.originNot ? QStringLiteral("NOT ") : QString())
        + QStringLiteral("RezHerkunft IN (") + JoinIds(c.origins) + u')');
}

bool CriteriaSteps::yieldUnit()
{
    if (!c.yieldUnit)
        return true;
    progress(QStringLiteral("Suchen nach Rezepteinheit"));
    return recipeStep(QStringLiteral("RezYieldEinh=%1").arg(*c.yieldUnit));
}

// One ingredient, or all of them: one step each. Several without "all", or NOT: one step.
bool CriteriaSteps::ingredients()
{
    if (c.ingredients.isEmpty())
        return true;
    progress(QString());
    if (!c.ingredientsNot && (c.ingredients.size() == 1 || c.allIngredients)) {
        const qsizetype n = c.ingredients.size();
        for (qsizetype k = 0; k < n; ++k) {
            ShowStatus(100, qint32(std::lround(double(k + 1) * 10.0 / double(n) + 40.0)),
                QStringLiteral("Suchen nach Zutat %1").arg(k + 1));
            if (!step(QStringLiteral("SELECT ID FROM T_REZ_ZUTAT")
                    + where({ingredientCondition(c.ingredients[k])}, QStringLiteral("ID"))))
                return false;
        }
        return true;
    }
    QStringList any;
    for (const SearchIngredient &ingredient : std::as_const(c.ingredients))
        any.append(ingredientCondition(ingredient));
    return recipeStep(kRecipeId
        + (c.ingredientsNot ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
        + QStringLiteral("SELECT ID FROM T_REZ_ZUTAT WHERE ") + any.join(QStringLiteral(" OR "))
        + u')');
}

// NOT leaves out every recipe that needs one of the devices.
bool CriteriaSteps::devices()
{
    if (c.devices.isEmpty())
        return true;
    progress(QStringLiteral("Selektion nach Geräten"));
    const QString devices = c.devices.size() == 1
        ? QStringLiteral("GeraetID=%1").arg(c.devices.first())
        : QStringLiteral("GeraetID IN (") + JoinIds(c.devices) + u')';
    if (c.devicesNot)
        return recipeStep(
            QStringLiteral("T_REZ_KOPF.ID NOT IN (SELECT RezID FROM T_REZ_GERAET WHERE ") + devices
            + u')');
    return step(QStringLiteral("SELECT RezID FROM T_REZ_GERAET")
        + where({devices}, QStringLiteral("RezID")));
}

bool CriteriaSteps::languages()
{
    if (c.languages.isEmpty())
        return true;
    progress(QStringLiteral("Suche nur nach Rezept-Sprache"));
    return recipeStep(QStringLiteral("RezSprache IN (") + JoinIds(c.languages) + u')');
}

// Authors and publishers add the literature they wrote or published. A recipe without a
// source (id 0) never matches, so "no literature chosen" narrows to nothing.
bool CriteriaSteps::literature()
{
    auto addLiterature = [&](const QString &column, const QList<qint32> &ids) {
        progress(QStringLiteral("Selektieren von Verlagen und Autoren"));
        m_lastSql = QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE ") + column
            + QStringLiteral(" IN (") + JoinIds(ids) + u')';
        const auto rs = m_db.OpenRecordset(m_lastSql, dao::dbOpenForwardOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            c.literature.append(rs->Fields(0).Value().toInt());
            c.literatureFlag = true;
        }
    };
    if (!c.authors.isEmpty())
        addLiterature(QStringLiteral("AutorID"), c.authors);
    if (!c.publishers.isEmpty())
        addLiterature(QStringLiteral("VerlagID"), c.publishers);
    if ((!c.authors.isEmpty() || !c.publishers.isEmpty()) && !c.literatureFlag)
        return false;
    if (!c.literatureFlag)
        return true;

    progress(QStringLiteral("Suchen nach Verlagen, Autoren und Literatur"));
    QList<qint32> sources;
    for (const qint32 id : std::as_const(c.literature)) {
        if (id > 0)
            sources.append(id);
    }
    const QString set = IdSetScope::name("Sources");
    m_db.FillIdSet(set, sources);
    return recipeStep(InIdSet(QStringLiteral("RezQuelleID"), set));
}

QString CriteriaCaptionText(const SearchCriteria &c, const clsRecipeUnit *units)
{
    QString parts;
    if (!c.categories.isEmpty()) {
        parts += QStringLiteral("und %1 Kategorie").arg(c.categories.size())
            + (c.categories.size() > 1 ? QStringLiteral("n") : QString()) + u'('
            + firstNames(c.categories, recipes::GetCategoryName) + QStringLiteral(") ");
    }
    if (!c.devices.isEmpty()) {
        parts += QStringLiteral("und %1 Gerät").arg(c.devices.size())
            + (c.devices.size() > 1 ? QStringLiteral("n") : QString()) + u'('
            + firstNames(c.devices, database::GetLexiconKeyType2) + QStringLiteral(") ");
    }
    if (!c.origins.isEmpty()) {
        parts += QStringLiteral("und Herkunftsländern (")
            + firstNames(c.origins, recipes::GetCategoryName) + QStringLiteral(") ");
    }
    if (c.yieldUnit && units) {
        const qint32 index = units->SearchID(QString::number(*c.yieldUnit));
        if (index > 0)
            parts += QStringLiteral(" und Rezepteinheit: ") + units->UnitNameD(index) + u' ';
    }
    if (!c.publishers.isEmpty())
        parts += QStringLiteral("     Verlagen");
    if (!c.authors.isEmpty())
        parts += QStringLiteral("     Autoren");
    if (c.literatureFlag && c.authors.isEmpty() && c.publishers.isEmpty())
        parts += QStringLiteral("     Literatur");
    if (!c.titleWords.isEmpty())
        parts += QStringLiteral("und Titel(n) ");
    if (!c.ingredients.isEmpty())
        parts += QStringLiteral("und Zutaten ");
    return parts.mid(4).trimmed();
}

} // namespace search
