#include "import/ImportSession.h"

#include "common/AppContext.h"
#include "common/IdLists.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "import/CookMLReader.h"
#include "import/MealMasterReader.h"
#include "import/RecipeTextInput.h"
#include "platform/clock/Clock.h"

#include <exception>

namespace {

// The code-page repair of one line: DOS (OEM) text shown as ANSI is decoded with the run's
// OEM code page, then the mail escapes and the digraph option as the common helper does them.
QString repairLine(const QString &line, codepage::OemCodePage cp, bool toDigraphs)
{
    bool plain = true;
    for (const QChar c : line)
        if (c.unicode() >= 0x80 || c == u'=') {
            plain = false;
            break;
        }
    if (plain && !toDigraphs)
        return line;
    const QString decoded = LooksLikeOemText(line)
        ? codepage::fromOem(codepage::byteTextToBytes(line), cp)
        : line;
    return DecodeCharEscapes(decoded, toDigraphs ? 1 : 0);
}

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

ImportSession::ImportSession(ImportLookup &lookup, ImportOptions options)
    : m_lookup(lookup)
    , m_options(std::move(options))
{
    if (m_options.SourceWords.isEmpty())
        m_options.SourceWords = appContext().ImportSourceWords;
    if (m_options.SourceWords.isEmpty())
        m_options.SourceWords = {QStringLiteral("SOURCE"), QStringLiteral("QUELLE"),
            QStringLiteral("ERFASST"), QStringLiteral("ERFAßT")};
    m_readers.push_back(std::make_unique<MealMasterReader>());
    m_readers.push_back(std::make_unique<CookMLReader>());
}

ImportSession::~ImportSession() = default;

void ImportSession::BeginRun()
{
    CurPage = 3;
    ImportDate = Clock::Now();
    CatCache.clear();
    m_catIndex.clear();
    for (const CatCacheEntry &e : m_lookup.LoadCategories()) {
        CatCache.append(e);
        indexCategory(CatCache.size() - 1);
    }
}

void ImportSession::ReadStream(
    const QByteArray &bytes, const QString &fileName, const RecipeSink &sink)
{
    RecipeTextInput input(bytes, fileName, m_options.BinaryMode);
    m_input = &input;
    m_fileReport.clear();
    m_pending.clear();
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
        reader->Read(*this, sink);
    }
}

void ImportSession::ResetRecipe()
{
    Rec = ImportedRecipe {};
    Rec.ImportDate = ImportDate;
    Rec.SourceLine = LineNumber();
}

void ImportSession::AddIngredientRecord(const IngredientRecord &record)
{
    Rec.Ingredients.append(record);
}

qint32 ImportSession::LineNumber() const
{
    return m_input ? m_input->LineNumber() : 0;
}

QString ImportSession::RawLine() const
{
    return m_input ? m_input->LastRawLine() : QString();
}

QString ImportSession::MessageAt(const QString &text) const
{
    return MessageAt(LineNumber(), text);
}

QString ImportSession::MessageAt(qint32 line, const QString &text) const
{
    const QString file = m_input ? m_input->FileName() : QString();
    return QStringLiteral("%1, Zeile %2: %3").arg(file).arg(line).arg(text);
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
    AtEOF = false;
    if (!m_pending.isEmpty())
        return m_pending.takeFirst();
    if (!m_input || m_input->AtEnd()) {
        AtEOF = true;
        return {};
    }
    QString line = m_input->NextLine(RawLines);
    if (!RawLines) {
        if (!m_input->IsUtf8())
            line = repairLine(line, m_options.OemCodePage, m_options.NoUmlaute);
        else if (m_options.NoUmlaute || line.contains(u'='))
            line = DecodeCharEscapes(line, m_options.NoUmlaute ? 1 : 0);
        line = XRegenerateUmlaute(line);
    }
    return line;
}

bool ImportSession::IsMealMasterHeader(const QString &line)
{
    if (!line.contains(QLatin1String("MEAL-MASTER"), Qt::CaseInsensitive))
        return false;
    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    const QStringView rest = QStringView(line).mid(i);
    return rest.startsWith(u"-----") || rest.startsWith(u"MMMMM");
}

bool ImportSession::IsCookMLStart(const QString &line)
{
    const qsizetype p
        = line.indexOf(QLatin1String("<?xml-stylesheet href="), 0, Qt::CaseInsensitive);
    return p >= 0 && line.indexOf(QLatin1String("\"cookml.xsl\""), p, Qt::CaseInsensitive) > p;
}

bool ImportSession::IsExtensionStart(const QString &line)
{
    return line.contains(QLatin1String("EEEEE-----"), Qt::CaseInsensitive);
}

bool ImportSession::IsStartLine(const QString &line)
{
    return IsMealMasterHeader(line) || IsCookMLStart(line) || IsExtensionStart(line);
}

void ImportSession::FindHeader()
{
    if (AtEOF)
        return;
    do {
        CurLine = ReadNextLine();
        if (IsMealMasterHeader(CurLine) || IsCookMLStart(CurLine))
            break;
    } while (!IsExtensionStart(CurLine) && !AtEOF);
    if (AtEOF)
        return;
    if (m_options.NoUmlaute)
        CurLine = UmlautsToDigraphs(CurLine, 1, false);
    qsizetype i = 0;
    while (i < CurLine.size()
        && (CurLine[i] == u'-' || CurLine[i] == u'M' || CurLine[i] == u' '))
        ++i;
    HeaderText = CurLine.mid(i);
}

bool ImportSession::IsSectionLine(QString &line)
{
    const QString t = VbTrim(line);
    const bool frame = t.startsWith(QLatin1String("MMMMM-----"))
        || ((line.startsWith(QLatin1String("MMMMM")) || line.startsWith(QLatin1String("-----")))
            && t.contains(QLatin1String("MEAL-MASTER"), Qt::CaseInsensitive))
        || (t.size() >= 13 && t.startsWith(QLatin1String("-----"))
            && t.endsWith(QLatin1String("-----")));
    if (frame) {
        QString s = t.mid(5);
        qsizetype i = 0;
        while (i < s.size() && s[i] == u'-')
            ++i;
        s = VbTrim(s.mid(i));
        qsizetype e = s.size();
        while (e > 0 && s[e - 1] == u'-')
            --e;
        line = VbTrim(s.left(e));
        return true;
    }
    if (line.size() < 40 && line.startsWith(QLatin1String("      H    "))) {
        line = VbTrim(line.mid(11));
        return true;
    }
    return false;
}

void ImportSession::ImportCategories()
{
    const qsizetype colon = CurLine.indexOf(u':');
    QString list = SqlSafeText(colon >= 0 ? CurLine.mid(colon + 1) : CurLine, 1);
    while (!list.isEmpty()) {
        // Tokens stay text: a category "007" is "007", not 7.
        const QString token = VbTrim(GetToken(list, QStringLiteral(","), true).toString());
        if (token.isEmpty())
            continue;
        if (token.compare(QLatin1String("VORLAGE"), Qt::CaseInsensitive) == 0
            || token.compare(QLatin1String("TEMPLATE"), Qt::CaseInsensitive) == 0)
            Rec.IsTemplate = true;
        else
            FindOrAddCategory(token, false);
    }
    CurLine.clear();
}

void ImportSession::indexCategory(qsizetype position)
{
    const CatCacheEntry &e = CatCache[position];
    if (!m_catIndex.contains(e.Name))
        m_catIndex.insert(e.Name, position);
}

qsizetype ImportSession::findCategory(const QString &name) const
{
    // The name as given, and as it is stored (cleaned and shortened), so a category created
    // from a long name is found again by that name.
    const auto hit = m_catIndex.constFind(name.toUpper());
    if (hit != m_catIndex.cend())
        return hit.value();
    const auto stored = m_catIndex.constFind(NormalizeCategoryName(name).toUpper());
    return stored != m_catIndex.cend() ? stored.value() : -1;
}

void ImportSession::FindOrAddCategory(const QString &name, bool asOrigin)
{
    QString u, d;
    {
        ExportFlagOff flagOff;
        u = DigraphsToUmlauts(name, 1, 0);
        d = UmlautsToDigraphs(DigraphsToUmlauts(name, 0, 0), 1, false);
    }
    qsizetype pos = findCategory(d);
    if (pos < 0)
        pos = findCategory(u);
    if (pos >= 0) {
        if (asOrigin) {
            if (CatCache[pos].IsCountry)
                Rec.Origin = {};
            else
                Rec.Warnings.append(QStringLiteral("Herkunft \"%1\" ist kein Land, als Kategorie "
                                                   "übernommen")
                                        .arg(name));
        } else {
            ++CatKnownAnzahl;
        }
    } else {
        const CatCacheEntry added = m_lookup.AddCategory(d, asOrigin);
        if (added.ID == 0)
            return;
        CatCache.append(added);
        pos = CatCache.size() - 1;
        indexCategory(pos);
        ++CatNewAnzahl;
    }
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
        Rec.Warnings.append(
            QStringLiteral("Mehr als %1 Kategorien, \"%2\" nicht übernommen")
                .arg(ImportedRecipe::kMaxCats)
                .arg(name));
    }
}
