// Meal-Master and Meal-Master/Pro texts. The import reads them back, so every column, width
// and marker is part of the format.
#include "common/AppContext.h"
#include "common/TextHelpers.h"
#include "export/ExportTextWriters.h"
#include "export/clsRecipeExport.h"
#include "recipes/ClRecipe.h"

#include <algorithm>

namespace exporting {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString rightTrimmed(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s;
}

// The amount right-aligned in width characters, cut to its last ones.
QString rightAligned(const QString &text, qsizetype width)
{
    if (text.size() >= width)
        return text.right(width);
    return QString(width - text.size(), u' ') + text;
}

// Appends text right-aligned in width characters, cut to its last ones.
void appendRightAligned(QString &line, const QString &text, qsizetype width)
{
    if (text.size() >= width) {
        line += QStringView(text).right(width);
        return;
    }
    line.append(QString(width - text.size(), u' '));
    line += text;
}

// Writes an ingredient text after the 11 characters of amount and unit: pieces up to a line
// width of 39, continuation lines "- " after 11 blanks. Returns the lines written.
qint32 writeIngredientText(clsRecipeExport &e, QString line, QString text, bool collectCodes)
{
    qint32 written = 0;
    if (text.isEmpty()) {
        e.AddLine(line);
        return 1;
    }
    for (;;) {
        line += CutLine(text, qint16(39 - line.size()));
        line = rightTrimmed(std::move(line));
        if (text.isEmpty())
            break;
        e.AddLine(line);
        ++written;
        if (collectCodes)
            e.BLSList() << QString();
        line = QString(11, u' ') + QStringLiteral("- ");
    }
    e.AddLine(line);
    return written + 1;
}

void writeCourseList(clsRecipeExport &e, const ExportMenu &menu, bool withHeading)
{
    if (withHeading) {
        QString heading = QStringLiteral("Menu: ") + VbTrim(menu.Title);
        if (menu.MenuDate.isValid() && menu.MenuDate > QDate(1899, 12, 30))
            heading += QStringLiteral(" vom ") + ShortDateText(menu.MenuDate);
        e.AddLine(heading);
    }
    for (const ExportMenuCourse &c : menu.Courses)
        e.AddLine(QStringLiteral("  ") + c.Title);
    e.AddLine(QString());
}

} // namespace

QString MealMasterHeadingLine(const QString &heading)
{
    // Centred in 70 columns, a heading of 56 characters or more would get fewer than five
    // dashes (or a negative count); it is kept whole inside five dashes on each side, the
    // shortest frame other readers take for a heading.
    const qsizetype d = std::max<qsizetype>((65 - heading.size()) / 2, 5);
    QString line = QStringLiteral("MMMMM") + QString(d, u'-') + heading + QString(d, u'-');
    if (line.size() < 70)
        line += u'-';
    return line;
}

QStringList MealMasterSourcePieces(const QString &source)
{
    static const QString breakChars = QStringLiteral(", .!:;/+-");
    QStringList pieces;
    QString s = source;
    while (!s.isEmpty()) {
        QString t;
        if ((s.size() > 27 && !s.startsWith(u'-')) || s.contains(kCrLf) || s.size() >= 30) {
            const qsizetype p = s.indexOf(kCrLf) + 1;
            if (p > 0 && p < 30) {
                t = s.left(p - 1);
                s = s.mid(p + 1);
            } else {
                t = s.startsWith(u'-') ? s.left(29) : s.left(26);
                while (!t.isEmpty() && !breakChars.contains(t.back()))
                    t.chop(1);
                if (t.isEmpty())
                    t = s.left(26);
                s = s.mid(t.size());
            }
        } else {
            t = s;
            s.clear();
        }
        s = VbTrim(s);
        if (!t.startsWith(u'-'))
            t.prepend(u'-');
        pieces << VbTrim(t);
    }
    return pieces;
}

// ---------------------------------------------------------------- Meal-Master

void MealMasterWriter::WriteHead(clsRecipeExport &e, qint32 yield)
{
    ClRecipe &r = e.Recipe();
    QString primary, list, origin;
    r.GetRecipeCategories(3, primary, list, origin, 5, false);
    e.AddLine(QString());
    e.AddLine(QStringLiteral("MMMMM----- Recipe Meal-Master via Tellaron ")
        + clsRecipeExport::VersionNumberText() + kCrLf);
    e.AddLine(QStringLiteral("      Title: ") + r.Title());
    e.AddLine(QStringLiteral(" Categories: ") + list);
    e.AddLine(QStringLiteral("      Yield: %1 ").arg(yield) + r.YieldUnitText());
    e.AddLine(QString());
}

void MealMasterWriter::WriteIngredients(clsRecipeExport &e)
{
    ClRecipe &r = e.Recipe();
    const bool collectCodes = (e.Settings().Fingerprint & 16) != 0;
    const qint32 count = r.IngredCount();
    e.LineCount() = 0;
    for (qint32 i = 1; i <= count; ++i) {
        ClIngredient *line = r.Ingredient(i);
        if (!line)
            continue;
        if (line->IsTrenner()) {
            ++e.LineCount();
            e.AddLine(QString());
            e.AddLine(MealMasterHeadingLine(line->Trennzeile()));
            continue;
        }
        // Built in one buffer with room for the ingredient text that follows.
        QString start;
        start.reserve(48);
        if (line->OrgMeasurement() == Currency(0)) {
            start += QLatin1String("        ");
        } else {
            appendRightAligned(start, line->MengeTxt(), 7);
            start += u' ';
        }
        QString unit = line->EinheitTxt().left(3);
        while (unit.size() < 3)
            unit += u' ';
        start += unit.toLower();
        if (collectCodes)
            e.BLSList() << line->BLSCode();
        e.LineCount()
            += writeIngredientText(e, std::move(start), line->ZutatVerarbeitung(), collectCodes);
    }
    if (count > 0)
        e.AddLine(QString());

    const QString source = e.SourceCitation();
    if (!source.isEmpty()) {
        e.AddLine(MealMasterHeadingLine(QStringLiteral("QUELLE")));
        for (const QString &piece : MealMasterSourcePieces(source)) {
            e.AddLine(QString(11, u' ') + piece);
            ++e.LineCount();
        }
        e.AddLine(QString());
        e.LineCount() += 2;
    }
}

void MealMasterWriter::WritePreparation(clsRecipeExport &e)
{
    const QString text = clsRecipeExport::PlainText(e.Recipe().Zubereitung());
    bool cut = false;
    e.AddLine(e.WrapText(text, e.LineCount(), 0, e.Settings().Break, &cut));
    // Meal-Master ends a recipe's text at line 101; the user is told what was left out.
    if (cut)
        e.AddWarning(QStringLiteral("Die Zubereitung von \"%1\" ist für Meal-Master zu lang "
                                    "und wurde nach Zeile 100 gekürzt.")
                         .arg(e.Recipe().Title()));
}

void MealMasterWriter::WriteFooter(clsRecipeExport &e)
{
    ClRecipe &r = e.Recipe();
    const qint32 bits = e.Settings().Fingerprint;
    if ((bits & 1) != 0) {
        ClFingerprint &fp = r.Fingerprint();
        const qint32 fp1 = fp.FP1();
        const qint32 fp2 = fp.FP2();
        if (fp1 != 0 && fp2 != 0) {
            e.AddLine(QString());
            e.AddLine(QStringLiteral(":Fingerprint: %1,%2,Tellaron").arg(fp1).arg(fp2));
        }
    }
    e.AddLine(QString());
    e.AddLine(QStringLiteral("MMMMM"));

    QStringList block;
    if ((bits & 4) != 0) {
        QString primary, list, origin;
        r.GetRecipeCategories(3, primary, list, origin, 9999, false);
        if (!origin.isEmpty())
            block << QStringLiteral("     Origin: ") + origin;
    }
    // A list without any food code has nothing to say.
    const bool anyCode = std::any_of(e.BLSList().cbegin(), e.BLSList().cend(),
        [](const QString &code) { return !code.isEmpty(); });
    if ((bits & 16) != 0 && anyCode) {
        QString s = QString(8, u' ') + QStringLiteral("BLS: ") + e.BLSList().join(u',');
        while (s.size() >= 61) {
            qsizetype p = s.indexOf(u',', 59) + 1; // first "," at or after position 60
            if (p == 0)
                p = s.size() + 1;
            block << s.left(p - 1);
            s = QString(13, u' ') + s.mid(p);
        }
        block << s;
    }
    if ((bits & 8) != 0) {
        const QString notes = clsRecipeExport::PlainText(r.Notizen());
        if (!notes.isEmpty()) {
            QString wrapped = e.WrapText(notes, 0, 13, e.Settings().Break);
            wrapped = QStringLiteral("    Notices: ") + wrapped.mid(13);
            block << wrapped;
        }
    }
    if (block.isEmpty())
        return;
    e.AddLine(QStringLiteral("EEEEE-----Aditional Recipe Informations"));
    for (const QString &line : std::as_const(block))
        e.AddLine(line);
    e.AddLine(QStringLiteral("EEEEE"));
}

void MealMasterWriter::WriteMenuList(clsRecipeExport &e, const ExportMenu &menu)
{
    writeCourseList(e, menu, e.Mode() <= 2);
}

// ---------------------------------------------------------------- Meal-Master/Pro

void MealMasterProWriter::WriteHead(clsRecipeExport &e, qint32 yield)
{
    ClRecipe &r = e.Recipe();
    QString primary, list, origin;
    r.GetRecipeCategories(3, primary, list, origin, 99, false);
    e.AddLine(QString());
    e.AddLine(QStringLiteral("MMMMM----- Recipe Meal-Master/Pro via Tellaron ")
        + clsRecipeExport::VersionNumberText() + kCrLf);
    e.AddLine(QStringLiteral("      Title: ") + r.Title());
    e.AddLine(QStringLiteral(" Categories: ") + list);
    e.AddLine(QStringLiteral("     Source: ") + origin);
    e.AddLine(QStringLiteral("      Yield: %1 ").arg(yield) + r.YieldUnitText());
    e.AddLine(QString());
}

void MealMasterProWriter::WriteIngredients(clsRecipeExport &e)
{
    ClRecipe &r = e.Recipe();
    const qint32 count = r.IngredCount();
    for (qint32 i = 1; i <= count; ++i) {
        ClIngredient *line = r.Ingredient(i);
        if (!line || line->IsTrenner())
            continue;
        const QString start = line->MengeTxt() + u' ' + line->EinheitTxt() + u' ';
        e.LineCount() += writeIngredientText(e, start, line->ZutatVerarbeitung(), false);
    }
}

void MealMasterProWriter::WriteMenuList(clsRecipeExport &e, const ExportMenu &menu)
{
    writeCourseList(e, menu, false);
}

// ---------------------------------------------------------------- REZKONV

QString RezkonvHeadingLine(const QString &heading)
{
    QString line = QString(18, u'=') + heading.left(30);
    if (line.size() < 49)
        line += QString(49 - line.size(), u'=');
    return line;
}

void RezkonvWriter::WriteHead(clsRecipeExport &e, qint32 yield)
{
    ClRecipe &r = e.Recipe();
    QString primary, list, origin;
    r.GetRecipeCategories(3, primary, list, origin, 99, false);
    e.AddLine(QString());
    e.AddLine(QStringLiteral("========== REZKONV via Tellaron ") + appContext().VersionText
        + QStringLiteral(" ==========") + kCrLf);
    e.AddLine(QStringLiteral("     Titel: ") + r.Title());
    e.AddLine(QStringLiteral("Kategorien: ") + VbTrim(list));
    e.AddLine(QStringLiteral("     Menge: %1 ").arg(yield) + r.YieldUnitText());
    e.AddLine(QString());
    const QString keeping = e.KopfHaltbarkeit();
    if (keeping.isEmpty())
        return;
    e.AddLine(RezkonvHeadingLine(QStringLiteral("Haltbarkeit")));
    e.AddLine(QStringLiteral("===== Angaben zur Haltbarkeit ====="));
    QString rest = keeping;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(u',');
        const QString piece = comma < 0 ? rest : rest.left(comma + 1);
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        e.AddLine(QString(18, u' ') + VbTrim(piece));
    }
}

void RezkonvWriter::WriteIngredients(clsRecipeExport &e)
{
    ClRecipe &r = e.Recipe();
    const qint32 count = r.IngredCount();
    for (qint32 i = 1; i <= count; ++i) {
        ClIngredient *line = r.Ingredient(i);
        if (!line)
            continue;
        if (line->IsTrenner()) {
            e.AddLine(RezkonvHeadingLine(line->Trennzeile()));
            continue;
        }
        QString text = rightAligned(line->MengeTxt(), 7) + u' '
            + rightAligned(line->EinheitTxt(), 9) + QStringLiteral("  ");
        const QString item = line->ZutatVerarbeitung();
        if (!item.isEmpty())
            text += item;
        e.AddLine(text);
    }
}

void RezkonvWriter::WritePreparation(clsRecipeExport &e)
{
    const QString text = clsRecipeExport::PlainText(e.Recipe().Zubereitung());
    e.AddLine(e.WrapText(text, 0, 2, e.Settings().Break));
}

void RezkonvWriter::WriteFooter(clsRecipeExport &e)
{
    e.AddLine(QStringLiteral("====="));
}

void RezkonvWriter::WriteMenuList(clsRecipeExport &e, const ExportMenu &menu)
{
    writeCourseList(e, menu, false);
}

} // namespace exporting
