// The text that describes one recipe search: comma-separated tokens, each a decimal number or
// a quoted text ("" inside stands for one quote). Saved searches keep it in the database and
// run it again, so reading is strict: anything that is neither gives a message instead of a
// guess.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace search {

// The item codes of a definition. Saved definitions hold these numbers, so they never change.
enum class DefinitionCode : qint64 {
    TitleWords = 1, // a text
    Category = 2,
    Ingredient = 3, // a food key or a text
    Origin = 4,
    Cookbook = 5, // 0 all recipes, -2 the duplicates, -3 the recycle bin
    Special = 6, // a SpecialSearch; ends the definition
    Device = 7,
    Literature = 8,
    WeekPlanExclude = 9,
    TextBeginningOnly = 1001, // the options below 2000 carry no value
    TitleNot = 1002,
    AnyWord = 1003,
    FreeSearch = 1004,
    PicturesOnly = 1005,
    ParentsOnly = 1006,
    AllCategories = 2001, // 1 all, anything else any
    MainCategoryOnly = 2002,
    CategoryNot = 2003,
    YieldUnit = 2004,
    IgnoredIngredientValue = 3001, // has a value, read and ignored
    AllIngredients = 3002,
    IngredientsNot = 3003,
    OriginNot = 4001,
    Language = 4002,
    DevicesNot = 7001,
    Author = 8001,
    Publisher = 8002,
};

// What a special search lists; the number follows code 6 in the definition.
enum class SpecialSearch : qint64 {
    RecentRing = 1,
    ImportType = 2, // followed by the import kind
    Generic = 3,
    Template = 4,
    Pictures = 5,
    OwnRecipes = 6,
    ImportDate = 7, // followed by the date literal
    Numbers = 8, // followed by the recipe numbers
};

struct DefinitionToken {
    bool quoted = false;
    QString text; // without the quotes, "" already read as one quote

    // A plain number, or a quoted text that holds exactly a number ("17").
    bool isNumber() const;
    // The number rounded to a whole number (ties away from zero); 0 for a text.
    qint64 number() const;
    bool operator==(const DefinitionToken &other) const = default;
};

class SearchDefinition {
public:
    SearchDefinition() = default;

    // Reads a definition; nullopt with a German message in error when the text is not made
    // of numbers and quoted texts separated by single commas. An empty text has no tokens.
    static std::optional<SearchDefinition> Parse(const QString &text, QString *error = nullptr);

    const QList<DefinitionToken> &tokens() const { return m_tokens; }
    bool isEmpty() const { return m_tokens.isEmpty(); }

    SearchDefinition &appendNumber(qint64 value);
    SearchDefinition &appendCode(DefinitionCode code) { return appendNumber(qint64(code)); }
    SearchDefinition &appendSpecial(SpecialSearch kind)
    {
        return appendCode(DefinitionCode::Special).appendNumber(qint64(kind));
    }
    SearchDefinition &appendText(const QString &text);

    // Numbers in plain decimal, texts quoted with every quote doubled.
    QString toText() const;

    bool operator==(const SearchDefinition &other) const = default;

private:
    QList<DefinitionToken> m_tokens;
};

// The message for a definition that cannot be read; detail says what is wrong.
QString MalformedDefinitionMessage(const QString &detail);

// The import date as the definition holds it: "#mm/dd/yyyy hh:mm:ss#".
QString ImportDateLiteral(const QDateTime &dateTime);
// Reads that form back; nullopt when the text is anything else.
std::optional<QDateTime> ParseImportDateLiteral(const QString &text);

// What the search window's criteria page holds when it writes its definition. The window fills
// this from its controls (whether their frames are visible or not) and calls
// WriteSearchDefinition.
struct SearchPageState {
    struct ListEntry {
        QString text;
        qint32 itemData = 0;
    };
    enum class Special {
        None, // optNoSpecial: the ordinary criteria
        Literature, // chkLiteratur
        RecentRing, // chkRezRing
        ImportType, // chkImportTyp
        Generic, // chkSpecialGeneric
        Template, // chkSpecialTemplate
        Pictures, // chkSpecialPictures
        OwnRecipes, // chkEigeneRezepte
        ImportDate, // chkImportDate
        Numbers, // chkNummern
    };

    qint32 scopeBookId = 0; // SearchBookID
    Special special = Special::None;

    bool picturesOnly = false; // chkPicturesOnly
    bool parentsOnly = false; // chkParentsOnly
    QString searchText; // tbSearchtext
    bool freeSearch = false; // chkSearchFreesearch
    bool beginningOnly = false; // chkTextBeginningOnly
    bool titleNot = false; // chkTitleNOT
    bool anyWord = false; // optTextSearch(1)
    QList<ListEntry> ingredients; // every entry of lbZut
    bool allIngredients = false; // chkZutAlle
    bool ingredientsNot = false; // chkZutNicht
    QList<qint32> devices; // selected entries of lbGeraet
    bool devicesNot = false; // chkGeraetNicht
    QList<qint32> categories; // selected entries of lbCategory
    bool allCategories = false; // chkCatAlle
    bool mainCategoryOnly = false; // chkCatMain
    QList<qint32> origins; // selected entries of lbHerkunft
    bool originNot = false; // chkHerkunftNicht
    QList<qint32> languages; // selected entries of lbSprache

    std::optional<qint32> literatureId; // chosen entry of lbLiteratur
    std::optional<qint32> importType; // chosen entry of lbImportType
    std::optional<QDateTime> importDate; // chosen entry of lbImportDate
    QString numbers; // tbNummern
};

// The definition of the criteria page (the window's SaveSearchData). Empty when the chosen
// special option lacks the list entry it needs.
QString WriteSearchDefinition(const SearchPageState &page);

} // namespace search
