#include "import/RezkonvReader.h"

#include "common/TextHelpers.h"
#include "import/ImportSession.h"
#include "import/MealMasterReader.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QStringView rezkonvRightTrimmed(QStringView v)
{
    while (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t'))
        v.chop(1);
    return v;
}

// The end line: five "=" alone, from the first column.
bool isRezkonvEnd(QStringView line)
{
    return rezkonvRightTrimmed(line) == QLatin1String("=====");
}

// A heading: a line of "=" from the first column, with its text inside or none.
bool rezkonvHeading(QStringView line, QString &text)
{
    if (!line.startsWith(QLatin1String("=====")) || isRezkonvEnd(line))
        return false;
    QStringView t = rezkonvRightTrimmed(line);
    while (!t.isEmpty() && t.front() == u'=')
        t = t.mid(1);
    while (!t.isEmpty() && t.back() == u'=')
        t.chop(1);
    text = BlankTrimmed(t).toString();
    return true;
}

// An ingredient row: the amount right-aligned in columns 1-7 (or none), column 8 blank, the
// unit right-aligned in columns 9-17, two blanks, the text. A longer amount or unit runs on and
// moves what follows; a row without amount and unit has its text in column 20.
bool rezkonvRow(QStringView line, Currency &amount, QStringView &unit, QStringView &text)
{
    if (line.size() < 8)
        return false;
    qsizetype amountEnd = 7;
    if (line[7] != u' ') {
        if (line[6] == u' ')
            return false;
        amountEnd = line.indexOf(u' ', 7);
        if (amountEnd < 0)
            return false;
    }
    if (!ReadAmountText(line.left(amountEnd), amount))
        return false;
    const qsizetype shift = amountEnd - 7;
    const QStringView rest = line.mid(amountEnd + 1);
    qsizetype u = 0;
    while (u < rest.size() && rest[u] == u' ')
        ++u;
    if (u >= 11 - shift || u == rest.size()) {
        unit = QStringView();
        text = rest.mid(std::min<qsizetype>(11 - shift, rest.size()));
        return !BlankTrimmed(line.left(amountEnd)).isEmpty()
            || (!text.isEmpty() && text.front() != u' ');
    }
    const qsizetype end = rest.indexOf(QLatin1String("  "), u);
    unit = end < 0 ? rest.mid(u) : rest.mid(u, end - u);
    text = end < 0 ? QStringView() : rest.mid(end + 2);
    // Right-aligned: the unit reaches column 17 (or runs past it); a row without text ends
    // with its unit. "  1 1/2 Stunden ruhen lassen." is a line of text.
    return end < 0 ? rest.size() == 9 - shift : end >= 9 - shift;
}

// "Name; processing" as the rows write it.
void rezkonvSplit(QStringView text, IngredientRecord &r)
{
    text = rezkonvRightTrimmed(text);
    const qsizetype semi = text.indexOf(u';');
    if (semi < 0) {
        r.Ingredient = text.toString();
        return;
    }
    r.Ingredient = rezkonvRightTrimmed(text.left(semi)).toString();
    r.Verarbeitung = BlankTrimmed(text.mid(semi + 1)).toString();
    if (r.Ingredient.isEmpty()) {
        r.Ingredient = r.Verarbeitung;
        r.Verarbeitung.clear();
    }
}

// The keeping times block our writer puts under the heading "Haltbarkeit": "2 Tage ungekühlt,",
// "5 Tage gekühlt,", "3 Monate tiefgefroren", one a line. True when line is one of them.
bool rezkonvKeeping(QStringView line, ImportedRecipe &rec)
{
    static const QRegularExpression keep(
        QStringLiteral("^ {18}(\\d{1,6}) (Tage ungekühlt|Tage gekühlt|Monate tiefgefroren),?$"));
    const QRegularExpressionMatch m = keep.match(rezkonvRightTrimmed(line).toString());
    if (!m.hasMatch())
        return false;
    const QStringView kind = m.capturedView(2);
    const int slot = kind.startsWith(QLatin1String("Monate")) ? 2
        : kind.startsWith(QLatin1String("Tage ung"))          ? 0
                                                              : 1;
    rec.Keep[size_t(slot)] = m.capturedView(1).toInt();
    return true;
}

} // namespace

bool RezkonvReader::StartsHere(const QString &headerLine) const
{
    return ImportSession::IsRezkonvHeader(headerLine);
}

void RezkonvReader::Read(ImportSession &s, const RecipeSink &sink)
{
    s.ResetRecipe();
    ImportedRecipe &rec = s.Rec;
    rec.ImportSource = RecipeSource::MealMaster;
    // Our writer's preparation lines end in a blank (or a no-break space, inside a word) where
    // it wrapped them.
    s.OwnFormat = s.CurLine.contains(QLatin1String("via Tellaron"));
    const bool own = s.OwnFormat;
    // This reader takes the words in any case; a settings file may hold them in lower case.
    QStringList sourceWords;
    for (const QString &w : s.Options().SourceWords)
        sourceWords << w.toUpper();
    enum class Part { Head, Rows, Source, Preparation } part = Part::Head;
    bool goesOn = false;
    bool preparationStarted = false;
    QString preparation;
    QString line;
    for (;;) {
        s.ReadNextLine(line);
        if (s.AbortImport)
            return;
        if (s.AtEOF) {
            line.clear();
            break;
        }
        if (isRezkonvEnd(line) || ImportSession::IsStartLine(line))
            break;
        const QStringView v(line);
        if (part == Part::Head) {
            const QStringView t = BlankTrimmed(v);
            const qsizetype colon = t.indexOf(u':');
            const QStringView key = colon > 0 ? t.left(colon) : QStringView();
            const QString value = colon > 0 ? BlankTrimmed(t.mid(colon + 1)).toString() : QString();
            if (key.compare(QLatin1String("Titel"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0) {
                rec.Title = value;
                continue;
            }
            if (key.compare(QLatin1String("Kategorien"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("Categories"), Qt::CaseInsensitive) == 0) {
                s.CurLine = line;
                s.ImportCategories();
                continue;
            }
            if (key.compare(QLatin1String("Menge"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("Yield"), Qt::CaseInsensitive) == 0) {
                rec.YieldText = value;
                continue;
            }
            if (t.isEmpty())
                continue;
            part = Part::Rows;
        }
        if (part != Part::Preparation) {
            QString heading;
            if (rezkonvHeading(v, heading)) {
                if (heading == QLatin1String("Haltbarkeit")) {
                    QString next;
                    s.ReadNextLine(next);
                    const bool block = !s.AtEOF
                        && rezkonvRightTrimmed(next)
                            == QLatin1String("===== Angaben zur Haltbarkeit =====");
                    if (block) {
                        // The lines of the block follow; the first other line is read again.
                        for (;;) {
                            s.ReadNextLine(next);
                            if (s.AtEOF || !rezkonvKeeping(next, rec))
                                break;
                        }
                    }
                    if (!s.AtEOF)
                        s.PushBackLines({next});
                    s.AtEOF = false;
                    if (block)
                        continue;
                    // Otherwise a heading of the ingredients that is named so.
                }
                if (IsSourceHeading(heading, sourceWords)) {
                    part = Part::Source;
                    continue;
                }
                part = Part::Rows;
                IngredientRecord r;
                r.IsTrenner = true;
                r.Ingredient = heading;
                s.AddIngredientRecord(std::move(r));
                continue;
            }
        }
        if (part == Part::Source) {
            const QStringView t = BlankTrimmed(v);
            if (t.isEmpty()) {
                part = Part::Rows;
                continue;
            }
            if (!rec.Source.isEmpty())
                rec.Source += QLatin1String("\r\n");
            rec.Source += t;
            continue;
        }
        if (part == Part::Rows) {
            Currency amount;
            QStringView unit, text;
            if (BlankTrimmed(v).isEmpty())
                continue;
            if (rezkonvRow(v, amount, unit, text)) {
                IngredientRecord r;
                r.Menge = amount;
                QString written = text.toString();
                if (!unit.isEmpty()) {
                    qint32 id = s.Lookup().FindUnit(unit.toString());
                    if (id == 0) {
                        qsizetype length = 0;
                        const qint32 word = s.Lookup().FindUnitWord(unit, length, false);
                        if (word != 0 && length == unit.size())
                            id = word;
                    }
                    if (id != 0) {
                        r.EinheitPtr = id;
                        r.EinheitTxt = unit.toString();
                    } else {
                        // An unknown unit stays part of the text, as a cook would read it.
                        written = unit.toString() + u' ' + written;
                    }
                }
                rezkonvSplit(written, r);
                s.AddIngredientRecord(std::move(r));
                continue;
            }
            part = Part::Preparation;
        }
        // The preparation, indented by two blanks.
        QStringView t = v.startsWith(QLatin1String("  ")) ? v.mid(2) : BlankTrimmed(v);
        bool next = false;
        if (own) {
            next = t.endsWith(u' ') || t.endsWith(QChar(0xA0));
            if (t.endsWith(QChar(0xA0)))
                t.chop(1);
        } else {
            t = BlankTrimmed(t);
        }
        if (preparationStarted && !goesOn)
            preparation += QLatin1String("\r\n");
        preparation += t;
        preparationStarted = true;
        goesOn = next;
    }
    // The empty lines before the end line only part it from the text.
    while (!own && preparation.endsWith(QLatin1String("\r\n")))
        preparation.chop(2);
    rec.Preparation = preparation;
    MealMasterReader::ImportYield(s);
    s.CurLine = line;
    if (!ImportSession::IsStartLine(s.CurLine))
        s.FindHeader();
    QString error;
    if (BlankTrimmed(rec.Title).isEmpty())
        error = s.MessageAt(rec.SourceLine, QStringLiteral("Rezept ohne Titel übersprungen"));
    sink(rec, error);
}
