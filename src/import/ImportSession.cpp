#include "import/ImportSession.h"

#include "categories/ClCategory.h"
#include "common/AppContext.h"
#include "common/OwnFileMark.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "import/CookMLReader.h"
#include "import/MealMasterReader.h"
#include "import/RecipeTextInput.h"
#include "import/RezkonvReader.h"
#include "platform/clock/Clock.h"

#include <QStringTokenizer>
#include <cstring>
#include <exception>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Clears the program-wide OEM export flag for the life of the object.
class ExportFlagOff {
public:
    ExportFlagOff()
        : m_saved(appContext().ExportCodePageFlag)
    {
        appContext().ExportCodePageFlag = 0;
    }
    ~ExportFlagOff() { appContext().ExportCodePageFlag = m_saved; }
    ExportFlagOff(const ExportFlagOff &) = delete;
    ExportFlagOff &operator=(const ExportFlagOff &) = delete;

private:
    quint8 m_saved;
};

} // namespace

namespace {
// Whether both forms of the text are the text itself: plain ASCII without "=" (a mail escape
// starts with it) and without any digraph that may become an umlaut. Most titles are.
bool formsAreTheText(const QString &text)
{
    const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80 || c == u'=')
            return false;
        const char16_t next = i + 1 < n ? p[i + 1] : u'\0';
        switch (c) {
        case u'u':
        case u'o':
        case u'a':
            if (next == u'e')
                return false;
            break;
        case u'U':
        case u'O':
        case u'A':
            if (next == u'e' || next == u'E')
                return false;
            break;
        case u's':
            if (next == u's')
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}
} // namespace

void UmlautAndDigraphForms(const QString &text, QString &umlauts, QString &digraphs)
{
    if (formsAreTheText(text)) {
        umlauts = text;
        digraphs = text;
        return;
    }
    ExportFlagOff flagOff;
    // Both forms start from the text with its escapes decoded, done once.
    const QString decoded = DecodeCharEscapes(text, 0);
    umlauts = DecodedDigraphsToUmlauts(decoded, 0);
    digraphs = UmlautsToDigraphs(decoded, 1, false);
}

ImportMenuHooks &importMenuHooks()
{
    static ImportMenuHooks hooks;
    return hooks;
}

ImportSession::ImportSession(ImportLookup &lookup, ImportOptions options)
    : CookMLMenuHook(importMenuHooks().readMenu)
    , CookMLMenusAfterTransfer(importMenuHooks().storeKeptMenus)
    , m_lookup(&lookup)
    , m_options(std::move(options))
{
    if (m_options.SourceWords.isEmpty())
        m_options.SourceWords = appContext().ImportSourceWords;
    if (m_options.SourceWords.isEmpty())
        m_options.SourceWords = {QStringLiteral("SOURCE"), QStringLiteral("QUELLE"),
            QStringLiteral("ERFASST"), QStringLiteral("ERFAßT")};
    m_readers.push_back(std::make_unique<MealMasterReader>());
    m_readers.push_back(std::make_unique<CookMLReader>());
    m_readers.push_back(std::make_unique<RezkonvReader>());
}

ImportSession::~ImportSession() = default;

void ImportSession::BeginRun()
{
    CurPage = 3;
    ImportDate = Clock::Now();
    StoredByRun.clear();
    CatCache.clear();
    m_catIndex.clear();
    m_cutCategories.clear();
    for (const CatCacheEntry &e : m_lookup->LoadCategories()) {
        CatCache.append(e);
        indexCategory(CatCache.size() - 1);
    }
}

void ImportSession::ReadStream(
    const QByteArray &bytes, const QString &fileName, const RecipeSink &sink)
{
    RecipeTextInput input(bytes, fileName, m_options.BinaryMode, m_options.OemCodePage);
    readInput(input, sink);
}

void ImportSession::ReadStream(QIODevice &device, const QString &fileName, const RecipeSink &sink)
{
    RecipeTextInput input(device, fileName, m_options.BinaryMode, m_options.OemCodePage);
    readInput(input, sink);
}

void ImportSession::readInput(RecipeTextInput &input, const RecipeSink &sink)
{
    m_input = &input;
    m_recipeStarts = 0;
    OwnFormat = false;
    InputBroken = false;
    m_oemLines = false;
    m_quotedPrintableMail = false;
    MenusStored = 0;
    m_fileReport.clear();
    m_pending.clear();
    UnitFields.clear();
    RawLines = false;
    AtEOF = false;
    CurLine.clear();
    struct Reset {
        RecipeTextInput *&p;
        ~Reset() { p = nullptr; }
    } reset {m_input};

    FindHeader();
    while (!AtEOF && !AbortImport) {
        RecipeReader *reader = nullptr;
        for (const auto &r : m_readers)
            if (r->StartsHere(CurLine)) {
                reader = r.get();
                break;
            }
        if (!reader) {
            // An extension block with no recipe before it, or a header line the readers do not
            // take: passed over, and the next header is sought.
            ReportFile(MessageAt(IsExtensionStart(CurLine)
                    ? QStringLiteral("Zusatzblock ohne Rezept übersprungen")
                    : QStringLiteral("Kopfzeile nicht lesbar, übersprungen")));
            FindHeader();
            continue;
        }
        ++m_recipeStarts;
        takeWriterOf(CurLine);
        reader->Read(*this, sink);
    }
}

void ImportSession::takeWriterOf(const QString &header)
{
    if (!IsMealMasterHeader(header))
        return; // a CookML document reads its bytes itself; an extension block stays with
                // the recipe before it
    const OwnFileCodePage own = OwnHeaderCodePage(header);
    OwnFormat = own != OwnFileCodePage::NotOurs;
    m_oemLines = false;
    const RecipeTextInput::Encoding file = m_input->FileEncoding();
    // A file that is valid UTF-8 was saved so after it was written; it reads as UTF-8.
    if (file == RecipeTextInput::Encoding::Utf8) {
        m_input->UseEncoding(file);
        return;
    }
    switch (own) {
    case OwnFileCodePage::NotOurs:
        m_input->UseEncoding(m_input->RecipeEncoding(Options().OemCodePage));
        break;
    case OwnFileCodePage::Ansi:
        m_input->UseEncoding(RecipeTextInput::Encoding::Ansi);
        break;
    case OwnFileCodePage::Oem850:
        m_input->UseEncoding(RecipeTextInput::Encoding::Oem850, true);
        break;
    case OwnFileCodePage::Oem437:
        m_input->UseEncoding(RecipeTextInput::Encoding::Oem437, true);
        break;
    case OwnFileCodePage::Unnamed:
        // Written before the header named the code page: ANSI, or the DOS code page when the
        // export's option said so, which only lines with German letters show.
        m_input->UseEncoding(RecipeTextInput::Encoding::Ansi);
        m_oemLines = true;
        break;
    }
}

void ImportSession::ResetRecipe()
{
    // The lists' storage is kept for the next recipe (a list the sink still shares is left to
    // it), which saves two allocations per recipe.
    QList<IngredientRecord> ingredients = std::move(Rec.Ingredients);
    QList<ImportCategory> cats = std::move(Rec.Cats);
    Rec = ImportedRecipe {};
    ingredients.clear();
    cats.clear();
    Rec.Ingredients = std::move(ingredients);
    Rec.Cats = std::move(cats);
    if (Rec.Ingredients.capacity() < 16)
        Rec.Ingredients.reserve(16);
    Rec.ImportDate = ImportDate;
    Rec.SourceLine = LineNumber();
    PreparationLines.clear();
    PreparationGoesOn.clear();
}

void ImportSession::AddIngredientRecord(const IngredientRecord &record)
{
    Rec.Ingredients.append(record);
}

void ImportSession::AddIngredientRecord(IngredientRecord &&record)
{
    Rec.Ingredients.append(std::move(record));
}

qint32 ImportSession::LineNumber() const
{
    return m_input ? m_input->LineNumber() : 0;
}

QString ImportSession::InputName() const
{
    return m_input ? m_input->FileName() : QString();
}

QString ImportSession::RawLine() const
{
    return m_input ? m_input->LastRawLine() : QString();
}

bool ImportSession::InputHasInvalidUtf8() const
{
    return m_input && m_input->HasInvalidUtf8();
}

bool ImportSession::InputHoldsAhead(QLatin1String text) const
{
    for (const QString &line : m_pending)
        if (line.contains(text, Qt::CaseInsensitive))
            return true;
    return m_input && m_input->HoldsAhead(text);
}

QString ImportSession::InputXmlEncoding() const
{
    return m_input ? m_input->XmlEncoding() : QString();
}

QString ImportSession::MessageAt(const QString &text) const
{
    return MessageAt(LineNumber(), text);
}

QString ImportSession::MessageAt(qint32 line, const QString &text) const
{
    return MessageAt(InputName(), line, text);
}

QString ImportSession::MessageAt(const QString &input, qint32 line, const QString &text)
{
    return QStringLiteral("%1, Zeile %2: %3").arg(input).arg(line).arg(text);
}

QString ImportSession::XRegenerateUmlaute(const QString &text) const
{
    if (!m_options.Umlaute)
        return text;
    return DigraphsToUmlauts(text, 1, m_options.UmlauteSS ? 1 : 0);
}

void ImportSession::PushBackLines(const QStringList &lines)
{
    m_pending = lines + m_pending;
}

QString ImportSession::ReadNextLine()
{
    QString line;
    ReadNextLine(line);
    return line;
}

namespace {

// A quoted-printable soft line break: a long line (the encoding wraps at 76 characters) that
// ends in a single "=". A row of "=" is no such line.
bool isSoftLineBreak(QStringView line)
{
    return line.size() >= 60 && line.size() <= 76 && line.back() == u'='
        && line[line.size() - 2] != u'=';
}

bool isTransferEncodingHeader(QStringView line)
{
    return line.size() > 26 && (line[0] == u'C' || line[0] == u'c')
        && line.startsWith(QLatin1String("Content-Transfer-Encoding:"), Qt::CaseInsensitive);
}

} // namespace

void ImportSession::ReadNextLine(QString &line)
{
    AtEOF = false;
    if (!m_pending.isEmpty()) {
        line = m_pending.takeFirst();
        return;
    }
    if (!m_input || m_input->AtEnd()) {
        AtEOF = true;
        line = QString();
        return;
    }
    m_input->NextLine(line, RawLines);
    if (!RawLines) {
        const bool plain = m_input->LastLinePlain();
        if (!plain && m_quotedPrintableMail) {
            // Quoted-printable wraps a line longer than 76 characters with "=" at its end; each
            // piece of a line wrapped twice or more ends so. Only a mail that says it is in
            // quoted-printable is: elsewhere such a line is text that ends in "=".
            QString next;
            bool soft = isSoftLineBreak(line);
            while (soft && !m_input->AtEnd()) {
                line.chop(1);
                m_input->NextLine(next, false);
                soft = isSoftLineBreak(next);
                line += next;
            }
        } else if (plain && isTransferEncodingHeader(line)) {
            m_quotedPrintableMail
                = line.contains(QLatin1String("quoted-printable"), Qt::CaseInsensitive);
        }
        // The input decoded the line by the file's code page; only mail escapes ("=E4") and
        // the umlaut options remain.
        if (m_oemLines && LooksLikeOemText(line))
            line = codepage::oemViewToText(line);
        // Our writer writes no escapes: "=E4" in its recipe is text as typed, unless a
        // quoted-printable mail carries the file.
        if (!plain && (!OwnFormat || m_quotedPrintableMail)) {
            // A newer mail's UTF-8 letters come as two escapes ("=C3=A4"); the rest are
            // Latin-1.
            line = DecodeMailEscapes(DecodeUtf8MailEscapes(line));
        }
        if (m_options.NoUmlaute)
            line = UmlautsToDigraphs(line, 1, false);
        if (m_options.Umlaute)
            line = XRegenerateUmlaute(line);
    }
}

namespace {

// Five times the character at the start of v.
bool startsWithFive(QStringView v, char16_t c)
{
    if (v.size() < 5)
        return false;
    for (int i = 0; i < 5; ++i)
        if (v[i].unicode() != c)
            return false;
    return true;
}

// "MEAL-MASTER" in any case. ASCII letters are compared directly, the places of an "M" sought
// eight characters a step; only a line holding other characters (some fold to ASCII letters)
// needs the general case-insensitive search.
bool containsMealMaster(QStringView v)
{
    static constexpr char16_t word[] = u"MEAL-MASTER";
    constexpr qsizetype n = 11;
    const char16_t *p = v.utf16();
    const qsizetype size = v.size();
    const auto wordAt = [&](qsizetype i) {
        if (i + n > size)
            return false;
        for (qsizetype k = 1; k < n; ++k) {
            const char16_t d = p[i + k];
            const char16_t up = d >= u'a' && d <= u'z' ? char16_t(d - 0x20) : d;
            if (up != word[k])
                return false;
        }
        return true;
    };
    bool ascii = true;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lowerM = _mm_set1_epi16(u'm');
    const __m128i caseBit = _mm_set1_epi16(0x20);
    const __m128i highBits = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(w, highBits), zero)) != 0xFFFF)
            ascii = false;
        // Two mask bits per character: the lower one of each pair marks an "M" or "m".
        unsigned ms = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(w, caseBit), lowerM)))
            & 0x5555U;
        for (; ms != 0; ms &= ms - 1)
            if (wordAt(i + __builtin_ctz(ms) / 2))
                return true;
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80) {
            ascii = false;
            continue;
        }
        if ((c & ~0x20) == u'M' && wordAt(i))
            return true;
    }
    return !ascii && v.contains(QLatin1String("MEAL-MASTER"), Qt::CaseInsensitive);
}

} // namespace

bool ImportSession::IsMealMasterHeader(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    const QStringView rest = QStringView(line).mid(i);
    return (startsWithFive(rest, u'-') || startsWithFive(rest, u'M')) && containsMealMaster(rest);
}

bool ImportSession::IsCookMLStart(const QString &line)
{
    if (!line.contains(u'<'))
        return false;
    const qsizetype p
        = line.indexOf(QLatin1String("<?xml-stylesheet href="), 0, Qt::CaseInsensitive);
    if (p >= 0 && line.indexOf(QLatin1String("\"cookml.xsl\""), p, Qt::CaseInsensitive) > p)
        return true;
    return HoldsCookMLRoot(line);
}

bool ImportSession::HoldsCookMLRoot(const QString &line)
{
    const QLatin1String root("<cookml");
    for (qsizetype p = line.indexOf(root, 0, Qt::CaseInsensitive); p >= 0;
         p = line.indexOf(root, p + 1, Qt::CaseInsensitive)) {
        const qsizetype after = p + root.size();
        if (after == line.size())
            return true;
        const QChar c = line.at(after);
        if (c == u' ' || c == u'\t' || c == u'>' || c == u'/' || c == u'\r')
            return true;
    }
    return false;
}

bool ImportSession::IsExtensionStart(const QString &line)
{
    // "EEEEE-----" in any case; most lines have no dash, so the dash is sought first.
    const QStringView v(line);
    for (qsizetype p = v.indexOf(u'-', 5); p >= 5 && p + 5 <= v.size(); p = v.indexOf(u'-', p)) {
        // No other character folds to "e", so the letters are compared directly.
        qsizetype e = 0;
        while (e < 5 && (v[p - 5 + e].unicode() | 0x20) == u'e')
            ++e;
        if (e == 5 && startsWithFive(v.mid(p), u'-'))
            return true;
        // Inside this run of dashes no other dash follows an "e".
        while (p < v.size() && v[p] == u'-')
            ++p;
    }
    return false;
}

namespace {

// Whether v holds "-" or "<": eight (or four) characters at a time, inline, as it runs on
// every line.
bool hasDashOrTag(QStringView v)
{
    constexpr quint64 ones = 0x0001000100010001ULL;
    constexpr quint64 highs = 0x8000800080008000ULL;
    const char16_t *p = v.utf16();
    const qsizetype n = v.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i dash = _mm_set1_epi16(u'-');
    const __m128i tag = _mm_set1_epi16(u'<');
    for (; i + 8 <= n; i += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(w, dash), _mm_cmpeq_epi16(w, tag))) != 0)
            return true;
    }
#endif
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        const quint64 x = word ^ (ones * u'-');
        const quint64 y = word ^ (ones * u'<');
        if (((x - ones) & ~x & highs) || ((y - ones) & ~y & highs))
            return true;
    }
    for (; i < n; ++i)
        if (p[i] == u'-' || p[i] == u'<')
            return true;
    return false;
}

} // namespace

bool ImportSession::IsStartLine(const QString &line)
{
    // Every start line holds "-" (a header's dashes or MEAL-MASTER, "EEEEE-----", the CookML
    // "<?xml-stylesheet") or "<" (a CookML root); most lines have neither, so one scan settles
    // them.
    if (!line.isEmpty() && line[0] == u'=' && IsRezkonvHeader(line))
        return true;
    if (!hasDashOrTag(line) || IsMarkedText(line))
        return false;
    return IsMealMasterHeader(line) || IsCookMLStart(line) || IsExtensionStart(line);
}

void ImportSession::FindHeader()
{
    if (AtEOF)
        return;
    do
        ReadNextLine(CurLine);
    while (!AtEOF && !IsStartLine(CurLine));
    if (AtEOF)
        return;
    if (m_options.NoUmlaute)
        CurLine = UmlautsToDigraphs(CurLine, 1, false);
    const QStringView line(CurLine);
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u'-' || line[i] == u'M' || line[i] == u' '))
        ++i;
    // Copied into the storage the text had, when nothing else holds it.
    HeaderText.truncate(0);
    HeaderText += line.mid(i);
}

bool ImportSession::IsSectionLine(QString &line)
{
    QStringView inner;
    if (!SectionText(line, inner))
        return false;
    line = inner.toString();
    return true;
}

bool ImportSession::SectionText(QStringView l, QStringView &inner)
{
    qsizetype first = 0;
    while (first < l.size() && l[first] == u' ')
        ++first;
    if (first == l.size())
        return false;
    // Frames start with "M" or "-" after their blanks; any other line can only be an "H" one.
    // A long heading may have fewer than five dashes after its "MMMMM" (writers centre it in
    // 70 columns), so one dash is enough there.
    const bool frameStart = l[first] == u'M' || l[first] == u'-';
    const QStringView t = frameStart ? BlankTrimmed(l) : QStringView();
    const bool frame = frameStart
        && ((startsWithFive(t, u'M') && t.size() > 5 && t[5] == u'-')
            || ((startsWithFive(l, u'M') || startsWithFive(l, u'-')) && containsMealMaster(t))
            || (t.size() >= 13 && startsWithFive(t, u'-') && startsWithFive(t.right(5), u'-')));
    if (frame) {
        QStringView s = t.mid(5);
        while (!s.isEmpty() && s.front() == u'-')
            s = s.mid(1);
        s = BlankTrimmed(s);
        while (!s.isEmpty() && s.back() == u'-')
            s.chop(1);
        inner = BlankTrimmed(s);
        return true;
    }
    if (l.size() < 40 && l.size() > 11 && l[6] == u'H'
        && l.startsWith(QLatin1String("      H    "))) {
        inner = BlankTrimmed(l.mid(11));
        return true;
    }
    return false;
}

void ImportSession::ImportCategories()
{
    const qsizetype colon = CurLine.indexOf(u':');
    // The list text goes into storage kept between recipes: most lines are found in the cache.
    m_catText.truncate(0);
    m_catText += colon >= 0 ? QStringView(CurLine).mid(colon + 1) : QStringView(CurLine);
    const QString &text = m_catText;
    // Most files repeat a few category lines. A line whose categories were all known is
    // remembered with what they resolved to, until the cache gains a category.
    if (m_catLinesFor != CatCache.size() || m_catLines.size() > 10000) {
        m_catLines.clear();
        m_catLinesFor = CatCache.size();
        m_catLineHits = m_catLineMisses = 0;
    }
    if (const auto known = m_catLines.constFind(text); known != m_catLines.cend()) {
        ++m_catLineHits;
        for (const auto &[token, pos] : known.value()) {
            if (pos < 0) {
                Rec.IsTemplate = true;
            } else {
                ++CatKnownAnzahl;
                attachCategory(pos, token);
            }
        }
        CurLine.truncate(0); // keeps its storage for the next line
        return;
    }
    // A file whose category lines hardly repeat (each recipe its own mix) is not remembered
    // line by line: that would cost more than it saves.
    ++m_catLineMisses;
    const bool worthIt = m_catLineMisses < 2000 || m_catLineHits * 4 >= m_catLineMisses;
    QList<std::pair<QString, qsizetype>> resolved;
    bool allKnown = true;
    const QString list = SqlSafeText(text, 1);
    // The list holds no double quote any more, so its tokens are plain: split at the commas.
    // Tokens stay text: a category "007" is "007", not 7.
    for (const QStringView part : QStringTokenizer(list, u',')) {
        const QStringView trimmed = BlankTrimmed(part);
        if (trimmed.isEmpty())
            continue;
        const QString token = trimmed.toString();
        // Case folding keeps these words' length, so only tokens of their length can match.
        if ((token.size() == 7 && token.compare(QLatin1String("VORLAGE"), Qt::CaseInsensitive) == 0)
            || (token.size() == 8
                && token.compare(QLatin1String("TEMPLATE"), Qt::CaseInsensitive) == 0)) {
            Rec.IsTemplate = true;
            if (worthIt)
                resolved.append({token, -1});
            continue;
        }
        const NameForms &forms = nameForms(token);
        const qsizetype pos = knownCategory(forms);
        allKnown = allKnown && pos >= 0;
        if (worthIt)
            resolved.append({token, pos});
        if (pos >= 0) {
            // As FindOrAddCategory takes a known category, without looking it up again.
            ++CatKnownAnzahl;
            noteCutCategory(token, forms.digraphs);
            attachCategory(pos, token);
        } else {
            FindOrAddCategory(token, false);
        }
    }
    if (allKnown && worthIt && m_catLinesFor == CatCache.size())
        m_catLines.insert(text, resolved);
    CurLine.truncate(0);
}

void ImportSession::indexCategory(qsizetype position)
{
    const CatCacheEntry &e = CatCache[position];
    if (!m_catIndex.contains(e.Name))
        m_catIndex.insert(e.Name, position);
}

qsizetype ImportSession::findCategory(const QString &name, const QString &upperName) const
{
    // The name as given, and as it is stored (cleaned and shortened), so a category created
    // from a long name is found again by that name.
    const auto hit = m_catIndex.constFind(upperName);
    if (hit != m_catIndex.cend())
        return hit.value();
    const auto stored = m_catIndex.constFind(NormalizeCategoryName(name).toUpper());
    return stored != m_catIndex.cend() ? stored.value() : -1;
}

const ImportSession::NameForms &ImportSession::nameForms(const QString &name)
{
    // The spellings of a name are remembered: the same categories come back in every recipe.
    auto forms = m_nameForms.constFind(name);
    if (forms == m_nameForms.cend()) {
        if (m_nameForms.size() > 10000)
            m_nameForms.clear();
        NameForms f;
        UmlautAndDigraphForms(name, f.umlauts, f.digraphs);
        f.umlautsUpper = f.umlauts.toUpper();
        f.digraphsUpper = f.digraphs.toUpper();
        forms = m_nameForms.insert(name, f);
    }
    return forms.value();
}

qsizetype ImportSession::knownCategory(const NameForms &forms) const
{
    const qsizetype pos = findCategory(forms.digraphs, forms.digraphsUpper);
    return pos >= 0 ? pos : findCategory(forms.umlauts, forms.umlautsUpper);
}

void ImportSession::FindOrAddCategory(const QString &name, bool asOrigin)
{
    const NameForms &forms = nameForms(name);
    const QString digraphs = forms.digraphs;
    noteCutCategory(name, digraphs);
    qsizetype pos = knownCategory(forms);
    if (pos >= 0) {
        if (asOrigin) {
            if (CatCache[pos].IsCountry) {
                attachOrigin(pos);
                return;
            }
            Rec.Warnings.append(QStringLiteral("Herkunft \"%1\" ist kein Land, als Kategorie "
                                               "übernommen")
                                    .arg(name));
        } else {
            ++CatKnownAnzahl;
        }
    } else {
        const CatCacheEntry added = m_lookup->AddCategory(digraphs, asOrigin);
        if (added.ID == 0)
            return;
        CatCache.append(added);
        pos = CatCache.size() - 1;
        indexCategory(pos);
        ++CatNewAnzahl;
        if (asOrigin && added.IsCountry) {
            attachOrigin(pos);
            return;
        }
    }
    attachCategory(pos, name);
}

void ImportSession::noteCutCategory(const QString &name, const QString &stored)
{
    if (stored.size() <= kCategoryNameMax || !CategoryNameCut(stored)
        || m_cutCategories.contains(name))
        return;
    m_cutCategories.insert(name);
    Rec.Warnings.append(
        QStringLiteral("Kategorie auf %1 Zeichen gekürzt: \"%2\"").arg(kCategoryNameMax).arg(name));
}

void ImportSession::attachOrigin(qsizetype pos)
{
    // A named origin wins: the country leaves the categories, and a country that served as
    // origin so far goes back among them, so nothing the file names is dropped.
    const CatCacheEntry entry = CatCache[pos];
    if (entry.ID == Rec.Origin.ID)
        return;
    const ImportCategory previous = Rec.Origin;
    Rec.Cats.removeIf([&](const ImportCategory &c) { return c.ID == entry.ID; });
    Rec.Origin = {entry.ID, entry.Name, true};
    if (previous.ID == 0)
        return;
    if (Rec.Cats.size() < ImportedRecipe::kMaxCats)
        Rec.Cats.append(previous);
    else
        Rec.Warnings.append(QStringLiteral("Mehr als %1 Kategorien, \"%2\" nicht übernommen")
                                .arg(ImportedRecipe::kMaxCats)
                                .arg(previous.Name));
}

void ImportSession::attachCategory(qsizetype pos, const QString &name)
{
    const CatCacheEntry entry = CatCache[pos];
    if (entry.ID == Rec.Origin.ID)
        return;
    for (const ImportCategory &c : std::as_const(Rec.Cats))
        if (c.ID == entry.ID)
            return;
    if (Rec.Origin.ID == 0 && entry.IsCountry) {
        Rec.Origin = {entry.ID, entry.Name, true};
    } else if (Rec.Cats.size() < ImportedRecipe::kMaxCats) {
        Rec.Cats.append({entry.ID, entry.Name, entry.IsCountry});
    } else {
        Rec.Warnings.append(QStringLiteral("Mehr als %1 Kategorien, \"%2\" nicht übernommen")
                                .arg(ImportedRecipe::kMaxCats)
                                .arg(name));
    }
}
