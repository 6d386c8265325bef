#include "import/MealMasterReader.h"

#include "common/IdLists.h"
#include "common/Quantity.h"
#include "common/TextHelpers.h"
#include "import/ImportSession.h"

#include <QVarLengthArray>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace {

// Column k (from 1) of a line whose trailing blanks were removed: missing columns are blanks.
QChar col(QStringView line, qsizetype k)
{
    return k <= line.size() ? line[k - 1] : QChar(u' ');
}

// Trailing blanks removed in place, so the line keeps its storage.
void rtrimInPlace(QString &s)
{
    const QStringView v(s);
    qsizetype e = v.size();
    while (e > 0 && v[e - 1] == u' ')
        --e;
    if (e != v.size())
        s.truncate(e);
}

// Tabs as the blanks up to the next stop of eight columns: DOS editors and mail programs
// saved the column layout so, and only the blanks tell the columns.
void expandTabs(QString &line)
{
    if (!QStringView(line).contains(u'\t'))
        return;
    QString out;
    out.reserve(line.size() + 16);
    for (const QChar c : std::as_const(line)) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        do
            out += u' ';
        while (out.size() % 8 != 0);
    }
    line = std::move(out);
}

// v without blanks and tabs at both ends: hand-edited files put tabs where others put blanks.
QStringView blankAndTabTrimmed(QStringView v)
{
    while (!v.isEmpty() && (v.front() == u' ' || v.front() == u'\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t'))
        v.chop(1);
    return v;
}

QStringView rtrimmed(QStringView v)
{
    while (!v.isEmpty() && v.back() == u' ')
        v.chop(1);
    return v;
}

// How a line of our own writer's preparation ends: where the text had a line break, at a
// blank where a long line was wrapped (the blanks are the text's own), or inside a word too
// long for a line (marked by a no-break space at the end).
enum class OwnLineEnd { Hard, AfterBlank, InWord };

OwnLineEnd ownLineEnd(QStringView raw)
{
    if (raw.size() >= 2 && raw.back() == QChar(0xA0))
        return OwnLineEnd::InWord;
    if (!raw.isEmpty() && raw.back() == u' ' && !BlankTrimmed(raw).isEmpty())
        return OwnLineEnd::AfterBlank;
    return OwnLineEnd::Hard;
}

// The text of such a line: without the blanks it starts with, and for a wrapped line without
// the no-break space that marks a cut word (its trailing blanks stay, they belong to the text).
QStringView ownLineText(QStringView raw, OwnLineEnd end)
{
    while (!raw.isEmpty() && raw.front() == u' ')
        raw = raw.mid(1);
    if (end == OwnLineEnd::InWord)
        return raw.chopped(1);
    if (end == OwnLineEnd::Hard)
        return rtrimmed(raw);
    return raw;
}

// Joins the lines of a preparation: a line break between two lines, none after a line our
// writer wrapped.
QString joinPreparationLines(const QStringList &lines, const QList<bool> &goesOn)
{
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && !(i - 1 < goesOn.size() && goesOn[i - 1]))
            text += u'\r';
        text += lines[i];
    }
    return text;
}

// "MMMMM" or "-----" alone: the end line of a recipe.
bool isEndLine(const QString &line)
{
    if (line.size() < 5 || (line[0] != u'-' && line[0] != u'M' && line[0] != u'm'))
        return false;
    QStringView t(line);
    while (t.size() > 5 && t.back() == u' ')
        t.chop(1);
    return t == QLatin1String("-----")
        || t.compare(QLatin1String("MMMMM"), Qt::CaseInsensitive) == 0;
}

// Position of c in a short text; -1 when it is not there.
qsizetype indexIn(QStringView v, char16_t c)
{
    for (qsizetype i = 0; i < v.size(); ++i)
        if (v[i] == c)
            return i;
    return -1;
}

// Digits only, as a number; -1 for anything else.
qint64 digitsValue(QStringView v)
{
    if (v.isEmpty() || v.size() > 9)
        return -1;
    qint64 value = 0;
    for (const QChar c : v) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Four digits and no unit: a year ("1996" of a posting line), never an amount.
bool isYear(QStringView line)
{
    const QStringView amount = BlankTrimmed(line.left(7));
    const qint64 value = digitsValue(amount);
    return amount.size() == 4 && value >= 1800 && value <= 2099
        && BlankTrimmed(line.mid(8, 2)).isEmpty();
}

// The amount in columns 1-8. The common forms "2", "1/2" and "1 1/2" are read directly;
// everything else goes through the general amount reader.
// The fraction characters of DOS and ANSI files ("½", "1½") as the fractions they stand for.
QString withFractionsWritten(QStringView field)
{
    QString out;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        const char *fraction = u == 0xBD ? "1/2" : u == 0xBC ? "1/4" : u == 0xBE ? "3/4" : nullptr;
        if (!fraction) {
            out += c;
            continue;
        }
        if (!out.isEmpty() && out.back() != u' ')
            out += u' ';
        out += QLatin1String(fraction);
    }
    return out;
}

bool hasFractionChar(QStringView field)
{
    for (const QChar c : field)
        if (c.unicode() == 0xBD || c.unicode() == 0xBC || c.unicode() == 0xBE)
            return true;
    return false;
}

Currency amountOfField(QStringView field)
{
    field = BlankTrimmed(field);
    if (field.isEmpty())
        return {};
    QString written;
    if (hasFractionChar(field)) {
        written = withFractionsWritten(field);
        field = written;
    }
    const qsizetype blank = indexIn(field, u' ');
    const QStringView whole = blank < 0 ? QStringView() : field.left(blank);
    const QStringView fraction = blank < 0 ? field : field.mid(blank + 1);
    const qsizetype slash = indexIn(fraction, u'/');
    const qint64 w = blank < 0 ? 0 : digitsValue(whole);
    if (w >= 0) {
        if (slash < 0 && blank < 0) {
            const qint64 n = digitsValue(fraction);
            if (n >= 0)
                return Currency::fromRaw(n * Currency::Scale);
        } else if (slash > 0) {
            const qint64 num = digitsValue(fraction.left(slash));
            const qint64 den = digitsValue(fraction.mid(slash + 1));
            if (num >= 0 && den > 0)
                return Currency::fromRaw(w * Currency::Scale)
                    + Currency(qint32(num)) / Currency(qint32(den));
        }
    }
    return ParseQuantity(written.isEmpty() ? field.toString() : written);
}

Currency amountOf(QStringView line)
{
    return amountOfField(line.left(8));
}

// Upper case of a short field; ASCII (nearly every unit) without the general case mapping.
QString upperOf(QStringView v)
{
    QString u = v.toString();
    for (QChar &c : u) {
        const char16_t x = c.unicode();
        if (x >= 0x80)
            return std::move(u).toUpper();
        if (x >= u'a' && x <= u'z')
            c = QChar(char16_t(x - 0x20));
    }
    return u;
}

bool isHeading(QStringView line)
{
    QStringView inner;
    return ImportSession::SectionText(line, inner);
}

// The unit field (one to three characters) in upper case with its unit ID, remembered per
// input: the same few units fill every recipe.
const ImportSession::UnitField &unitField(ImportSession &s, QStringView field)
{
    const quint64 key = quint64(field[0].unicode()) | quint64(field.size()) << 48
        | (field.size() > 1 ? quint64(field[1].unicode()) << 16 : 0)
        | (field.size() > 2 ? quint64(field[2].unicode()) << 32 : 0);
    auto hit = s.UnitFields.constFind(key);
    if (hit == s.UnitFields.cend()) {
        ImportSession::UnitField u;
        u.Upper = upperOf(field);
        u.ID = s.Lookup().FindUnit(field.toString()); // as written: "t" is not "T"
        u.USFactor = u.ID != 0 ? s.Lookup().UnitUSFactor(u.ID) : Currency(1);
        hit = s.UnitFields.insert(key, u);
    }
    return hit.value();
}

// Other programs write a three-letter unit name ("tsp", "cup") in columns 9-11, so the text
// starts right after it in column 12. Such a field counts only when the unit table knows it;
// in our own files (which put a blank after it) an unknown one stays in the text.
bool hasLongUnit(ImportSession &s, QStringView line)
{
    if (line.size() < 12)
        return false;
    const QStringView field = line.mid(8, 3);
    for (const QChar c : field)
        if (!c.isLetter())
            return false;
    return (s.OwnFormat && line[11] == u' ') || unitField(s, field).ID != 0;
}

// Width of the unit field of an ingredient line: 3 for a known three-letter unit, else 2.
qsizetype unitWidth(ImportSession &s, QStringView line)
{
    return col(line, 11) != u' ' && hasLongUnit(s, line) ? 3 : 2;
}

// A sentence whose words happen to leave columns 8 and 11 blank ("  Alles in den Topf"):
// words without any number where the amount stands and a word no unit is called where the unit
// stands. "etwas    Salz" or "ca. 2 EL Öl" are no sentences.
bool looksLikeSentence(ImportSession &s, QStringView line)
{
    const QStringView amount = BlankTrimmed(line.left(7));
    const QStringView unit = BlankTrimmed(line.mid(8, unitWidth(s, line)));
    if (amount.isEmpty() || unit.isEmpty() || hasFractionChar(amount))
        return false;
    for (const QChar c : amount)
        if (c.isDigit())
            return false;
    for (const QChar c : unit)
        if (!c.isLetter())
            return false;
    return unitField(s, unit).ID == 0;
}

// An amount field the amount reader takes whole: a sign, then digits, blanks, "/", "." and ","
// and the fraction characters, with at least one digit or fraction. "1-2" or "ca. 2" is text.
bool isWholeAmount(QStringView field)
{
    // A sign in front is part of the number, as the amount reader takes it.
    if (field.startsWith(u'-'))
        field = field.mid(1);
    bool number = false;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == 0xBD || u == 0xBC || u == 0xBE)
            number = true;
        else if (u != u' ' && u != u'/' && u != u'.' && u != u',')
            return false;
    }
    return number;
}

// Our own writer puts nothing but an amount into columns 1-7, right-aligned: a short text line
// such as "375F" or "180 °C." (which older versions did not mark) is no ingredient there.
bool ownAmountField(QStringView line)
{
    const QStringView amount = BlankTrimmed(line.left(7));
    return amount.isEmpty() || (col(line, 7) != u' ' && isWholeAmount(amount));
}

// A line of the ingredient layout: blanks in columns 8 and 11 (or a known three-letter unit
// in columns 9-11), and no year as its amount.
bool fitsColumns(ImportSession &s, QStringView line)
{
    if (ImportSession::IsMarkedText(line))
        return false;
    if (s.OwnFormat && !ownAmountField(line))
        return false;
    return col(line, 8) == u' ' && (col(line, 11) == u' ' || hasLongUnit(s, line)) && !isYear(line);
}

// An amount field that starts with a number other than 0; "0,5" (a decimal comma, as German
// programs write it) counts as much as "0.5".
bool startsWithAmount(QStringView amount)
{
    if (LeadingNumber(amount) != 0 || hasFractionChar(amount))
        return true;
    const qsizetype comma = indexIn(amount, u',');
    if (comma < 0)
        return false;
    QString pointed = amount.toString();
    pointed[comma] = u'.';
    return LeadingNumber(pointed) != 0;
}

// The first line of an ingredient section: it fits the columns, and an amount field
// that is empty or starts with a number other than 0.
bool looksLikeFirstIngredient(ImportSession &s, QStringView line)
{
    if (!fitsColumns(s, line))
        return false;
    QStringView amount = line.left(7);
    while (!amount.isEmpty() && amount.front() == u' ')
        amount = amount.mid(1);
    return amount.isEmpty() || startsWithAmount(amount);
}

void splitProcessing(QStringView text, QString &ingredient, QString &processing)
{
    const qsizetype semi = indexIn(text, u';');
    if (semi < 0) {
        ingredient = text.toString();
        processing.clear();
    } else {
        ingredient = rtrimmed(text.left(semi)).toString();
        QStringView rest = text.mid(semi + 1);
        while (!rest.isEmpty() && rest.front() == u' ')
            rest = rest.mid(1);
        processing = rest.toString();
    }
}

// A whole ingredient text: a line with nothing before its ";" is all name.
void splitIngredient(QStringView text, IngredientRecord &r)
{
    splitProcessing(text, r.Ingredient, r.Verarbeitung);
    if (r.Ingredient.isEmpty()) {
        r.Ingredient = r.Verarbeitung;
        r.Verarbeitung.clear();
    }
}

// A continuation line ("-fein gehackt") extends the record p: the ingredient text while it
// stays within its 64 characters, else the processing text (which a line with one extends)
// while that stays within its 64. A heading is extended only within its 64 characters; false
// when the line stands on its own.
bool continueLast(IngredientRecord &p, QStringView text)
{
    QStringView c = text.mid(1);
    if (c.startsWith(u'-'))
        c = c.mid(1);
    // "- gehackt": the blank after the dash is the layout's, the join gives one.
    while (!c.isEmpty() && c.front() == u' ')
        c = c.mid(1);
    // Each join grows the text once, not for the blank and the words apart.
    if (p.Verarbeitung.isEmpty() && p.Ingredient.size() + text.size() <= 64) {
        p.Ingredient.reserve(p.Ingredient.size() + 1 + c.size());
        p.Ingredient += u' ';
        p.Ingredient += c;
        if (c.contains(u';')) {
            const QString merged = p.Ingredient;
            splitProcessing(merged, p.Ingredient, p.Verarbeitung);
        }
        return true;
    }
    if (p.IsTrenner)
        return false;
    while (!c.isEmpty() && c.front() == u' ')
        c = c.mid(1);
    // "- ; fein gehackt": the ";" only parts the full name from the processing it starts.
    if (p.Verarbeitung.isEmpty() && c.startsWith(u';')) {
        c = c.mid(1);
        while (!c.isEmpty() && c.front() == u' ')
            c = c.mid(1);
    }
    // The processing column holds 64 characters: a line that would pass them stands on its
    // own, so the save has nothing to cut.
    const qsizetype joined
        = p.Verarbeitung.isEmpty() ? c.size() : p.Verarbeitung.size() + 1 + c.size();
    if (joined > 64)
        return false;
    if (!p.Verarbeitung.isEmpty()) {
        p.Verarbeitung.reserve(joined);
        p.Verarbeitung += u' ';
    }
    p.Verarbeitung += c;
    return true;
}

// A continuation line of our own writer: "- text" goes on after one blank, "-text" inside the
// word. The whole text (name; processing) is joined first and then parted at its ";", so it
// reads back as it was written, however long its name.
void continueOwn(IngredientRecord &p, QString &whole, QStringView text)
{
    QStringView c = text.mid(1);
    if (c.startsWith(u' ')) {
        while (!c.isEmpty() && c.front() == u' ')
            c = c.mid(1);
        whole += u' ';
    }
    whole += c;
    splitIngredient(whole, p);
}

// A line that belongs to the preparation before the ingredients (or instead of them).
void addLooseLine(ImportSession &s, QString text, bool goesOn)
{
    s.PreparationLines.append(std::move(text));
    s.PreparationGoesOn.append(goesOn);
}

// The same for a line as read: our writer's wrapped lines keep their marks' meaning.
void addLooseLine(ImportSession &s, QStringView raw)
{
    if (s.OwnFormat) {
        const OwnLineEnd end = ownLineEnd(raw);
        addLooseLine(s, ownLineText(raw, end).toString(), end != OwnLineEnd::Hard);
    } else {
        addLooseLine(s, BlankTrimmed(raw).toString(), false);
    }
}

// A two-column line: the left column ends by column 40, column 41 is blank and from column 42
// a second ingredient line follows, whose amount field holds nothing but an amount. A long
// single-column line (text running past column 40) has none.
bool hasRightColumn(ImportSession &s, QStringView line)
{
    if (line.size() <= 41 || !fitsColumns(s, line) || col(line, 41) != u' ')
        return false;
    const QStringView right = line.mid(41);
    if (col(right, 8) != u' ' || (col(right, 11) != u' ' && !hasLongUnit(s, right)))
        return false;
    for (const QChar c : right.left(7))
        if (!((c >= u'0' && c <= u'9') || c == u' ' || c == u'/' || c == u'.' || c == u','
                || c == u'-'))
            return false;
    return true;
}

// A block after the first ingredients that starts like an ingredient line (an amount, a known
// unit or none, a text) goes on with the ingredients rather than starting the preparation.
bool startsMoreIngredients(ImportSession &s, QStringView line)
{
    if (!fitsColumns(s, line) || BlankTrimmed(line.mid(11)).isEmpty())
        return false;
    const QStringView amount = BlankTrimmed(line.left(7));
    if (amount.isEmpty() || !startsWithAmount(amount))
        return false;
    const QStringView unit = BlankTrimmed(line.mid(8, unitWidth(s, line)));
    return unit.isEmpty() || unitField(s, unit).ID != 0;
}

// The lines a mail or a FidoNet message adds after its text: the signature separator "-- ",
// the tear line "--- program" and the origin line " * Origin: system (address)".
enum class TrailerLine { None, Signature, Tear, Origin };

TrailerLine trailerLine(QStringView line)
{
    const QStringView t = rtrimmed(line);
    // A mail in quoted-printable writes the separator's blank as "=20".
    if (t == QLatin1String("--") || t == QLatin1String("--=20"))
        return TrailerLine::Signature;
    if (t == QLatin1String("---") || t.startsWith(QLatin1String("--- ")))
        return TrailerLine::Tear;
    if (BlankTrimmed(t).startsWith(QLatin1String("* Origin:")))
        return TrailerLine::Origin;
    return TrailerLine::None;
}

// A recipe sent without its end line ends where the message's trailer starts: a signature, or
// a tear line that an origin line follows. The lines from there to the next recipe (or the end
// of the input) are read and passed over, as text between recipes is; true when CurLine
// starts such a trailer. Otherwise the lines read ahead are handed back.
bool skipMessageTrailer(ImportSession &s)
{
    const TrailerLine first = trailerLine(s.CurLine);
    if (first == TrailerLine::None)
        return false;
    const qint32 startLine = s.LineNumber();
    bool origin = first == TrailerLine::Origin;
    QStringList ahead;
    QString line;
    // A signature is a few lines; far more is no trailer.
    constexpr qsizetype limit = 200;
    for (;;) {
        s.ReadNextLine(line);
        if (s.AtEOF || ImportSession::IsStartLine(line))
            break;
        ahead.append(line);
        if (isEndLine(line) || ahead.size() > limit) {
            // The recipe goes on: the line was its text.
            s.PushBackLines(ahead);
            return false;
        }
        origin = origin || trailerLine(line) == TrailerLine::Origin;
    }
    if (first == TrailerLine::Tear && !origin) {
        if (!s.AtEOF)
            ahead.append(line);
        s.PushBackLines(ahead);
        s.AtEOF = false;
        return false;
    }
    s.Rec.Warnings.append(s.MessageAt(startLine,
        QStringLiteral("Rezept ohne Endzeile; Signatur der Nachricht nicht übernommen")));
    s.CurLine = line;
    return true;
}

// Other programs head the directions with a frame line ("MMMMM----- Zubereitung"): a heading
// that ends the ingredient list with text under it instead of ingredients is the directions'
// first line, not an empty ingredient group. Our own writer's headings stay as written.
void takeDirectionsHeading(ImportSession &s)
{
    QList<IngredientRecord> &lines = s.Rec.Ingredients;
    if (s.OwnFormat || s.AtEOF || lines.isEmpty() || !lines.back().IsTrenner
        || BlankTrimmed(lines.back().Ingredient).isEmpty() || isEndLine(s.CurLine)
        || ImportSession::IsStartLine(s.CurLine) || BlankTrimmed(s.CurLine).isEmpty())
        return;
    s.PushBackLines({s.CurLine});
    s.CurLine = lines.takeLast().Ingredient;
}

} // namespace

bool IsSourceHeading(QStringView heading, const QStringList &words)
{
    const QString h = upperOf(heading);
    for (const QString &w : words)
        if (!w.isEmpty() && h.contains(w))
            return true;
    return false;
}

bool ReadAmountText(QStringView text, Currency &amount)
{
    text = BlankTrimmed(text);
    amount = Currency();
    if (text.isEmpty())
        return true;
    if (!isWholeAmount(text))
        return false;
    // "100000000000000000000 1/2": more digits than any kitchen amount has is no amount; it
    // stays in the text as written.
    qsizetype digits = 0;
    for (const QChar c : text) {
        digits = c >= u'0' && c <= u'9' ? digits + 1 : 0;
        if (digits > kMaxAmountDigits)
            return false;
    }
    amount = amountOfField(text);
    return true;
}

double LeadingNumber(QStringView text)
{
    // Digits are gathered as a whole number and divided once, so "2.5" is exactly 2.5.
    double mantissa = 0;
    double divisor = 1;
    bool point = false;
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        if (c >= u'0' && c <= u'9') {
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            if (point)
                divisor *= 10;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return mantissa / divisor;
}

qint32 WholeNumber(double value)
{
    const double r = std::nearbyint(value); // the default rounding: halves to even
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        return 0;
    return static_cast<qint32>(r);
}

bool MealMasterReader::StartsHere(const QString &headerLine) const
{
    return ImportSession::IsMealMasterHeader(headerLine);
}

void MealMasterReader::Read(ImportSession &s, const RecipeSink &sink)
{
    s.ResetRecipe();
    const qint32 startLine = s.LineNumber();
    QString error;
    try {
        ReadHeaderLines(s);
        takeDirectionsHeading(s);
        ImportYield(s);
        ImportZubereitung(s);
    } catch (const std::exception &e) {
        error = s.MessageAt(
            QStringLiteral("Rezept übersprungen: %1").arg(QString::fromUtf8(e.what())));
    }
    if (s.AbortImport)
        return;
    // A recipe without end line ends at the next header, which is then not read past.
    if (!error.isEmpty() || s.LineNumber() == startLine || !ImportSession::IsStartLine(s.CurLine))
        s.FindHeader();
    if (!s.AtEOF && ImportSession::IsExtensionStart(s.CurLine)) {
        ImportMMX(s);
        if (!ImportSession::IsStartLine(s.CurLine) || ImportSession::IsExtensionStart(s.CurLine))
            s.FindHeader();
    }
    if (error.isEmpty() && BlankTrimmed(s.Rec.Title).isEmpty())
        error = s.MessageAt(s.Rec.SourceLine, QStringLiteral("Rezept ohne Titel übersprungen"));
    sink(s.Rec, error);
}

void MealMasterReader::ReadHeaderLines(ImportSession &s)
{
    while (!s.AtEOF && !s.AbortImport) {
        s.ReadNextLine(s.CurLine);
        if (ImportSession::IsMarkedText(s.CurLine)) {
            addLooseLine(s, QStringView(s.CurLine).mid(1));
            continue;
        }
        if (isEndLine(s.CurLine) || ImportSession::IsStartLine(s.CurLine))
            return;
        // A recipe without ingredients: its fingerprint line is read with the preparation.
        const QStringView trimmed = BlankTrimmed(s.CurLine);
        if (trimmed.startsWith(u':')
            && trimmed.startsWith(QLatin1String(":FINGERPRINT:"), Qt::CaseInsensitive))
            return;
        if (isHeading(s.CurLine)) {
            ImportZutaten(s);
            return;
        }
        if (BlankTrimmed(s.CurLine).isEmpty()) {
            // Paragraphs of text before the ingredients keep their breaks; as in the
            // preparation, a run of empty lines keeps two of them at most.
            const QStringList &loose = s.PreparationLines;
            const qsizetype n = loose.size();
            if (n > 0 && !(n >= 2 && loose[n - 1].isEmpty() && loose[n - 2].isEmpty()))
                addLooseLine(s, QString(), false);
            continue;
        }
        QString copy;
        QStringView c(s.CurLine);
        if (indexIn(c, 0xA0) >= 0) {
            copy = s.CurLine;
            copy.replace(QChar(0xA0), QChar(u' '));
            c = copy;
        }
        // Keys indented with a tab (files edited by hand) are keys too.
        while (!c.isEmpty() && (c.front() == u' ' || c.front() == u'\t'))
            c = c.mid(1);
        const qsizetype colon = indexIn(c, u':');
        const QStringView key = colon >= 0 ? c.left(colon) : c;
        // Case folding keeps the length, so only keys of the word's length can match; an ASCII
        // key is compared directly.
        const auto isKey = [&key](QLatin1String word) {
            if (key.size() != word.size())
                return false;
            for (qsizetype i = 0; i < key.size(); ++i) {
                const char16_t k = key[i].unicode();
                if (k >= 0x80)
                    return key.compare(word, Qt::CaseInsensitive) == 0;
                const char16_t up = k >= u'a' && k <= u'z' ? char16_t(k - 0x20) : k;
                if (up != word[i].unicode())
                    return false;
            }
            return true;
        };
        auto value = [&] {
            return SqlSafeText(blankAndTabTrimmed(colon >= 0 ? c.mid(colon + 1) : c).toString(), 1);
        };
        // German programs and hand-made German files name the keys in German.
        if (isKey(QLatin1String("TITLE")) || isKey(QLatin1String("TITEL"))) {
            QString title = value();
            if (title.size() >= 2 && title.startsWith(u'\'') && title.endsWith(u'\''))
                title = VbTrim(title.mid(1, title.size() - 2));
            s.Rec.Title = title;
        } else if (isKey(QLatin1String("YIELD")) || isKey(QLatin1String("SERVINGS"))
            || isKey(QLatin1String("MENGE")) || isKey(QLatin1String("PORTIONEN"))) {
            s.Rec.YieldText = value();
        } else if (isKey(QLatin1String("CATEGORIES")) || isKey(QLatin1String("KATEGORIEN"))) {
            s.ImportCategories();
        } else if (ImportZutaten(s)) {
            return;
        } else {
            // No key and no ingredient: the line belongs to the preparation, and the
            // ingredients may still follow.
            addLooseLine(s, s.CurLine);
        }
    }
    if (!s.AbortImport)
        ImportZutaten(s);
}

bool MealMasterReader::ImportZutaten(ImportSession &s)
{
    bool result = false;
    bool sourceMode = false;
    bool sourceGoesOn = false; // the last source line was one our writer wrapped
    ImportedRecipe &rec = s.Rec;
    const QStringList &sourceWords = s.Options().SourceWords;
    // The line read last stays in CurLine; the lines of a block are copied into one buffer and
    // handled as views of it, the right halves of two-column lines too.
    QString &line = s.CurLine;
    // Our writer's wrapped preparation lines end in blanks that mean something: its lines are
    // looked at without them but kept whole for the preparation reader.
    const bool keepEnds = s.OwnFormat;
    if (!keepEnds)
        rtrimInPlace(line);
    QString &blockText = s.BlockBuffer;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 32> spans;
    QVarLengthArray<QStringView, 32> block;
    QVarLengthArray<QStringView, 16> rightColumns;
    // The whole text of the last ingredient line of our own writer's file, as its
    // continuation lines extend it (null after a heading).
    QString ownText;
    for (;;) {
        // Gather one block of non-empty lines.
        blockText.truncate(0);
        spans.clear();
        for (;;) {
            if (isEndLine(line) || ImportSession::IsStartLine(line))
                break;
            // Our own writer writes no tabs of its own: a tab there is the text's.
            if (!keepEnds)
                expandTabs(line);
            const QStringView l = rtrimmed(line);
            if (spans.isEmpty() && !isHeading(l)) {
                if (rec.Ingredients.isEmpty() && rec.Source.isEmpty()) {
                    if (!looksLikeFirstIngredient(s, l))
                        return result;
                } else if (!rec.Source.isEmpty() || !startsMoreIngredients(s, l)) {
                    return result;
                }
            }
            // Copied without the general append's checks: the buffer is the session's own.
            const qsizetype at = blockText.size();
            spans.append({at, l.size()});
            if (!l.isEmpty()) {
                blockText.resize(at + l.size());
                std::memcpy(blockText.data() + at, l.data(), size_t(l.size()) * sizeof(QChar));
            }
            s.ReadNextLine(line);
            if (!keepEnds) {
                expandTabs(line);
                rtrimInPlace(line);
            }
            if (rtrimmed(line).isEmpty() || s.AtEOF)
                break;
        }
        if (spans.isEmpty())
            return result;
        result = true; // every line of the block is taken, off-layout ones to the preparation
        // Two-column lines: the right columns follow the left columns of their group. Meal-Master
        // lays out each group in two columns of its own and often writes the next heading (or a
        // source heading) without a blank line, so a heading ends the group: its right columns
        // belong above it, not under the next group or into the source.
        block.clear();
        rightColumns.clear();
        for (const auto &[start, size] : spans) {
            const QStringView l = QStringView(blockText).mid(start, size);
            if (hasRightColumn(s, l)) {
                block.append(rtrimmed(l.left(40)));
                rightColumns.append(rtrimmed(l.mid(41)));
                continue;
            }
            if (!rightColumns.isEmpty() && isHeading(l)) {
                block.append(rightColumns.constData(), rightColumns.size());
                rightColumns.clear();
            }
            block.append(l);
        }
        block.append(rightColumns.constData(), rightColumns.size());
        for (qsizetype i = 0; i < block.size(); ++i) {
            const QStringView l = block[i];
            // A two-column line with only a right column leaves nothing on the left.
            if (l.isEmpty())
                continue;
            QStringView heading;
            const bool isHeadingLine = ImportSession::SectionText(l, heading);
            // A source block ends only at the next frame line: its lines may look like
            // ingredients or "H" headings ("      H    Buch").
            const bool frameLine = isHeadingLine && !BlankTrimmed(l).startsWith(u'H');
            if (sourceMode && !frameLine) {
                QStringView t = BlankTrimmed(l);
                if (t.startsWith(u'-') && !t.startsWith(QLatin1String("--")))
                    t = t.mid(1);
                while (!t.isEmpty() && t.front() == u' ')
                    t = t.mid(1);
                if (sourceGoesOn) {
                    rec.Source += t;
                } else {
                    if (!rec.Source.isEmpty())
                        rec.Source += QLatin1String("\r\n");
                    QString source = VbTrim(rec.Source);
                    source += t;
                    rec.Source = source;
                }
                // Our writer marks a source line it wrapped as it marks the preparation's: a
                // no-break space at its end (after the blank the cut took) joins the next.
                sourceGoesOn = s.OwnFormat && rec.Source.endsWith(QChar(0x00A0));
                if (sourceGoesOn)
                    rec.Source.chop(1);
                continue;
            }
            sourceMode = false;
            if (isHeadingLine) {
                result = true;
                // The numbers first: the header is searched only for a heading that starts with
                // one.
                if (LeadingNumber(heading) != 0 && LeadingNumber(rec.YieldText) == 0
                    && s.HeaderText.contains(QLatin1String("B&S "), Qt::CaseInsensitive)) {
                    // Such headings carry the yield, not an ingredient group.
                    if (!rec.Ingredients.isEmpty())
                        rec.Ingredients.removeLast();
                    continue;
                }
                if (IsSourceHeading(heading, sourceWords)) {
                    sourceMode = true;
                    sourceGoesOn = false;
                    rec.Source.clear();
                    continue;
                }
                IngredientRecord r;
                r.IsTrenner = true;
                r.Ingredient = heading.toString();
                s.AddIngredientRecord(std::move(r));
                ownText = QString();
                continue;
            }
            // A line off the column layout moves alone to the preparation while headings or
            // ingredient lines follow in its block. Otherwise the preparation starts with it:
            // it and the lines after it are handed back, so its keyword lines are read too. So
            // does a sentence of directions written straight under the ingredients, which goes
            // on in a line of text ("  Alles in den Topf geben und" / "  mit Wasser bedecken.").
            const bool sentence = i + 1 < block.size() && !block[i + 1].isEmpty()
                && !isHeading(block[i + 1]) && !fitsColumns(s, block[i + 1])
                && looksLikeSentence(s, l);
            if (sentence || !fitsColumns(s, l)) {
                bool ingredientsFollow = false;
                for (qsizetype k = i + 1; k < block.size() && !ingredientsFollow; ++k)
                    ingredientsFollow
                        = !block[k].isEmpty() && (isHeading(block[k]) || fitsColumns(s, block[k]));
                if (ingredientsFollow) {
                    addLooseLine(s,
                        BlankTrimmed(ImportSession::IsMarkedText(l) ? l.mid(1) : l).toString(),
                        false);
                    continue;
                }
                QStringList rest;
                for (qsizetype k = i + 1; k < block.size(); ++k)
                    if (!block[k].isEmpty())
                        rest.append(block[k].toString());
                if (!s.AtEOF)
                    rest.append(line);
                s.CurLine = l.toString();
                s.PushBackLines(rest);
                s.AtEOF = false;
                return result;
            }
            const QStringView amountField = BlankTrimmed(l.left(8));
            const qsizetype width = unitWidth(s, l);
            const QStringView unitView = BlankTrimmed(l.mid(8, width));
            // An amount field that is no amount ("1-2", "ca. 2") stays in the text together
            // with the unit, as the cook wrote it, instead of a number that drops the rest.
            const bool wordsAsAmount = !amountField.isEmpty() && !isWholeAmount(amountField);
            const Currency amount = wordsAsAmount ? Currency() : amountOf(l);
            const ImportSession::UnitField *unit
                = unitView.isEmpty() || wordsAsAmount ? nullptr : &unitField(s, unitView);
            // An unknown unit stays part of the text, as a cook would read it.
            const bool unknownUnit = unit && unit->ID == 0;
            QString amountText;
            if (wordsAsAmount) {
                amountText = amountField.toString();
                for (const QStringView part : {unitView, BlankTrimmed(l.mid(8 + width))})
                    if (!part.isEmpty())
                        amountText += u' ' + part.toString();
            }
            const QStringView text = wordsAsAmount ? QStringView(amountText)
                                                   : BlankTrimmed(l.mid(unknownUnit ? 8 : 11));
            result = true;
            const qsizetype count = rec.Ingredients.size();
            // A continuation line joins the line before it, however many follow. Our writer
            // puts a continuation's dash in column 12; a dash further in starts a row.
            if (!wordsAsAmount && text.startsWith(u'-') && amount == Currency() && !unit
                && count > 0 && (!s.OwnFormat || col(l, 12) == u'-')) {
                IngredientRecord &last = rec.Ingredients[count - 1];
                if (s.OwnFormat && !ownText.isNull()) {
                    continueOwn(last, ownText, text);
                    ++last.FileLines;
                    continue;
                }
                if (continueLast(last, text)) {
                    ++last.FileLines;
                    continue;
                }
            }
            // A unit the format has no code for comes as its German name at the start of the
            // text ("1 Würfel Hefe"). Our writer marks a text that starts with such a word
            // without being a unit with a no-break space.
            QStringView body = text;
            qint32 wordUnit = 0;
            qsizetype wordLength = 0;
            if (!wordsAsAmount && !unit) {
                if (s.OwnFormat && body.startsWith(QChar(0xA0)))
                    body = body.mid(1);
                else
                    wordUnit = s.Lookup().FindUnitWord(body, wordLength, s.OwnFormat);
            }
            if (s.OwnFormat)
                ownText = body.mid(wordLength).toString();
            IngredientRecord &r = rec.Ingredients.emplaceBack();
            r.Menge = amount;
            if (wordUnit != 0) {
                r.EinheitPtr = wordUnit;
                r.EinheitTxt = rtrimmed(body.left(wordLength)).toString();
                body = body.mid(wordLength);
            } else if (unit && !unknownUnit) {
                r.EinheitPtr = unit->ID;
                r.EinheitTxt = unit->Upper;
                // Meal-Master files are American: "1 c" is a US cup, stored as the unit's
                // amount that shows as 1 c in US measures again.
                if (unit->USFactor != Currency(1) && unit->USFactor > Currency())
                    r.Menge = amount / unit->USFactor;
            }
            splitIngredient(body, r);
        }
        while (rtrimmed(line).isEmpty() && !s.AtEOF) {
            s.ReadNextLine(line);
            if (!keepEnds) {
                expandTabs(line);
                rtrimInPlace(line);
            }
        }
        if (s.AtEOF)
            return result;
    }
}

void MealMasterReader::ImportYield(ImportSession &s)
{
    ImportedRecipe &rec = s.Rec;
    const QString given = rec.YieldText.simplified();
    if (LeadingNumber(rec.YieldText) == 0)
        rec.YieldText = QStringLiteral("1");
    const qsizetype p = rec.YieldText.indexOf(u' ');
    const QStringView yield(rec.YieldText);
    rec.Yield = WholeNumber(LeadingNumber(p < 0 ? yield : yield.left(p)));
    QString u = p < 0 ? QString() : SqlSafeText(BlankTrimmed(yield.mid(p + 1)).toString(), 1);
    if (u.isEmpty())
        u = QStringLiteral("Servings");
    else if (u.size() == 12 && u.toUpper() == QLatin1String("KEINE ANGABE"))
        u = QStringLiteral("Rezept");
    rec.YieldUnitText = u;
    rec.YieldUnit = s.Lookup().FindOrAddYieldUnit(u);
    // The yield is a whole number and a unit: what the file says beyond that ("4-6 Portionen",
    // "2,5 kg", "ca. 4 Personen", "eine Springform") is named, not dropped unnoticed.
    const QString taken = QString::number(rec.Yield) + u' ' + u;
    const QString read = p < 0 ? QString::number(rec.Yield) : taken;
    // "0" is what a recipe without a yield line holds.
    if (!given.isEmpty() && given != QLatin1String("0")
        && given.compare(QLatin1String("keine Angabe"), Qt::CaseInsensitive) != 0
        && SqlSafeText(given, 1).simplified() != read.simplified())
        rec.Warnings.append(
            QStringLiteral("Mengenangabe \"%1\" als \"%2\" übernommen").arg(given, taken));
}

void MealMasterReader::ImportZubereitung(ImportSession &s)
{
    ImportedRecipe &rec = s.Rec;
    // Built in storage kept from recipe to recipe, then copied once at its final size.
    QString &buffer = s.TextBuffer;
    buffer.truncate(0);
    // The line before was one our writer wrapped: this one goes on without a line break.
    bool goesOn = false;
    while (!s.AtEOF) {
        if (ImportSession::IsMarkedText(s.CurLine)) {
            const QStringView raw = QStringView(s.CurLine).mid(1);
            const OwnLineEnd end = s.OwnFormat ? ownLineEnd(raw) : OwnLineEnd::Hard;
            if (!buffer.isEmpty() && !goesOn)
                buffer += u'\r';
            buffer += s.OwnFormat ? ownLineText(raw, end) : rtrimmed(raw);
            goesOn = end != OwnLineEnd::Hard;
            s.ReadNextLine(s.CurLine);
            continue;
        }
        if (isEndLine(s.CurLine) || ImportSession::IsStartLine(s.CurLine))
            break;
        if (!s.OwnFormat && !goesOn && skipMessageTrailer(s))
            break;
        // A heading inside the preparation (a frame line too) keeps its text as a line of it.
        QStringView section(s.CurLine);
        QStringView inner;
        if (ImportSession::SectionText(section, inner))
            section = inner;
        const OwnLineEnd end = s.OwnFormat ? ownLineEnd(s.CurLine) : OwnLineEnd::Hard;
        const QStringView line = end == OwnLineEnd::Hard && !goesOn ? BlankTrimmed(section)
                                                                    : ownLineText(s.CurLine, end);
        if (line.startsWith(u':') && !goesOn) {
            const qsizetype second = line.indexOf(u':', 1);
            if (second > 0) {
                const QString key = VbTrim(line.mid(1, second - 1).toString()).toUpper();
                const QString value = VbTrim(line.mid(second + 1).toString());
                if (key == QLatin1String("FINGERPRINT")) {
                    QString rest = value;
                    bool ok1 = false, ok2 = false;
                    const qint32 fp1
                        = VbTrim(GetToken(rest, QStringLiteral(","), true).toString()).toInt(&ok1);
                    // ":Fingerprint: 1001,2002,Tellaron": the program's name follows.
                    const qint32 fp2
                        = VbTrim(GetToken(rest, QStringLiteral(","), true).toString()).toInt(&ok2);
                    if (ok1 && ok2) {
                        rec.Fingerprint1 = fp1;
                        rec.Fingerprint2 = fp2;
                    } else {
                        rec.Warnings.append(s.MessageAt(
                            QStringLiteral("Fingerabdruck \"%1\" nicht lesbar, verworfen")
                                .arg(value)));
                    }
                    s.ReadNextLine(s.CurLine);
                    continue;
                }
                if (key == QLatin1String("NOTIZEN")) {
                    if (!rec.Notes.isEmpty())
                        rec.Notes += QLatin1String("\r\n");
                    rec.Notes += value;
                    s.ReadNextLine(s.CurLine);
                    continue;
                }
            }
        }
        if (!buffer.isEmpty() && !goesOn)
            buffer += u'\r';
        buffer += line;
        goesOn = end != OwnLineEnd::Hard;
        const QStringView built(buffer);
        const qsizetype len = built.size();
        if (len >= 3 && built[len - 1] == u'\r' && built[len - 2] == u'\r'
            && built[len - 3] == u'\r')
            buffer.chop(1);
        s.ReadNextLine(s.CurLine);
    }
    // The empty line before the end line parts the text from it; it is no text of its own.
    while (buffer.endsWith(u'\r'))
        buffer.chop(1);
    // The lines of the body no other section took come first, in their order.
    QStringList &loose = s.PreparationLines;
    while (!loose.isEmpty() && loose.back().isEmpty()) {
        loose.removeLast();
        if (s.PreparationGoesOn.size() > loose.size())
            s.PreparationGoesOn.removeLast();
    }
    if (!loose.isEmpty()) {
        QString text = joinPreparationLines(loose, s.PreparationGoesOn);
        if (!buffer.isEmpty())
            text += QLatin1String("\r\r") + buffer;
        rec.Preparation = text;
        return;
    }
    rec.Preparation
        = buffer.isEmpty() ? QStringLiteral(" ") : QString(buffer.constData(), buffer.size());
}

void MealMasterReader::ImportMMX(ImportSession &s)
{
    ImportedRecipe &rec = s.Rec;
    bool blsMode = false;
    bool notesMode = false;
    qsizetype n = 0;
    QString notes;
    // The writer gives every ingredient line it writes one item, continuation lines too, and
    // headings none: item n belongs to the ingredient that line n of the list is part of.
    QList<qsizetype> lineOwner;
    for (qsizetype i = 0; i < rec.Ingredients.size(); ++i)
        if (!rec.Ingredients[i].IsTrenner)
            for (qint32 k = 0; k < rec.Ingredients[i].FileLines; ++k)
                lineOwner.append(i);
    auto takeItems = [&](QString v) {
        // A value that ends with "," ends with an empty item: the writer wraps the list at a
        // comma it leaves out, so the next line's items come after that one.
        const bool endsEmpty = v.endsWith(u',');
        while (!v.isEmpty()) {
            // Codes stay text: "007" is "007".
            const QString item = VbTrim(GetToken(v, QStringLiteral(","), true).toString());
            ++n;
            if (item.isEmpty())
                continue;
            try {
                const qint32 food = s.Lookup().FindFood(item);
                if (food != 0 && n <= lineOwner.size())
                    rec.Ingredients[lineOwner[n - 1]].BLSid = QString::number(food);
            } catch (const std::exception &e) {
                rec.Warnings.append(s.MessageAt(QStringLiteral("Lebensmittel \"%1\": %2")
                                                    .arg(item, QString::fromUtf8(e.what()))));
            }
        }
        if (endsEmpty)
            ++n;
    };
    // A notes line our writer wrapped goes on in the next without a line break.
    bool noteGoesOn = false;
    OwnLineEnd end = OwnLineEnd::Hard;
    QString raw; // the value as the line holds it, for our writer's wrap marks
    // Our writer writes an empty line of the notes as an empty line of the block: such lines
    // between two notes lines are the notes' own.
    qsizetype emptyNoteLines = 0;
    auto addNote = [&](const QString &v) {
        if (!notes.isEmpty() && !noteGoesOn)
            notes += QLatin1String("\r\n");
        for (; emptyNoteLines > 0 && !notes.isEmpty(); --emptyNoteLines)
            notes += QLatin1String("\r\n");
        emptyNoteLines = 0;
        notes += end == OwnLineEnd::Hard ? v : ownLineText(raw, end).toString();
        noteGoesOn = end != OwnLineEnd::Hard;
    };
    for (;;) {
        s.ReadNextLine(s.CurLine);
        if (s.AtEOF)
            break;
        // A block without end line ends at the next recipe.
        if (ImportSession::IsStartLine(s.CurLine))
            break;
        const QString k = VbTrim(s.CurLine.left(13).toUpper());
        if (k == QLatin1String("EEEEE"))
            break;
        QString v;
        if (k.isEmpty()) {
            raw = s.CurLine;
        } else {
            const qsizetype p = s.CurLine.indexOf(k, 0, Qt::CaseInsensitive);
            raw = s.CurLine.mid(p < 0 ? 0 : p + k.size());
        }
        v = VbTrim(raw);
        end = s.OwnFormat ? ownLineEnd(raw) : OwnLineEnd::Hard;
        if (v.isEmpty()) {
            if (notesMode && s.OwnFormat)
                ++emptyNoteLines;
            continue;
        }
        if (k == QLatin1String("ORIGIN:")) {
            try {
                s.FindOrAddCategory(v, true);
            } catch (const std::exception &e) {
                rec.Warnings.append(s.MessageAt(
                    QStringLiteral("Herkunft \"%1\": %2").arg(v, QString::fromUtf8(e.what()))));
            }
        } else if (k == QLatin1String("BLS:")) {
            notesMode = false;
            n = 0;
            blsMode = true;
            takeItems(v);
        } else if (k == QLatin1String("NOTICES:")) {
            blsMode = false;
            notesMode = true;
            notes.clear();
            addNote(v);
        } else if (blsMode) {
            takeItems(v);
        } else if (notesMode) {
            addNote(v);
        }
    }
    if (!notes.isEmpty())
        rec.Notes = notes;
}
