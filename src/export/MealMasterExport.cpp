// Meal-Master and Meal-Master/Pro texts. The import reads them back, so every column, width
// and marker is part of the format.
#include "common/AppContext.h"
#include "common/OwnFileMark.h"
#include "common/TextHelpers.h"
#include "export/ExportTextWriters.h"
#include "export/clsRecipeExport.h"
#include "platform/dao/Dao.h"
#include "recipes/ClRecipe.h"
#include "recipes/UnitDisplay.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>

namespace exporting {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The text right-aligned in width characters; a longer text is kept whole.
QString rightAligned(const QString &text, qsizetype width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), u' ') + text;
}

// Where an ingredient text of more than room characters is cut: after the last blank within
// room that a word follows (a single blank if there is one, as the reader joins with one), or
// -1 when the first word alone is longer than room.
qsizetype ingredientBreak(QStringView text, qsizetype room)
{
    qsizetype any = -1;
    for (qsizetype i = std::min(room, text.size() - 1); i >= 1; --i) {
        if (text[i - 1] != u' ' || text[i] == u' ')
            continue;
        if (i < 2 || text[i - 2] != u' ')
            return i;
        if (any < 0)
            any = i;
    }
    return any;
}

void appendView(std::u16string &to, QStringView text)
{
    to.append(text.utf16(), size_t(text.size()));
}

// The text without blanks at its ends (other white space stays, as with VbTrim).
QStringView withoutOuterBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front() == u' ')
        s = s.mid(1);
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

// Drops the blanks at the end of the line head + piece.
void chopLineBlanks(QStringView &head, QStringView &piece)
{
    while (!piece.isEmpty() && piece.back() == u' ')
        piece.chop(1);
    if (piece.isEmpty()) {
        while (!head.isEmpty() && head.back() == u' ')
            head.chop(1);
    }
}

// Writes an ingredient text after the 11 characters of amount and unit (start): pieces up to a
// line width of 39, continuation lines "- " after 11 blanks, broken at blanks only, so the
// reader joins them with one blank into the text as it was. A word too long for a line is cut
// and goes on after a "-" without a blank (our reader joins it without one). Returns the lines
// written. Each line goes out as its start and its piece of the text, never joined first:
// every ingredient line passes here.
qint32 writeIngredientText(
    clsRecipeExport &e, QStringView start, QStringView text, bool collectCodes)
{
    if (text.isEmpty()) {
        e.AddLine(start);
        return 1;
    }
    qint32 written = 0;
    std::u16string moved; // the rest of the text when a "; " had to go before it
    QStringView head = start;
    QStringView piece;
    for (;;) {
        const qsizetype room = 39 - head.size();
        bool inWord = false;
        if (text.size() <= room) {
            piece = text;
            text = QStringView();
        } else {
            qsizetype at = ingredientBreak(text, room);
            if (at < 0) {
                at = room;
                inWord = true;
            }
            piece = text.left(at);
            if (at > 0)
                text = text.mid(at);
        }
        chopLineBlanks(head, piece);
        if (text.isEmpty())
            break;
        // A ";" ending a line would be read as a name without processing, joined with the next
        // line: it goes with the processing it introduces.
        if (!inWord && (piece.isEmpty() ? head : piece).endsWith(u';')) {
            if (piece.isEmpty())
                head.chop(1);
            else
                piece.chop(1);
            chopLineBlanks(head, piece);
            std::u16string rest;
            rest.reserve(size_t(text.size()) + 2);
            rest += u"; ";
            appendView(rest, text);
            moved = std::move(rest);
            text = QStringView(moved);
        }
        e.AddLine({head, piece});
        ++written;
        if (collectCodes)
            e.BLSList() << QString();
        head = inWord ? QStringView(u"           -") : QStringView(u"           - ");
    }
    e.AddLine({head, piece});
    return written + 1;
}

} // namespace

bool MealMasterNeedsTextMark(QStringView line, bool mayHoldXml)
{
    qsizetype b = 0;
    while (b < line.size() && line[b] == u' ')
        ++b;
    const QStringView t = line.mid(b);
    if (t.isEmpty())
        return false;
    const auto startsWith
        = [&t](QLatin1String word) { return t.startsWith(word, Qt::CaseInsensitive); };
    // Every marker word starts with one of these (compared case-blind, as startsWith does):
    // most lines need none of the comparisons.
    // ASCII folded by hand; other characters may fold to a marker's letter too (U+017F).
    const char16_t lead = t.front().unicode();
    const char32_t folded = lead < 0x80
        ? char32_t(lead >= u'A' && lead <= u'Z' ? lead + (u'a' - u'A') : lead)
        : QChar::toCaseFolded(char32_t(lead));
    switch (folded) {
    case u'm':
    case u'-':
    case u'e':
    case u't':
    case u'y':
    case u's':
    case u'c':
    case u':':
        if (startsWith(QLatin1String("MMMMM")) || startsWith(QLatin1String("-----"))
            || startsWith(QLatin1String("EEEEE")))
            return true;
        for (const char *key :
            {"TITLE:", "YIELD:", "SERVINGS:", "CATEGORIES:", ":FINGERPRINT:", ":NOTIZEN:"})
            if (startsWith(QLatin1String(key)))
                return true;
        break;
    case u'=':
        // The head of a REZKONV recipe, which the import reads too.
        if (t.startsWith(QLatin1String("====="))
            && t.contains(QLatin1String("REZKONV"), Qt::CaseInsensitive))
            return true;
        break;
    default:
        break;
    }
    // Looked for without an early exit, which the compiler vectorizes in 16-bit lanes: every
    // line of a recipe's text passes here.
    if (mayHoldXml) {
        quint16 angle = 0;
        for (const QChar c : line)
            angle |= quint16(-quint16(c.unicode() == u'<'));
        if (angle != 0 && line.contains(QLatin1String("<?xml")))
            return true;
    }
    if (b == 6 && line.size() >= 11 && line[6] == u'H' && line[7] == u' ' && line[8] == u' '
        && line[9] == u' ' && line[10] == u' ')
        return true;
    // The reader's ingredient layout: blank column 8, blank column 11 or a three-letter unit
    // in columns 9-11, and an amount starting with a number. A short line ("375F", "2 Eier")
    // has blanks in the columns it does not reach, so it fits too.
    if (line.size() >= 8 && line[7] != u' ')
        return false;
    if (line.size() >= 11 && line[10] != u' '
        && !(line[8].isLetter() && line[9].isLetter() && line[10].isLetter()))
        return false;
    const char16_t first = t.front().unicode();
    const bool point = first == u'.' && t.size() > 1 && t[1] >= u'0' && t[1] <= u'9';
    return (first >= u'0' && first <= u'9') || point || first == 0xBC || first == 0xBD
        || first == 0xBE;
}

namespace {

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

// The code page the header names: the file gets the OEM bytes when the option is set; the
// clipboard always gets the characters themselves.
QString codePageMark(const clsRecipeExport &e)
{
    return OwnFileCodePageMark(
        appContext().ExportCodePageFlag != 0 && e.isFileBasedExport(), codepage::oemCodePage());
}

} // namespace

namespace {

// The digits of n (not negative) at out; returns the end.
char16_t *putDigits(char16_t *out, qint64 n)
{
    char16_t digits[20];
    int k = 0;
    do {
        digits[k++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (k > 0)
        *out++ = digits[--k];
    return out;
}

// ExchangeAmountText into a buffer of at least 48 characters; returns the length. Every
// ingredient line writes one, so no string is made here.
qsizetype exchangeAmountChars(Currency amount, char16_t *buffer)
{
    if (amount == Currency())
        return 0;
    char16_t *out = buffer;
    const bool negative = amount < Currency();
    if (negative)
        *out++ = u'-';
    const qint64 raw = negative ? -amount.raw() : amount.raw();
    const qint64 whole = raw / Currency::Scale;
    const qint64 rest = raw % Currency::Scale;
    if (rest == 0)
        return putDigits(out, whole) - buffer;
    // Shown amounts carry three decimals, so 2/3 arrives as 0.667: within 0.0006 of a
    // half, third, quarter or eighth the fraction is meant.
    qint64 num = 0, den = 0;
    for (const qint64 d : {2, 3, 4, 8}) {
        const qint64 n = (rest * d + Currency::Scale / 2) / Currency::Scale;
        if (n > 0 && n < d && std::llabs(rest * d - n * Currency::Scale) <= 6 * d) {
            num = n;
            den = d;
            break;
        }
    }
    if (den != 0) {
        if (whole != 0) {
            out = putDigits(out, whole);
            *out++ = u' ';
        }
        out = putDigits(out, num);
        *out++ = u'/';
        out = putDigits(out, den);
        return out - buffer;
    }
    out = putDigits(out, whole);
    *out++ = u'.';
    // Four decimals (rest is below the scale), trailing zeros dropped; rest is not 0.
    qint64 decimals = rest;
    int places = 4;
    while (decimals % 10 == 0) {
        decimals /= 10;
        --places;
    }
    for (int p = places - 1; p >= 0; --p) {
        out[p] = char16_t(u'0' + decimals % 10);
        decimals /= 10;
    }
    return out + places - buffer;
}

} // namespace

QString ExchangeAmountText(Currency amount)
{
    char16_t buffer[48];
    const qsizetype n = exchangeAmountChars(amount, buffer);
    if (n == 0)
        return QString();
    return QString(reinterpret_cast<const QChar *>(buffer), n);
}

QString MealMasterUnitCode(const QString &unitName)
{
    return recipes::MealMasterUnitCode(unitName);
}

bool IsEmptyIngredientRow(const ClIngredient &line)
{
    return !line.IsTrenner() && !line.IsRecipe() && line.OrgMeasurement() == Currency()
        && line.EinheitID() <= 0 && line.ZutatVerarbeitung().isEmpty();
}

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

QStringList MealMasterSourcePieces(const QString &source, QList<int> *wraps)
{
    static const QString breakChars = QStringLiteral(", .!:;/+-");
    QStringList pieces;
    QString s = source;
    while (!s.isEmpty()) {
        QString t;
        int wrap = 0;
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
                wrap = t.endsWith(u' ') || s.startsWith(u' ') ? 1 : 2;
            }
        } else {
            t = s;
            s.clear();
        }
        s = VbTrim(s);
        if (wraps)
            wraps->append(s.isEmpty() ? 0 : wrap);
        if (!t.startsWith(u'-'))
            t.prepend(u'-');
        pieces << VbTrim(t);
    }
    return pieces;
}

// ---------------------------------------------------------------- Meal-Master

namespace {

// Meal-Master's category line holds five names: the categories, then the origin. Those left
// out are named in the warnings; the origin is not, when the extension block carries it.
void noteCategoriesLeftOut(clsRecipeExport &e, ClRecipe &r, qsizetype room)
{
    const qint32 count = r.CatCount();
    if (count < room)
        return;
    QStringList names;
    for (qint32 i = 1; i <= count; ++i)
        if (r.CatID(i) > 0)
            names << r.CatName(i);
    if (r.OriginID() > 0 && (e.Settings().Fingerprint & 4) == 0
        && !names.contains(r.OriginName(), Qt::CaseInsensitive))
        names << r.OriginName();
    if (names.size() <= room)
        return;
    e.AddWarning(QStringLiteral("\"%1\" hat mehr Kategorien, als Meal-Master aufnimmt (%2); "
                                "nicht geschrieben: %3")
                     .arg(r.Title())
                     .arg(room)
                     .arg(names.mid(room).join(QStringLiteral(", "))));
}

} // namespace

void MealMasterWriter::WriteHead(clsRecipeExport &e, qint32 yield)
{
    ClRecipe &r = e.Recipe();
    QString primary, list, origin;
    constexpr qint32 room = 5;
    r.GetRecipeCategories(3, primary, list, origin, room, false);
    noteCategoriesLeftOut(e, r, room);
    e.AddLine(QStringView());
    // Once per run: the version text does not change while it lasts.
    if (m_versionNumber.isNull())
        m_versionNumber = clsRecipeExport::VersionNumberText();
    e.AddLine({u"MMMMM----- Recipe Meal-Master via Tellaron ", m_versionNumber, codePageMark(e),
        u"\r\n"});
    e.AddLine({u"      Title: ", r.Title()});
    e.AddLine({u" Categories: ", list});
    e.AddLine({u"      Yield: ", QString::number(yield), u" ", r.YieldUnitText()});
    e.AddLine(QStringView());
}

const MealMasterWriter::UnitWords &MealMasterWriter::unitWords(clsRecipeExport &e, qint32 unitId)
{
    if (!m_unitsRead) {
        m_unitsRead = true;
        auto rs = e.DB().OpenRecordset(
            QStringLiteral("SELECT ID, UnitShortUS, UnitNameUS, UnitNameD FROM T_UNIT"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString shortName = rs->Fields(1).Value().toString();
            UnitWords w;
            w.Code = MealMasterUnitCode(shortName);
            if (w.Code.isEmpty() && !recipes::MealMasterUnitInText(shortName))
                w.Code = shortName;
            const QString german = rs->Fields(3).Value().toString().trimmed();
            QString american = rs->Fields(2).Value().toString();
            if (american.isEmpty())
                american = shortName;
            w.Name = german.isEmpty() ? american : german;
            if (!german.isEmpty())
                m_unitNames << german;
            // What our writer wrote for such a unit before: read as the unit in our files.
            if (w.Code.isEmpty() && !american.trimmed().isEmpty())
                m_unitNames << american.trimmed();
            m_units.insert(rs->Fields(0).Value().toInt(), w);
        }
    }
    static const UnitWords none;
    const auto hit = m_units.constFind(unitId);
    return hit == m_units.cend() ? none : hit.value();
}

bool MealMasterWriter::startsWithUnitWord(clsRecipeExport &e, QStringView text)
{
    unitWords(e, 0);
    return std::any_of(m_unitNames.cbegin(), m_unitNames.cend(),
        [&](const QString &name) { return recipes::UnitWordLength(text, name) > 0; });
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
        // A row without amount, unit and text (a heading whose text was empty) is written as
        // a heading without text: a line of blanks would end the ingredients.
        if (line->IsTrenner() || IsEmptyIngredientRow(*line)) {
            ++e.LineCount();
            e.AddLine(QString());
            e.AddLine(MealMasterHeadingLine(line->Trennzeile()));
            continue;
        }
        // Amount in columns 1-7, a two-letter unit code in columns 9-10 (a three-letter unit
        // in 9-11), the text from column 12 (13). An amount too long for its column and a unit
        // without a code go into the text, so nothing is cut.
        char16_t amount[48];
        const qsizetype amountSize = line->OrgMeasurement() == Currency(0)
            ? 0
            : exchangeAmountChars(line->Menge(), amount);
        const QStringView amountText(amount, amountSize);
        static const UnitWords noUnit;
        const UnitWords &words
            = line->IsRecipe() || line->EinheitID() <= 0 ? noUnit : unitWords(e, line->EinheitID());
        const QString &unitName = words.Code.isEmpty() ? words.Name : words.Code;
        QStringView name, processing;
        line->ZutatVerarbeitungParts(name, processing);
        const QStringView separator = processing.isEmpty() ? QStringView() : QStringView(u"; ");
        // Both built in buffers kept for the next line.
        m_start.clear();
        m_text.clear();
        const bool unitInText = amountSize > 7 || (words.Code.isEmpty() && !unitName.isEmpty());
        if (amountSize > 7) {
            m_start.append(11, u' ');
        } else {
            m_start.append(size_t(7 - amountSize), u' ');
            appendView(m_start, amountText);
            m_start += u' ';
            appendView(m_start, words.Code);
            // Column 11 stays blank after a code; a unit of three letters fills it, and the
            // text follows after a blank.
            m_start.append(size_t(words.Code.size() < 3 ? 3 - words.Code.size() : 1), u' ');
            // A row of its own whose text starts with a dash, without amount and unit, would
            // read as a continuation of the row before: its dash goes one column further in.
            if (amountSize == 0 && words.Code.isEmpty() && !unitInText && name.startsWith(u'-'))
                m_start += u' ';
        }
        if (collectCodes)
            e.BLSList() << line->BLSCode();
        // A text without unit that starts with a unit's name ("Würfelzucker" does not, "Kopf
        // Salat" does) is marked, or it would read back with that unit.
        const bool marked
            = amountSize <= 7 && words.Code.isEmpty() && !unitInText && startsWithUnitWord(e, name);
        // Most lines fit: written in their pieces, never joined.
        const QStringView unit = unitInText ? QStringView(unitName)
            : marked                        ? QStringView(u"\u00A0")
                                            : QStringView();
        const QStringView unitBlank = unitInText ? QStringView(u" ") : QStringView();
        const QStringView last = !processing.isEmpty() ? processing : name;
        if (amountSize <= 7 && !last.isEmpty() && last.back() != u' '
            && unit.size() + unitBlank.size() + name.size() + separator.size() + processing.size()
                <= 39 - qsizetype(m_start.size())) {
            e.AddLine({QStringView(m_start), unit, unitBlank, name, separator, processing});
            ++e.LineCount();
            continue;
        }
        if (amountSize > 7) {
            appendView(m_text, amountText);
            m_text += u' ';
        }
        if (unitInText) {
            appendView(m_text, unitName);
            m_text += u' ';
        } else if (marked) {
            m_text += QChar(0xA0).unicode();
        }
        appendView(m_text, name);
        appendView(m_text, separator);
        appendView(m_text, processing);
        const QStringView text = amountSize > 7 ? withoutOuterBlanks(m_text) : QStringView(m_text);
        e.LineCount() += writeIngredientText(e, m_start, text, collectCodes);
    }
    if (count > 0)
        e.AddLine(QString());

    const QString source = e.SourceCitation();
    if (!source.isEmpty()) {
        e.AddLine(MealMasterHeadingLine(QStringLiteral("QUELLE")));
        // The first piece without the "-" put before it: a section that starts with a
        // continuation line is rejected by other readers (AnyMeal). A source that starts with
        // dashes of its own ("-- Ralf Zacherl") keeps them one column further in, where no
        // reader takes the line for a continuation; ours reads the block's lines either way.
        const bool dashAdded = !source.startsWith(u'-');
        // A piece the text goes on after ends with the marks of a wrapped preparation line: a
        // no-break space, after the blank the cut dropped, so our reader joins the pieces
        // again instead of breaking the source into lines.
        QList<int> wraps;
        const QStringList pieces = MealMasterSourcePieces(source, &wraps);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QString line = i > 0 ? QString(11, u' ') + pieces[i]
                : dashAdded      ? QString(11, u' ') + pieces[i].mid(1)
                                 : QString(12, u' ') + pieces[i];
            if (wraps[i] == 1)
                line += u' ';
            if (wraps[i] != 0)
                line += QChar(0x00A0);
            e.AddLine(line);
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
    // The reader drops a line's leading blanks anyway; the mark must touch the text.
    e.AddWrappedText(text, e.LineCount(), 0, e.Settings().Break, &cut, true);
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
            e.AddLine({u":Fingerprint: ", QString::number(fp1), u",", QString::number(fp2),
                u",Tellaron"});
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
        + clsRecipeExport::VersionNumberText() + codePageMark(e) + kCrLf);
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
        const QString start = ExchangeAmountText(line->Menge()) + u' ' + line->EinheitTxt() + u' ';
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
        if (line->IsTrenner() || IsEmptyIngredientRow(*line)) {
            e.AddLine(RezkonvHeadingLine(line->Trennzeile()));
            continue;
        }
        QString text = rightAligned(ExchangeAmountText(line->Menge()), 7) + u' '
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
