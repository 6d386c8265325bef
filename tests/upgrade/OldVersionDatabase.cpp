/*
 * Builds databases in the table layout of any earlier version and fills them with sample rows, so
 * that upgrades can be run on them and their results compared. Short text specs are parsed into
 * table definitions; the oldest layout comes first, and each step the requested version has
 * reached is then applied to it in memory. The finished tables are appended to a real database and
 * stamped with a version row. The sample rows are written afterwards, because their form depends
 * on the version read back from that row. Schema and contents can each be turned into sorted text
 * lines, so two databases compare without regard to table, column or row order.
 */
#include "OldVersionDatabase.h"

#include "database/DatabaseVersion.h"
#include "database/SchemaBuilder.h"
#include "database/SchemaVersion.h"
#include "database/UpgradeSteps.h"
#include "database/WorkSchema.h"
#include "platform/dao/Dao.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>

using namespace database;

namespace testing_support {

namespace {

// The tables of older versions, written out as the schema documentation describes them: the
// oldest database first, then what each upgrade step added, removed or renamed, with the
// properties the steps give. Open choices (text sizes, keys, other indexes) are the template's.
//
// A column is "Name:Type[size][!][=default][~]": types L Long, I Integer, C Currency, F Double,
// B Yes/No, D Date/Time, T Text, M Memo, X Long Binary; ! Required; = a default ("=" alone is
// the empty text); ~ the empty text refused. Numbers default to 0 and Yes/No to False unless a
// default is given; texts allow the empty text. An index is "Name[*+?]:Field,Field" with
// * primary, + unique, ? nulls ignored.
ColumnDef parseColumn(const QString &token)
{
    // The token is eaten from the front: name, type letter, digits, then the flags. For
    // "Title:T64!=~" the name is Title, the type T and the size 64, which leaves "!=~" for the
    // flag checks below.
    const qsizetype colon = token.indexOf(u':');
    ColumnDef c;
    c.name = token.left(colon);
    QString rest = token.mid(colon + 1);
    const QChar type = rest.at(0);
    rest.remove(0, 1);
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i).isDigit())
        ++i;
    // Without digits this is 0. Only the T case uses the number; the other types have their sizes
    // fixed in the switch.
    const int size = rest.left(i).toInt();
    rest.remove(0, i);
    switch (type.toLatin1()) {
    case 'L':
        // The whole struct is assigned anew, so the name already parsed is passed in again. The
        // flags are read after the switch because this assignment would wipe them.
        c = {c.name, jetLong, 4, false, QStringLiteral("0"), false};
        break;
    case 'I':
        c = {c.name, jetInteger, 2, false, QStringLiteral("0"), false};
        break;
    case 'C':
        c = {c.name, jetCurrency, 8, false, QStringLiteral("0"), false};
        break;
    case 'F':
        c = {c.name, jetDouble, 8, false, QStringLiteral("0"), false};
        break;
    case 'B':
        c = {c.name, jetBoolean, 1, false, QStringLiteral("False"), false};
        break;
    case 'D':
        c = {c.name, jetDate, 8, false, QString(), false};
        break;
    case 'T':
        c = {c.name, jetText, size, false, QString(), true};
        break;
    case 'M':
        c = {c.name, jetMemo, 0, false, QString(), true};
        break;
    case 'X':
        c = {c.name, jetLongBinary, 0, false, QString(), false};
        break;
    default:
        // The failure is recorded but parsing goes on, so one run can report several bad tokens.
        ADD_FAILURE() << "column type in " << token.toStdString();
        break;
    }
    // The ~ must go before the default is read, since the default takes all the text that is left:
    // "=~" would otherwise give the default "~" instead of the empty text.
    if (rest.endsWith(u'~')) {
        c.allowZeroLength = false;
        rest.chop(1);
    }
    if (rest.startsWith(u'!')) {
        c.required = true;
        rest.remove(0, 1);
    }
    // Replaces the default the type brought along, as in "B!=True", where True takes the place of
    // False. A lone "=" gives a text that is empty but not null, which is not the same as having
    // no default.
    if (rest.startsWith(u'='))
        c.defaultValue = rest.mid(1);
    return c;
}

// Splits at spaces, so neither a name nor a default may contain one. An empty spec gives no
// columns, which lets OldSchema::add add an index alone. The order of the spec becomes the order
// of the fields in the table.
std::vector<ColumnDef> columns(const char *spec)
{
    std::vector<ColumnDef> out;
    for (const QString &t : QString::fromLatin1(spec).split(u' ', Qt::SkipEmptyParts))
        out.push_back(parseColumn(t));
    return out;
}

// Uses the same space-separated form as the columns. The order of the fields after the colon is
// kept, as it is part of what the index means.
std::vector<IndexDef> indexes(const char *spec)
{
    std::vector<IndexDef> out;
    for (const QString &t : QString::fromLatin1(spec).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype colon = t.indexOf(u':');
        IndexDef ix;
        ix.name = t.left(colon);
        ix.fields = t.mid(colon + 1).split(u',');
        // Marks are peeled off the end until an ordinary character is met, so they may be combined
        // in any order. "PrimaryKey*" becomes the name PrimaryKey with primary and unique both
        // set; "IParent?" only ignores nulls. The name needs at least one character besides its
        // marks.
        for (;;) {
            const QChar last = ix.name.back();
            if (last == u'*')
                ix.primary = ix.unique = true;
            else if (last == u'+')
                ix.unique = true;
            else if (last == u'?')
                ix.ignoreNulls = true;
            else
                break;
            ix.name.chop(1);
        }
        out.push_back(ix);
    }
    return out;
}

// The layout as plain definitions in memory, changed step by step before any database is touched.
// Table and column names are matched without regard to case.
class OldSchema {
public:
    // The pointer leads into the vector, so it holds only until the next create or drop; use it at
    // once. The table must have been created before, as add and remove go straight on with the
    // result.
    TableSchema *table(const QString &name)
    {
        for (TableSchema &t : m_tables) {
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        }
        ADD_FAILURE() << "no table " << name.toStdString();
        return nullptr;
    }
    // There is no check for a table of the same name, so each table must be created once. Without
    // keys the table gets no index, as with T_VERSION.
    void create(const char *name, const char *cols, const char *keys = "")
    {
        m_tables.push_back({QString::fromLatin1(name), columns(cols), indexes(keys)});
    }
    void drop(const char *name)
    {
        std::erase_if(m_tables, [&](const TableSchema &t) {
            return t.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        });
    }
    // New columns go to the end of the table, behind those of earlier steps. Their position
    // matters beyond the layout: FillSampleRows derives values from the column number.
    void add(const char *tableName, const char *cols, const char *keys = "")
    {
        TableSchema *t = table(QString::fromLatin1(tableName));
        for (const ColumnDef &c : columns(cols))
            t->columns.push_back(c);
        for (const IndexDef &i : indexes(keys))
            t->indexes.push_back(i);
    }
    // An index that uses the column goes as a whole, even if it has other fields, because it could
    // not be built on a missing field.
    void remove(const char *tableName, const char *column)
    {
        TableSchema *t = table(QString::fromLatin1(tableName));
        const QString name = QString::fromLatin1(column);
        std::erase_if(t->columns,
            [&](const ColumnDef &c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
        std::erase_if(t->indexes,
            [&](const IndexDef &i) { return i.fields.contains(name, Qt::CaseInsensitive); });
    }
    // Gives access to a column in place, so that a step can change one property, such as the text
    // size, while the position and the other properties stay. The pointer is valid only until the
    // table's columns change.
    ColumnDef *column(const char *tableName, const char *name)
    {
        for (ColumnDef &c : table(QString::fromLatin1(tableName))->columns) {
            if (c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return &c;
        }
        ADD_FAILURE() << "no column " << name;
        return nullptr;
    }
    const std::vector<TableSchema> &tables() const { return m_tables; }

private:
    std::vector<TableSchema> m_tables;
};

// The oldest database a program can still upgrade ("000.50.036").
void oldestTables(OldSchema &s)
{
    // Later steps find these entries by name: RezWeinLexID and RezBild are removed again,
    // RezMenuCard is widened, and step 002.10.137 looks for the index called RezTitle. A name
    // changed here has to be changed there too.
    s.create("T_REZ_KOPF",
        "ID:L! RezTitle:T128 RezMenuCard:T64 RezYield:L RezYieldEinh:L RezZeitVorher:D "
        "RezZeitKochen:D RezNotizen:M RezHerkunft:L RezSprache:L RezQuelle:T255 "
        "RezImportDate:D RezImportSource:L RezHaltbarLagern:L RezHaltbarKuehl:L "
        "RezHaltbarTiefkuehl:L Template:I Generic:I FlagDeleted:I Fingerprint1:L "
        "Fingerprint2:L RezWeinLexID:L RezBild:X",
        "PrimaryKey*:ID RezTitle:RezTitle Fingerprint:Fingerprint2");
    s.create("T_REZ_ZUTAT",
        "ID:L! No:L! ZutTrenner:B ZutAnz:C ZutEinh:L ZutText:T255 ZutRezept:B ZutBLSID:L",
        "PrimaryKey*:ID,No ZutBLSID:ZutBLSID");
    s.create("T_REZ_ANWEIS", "ID:L! No:L! AnwText:M", "PrimaryKey*:ID,No");
    s.create(
        "T_REZ_CAT_NDX", "ID:L! CatID:L! CatPrimary:B No:L", "PrimaryKey*:ID,CatID CatID:CatID");
    s.create("T_REZ_KOCHBUCH", "RezID:L BuchID:L", "RezID:RezID BuchID:BuchID");
    s.create("T_REZ_GERAET", "RezID:L GeraetID:L", "RezID:RezID GeraetID:GeraetID");
    s.create("T_REZ_KOPFGEFRIER", "KopfID:L!", "PrimaryKey*:KopfID");
    s.create("T_REZ_KOPFEINHEIT", "ID:L! NameD:T32 NameE:T32 NameF:T32", "PrimaryKey*:ID");
    s.create("T_UNIT",
        "ID:L! UnitShortD:T16 UnitNameD:T50 UnitShortUK:T16 UnitNameUK:T50 UnitShortUS:T16 "
        "UnitNameUS:T50 UnitShortF:T16 UnitNameF:T50 UnitShortI:T16 UnitNameI:T50 "
        "UnitshortS:T16 UnitNameS:T50 ConvMetrisch:C ConvMetrischUS:C AutoScaleIndex:L "
        "AutoScaleValue:C NaehrScaleIndex:L NaehrScaleValue:C Unscaled:B",
        "PrimaryKey*:ID");
    s.create("T_CAT", "ID:L! CatNameD:T50 ErfassungsFlag:I LaenderCode:I CatType:L",
        "PrimaryKey*:ID CatNameD:CatNameD");
    s.create("T_CAT_TYPE", "CatTypeID:L! CatTypeName:T50 CatParentID:L CatClassified:B",
        "PrimaryKey*:CatTypeID");
    s.create("T_BUCH", "ID:L! BuchTitel:T128 BuchBeschreib:T255 BuchDatum:D BuchModifiziert:D",
        "PrimaryKey*:ID");
    s.create("T_SUCHE_KOPF", "ID:L! Suchname:T64 Owner:T64 Daten:M", "PrimaryKey*:ID");
    s.create("T_REZ_IMPORT", "FName:T255! Datum:D", "PrimaryKey*:FName");
    s.create("T_MENU_KOPF",
        "MenuID:L! MenuTitle:T128 MenuTree:L MenuDesc:M MenuNotizen:M MenuYield:L MenuQuelle:M "
        "MenuHerkunft:L MenuZeitVorher:D MenuZeitKochen:D",
        "PrimaryKey*:MenuID MenuTree:MenuTree");
    s.create("T_MENU_GANG",
        "MenuID:L! GangNr:L! RezID:L Yield:L TitelAlternativ:T128 GangDesc:M DrinkDesc:T255",
        "PrimaryKey*:MenuID,GangNr RezID:RezID");
    s.create("T_MENU_TREE", "ID:L! Parent:L Beschreibung:T64", "PrimaryKey*:ID");
    s.create("T_SHOPPING_KOPF", "ID:L! Owner:T64 Bezeichnung:T128 Datum:D", "PrimaryKey*:ID");
    s.create("T_SHOPPING_PART", "ID:L! Num:L! RezName:T128 BaseRecipeID:L Unit:L UnitNum:C",
        "PrimaryKey*:ID,Num");
    s.create("T_SHOPPING_DETAIL",
        "ID:L! No:L! ZutRecipe:L ZutAnz:C ZutEinh:L ZutText:T255 ZutBLSID:T16 ZutAnzText:T32 "
        "ZutEinhText:T32",
        "PrimaryKey*:ID,No");
    s.create("T_ADRESSE",
        "ID:L! AdrType:L Name:T128 Adresse:M AdrPlz:T16 AdrOrt:T64 Telefon1:T32 Fax1:T32 "
        "EMail:T128 Homepage:T255 Bemerkung:M AnsprechPartner:T64 AnsprechPartner2:T64 "
        "KundNummer:T32 MinBestell:C Currency:T8 StoreLocations:T64 StdAdresse:I",
        "PrimaryKey*:ID Name:Name");
    s.create("T_LIEFERUNG",
        "ID:L! Lieferant:L Nahrungsmittel:L Name:T128 Menge:C Einheit:L Preis:C Waehrung:T8 "
        "Bemerkung:M Type:L",
        "PrimaryKey*:ID Lieferant:Lieferant");
    s.create("T_USER", "ID:L! Username:T64 Desc:T128 Pwd:T255 Flags:L",
        "PrimaryKey*:ID Username:Username");
    // Neither index is marked unique, so one ID may stand in several rows.
    s.create(
        "T_INFO_KEY", "ID:L! KEYTYPE:I KEY:T128 SprachCode:I TREE:T7", "ID:ID,KEYTYPE KEY:KEY");
    s.create("T_INFO_TREE", "KEY:T7! KEYTYPE:I! KEYDESC:T64", "PrimaryKey*:KEYTYPE,KEY");
    s.create("T_GIFT",
        "ID:L! KEY:T16 GiftKey:T16 Info:M Farbe:T32 EnthaltenIn:M Gefahr:I ADI:F Language:I "
        "Fingerprint1:L Fingerprint2:L",
        "ID:ID KEY:KEY");
    s.create("T_GERAET",
        "ID:L! KEY:T128 GerMerkmalD:M GerMerkmalE:M GerMerkmalF:M GerMerkmalI:M GerMerkmalS:M "
        "GerBild:X Userflag:B Language:I Fingerprint1:L Fingerprint2:L",
        "PrimaryKey*:ID");
    s.create("T_LEXIKON", "ID:L! Type:I! Language:I! LexikonD:M Fingerprint1:L Fingerprint2:L",
        "PrimaryKey*:ID,Type,Language");
    s.create("T_WEIN",
        "ID:L! Language:I! Label:T128 Jahr:L Preis:C Currency:T8 Rating:T16 ReifeVon:T16 "
        "ReifeIdeal:T16 ReifeBis:T16 Alkohol:F Trauben:T255 ShopID:L Detail:M Degustation:M "
        "Fingerprint1:L Fingerprint2:L",
        "PrimaryKey*:ID,Language");
    s.create("T_BLS_KEY",
        "ID:L! SBLS:T7 ST:T128 STE:T128 STF:T128 ProduktInfo:M ProduktSaison:L "
        "ProduktHauptFlag:I ProduktStandardEinheit:L ProduktStandardMenge:F "
        "ProduktAlternativEinheit:L ProduktAlternativMenge:F ProduktBild:X Userflag:I "
        "Fingerprint1:L Fingerprint2:L",
        "PrimaryKey*:ID SBLS:SBLS ST:ST");
    s.create("T_BLS_DAT", "SBLS:T7! SKT:T64 GP:F GD:F", "PrimaryKey*:SBLS");
    s.create(
        "T_BLS_INFO", "BLSID:L! KEYID:L! KEYTYPE:I Prefered:I", "BLSID:BLSID KEYID:KEYID,KEYTYPE");
    s.create("T_BLS_FDESC", "DINDEX:L! DKEY:T16 DDESC:T64 DDESCE:T64 DDESCF:T64 DDESCI:T64 DDIM:T8",
        "PrimaryKey*:DINDEX");
    s.create("T_BLS_TREE",
        "BLSKEY:T8! BLSDesc:T128 BLSDescE:T128 BLSDescF:T128 BLSDescI:T128 BLSDescS:T128",
        "PrimaryKey*:BLSKEY");
    // The table is there at each version, but it stays without a row when the version is the
    // unknown one; see FillDatabaseAtVersion.
    s.create("T_VERSION", "Major:I Minor:I Build:I Date:D Desc:T64");
    s.create("T_LICENSE", "WorkDB:I Exporter:T128 Created:D Description:T255");
}

// The tables at the given version: the oldest ones with every step up to it applied as the
// steps describe them. "001.10.089" is a database that has the literature and source columns
// of the first guest step but still keeps its guests in the recipe-era table.
OldSchema schemaAt(const QString &version, const OldDatabaseOptions &options)
{
    // The steps below must stay in ascending order, since later ones change what earlier ones
    // made: ISBN arrives with T_LITERATUR at 001.10.089 and is removed at 001.10.094.
    OldSchema s;
    oldestTables(s);
    // Versions are compared as text. That works because each part is padded to a fixed width:
    // "001.10.099" sorts before "001.19.103", whereas an unpadded "1.9" would sort after "1.10".
    auto reached = [&](const char *step) { return version >= QLatin1String(step); };
    if (reached("000.50.073"))
        s.add("T_REZ_ZUTAT", "ZutVerarbeitung:T64= ZutZubereitung:M=");
    if (reached("001.10.089")) {
        s.add("T_ADRESSE", "ParentID:L Picture:X", "ParentID:ParentID");
        s.create("T_LITERATUR",
            "QuelleID:L! Title:T64!=~ Jahrgang:L! ISBN:T10= EAN:T13= AutorID:L! VerlagID:L! "
            "AusgabeNr:T10= Notiz:M~ DeckblattBild:X",
            "PrimaryKey*:QuelleID");
        s.add("T_WEIN", "ProduzentID:L KellermeisterID:L ViticulturistID:L");
        s.add("T_REZ_KOPF", "RezQuelleID:L RezQuellePage:T8=");
    }
    // The old guest table exists at 001.10.089 and, if the option asks for it, at the versions
    // before that too. From 001.10.090 on the inner check keeps it out even with the option set.
    if ((version < QLatin1String("001.10.090") && reached("001.10.089")) || options.oldGuestTable) {
        if (!reached("001.10.090")) {
            s.create("T_REZ_GAST", "RezID:L! No:L! AdressID:L! Notiz:M Anlass:T64 Datum:D",
                "PrimaryKey*:RezID,No");
        }
    }
    if (reached("001.10.090")) {
        s.create("T_MENU_GAST", "MenuID:L! No:L! AdressID:L! Notiz:M", "PrimaryKey*:MenuID,No");
        s.remove("T_REZ_KOPF", "RezWeinLexID");
        // The misspelt name is possible only from 001.10.090 up to, but not including, 001.10.095.
        // From there on the column is RezWeinTipp whatever the option says.
        const bool misspelt = options.wineTipMisspelt && !reached("001.10.095");
        s.add("T_REZ_KOPF", misspelt ? "RezWeinTip:M" : "RezWeinTipp:M");
    }
    if (reached("001.10.091"))
        s.add("T_MENU_KOPF", "MenuDatum:D=0");
    if (reached("001.10.092"))
        s.add("T_MENU_GANG", "WeinID:L!");
    if (reached("001.10.093"))
        s.add("T_ADRESSE", "AliasID:L!", "AliasID:AliasID");
    if (reached("001.10.094"))
        s.remove("T_LITERATUR", "ISBN");
    // Widens the column from 64 to 128 characters without moving it.
    if (reached("001.10.095"))
        s.column("T_REZ_KOPF", "RezMenuCard")->size = 128;
    if (reached("001.10.099")) {
        s.add("T_LITERATUR", "Fingerprint1:L Fingerprint2:L");
        s.add("T_ADRESSE", "Fingerprint1:L Fingerprint2:L");
    }
    if (reached("001.19.103")) {
        // The templates of those versions had the parent as a 16-bit number, without an index.
        s.add("T_CAT", "CatParent:I CatWPLevel:L CatWPRepeat:I");
        // The ? makes the index skip recipes whose RezParent is null.
        s.add("T_REZ_KOPF", "RezParent:L WPExclude:L", "IParent?:RezParent");
    }
    if (reached("001.19.104"))
        s.add("T_MENU_GANG", "WPDay:L WPLevel:L");
    if (reached("001.19.107")) {
        s.create("T_BLOB",
            "ID:L! IDReference:L! IDType:L! IDNum:L! Property:L! BlobPath:T255= Blob:X",
            "PrimIndex*:ID,IDNum RefIndex+:IDType,IDReference,IDNum");
    }
    if (reached("001.19.108")) {
        s.create("T_WPLevel", "ID:L! WPOrder:L! WPName:T32!~ WPCost:C! WPPrint:B!=True WPRepeat:B!",
            "PrimIndex*:ID RefIndex+:WPOrder");
    }
    if (reached("001.19.109")) {
        // The column goes two steps after T_BLOB appears. In between it still exists, but
        // sampleValue leaves it null from 001.19.107 on.
        s.remove("T_REZ_KOPF", "RezBild");
        s.add("T_BLOB", "Description:M");
    }
    if (reached("001.19.110"))
        s.add("T_LITERATUR", "Lagerort:T16");
    if (reached("001.19.111")) {
        s.create("T_LITERATUR_Cat_Ndx", "ID:L! CatID:L! CatPrimary:B!", "PrimIndex*:ID,CatID");
        s.add("T_LITERATUR", "Borrowed:T32= Rating:I!");
    }
    if (reached("001.19.112")) {
        // Removed and added again to change the type from 16 to 32 bits, this time with an index.
        // The column thereby moves behind CatWPLevel and CatWPRepeat.
        s.remove("T_CAT", "CatParent");
        s.add("T_CAT", "CatParent:L", "CatParent:CatParent");
    }
    if (reached("002.00.126"))
        s.add("T_UNIT", "NoFractionOnScale:B");
    if (reached("002.10.137")) {
        // Only the index is replaced, by one of the same name over five fields. OldSchema::remove
        // would not do here, as it takes the column away as well. RezParent has been there since
        // 001.19.103, so the new index finds all its fields.
        std::erase_if(s.table(QStringLiteral("T_REZ_KOPF"))->indexes,
            [](const IndexDef &i) { return i.name == QLatin1String("RezTitle"); });
        s.add("T_REZ_KOPF", "", "RezTitle:RezTitle,ID,FlagDeleted,Template,RezParent");
    }
    if (reached("002.10.139"))
        s.create("T_ID_MARK", "TableName:T64! LastID:L!", "PrimaryKey*:TableName");
    if (reached("002.10.140")) {
        for (const char *name : {"ST", "STE", "STF"})
            s.column("T_BLS_KEY", name)->size = 132;
    }
    if (reached("002.10.144"))
        s.add("T_SHOPPING_DETAIL", "ZutPart:L ZutRezept:B");
    return s;
}

// Values as a database of that version holds them: data that a step converts is in its old
// form only below that step.
QVariant sampleValue(
    const QString &version, const QString &table, const dao::Field &f, int row, int column)
{
    // Row runs from 1 to 3 and column counts from 1, as FillSampleRows passes them. Fields with a
    // special meaning are handled by name first and return at once; whatever is left gets a value
    // by its type.
    auto before = [&](const char *step) { return version < QLatin1String(step); };
    const QString name = f.Name();
    const QString t = table.toUpper();
    // Values the steps look at.
    if (t == QLatin1String("T_MENU_KOPF") && name == QLatin1String("MenuTree"))
        return row == 1 ? -3 : (row == 2 ? 4 : -3);
    // Rows 1 and 3 are the plans, with -3 as their MenuTree, and row 2 is the ordinary menu. Only
    // row 1 changes from the comma form to the semicolon form at 001.19.108. The comma in "Mittag,
    // warm" stands inside the quotes, so a conversion that split at every comma would cut that
    // name in two.
    if (t == QLatin1String("T_MENU_KOPF") && name == QLatin1String("MenuQuelle")) {
        if (row == 3) // a plan without its own levels
            return before("001.19.108") ? QVariant() : QVariant(QStringLiteral(""));
        if (before("001.19.108") || row == 2) // an ordinary menu keeps any text
            return QStringLiteral("\"Frühstück\",5,0,\"Mittag, warm\",10,1");
        return QStringLiteral("\"Frühstück;5;0\",\"Mittag, warm;10;1\"");
    }
    // From 002.10.135 on no level row lies under the fixed numbers 1 to 3.
    if (t == QLatin1String("T_CAT_TYPE") && name == QLatin1String("CatTypeID")
        && !before("002.10.135"))
        return row + 3;
    // Rows 1 to 3 get ML, EL and SP in turn instead of the made-up text the type would give.
    if (t == QLatin1String("T_UNIT") && name == QLatin1String("UnitShortD"))
        return QStringList {QStringLiteral("ML"), QStringLiteral("EL"), QStringLiteral("SP")}.at(
            (row - 1) % 3);
    if (name == QLatin1String("RezBild") || name == QLatin1String("DeckblattBild")) {
        // The two columns lose their pictures at different versions, 001.19.107 and 001.99.114, so
        // each has its own limit.
        const bool moved
            = name == QLatin1String("RezBild") ? !before("001.19.107") : !before("001.99.114");
        // Row 2 has no picture at any version, which covers records with an empty column.
        if (row == 2 || moved)
            return QVariant();
        // The zero byte in the middle would cut the data short wherever it was handled as a C
        // string. It is added as a separate array because a literal would end at that byte.
        return QByteArray("\xff\xd8\xff\xe0picture ") + QByteArray::number(row)
            + QByteArray(1, '\0') + QByteArray("end");
    }
    // Row 1 holds an empty text rather than null, and canonicalValue keeps the two apart. Both
    // spellings are covered, as the option can give the column either name.
    if (name == QLatin1String("RezWeinTipp") || name == QLatin1String("RezWeinTip"))
        return row == 1 ? QVariant(QStringLiteral(""))
                        : QVariant(QStringLiteral("Riesling %1").arg(row));
    switch (f.Type()) {
    case dao::dbBoolean:
        // Alternates along both rows and columns: row 1 has true in column 1 and false in column
        // 2, and row 2 the reverse.
        return (row + column) % 2 == 0;
    case dao::dbByte:
    case dao::dbInteger:
    case dao::dbLong:
        // A required number is just the row number, so key columns differ from row to row and
        // match across tables: recipe 2 in T_REZ_KOPF has its ingredient under ID 2 in
        // T_REZ_ZUTAT. Other numbers also carry the column, such as 502 for row 2, column 5, so a
        // value copied into the wrong column shows.
        return row * 1 + (f.Required() ? 0 : column * 100);
    case dao::dbCurrency:
    case dao::dbSingle:
    case dao::dbDouble:
        // Quarters are exact both in binary and in the four decimals of a currency, so a value
        // reads back unchanged: row 2, column 5 gives 3.25.
        return row + 0.25 * column;
    case dao::dbDate:
        // The remainder keeps the minute valid in tables of 60 or more columns.
        return QDateTime(QDate(2001, 2, row), QTime(12, column % 60, 0));
    case dao::dbLongBinary:
    case dao::dbBinary:
        return QByteArray("bin") + QByteArray::number(row * 1000 + column);
    case dao::dbMemo:
        return QStringLiteral("Langer Text %1/%2 mit Umlauten äöü").arg(row).arg(column);
    default: {
        // A size of 0 counts as 255. The row number comes right after the T, so texts of different
        // rows still differ when a short column cuts them, as in "T1c16" and "T2c16".
        const int size = f.Size() > 0 ? f.Size() : 255;
        return QStringLiteral("T%1c%2").arg(row).arg(column).left(size);
    }
    }
}

// Gives a value one fixed text form. Null gets its own mark, so it is never taken for an empty
// text, and bytes become hex so that zero bytes and unprintable ones show up in a comparison.
QString canonicalValue(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

} // namespace

// Writes one line per field and one per index. Table names are put in upper case, so their
// spelling makes no difference, while field and index names are kept as they are.
QStringList DescribeSchema(dao::Database &db)
{
    QStringList out;
    dao::TableDefs defs = db.TableDefs();
    for (dao::TableDef &def : defs) {
        // In DAO, system and linked tables have attributes set; ordinary local tables have 0.
        if (def.Attributes() != 0)
            continue;
        const QString table = def.Name().toUpper();
        for (const dao::Field &f : def.Fields()) {
            out << QStringLiteral("%1.%2 type=%3 size=%4 required=%5 zerolength=%6 default=%7")
                       .arg(table, f.Name())
                       .arg(f.Type())
                       .arg(f.Size())
                       .arg(f.Required())
                       .arg(f.AllowZeroLength())
                       .arg(
                           f.DefaultValue().isNull() ? QStringLiteral("<none>") : f.DefaultValue());
        }
        for (dao::Index &ix : def.Indexes()) {
            QStringList fields;
            for (const dao::Field &f : ix.Fields())
                fields << f.Name();
            // The fields are listed in index order and not sorted, because the same fields in
            // another order make a different index.
            out << QStringLiteral("%1 index %2 (%3) primary=%4 unique=%5 ignorenulls=%6")
                       .arg(table, ix.Name(), fields.join(QLatin1Char(',')))
                       .arg(ix.Primary())
                       .arg(ix.Unique())
                       .arg(ix.IgnoreNulls());
        }
    }
    // Sorting hides the order in which tables and columns were made. Two schemas that differ only
    // in column positions are therefore described alike.
    out.sort();
    return out;
}

// Keeps the order in which UpgradeSteps lists them.
QStringList StepVersions()
{
    QStringList out;
    for (const UpgradeStep &s : UpgradeSteps())
        out << QString::fromLatin1(s.version);
    return out;
}

QStringList BuildableVersions()
{
    // Before the first step, at the split of the first guest step, at the stamp of databases
    // made before the data steps that follow it, and at every step.
    QStringList out {
        QStringLiteral("000.50.036"), QStringLiteral("001.10.089"), QStringLiteral("002.10.134")};
    out << StepVersions();
    // Sorting as text gives the right order thanks to the fixed width of the parts, and puts the
    // three extra versions in their places among the steps.
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<dao::Database> CreateDatabaseAtVersion(
    const QString &path, const QString &version, const OldDatabaseOptions &options)
{
    return FillDatabaseAtVersion(dao::CreateDatabase(path), version, options);
}

// Takes over the database and hands it back to the caller when done. It must not yet contain any
// of these tables, since each one is appended as new.
std::unique_ptr<dao::Database> FillDatabaseAtVersion(
    std::unique_ptr<dao::Database> db, const QString &version, const OldDatabaseOptions &options)
{
    const OldSchema schema = schemaAt(version, options);
    dao::TableDefs defs = db->TableDefs();
    for (const TableSchema &t : schema.tables())
        defs.Append(BuildTableDef(*db, t));
    // A database of unknown version is one whose T_VERSION has no row, so none is written for it.
    if (version != QLatin1String(kUnknownDatabaseVersion)) {
        const VersionParts p = SplitVersionText(version);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_VERSION"));
        rs->AddNew();
        rs->Fields(QStringLiteral("Major")).setValue(p.major);
        rs->Fields(QStringLiteral("Minor")).setValue(p.minor);
        rs->Fields(QStringLiteral("Build")).setValue(p.build);
        // A fixed date keeps the content the same from run to run.
        rs->Fields(QStringLiteral("Date")).setValue(QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9)));
        rs->Fields(QStringLiteral("Desc")).setValue(QStringLiteral("Erstellt"));
        rs->Update();
    }
    return db;
}

// Writes three rows into each ordinary table. The values take the form of the version stored in
// the database at that moment, so call this after the version row is written and before an
// upgrade. The tables should be empty: a second call would repeat the same primary keys.
void FillSampleRows(dao::Database &db)
{
    const QString version = ReadDatabaseVersion(db);
    dao::TableDefs defs = db.TableDefs();
    for (dao::TableDef &def : defs) {
        // T_VERSION is left out so that its single row goes on naming the version.
        if (def.Attributes() != 0
            || def.Name().compare(QLatin1String("T_VERSION"), Qt::CaseInsensitive) == 0)
            continue;
        auto rs = db.OpenRecordset(def.Name());
        for (int row = 1; row <= 3; ++row) {
            rs->AddNew();
            int column = 0;
            // The column number grows with each field, so inserting a column into a spec shifts
            // the sample values of the columns behind it.
            for (dao::Field &f : def.Fields())
                rs->Fields(f.Name()).setValue(sampleValue(version, def.Name(), f, row, ++column));
            rs->Update();
        }
    }
}

// Copies the contents into memory, so the state before an upgrade can still be compared after the
// database has changed. T_VERSION is left out because an upgrade changes it in any case. Names are
// stored in upper case for lookup, and a table without rows still gets its entry.
Snapshot TakeSnapshot(dao::Database &db)
{
    Snapshot snap;
    dao::TableDefs defs = db.TableDefs();
    for (dao::TableDef &def : defs) {
        if (def.Attributes() != 0
            || def.Name().compare(QLatin1String("T_VERSION"), Qt::CaseInsensitive) == 0)
            continue;
        TableRows rows;
        auto rs = db.OpenRecordset(def.Name(), dao::dbOpenSnapshot);
        while (!rs->EOF()) {
            Row r;
            for (dao::Field &f : rs->Fields())
                r.insert(f.Name().toUpper(), f.Value());
            rows.push_back(r);
            rs->MoveNext();
        }
        snap.insert(def.Name().toUpper(), rows);
    }
    return snap;
}

// Turns each row into one line. An empty column list means all columns; otherwise only the named
// ones count, in any case, so columns a step added can be left out. For row 2 of T_ADRESSE, ID and
// Name give the parts ID=2 and NAME=T2c3. A listed column the row lacks is passed over without a
// message.
QStringList Canonical(const TableRows &rows, const QStringList &columns)
{
    QStringList out;
    for (const Row &r : rows) {
        QStringList parts;
        for (auto it = r.begin(); it != r.end(); ++it) {
            if (columns.isEmpty() || columns.contains(it.key(), Qt::CaseInsensitive))
                parts << it.key() + QLatin1Char('=') + canonicalValue(it.value());
        }
        out << parts.join(QLatin1Char('|'));
    }
    // Row order does not count, but equal rows each keep their line, so a lost or doubled row
    // still shows.
    out.sort();
    return out;
}

} // namespace testing_support
