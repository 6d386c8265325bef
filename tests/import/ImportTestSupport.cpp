/*
 * Answers the import's look-ups from small fixed tables and turns import records into a stable
 * text for the golden files. DumpImport drives one run: it fixes the clock, reads the bytes
 * through a new ImportSession, formats each record handed to its callback with DumpRecipe, then
 * appends report, additions and counts. The look-up is shared state: FindOrAddYieldUnit and
 * AddCategory extend its tables and log to the added list, so a second dump over the same look-up
 * starts with the first one's additions.
 */
#include "import/ImportTestSupport.h"

#include "categories/ClCategory.h"
#include "platform/clock/Clock.h"

#include <QCryptographicHash>

namespace testing_support {

MemoryImportLookup::MemoryImportLookup()
{
    // Row order matters, as FindUnit takes the first match: "cup" stands under 14 and 38 and gives
    // 14, and "GR" gives 1 rather than 35 or 36.
    units = {{{"GR", "Gramm", "g", "gram"}, 1}, {{"KG", "Kilogramm", "kg"}, 2},
        {{"ML", "Milliliter", "ml"}, 4}, {{"L", "Liter", "l", "litre"}, 7},
        {{"EL", "Esslöffel", "tbsp", "tablespoon"}, 8}, {{"TL", "Teelöffel", "tsp"}, 9},
        {{"PR", "Prise", "pn", "pinch"}, 11}, {{"TA", "Tasse", "cup"}, 14},
        {{"ST", "Stück", "pc", "ea"}, 15}, {{"BD", "Bund"}, 16}, {{"DS", "Dose", "cn", "can"}, 17},
        {{"ZE", "Zehe", "clv"}, 20}, {{"GR", "oz", "ounce"}, 35}, {{"GR", "lb", "pound"}, 36},
        {{"ML", "c", "cup"}, 38}};
    // Names in two languages share an ID. The highest is 8, so the first unit added gets 9.
    yieldUnits = {{"Portionen", 1}, {"servings", 1}, {"Personen", 2}, {"persons", 2}, {"Stück", 3},
        {"pieces", 3}, {"Gläser", 4}, {"Kuchen", 8}};
    foods = {{"B100100", 501}, {"C200300", 502}, {"G620100", 503}, {"007", 504}};
    categories = {{"SUPPE", 1, false}, {"DESSERT", 2, false}, {"VORSPEISE", 3, false},
        {"GEMUESE", 4, false}, {"ITALIEN", 40, true}, {"FRANKREICH", 41, true}};
}

qint32 MemoryImportLookup::FindUnit(const QString &name)
{
    // As the database look-up: a name in the same case first, then in any case.
    for (const auto &[names, id] : std::as_const(units))
        for (const QString &n : names)
            if (n == name)
                return id;
    // Reached when no row holds the name exactly. Merging both passes would let an earlier row in
    // another case win over a later exact one.
    for (const auto &[names, id] : std::as_const(units))
        for (const QString &n : names)
            if (n.toUpper() == name.toUpper())
                return id;
    // 0 means no unit was found; the table's own IDs start at 1.
    return 0;
}

qint32 MemoryImportLookup::FindOrAddYieldUnit(const QString &name)
{
    // The given name may be a mere beginning of a stored one, and the lowest ID wins: "Gl" finds
    // "Gläser" (4), while "P" fits 1, 2 and 3 and gives 1. An empty name fits every row and so
    // gives the lowest ID.
    qint32 best = 0;
    for (const auto &[n, id] : std::as_const(yieldUnits))
        if (n.startsWith(name, Qt::CaseInsensitive) && (best == 0 || id < best))
            best = id;
    if (best != 0)
        return best;
    // Numbering on from the highest ID and appending at the end keeps the list in ID order.
    qint32 next = 0;
    for (const auto &[n, id] : std::as_const(yieldUnits))
        next = std::max(next, id);
    yieldUnits.append({name.left(32).trimmed(), next + 1});
    added.append(QStringLiteral("yield unit %1 = %2").arg(name).arg(next + 1));
    return next + 1;
}

qint32 MemoryImportLookup::FindFood(const QString &code)
{
    return foods.value(code, 0);
}

qint32 MemoryImportLookup::FindRecipeByFingerprint(qint32 fp1, qint32 fp2)
{
    // One fixed pair of fingerprints counts as a recipe already stored, with ID 77; any other pair
    // gives 0.
    return fp1 == 111 && fp2 == 222 ? 77 : 0;
}

std::vector<CatCacheEntry> MemoryImportLookup::LoadCategories()
{
    // The caller gets a copy, so categories added later do not show up in it.
    return categories;
}

CatCacheEntry MemoryImportLookup::AddCategory(const QString &name, bool isCountry)
{
    const QString stored = NormalizeCategoryName(name);
    // A name normalized to "<>" is not stored: the caller gets a default entry, and neither the
    // table nor the log changes.
    if (stored == QLatin1String("<>"))
        return {};
    // New IDs start at 100, well apart from the built-in ones, or follow the highest ID if that is
    // 100 or more: with 218 in the table the next is 219.
    qint32 id = 100;
    for (const CatCacheEntry &e : categories)
        id = std::max(id, e.ID + 1);
    // The table holds the name in capitals, while the log keeps the normalized spelling.
    categories.push_back({stored.toUpper(), id, isCountry});
    added.append(QStringLiteral("category %1 = %2%3")
                     .arg(stored)
                     .arg(id)
                     .arg(isCountry ? QStringLiteral(" (country)") : QString()));
    return categories.back();
}

namespace {

// Control characters shown as escapes; a line of the dump ends after each CR LF or lone CR.
QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // Doubling the backslash keeps a written "\r" distinct from a real CR. Control characters
        // without a short form become hex, so 01h prints as \x01.
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c.unicode() < 32 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The bar before each line makes leading blanks visible. A lone LF does not end a line; it shows
// as an escape within it.
void dumpBlock(QString &out, const char *label, const QString &text)
{
    out += QLatin1String("  ") + QLatin1String(label) + QLatin1String(":\n");
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r')
            continue;
        // CR LF counts as one end: in "a\r\nb" the CR is at 1, end becomes 3, and the next piece
        // starts at "b".
        const qsizetype end = i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
        out += QLatin1String("    |") + escaped(text.mid(start, end - start)) + u'\n';
        start = end;
        i = end - 1;
    }
    // The rest is written even when empty, so a text ending in a line end shows a last bare bar.
    out += QLatin1String("    |") + escaped(text.mid(start)) + u'\n';
}

QString timeText(const QDateTime &t)
{
    if (!t.isValid())
        return QStringLiteral("0");
    // Times are held as an offset from day zero of OLE dates: 01:30 on that day gives 5400 s / 60
    // = 90 min. Odd seconds are dropped.
    return QString::number(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).secsTo(t) / 60)
        + QLatin1String(" min");
}

} // namespace

// Optional fields are printed only when filled, which keeps the dumps short. Changing a label, the
// order or the spacing here changes the golden files too.
QString DumpRecipe(const ImportedRecipe &rec, const QString &error)
{
    QString out;
    out += QStringLiteral("RECIPE line %1\n").arg(rec.SourceLine);
    if (!error.isEmpty())
        out += QLatin1String("  ERROR: ") + escaped(error) + u'\n';
    out += QLatin1String("  Title: ") + escaped(rec.Title) + u'\n';
    if (!rec.MenuCardTitle.isEmpty() && rec.MenuCardTitle != rec.Title)
        out += QLatin1String("  MenuCard: ") + escaped(rec.MenuCardTitle) + u'\n';
    out += QStringLiteral("  Language: %1  Source code: %2  Template: %3\n")
               .arg(rec.Language)
               .arg(qint32(rec.ImportSource))
               .arg(rec.IsTemplate ? "yes" : "no");
    out += QStringLiteral("  Yield: %1 text \"%2\" unit \"%3\" = %4\n")
               .arg(rec.Yield)
               .arg(escaped(rec.YieldText), escaped(rec.YieldUnitText))
               .arg(rec.YieldUnit);
    out += QStringLiteral("  Fingerprint: %1,%2\n").arg(rec.Fingerprint1).arg(rec.Fingerprint2);
    out += QStringLiteral("  Times: prep %1, cook %2  Imported: %3\n")
               .arg(timeText(rec.PrepTime), timeText(rec.CookTime),
                   rec.ImportDate.toString(Qt::ISODate));
    if (rec.Origin.ID != 0)
        out += QStringLiteral("  Origin: %1 %2\n").arg(rec.Origin.ID).arg(rec.Origin.Name);
    for (const ImportCategory &c : rec.Cats)
        out += QStringLiteral("  Category: %1 %2\n").arg(c.ID).arg(c.Name);
    for (const IngredientRecord &r : rec.Ingredients) {
        // A heading has no amount or food, so the rest of the ingredient line is skipped.
        if (r.IsTrenner) {
            out += QStringLiteral("  HEADING \"%1\" unit %2\n")
                       .arg(escaped(r.Ingredient))
                       .arg(r.EinheitPtr);
            continue;
        }
        out += QStringLiteral("  ING %1 | %2 (%3) | \"%4\"")
                   .arg(r.Menge.toString())
                   .arg(r.EinheitPtr)
                   .arg(escaped(r.EinheitTxt), escaped(r.Ingredient));
        if (!r.Verarbeitung.isEmpty())
            out += QStringLiteral(" ; \"%1\"").arg(escaped(r.Verarbeitung));
        // The text "0" marks an ingredient without a link to a food or recipe.
        if (r.BLSid != QLatin1String("0"))
            out += QStringLiteral(" %1 %2").arg(r.IsRecipe ? "recipe" : "food", r.BLSid);
        if (!r.MengeTxt.isEmpty())
            out += QStringLiteral(" qty \"%1\"").arg(r.MengeTxt);
        if (!r.Zubereitung.isEmpty())
            out += QStringLiteral(" prep \"%1\"").arg(escaped(r.Zubereitung));
        if (!r.ZutatNote.isEmpty())
            out += QStringLiteral(" note \"%1\"").arg(escaped(r.ZutatNote));
        out += u'\n';
    }
    // Printed even when empty, unlike notes and source, so each record has this block.
    dumpBlock(out, "Preparation", rec.Preparation);
    if (!rec.Notes.isEmpty())
        dumpBlock(out, "Notes", rec.Notes);
    if (!rec.Source.isEmpty())
        dumpBlock(out, "Source", rec.Source);
    // Size and checksum stand for the picture's bytes: the dump stays readable, yet a changed byte
    // shows.
    for (const ImportPicture &p : rec.Pictures)
        out += QStringLiteral("  Picture: format \"%1\" type \"%2\" %3 bytes md5 %4\n")
                   .arg(p.Format, p.Type)
                   .arg(p.Data.size())
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(p.Data, QCryptographicHash::Md5).toHex()));
    for (const QString &w : rec.Warnings)
        out += QLatin1String("  WARNING: ") + escaped(w) + u'\n';
    return out;
}

QByteArray DumpImport(ImportLookup &lookup, const QByteArray &input, const QString &fileName,
    const ImportOptions &options, bool autoImport)
{
    // The dump prints ImportDate, so the time must be fixed before the session reads anything.
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    ImportSession session(lookup, options);
    session.AutoImport = autoImport;
    session.BeginRun();
    QString out = QStringLiteral("FILE %1\n").arg(fileName);
    // The callback runs for failed recipes too, with the error text filled, so records and errors
    // appear in reading order.
    session.ReadStream(input, fileName,
        [&out](ImportedRecipe &rec, const QString &error) { out += DumpRecipe(rec, error); });
    for (const QString &r : session.FileReport())
        out += QLatin1String("REPORT: ") + escaped(r) + u'\n';
    // Another kind of look-up keeps no such log, and its dump simply lacks these lines.
    if (auto *memory = dynamic_cast<MemoryImportLookup *>(&lookup))
        for (const QString &a : std::as_const(memory->added))
            out += QLatin1String("ADDED: ") + a + u'\n';
    out += QStringLiteral("COUNTS known %1 new %2\n")
               .arg(session.CatKnownAnzahl)
               .arg(session.CatNewAnzahl);
    return out.toUtf8();
}

} // namespace testing_support
