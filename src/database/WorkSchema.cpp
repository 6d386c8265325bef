/*
 * Describes the tables of the work database as plain data. Small builders turn a name and a Jet
 * type into a column, wrappers change single properties of that column, and index helpers set the
 * key flags. buildSchema joins these table by table, WorkSchema runs it on the first call and
 * hands out the same constant list from then on, and the two lookups search that list without
 * regard to case. No database is opened here, so an edit changes what readers of the schema see,
 * not a database file that already exists.
 */
#include "database/WorkSchema.h"

namespace database {

namespace {

// Column builders. Numbers default to 0 and flags to False, as the table designer of the old
// program did; texts allow the empty text unless a column says otherwise.
ColumnDef Lng(const char *name)
{
    // The braces fill ColumnDef by position: name, type, size, required, default, zero-length
    // rule. A member added in the middle of the struct would shift the values in each builder
    // here.
    return {name, jetLong, 4, false, "0", false};
}
ColumnDef Int(const char *name)
{
    return {name, jetInteger, 2, false, "0", false};
}
// Jet Currency is a 64-bit integer scaled by 10000, so it holds four decimals exactly: 0.125 fits,
// 0.12345 does not. Amounts and factors kept in such columns have that limit too, not just prices.
ColumnDef Cur(const char *name)
{
    return {name, jetCurrency, 8, false, "0", false};
}
ColumnDef Dbl(const char *name)
{
    return {name, jetDouble, 8, false, "0", false};
}
ColumnDef Bool(const char *name)
{
    return {name, jetBoolean, 1, false, "False", false};
}
// No default: in Jet the date 0 is a real day, 30 December 1899, so a missing date stays null
// instead.
ColumnDef Date(const char *name)
{
    return {name, jetDate, 8, false, QString(), false};
}
ColumnDef Txt(const char *name, int size)
{
    return {name, jetText, size, false, QString(), true};
}
ColumnDef Memo(const char *name)
{
    return {name, jetMemo, 0, false, QString(), true};
}
ColumnDef Bin(const char *name)
{
    return {name, jetLongBinary, 0, false, QString(), false};
}

// Takes the column by value and returns the changed copy, so the wrappers can be nested. The
// default stays: Req(Lng("WeinID")) refuses null, yet a row added without that field still gets 0.
ColumnDef Req(ColumnDef c)
{
    c.required = true;
    return c;
}
// Replaces the builder's default: in Def(Req(Bool("WPPrint")), "True") the "False" gives way to
// "True". Def(Date("MenuDatum"), "0") gives a default to a date column, which otherwise has none.
ColumnDef Def(ColumnDef c, const char *value)
{
    c.defaultValue = QString::fromLatin1(value);
    return c;
}
// Null is still allowed unless Req is applied too. The memo Notiz of T_LITERATUR can thus be null
// but not empty, while WPName in T_WPLevel must hold at least one character.
ColumnDef NoZeroLength(ColumnDef c)
{
    c.allowZeroLength = false;
    return c;
}

// The order of the fields matters: an index on {"ID", "No"} also finds rows by ID alone, but is no
// help in a search by No alone.
IndexDef Primary(const char *name, QStringList fields)
{
    return {name, fields, true, true, false};
}
IndexDef Unique(const char *name, QStringList fields)
{
    return {name, fields, false, true, false};
}
// Speeds up lookups without refusing duplicates. The three helpers leave ignoreNulls false, so an
// index that skips null rows, like IParent, has to be written out in full.
IndexDef Plain(const char *name, QStringList fields)
{
    return {name, fields, false, false, false};
}

std::vector<TableSchema> buildSchema()
{
    // The position in this list is the creation order. Index fields are plain texts that nothing
    // here checks against the columns, so a renamed column has to be changed in both places.
    std::vector<TableSchema> s;

    // Recipes and what hangs off them.
    s.push_back({"T_REZ_KOPF",
        {Req(Lng("ID")), Txt("RezTitle", 128), Txt("RezMenuCard", 128), Lng("RezYield"),
            Lng("RezYieldEinh"), Date("RezZeitVorher"), Date("RezZeitKochen"), Memo("RezNotizen"),
            Lng("RezHerkunft"), Lng("RezSprache"), Txt("RezQuelle", 255), Lng("RezQuelleID"),
            Def(Txt("RezQuellePage", 8), ""), Memo("RezWeinTipp"), Date("RezImportDate"),
            Lng("RezImportSource"), Lng("RezHaltbarLagern"), Lng("RezHaltbarKuehl"),
            Lng("RezHaltbarTiefkuehl"), Int("Template"), Int("Generic"), Int("FlagDeleted"),
            Lng("RezParent"), Lng("WPExclude"), Lng("Fingerprint1"), Lng("Fingerprint2")},
        {Primary("PrimaryKey", {"ID"}), {"IParent", {"RezParent"}, false, false, true},
            // The title index also carries what result lists filter and read, so a listing in
            // title order never looks up the table row.
            Plain("RezTitle", {"RezTitle", "ID", "FlagDeleted", "Template", "RezParent"}),
            Plain("Fingerprint", {"Fingerprint2"})}});
    // ID repeats here and No tells its rows apart, so the pair is the key. T_REZ_ANWEIS below is
    // built the same way.
    s.push_back({"T_REZ_ZUTAT",
        {Req(Lng("ID")), Req(Lng("No")), Bool("ZutTrenner"), Cur("ZutAnz"), Lng("ZutEinh"),
            Txt("ZutText", 255), Bool("ZutRezept"), Lng("ZutBLSID"),
            Def(Txt("ZutVerarbeitung", 64), ""), Def(Memo("ZutZubereitung"), "")},
        {Primary("PrimaryKey", {"ID", "No"}), Plain("ZutBLSID", {"ZutBLSID"})}});
    s.push_back({"T_REZ_ANWEIS", {Req(Lng("ID")), Req(Lng("No")), Memo("AnwText")},
        {Primary("PrimaryKey", {"ID", "No"})}});
    // The key allows a category once per ID. Its leading field serves the search from ID to
    // categories; the separate CatID index serves the other direction.
    s.push_back(
        {"T_REZ_CAT_NDX", {Req(Lng("ID")), Req(Lng("CatID")), Bool("CatPrimary"), Lng("No")},
            {Primary("PrimaryKey", {"ID", "CatID"}), Plain("CatID", {"CatID"})}});
    // There is no key, so the schema accepts the same pair twice; code that wants a link once has
    // to look for it before adding it. T_REZ_GERAET follows the same pattern.
    s.push_back({"T_REZ_KOCHBUCH", {Lng("RezID"), Lng("BuchID")},
        {Plain("RezID", {"RezID"}), Plain("BuchID", {"BuchID"})}});
    s.push_back({"T_REZ_GERAET", {Lng("RezID"), Lng("GeraetID")},
        {Plain("RezID", {"RezID"}), Plain("GeraetID", {"GeraetID"})}});
    // A single column: the presence of the row is the whole information.
    s.push_back({"T_REZ_KOPFGEFRIER", {Req(Lng("KopfID"))}, {Primary("PrimaryKey", {"KopfID"})}});
    s.push_back({"T_REZ_KOPFEINHEIT",
        {Req(Lng("ID")), Txt("NameD", 32), Txt("NameE", 32), Txt("NameF", 32)},
        {Primary("PrimaryKey", {"ID"})}});
    // The columns repeat per language suffix. UnitshortS differs from its neighbours in case,
    // which the case-insensitive column() tolerates.
    s.push_back({"T_UNIT",
        {Req(Lng("ID")), Txt("UnitShortD", 16), Txt("UnitNameD", 50), Txt("UnitShortUK", 16),
            Txt("UnitNameUK", 50), Txt("UnitShortUS", 16), Txt("UnitNameUS", 50),
            Txt("UnitShortF", 16), Txt("UnitNameF", 50), Txt("UnitShortI", 16),
            Txt("UnitNameI", 50), Txt("UnitshortS", 16), Txt("UnitNameS", 50), Cur("ConvMetrisch"),
            Cur("ConvMetrischUS"), Lng("AutoScaleIndex"), Cur("AutoScaleValue"),
            Lng("NaehrScaleIndex"), Cur("NaehrScaleValue"), Bool("Unscaled"),
            Bool("NoFractionOnScale")},
        {Primary("PrimaryKey", {"ID"})}});
    s.push_back({"T_CAT",
        {Req(Lng("ID")), Txt("CatNameD", 50), Int("ErfassungsFlag"), Int("LaenderCode"),
            Lng("CatType"), Lng("CatParent"), Lng("CatWPLevel"), Int("CatWPRepeat")},
        {Primary("PrimaryKey", {"ID"}), Plain("CatNameD", {"CatNameD"}),
            Plain("CatParent", {"CatParent"})}});
    s.push_back({"T_CAT_TYPE",
        {Req(Lng("CatTypeID")), Txt("CatTypeName", 50), Lng("CatParentID"), Bool("CatClassified")},
        {Primary("PrimaryKey", {"CatTypeID"})}});
    s.push_back({"T_BUCH",
        {Req(Lng("ID")), Txt("BuchTitel", 128), Txt("BuchBeschreib", 255), Date("BuchDatum"),
            Date("BuchModifiziert")},
        {Primary("PrimaryKey", {"ID"})}});
    s.push_back(
        {"T_SUCHE_KOPF", {Req(Lng("ID")), Txt("Suchname", 64), Txt("Owner", 64), Memo("Daten")},
            {Primary("PrimaryKey", {"ID"})}});
    s.push_back({"T_REZ_IMPORT", {Req(Txt("FName", 255)), Date("Datum")},
        {Primary("PrimaryKey", {"FName"})}});

    // Menus, weekly plans, shopping lists, addresses, literature and users.
    s.push_back({"T_MENU_KOPF",
        {Req(Lng("MenuID")), Txt("MenuTitle", 128), Lng("MenuTree"), Memo("MenuDesc"),
            Memo("MenuNotizen"), Lng("MenuYield"), Memo("MenuQuelle"), Lng("MenuHerkunft"),
            Def(Date("MenuDatum"), "0"), Date("MenuZeitVorher"), Date("MenuZeitKochen")},
        {Primary("PrimaryKey", {"MenuID"}), Plain("MenuTree", {"MenuTree"})}});
    s.push_back({"T_MENU_GANG",
        {Req(Lng("MenuID")), Req(Lng("GangNr")), Lng("RezID"), Lng("Yield"),
            Txt("TitelAlternativ", 128), Memo("GangDesc"), Txt("DrinkDesc", 255),
            Req(Lng("WeinID")), Lng("WPDay"), Lng("WPLevel")},
        {Primary("PrimaryKey", {"MenuID", "GangNr"}), Plain("RezID", {"RezID"})}});
    s.push_back(
        {"T_MENU_GAST", {Req(Lng("MenuID")), Req(Lng("No")), Req(Lng("AdressID")), Memo("Notiz")},
            {Primary("PrimaryKey", {"MenuID", "No"})}});
    s.push_back({"T_MENU_TREE", {Req(Lng("ID")), Lng("Parent"), Txt("Beschreibung", 64)},
        {Primary("PrimaryKey", {"ID"})}});
    // RefIndex makes WPOrder unique. Swapping the orders 1 and 2 row by row therefore needs a
    // third value in between, or the first update collides with the other row.
    s.push_back({"T_WPLevel",
        {Req(Lng("ID")), Req(Lng("WPOrder")), NoZeroLength(Req(Txt("WPName", 32))),
            Req(Cur("WPCost")), Def(Req(Bool("WPPrint")), "True"), Req(Bool("WPRepeat"))},
        {Primary("PrimIndex", {"ID"}), Unique("RefIndex", {"WPOrder"})}});
    s.push_back({"T_SHOPPING_KOPF",
        {Req(Lng("ID")), Txt("Owner", 64), Txt("Bezeichnung", 128), Date("Datum")},
        {Primary("PrimaryKey", {"ID"})}});
    s.push_back({"T_SHOPPING_PART",
        {Req(Lng("ID")), Req(Lng("Num")), Txt("RezName", 128), Lng("BaseRecipeID"), Lng("Unit"),
            Cur("UnitNum")},
        {Primary("PrimaryKey", {"ID", "Num"})}});
    // ZutBLSID is text of 16 characters here but a Long in T_REZ_ZUTAT, so copying or comparing
    // the two needs a conversion.
    s.push_back({"T_SHOPPING_DETAIL",
        {Req(Lng("ID")), Req(Lng("No")), Lng("ZutRecipe"), Cur("ZutAnz"), Lng("ZutEinh"),
            Txt("ZutText", 255), Txt("ZutBLSID", 16), Txt("ZutAnzText", 32), Txt("ZutEinhText", 32),
            Lng("ZutPart"), Bool("ZutRezept")},
        {Primary("PrimaryKey", {"ID", "No"})}});
    s.push_back({"T_ADRESSE",
        {Req(Lng("ID")), Req(Lng("AliasID")), Lng("AdrType"), Txt("Name", 128), Lng("ParentID"),
            Memo("Adresse"), Txt("AdrPlz", 16), Txt("AdrOrt", 64), Txt("Telefon1", 32),
            Txt("Fax1", 32), Txt("EMail", 128), Txt("Homepage", 255), Memo("Bemerkung"),
            Txt("AnsprechPartner", 64), Txt("AnsprechPartner2", 64), Txt("KundNummer", 32),
            Cur("MinBestell"), Txt("Currency", 8), Txt("StoreLocations", 64), Int("StdAdresse"),
            Bin("Picture"), Lng("Fingerprint1"), Lng("Fingerprint2")},
        {Primary("PrimaryKey", {"ID"}), Plain("ParentID", {"ParentID"}),
            Plain("AliasID", {"AliasID"}), Plain("Name", {"Name"})}});
    s.push_back({"T_LIEFERUNG",
        {Req(Lng("ID")), Lng("Lieferant"), Lng("Nahrungsmittel"), Txt("Name", 128), Cur("Menge"),
            Lng("Einheit"), Cur("Preis"), Txt("Waehrung", 8), Memo("Bemerkung"), Lng("Type")},
        {Primary("PrimaryKey", {"ID"}), Plain("Lieferant", {"Lieferant"})}});
    s.push_back({"T_LITERATUR",
        {Req(Lng("QuelleID")), NoZeroLength(Def(Req(Txt("Title", 64)), "")), Req(Lng("Jahrgang")),
            Def(Txt("EAN", 13), ""), Req(Lng("AutorID")), Req(Lng("VerlagID")),
            Def(Txt("AusgabeNr", 10), ""), NoZeroLength(Memo("Notiz")), Bin("DeckblattBild"),
            Lng("Fingerprint1"), Lng("Fingerprint2"), Txt("Lagerort", 16),
            Def(Txt("Borrowed", 32), ""), Req(Int("Rating"))},
        {Primary("PrimaryKey", {"QuelleID"})}});
    // Unlike in T_REZ_CAT_NDX, CatPrimary refuses null here, and CatID has no index of its own.
    s.push_back(
        {"T_LITERATUR_Cat_Ndx", {Req(Lng("ID")), Req(Lng("CatID")), Req(Bool("CatPrimary"))},
            {Primary("PrimIndex", {"ID", "CatID"})}});
    s.push_back({"T_USER",
        {Req(Lng("ID")), Txt("Username", 64), Txt("Desc", 128), Txt("Pwd", 255), Lng("Flags")},
        {Primary("PrimaryKey", {"ID"}), Plain("Username", {"Username"})}});
    // The highest id a table ever handed out, so the ids of deleted rows never come back.
    s.push_back({"T_ID_MARK", {Req(Txt("TableName", 64)), Req(Lng("LastID"))},
        {Primary("PrimaryKey", {"TableName"})}});

    // Lexicon, food data and system tables.
    s.push_back({"T_INFO_KEY",
        {Req(Lng("ID")), Int("KEYTYPE"), Txt("KEY", 128), Int("SprachCode"), Txt("TREE", 7)},
        {Plain("ID", {"ID", "KEYTYPE"}), Plain("KEY", {"KEY"})}});
    s.push_back({"T_INFO_TREE", {Req(Txt("KEY", 7)), Req(Int("KEYTYPE")), Txt("KEYDESC", 64)},
        {Primary("PrimaryKey", {"KEYTYPE", "KEY"})}});
    // ID is required but not unique, as its index is plain and there is no primary key. A lookup
    // by ID has to expect several rows.
    s.push_back({"T_GIFT",
        {Req(Lng("ID")), Txt("KEY", 16), Txt("GiftKey", 16), Memo("Info"), Txt("Farbe", 32),
            Memo("EnthaltenIn"), Int("Gefahr"), Dbl("ADI"), Int("Language"), Lng("Fingerprint1"),
            Lng("Fingerprint2")},
        {Plain("ID", {"ID"}), Plain("KEY", {"KEY"})}});
    s.push_back({"T_GERAET",
        {Req(Lng("ID")), Txt("KEY", 128), Memo("GerMerkmalD"), Memo("GerMerkmalE"),
            Memo("GerMerkmalF"), Memo("GerMerkmalI"), Memo("GerMerkmalS"), Bin("GerBild"),
            Bool("Userflag"), Int("Language"), Lng("Fingerprint1"), Lng("Fingerprint2")},
        {Primary("PrimaryKey", {"ID"})}});
    s.push_back({"T_LEXIKON",
        {Req(Lng("ID")), Req(Int("Type")), Req(Int("Language")), Memo("LexikonD"),
            Lng("Fingerprint1"), Lng("Fingerprint2")},
        {Primary("PrimaryKey", {"ID", "Type", "Language"})}});
    // The key allows one row per ID and Language. Jahr and Preis are part of that row, so changing
    // them for one language does not reach the others.
    s.push_back({"T_WEIN",
        {Req(Lng("ID")), Req(Int("Language")), Txt("Label", 128), Lng("Jahr"), Cur("Preis"),
            Txt("Currency", 8), Txt("Rating", 16), Txt("ReifeVon", 16), Txt("ReifeIdeal", 16),
            Txt("ReifeBis", 16), Dbl("Alkohol"), Txt("Trauben", 255), Lng("ShopID"),
            Lng("ProduzentID"), Lng("KellermeisterID"), Lng("ViticulturistID"), Memo("Detail"),
            Memo("Degustation"), Lng("Fingerprint1"), Lng("Fingerprint2")},
        {Primary("PrimaryKey", {"ID", "Language"})}});
    s.push_back({"T_BLS_KEY",
        // The German names of the food key run to 132 characters.
        {Req(Lng("ID")), Txt("SBLS", 7), Txt("ST", 132), Txt("STE", 132), Txt("STF", 132),
            Memo("ProduktInfo"), Lng("ProduktSaison"), Int("ProduktHauptFlag"),
            Lng("ProduktStandardEinheit"), Dbl("ProduktStandardMenge"),
            Lng("ProduktAlternativEinheit"), Dbl("ProduktAlternativMenge"), Bin("ProduktBild"),
            Int("Userflag"), Lng("Fingerprint1"), Lng("Fingerprint2")},
        {Primary("PrimaryKey", {"ID"}), Plain("SBLS", {"SBLS"}), Plain("ST", {"ST"})}});
    // The nutrient columns follow T_BLS_FDESC and are added with the food data.
    s.push_back({"T_BLS_DAT", {Req(Txt("SBLS", 7)), Txt("SKT", 64), Dbl("GP"), Dbl("GD")},
        {Primary("PrimaryKey", {"SBLS"})}});
    s.push_back(
        {"T_BLS_INFO", {Req(Lng("BLSID")), Req(Lng("KEYID")), Int("KEYTYPE"), Int("Prefered")},
            {Plain("BLSID", {"BLSID"}), Plain("KEYID", {"KEYID", "KEYTYPE"})}});
    s.push_back({"T_BLS_FDESC",
        {Req(Lng("DINDEX")), Txt("DKEY", 16), Txt("DDESC", 64), Txt("DDESCE", 64),
            Txt("DDESCF", 64), Txt("DDESCI", 64), Txt("DDIM", 8)},
        {Primary("PrimaryKey", {"DINDEX"})}});
    s.push_back({"T_BLS_TREE",
        {Req(Txt("BLSKEY", 8)), Txt("BLSDesc", 128), Txt("BLSDescE", 128), Txt("BLSDescF", 128),
            Txt("BLSDescI", 128), Txt("BLSDescS", 128)},
        {Primary("PrimaryKey", {"BLSKEY"})}});
    // All attachments of one owner share one ID and differ in IDNum, so both unique keys end
    // in IDNum: the row by its ID, and the row by its owner.
    s.push_back({"T_BLOB",
        {Req(Lng("ID")), Req(Lng("IDReference")), Req(Lng("IDType")), Req(Lng("IDNum")),
            Req(Lng("Property")), Def(Txt("BlobPath", 255), ""), Bin("Blob"), Memo("Description")},
        {Primary("PrimIndex", {"ID", "IDNum"}),
            Unique("RefIndex", {"IDType", "IDReference", "IDNum"})}});
    // With no index and no key, rows come back in no promised order, and a reader that wants the
    // newest one has to sort. T_LICENSE has none either.
    s.push_back({"T_VERSION",
        {Int("Major"), Int("Minor"), Int("Build"), Date("Date"), Txt("Desc", 64)}, {}});
    s.push_back({"T_LICENSE",
        {Int("WorkDB"), Txt("Exporter", 128), Date("Created"), Txt("Description", 255)}, {}});
    return s;
}

} // namespace

// Scans the columns in order, so "unitshorts" finds UnitshortS. The pointer leads into this
// table's own vector and is valid as long as that is. Columns added to the database beyond this
// list, like the nutrients of T_BLS_DAT, give null.
const ColumnDef *TableSchema::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// C++ lets the first call build the list once, even when several threads arrive together. It is
// constant afterwards, so pointers and references into it stay valid until static objects are
// destroyed at program end.
const std::vector<TableSchema> &WorkSchema()
{
    static const std::vector<TableSchema> schema = buildSchema();
    return schema;
}

// Check the result for null before going on to column(), as an unknown name has no table to
// search.
const TableSchema *FindSchemaTable(const QString &name)
{
    for (const TableSchema &t : WorkSchema()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

} // namespace database
