#include "export/clsRecipeExport.h"

#include "common/AppContext.h"
#include "common/FileErrors.h"
#include "common/IdLists.h"
#include "common/ProgramGlobals.h"
#include "common/RichText.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "database/WorkDatabase.h"
#include "export/DocumentExport.h"
#include "export/ExportHooks.h"
#include "export/ExportModes.h"
#include "export/ExportTextWriters.h"
#include "export/PlanTextExport.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Dao.h"
#include "platform/richtext/Rtf.h"
#include "platform/shellexec/ShellExec.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeReads.h"
#include "recipes/RecordValues.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QMimeData>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace exporting;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Writes digraphs without the OEM conversion: UTF-8 output must not carry OEM bytes.
class OemConversionOff {
public:
    OemConversionOff()
        : m_saved(appContext().ExportCodePageFlag)
    {
        appContext().ExportCodePageFlag = 0;
    }
    ~OemConversionOff() { appContext().ExportCodePageFlag = m_saved; }
    OemConversionOff(const OemConversionOff &) = delete;
    OemConversionOff &operator=(const OemConversionOff &) = delete;

private:
    quint8 m_saved;
};

QMap<qint32, ExportWriterFactory> &writerFactories()
{
    static QMap<qint32, ExportWriterFactory> factories;
    return factories;
}

// The first CR LF; a character search, far cheaper than a string search for so short a text.
qsizetype indexOfCrLf(QStringView text)
{
    const qsizetype last = text.size() - 1;
    for (qsizetype i = text.indexOf(u'\r'); i >= 0 && i < last; i = text.indexOf(u'\r', i + 1)) {
        if (text.at(i + 1) == u'\n')
            return i;
    }
    return -1;
}

// Whether the text holds a "<" and whether it holds a CR, in one pass over it.
void scanForAngleAndCr(QStringView text, bool &angle, bool &cr)
{
    const char16_t *in = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    quint16 anyAngle = 0;
    quint16 anyCr = 0;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi16(u'<');
    const __m128i ret = _mm_set1_epi16(u'\r');
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        a = _mm_or_si128(a, _mm_cmpeq_epi16(u, lt));
        c = _mm_or_si128(c, _mm_cmpeq_epi16(u, ret));
    }
    anyAngle = quint16(_mm_movemask_epi8(a));
    anyCr = quint16(_mm_movemask_epi8(c));
#endif
    for (; i < n; ++i) {
        anyAngle |= quint16(in[i] == u'<');
        anyCr |= quint16(in[i] == u'\r');
    }
    angle = anyAngle != 0;
    cr = anyCr != 0;
}

qsizetype leadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return i;
}

// Copies n characters from in to out (which do not overlap; with copy off, only looks at
// them); false when one of them is a control character other than tab, LF and CR, or
// U+FFFE/U+FFFF. Every plain line passes here.
// Shifted by two, U+FFFE and U+FFFF come below the control characters, so one comparison finds
// all of them; tab, LF and CR (11, 12 and 15 then) are let through.
template<bool copy = true> bool copyWithoutControls(const char16_t *in, qsizetype n, char16_t *out)
{
#if defined(__SSE2__)
    if (n >= 8) {
        // Eight characters a step; the last step ends at the last character (it may go over
        // some of the step before), so no character is looked at one by one.
        const __m128i two = _mm_set1_epi16(2);
        const __m128i below = _mm_set1_epi16(0x21);
        const __m128i zero = _mm_setzero_si128();
        const __m128i tab = _mm_set1_epi16(11);
        const __m128i lf = _mm_set1_epi16(12);
        const __m128i cr = _mm_set1_epi16(15);
        __m128i any = zero;
        const auto step = [&](qsizetype i) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            if constexpr (copy)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), u);
            const __m128i v = _mm_add_epi16(u, two);
            const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, below), zero);
            // Most steps hold no character this low (a wrapped text has CR LF once a line).
            if (_mm_movemask_epi8(low) == 0)
                return;
            const __m128i allowed
                = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, lf)),
                    _mm_cmpeq_epi16(v, cr));
            any = _mm_or_si128(any, _mm_xor_si128(low, allowed));
        };
        qsizetype i = 0;
        for (; i + 8 < n; i += 8)
            step(i);
        step(n - 8);
        return _mm_movemask_epi8(any) == 0;
    }
#endif
    const auto flag = [](bool b) { return quint16(-quint16(b)); };
    quint16 any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if constexpr (copy)
            out[i] = u;
        const char16_t v = char16_t(u + 2);
        const quint16 allowed = quint16(flag(v == 11) | flag(v == 12) | flag(v == 15));
        any |= quint16(flag(v < 0x22) ^ allowed);
    }
    return any == 0;
}

// A single-byte page keeps every character: those without a byte in the code page are
// written as character references instead of "?".
QString withCharacterReferences(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80 || codepage::toAnsiByte(c) >= 0) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        out += QStringLiteral("&#%1;").arg(quint32(code));
    }
    return out;
}

} // namespace

namespace exporting {

ExportHooks &exportHooks()
{
    static ExportHooks hooks;
    return hooks;
}

void RegisterExportWriter(qint32 format, ExportWriterFactory factory)
{
    writerFactories().insert(format, std::move(factory));
}

std::unique_ptr<ExportWriter> MakeExportWriter(qint32 mode)
{
    static const bool registered
        = (RegisterBuiltInWriters(), RegisterDocumentWriters(), RegisterPlanTextWriters(), true);
    Q_UNUSED(registered);
    const auto it = writerFactories().constFind(FormatOf(mode));
    if (it == writerFactories().cend() || !*it)
        return nullptr;
    return (*it)(mode);
}

} // namespace exporting

ExportSettings ExportSettings::FromProgram()
{
    const UserSettings &s = programGlobals().Settings;
    ExportSettings e;
    e.UmlautConvert = s.ExportUmlautConvert != 0;
    e.NoPictures = s.ExportNoPictures != 0;
    e.TitelIndex = s.ExportTitelIndex != 0;
    e.Break = s.ExportBreak;
    e.Fingerprint = s.ExportFingerprint;
    e.NoHtmlPictures = s.ExportHTMLBild != 0;
    if (QCoreApplication::instance())
        e.ProgramFolder = QCoreApplication::applicationDirPath();
    return e;
}

clsRecipeExport::clsRecipeExport(dao::Database *db)
    : m_db(db)
    , m_recipe(std::make_unique<ClRecipe>())
    , m_settings(ExportSettings::FromProgram())
{
    if (m_db)
        m_recipe->SetDB(*m_db);
}

clsRecipeExport::~clsRecipeExport()
{
    // An export that never reached MediaClose leaves the old file untouched.
    if (auto *save = dynamic_cast<QSaveFile *>(m_outFile.get()))
        save->cancelWriting();
}

bool clsRecipeExport::isUtf8Output() const
{
    return IsUtf8Mode(m_mode) || (m_htmlOptions & 16) != 0;
}

bool clsRecipeExport::isFileBasedExport() const
{
    return IsFileBasedMode(m_mode);
}

void clsRecipeExport::SetExportMode(qint32 mode)
{
    m_mode = mode;
    const qint32 format = FormatOf(mode);
    m_plainLines = format != qint32(ExportFormat::Html) && format != qint32(ExportFormat::Rtf)
        && !IsUtf8Mode(mode) && mode != 60 && mode != 61 && mode != 30 && mode != 31;
}

void clsRecipeExport::SetExportFile(const QString &fileName, bool append)
{
    if (!isFileBasedExport())
        return;
    m_exportFile = fileName;
    QString name;
    SplitPath(fileName, name, m_exportFolder);
    m_appendFlag = append && QFileInfo::exists(fileName);
}

QString clsRecipeExport::ModeTypeName(qint32 mode)
{
    return exporting::ModeTypeName(mode);
}

void clsRecipeExport::SetDB(dao::Database &db)
{
    m_db = &db;
    m_recipe->SetDB(db);
    m_linked.reset();
}

dao::Database &clsRecipeExport::DB()
{
    if (m_db)
        return *m_db;
    dao::Database *work = database::WorkDatabase();
    if (!work)
        throw dao::Error(3420, QStringLiteral("Keine Datenbank geöffnet."));
    return *work;
}

bool clsRecipeExport::CompleteInit(qint32 mode, dao::Database *db, const QString &fileName,
    bool append, const QString &picturePath, qint32 htmlOptions)
{
    SetExportMode(mode);
    if (!fileName.isEmpty() && isFileBasedExport())
        SetExportFile(fileName, append);
    if (db)
        SetDB(*db);
    if (mode == 30 || mode == 31) {
        QString url = picturePath;
        url.replace(u'\\', u'/');
        if (!url.isEmpty() && !url.endsWith(u'/'))
            url += u'/';
        m_pictureUrlPath = url;
        m_pictureFilePath = QString(url).replace(u'/', u'\\');
        m_htmlOptions = htmlOptions;
    }
    return MediaInit();
}

bool clsRecipeExport::IsAppendPossible(qint32 mode) const
{
    const qint32 m = mode < 0 ? m_mode : mode;
    return m >= 0 && IsAppendPossibleMode(m);
}

void clsRecipeExport::fail(const QString &message)
{
    if (m_lastError.isEmpty())
        m_lastError = message;
}

void clsRecipeExport::AddWarning(const QString &text)
{
    if (!m_warnings.contains(text))
        m_warnings << text;
}

bool clsRecipeExport::MediaInit()
{
    m_modeName = ModeTypeName(m_mode);
    m_reads = std::make_unique<recipes::TypedRecipeReads>();
    m_writer = MakeExportWriter(m_mode);
    m_buffer = m_writer ? m_writer->Prolog(*this) : QString();
    m_opened = true;
    if (!isFileBasedExport()) {
        if (exportHooks().ClearClipboard)
            exportHooks().ClearClipboard();
        else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            app->clipboard()->clear();
        return true;
    }
    const qint32 format = FormatOf(m_mode);
    // The exchange database opens its own file (issue 41); the structure and Android
    // formats write nothing.
    if (format == qint32(ExportFormat::ExchangeDatabase)
        || format == qint32(ExportFormat::AndroidCookbook)
        || format == qint32(ExportFormat::RecipeStructure))
        return true;
    if (m_exportFile.isEmpty()) {
        fail(QStringLiteral("Es wurde keine Exportdatei angegeben."));
        return false;
    }
    const QString shown = QDir::toNativeSeparators(m_exportFile);
    if (m_appendFlag && format == qint32(ExportFormat::CookML)) {
        // A CookML document ends with </cookml>; text after it is no document any more.
        fail(QStringLiteral("An die CookML-Datei %1 kann nicht angehängt werden: eine "
                            "CookML-Datei enthält genau ein Dokument. Bitte eine neue Datei "
                            "wählen oder die vorhandene ersetzen.")
                 .arg(shown));
        return false;
    }
    QString keptText; // HTML append: the old document without its end
    if (m_appendFlag && format == qint32(ExportFormat::Html)) {
        QFile old(m_exportFile);
        if (!old.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Die Exportdatei %1 kann nicht gelesen werden: %2")
                     .arg(shown, FileErrorText(old)));
            return false;
        }
        const QByteArray bytes = old.readAll();
        keptText = isUtf8Output() ? QString::fromUtf8(bytes) : codepage::bytesToByteText(bytes);
        const qsizetype end = keptText.indexOf(QStringLiteral("</body>"), 0, Qt::CaseInsensitive);
        if (end >= 0)
            keptText = keptText.left(end) + kCrLf;
    }
    if (m_appendFlag && format != qint32(ExportFormat::Html)) {
        auto file = std::make_unique<QFile>(m_exportFile);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            fail(QStringLiteral("Die Exportdatei %1 kann nicht geöffnet werden: %2")
                     .arg(shown, FileErrorText(*file)));
            return false;
        }
        m_outFile = std::move(file);
        m_buffer.clear();
        return true;
    }
    // A new file is written beside the old one and only replaces it when complete.
    auto file = std::make_unique<QSaveFile>(m_exportFile);
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Die Exportdatei %1 kann nicht angelegt werden: %2")
                 .arg(shown, FileErrorText(*file)));
        return false;
    }
    m_outFile = std::move(file);
    if (!keptText.isEmpty()) {
        writeOut(keptText);
        m_buffer.clear();
    }
    if (!m_buffer.isEmpty()) {
        // AddLine ends every HTML text with CR LF itself.
        if (format == qint32(ExportFormat::Html) && m_buffer.endsWith(kCrLf))
            m_buffer.chop(2);
        AddLine(m_buffer, true);
        m_buffer.clear();
        flushRecipe();
    }
    return m_lastError.isEmpty();
}

QString clsRecipeExport::WithoutControlCharacters(const QString &text)
{
    // Control characters other than tab and line ends (a DOS end-of-file mark, a bell, a form
    // feed pasted with a text) make XML files unreadable and end DOS text files early; the
    // non-characters U+FFFE and U+FFFF are forbidden in XML as well.
    const auto forbidden = [](char16_t u) {
        return (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
    };
    // Every exported character passes here: blocks without an early exit (which the compiler
    // vectorizes) find the first block that holds a forbidden character.
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    constexpr qsizetype kBlock = 32;
    qsizetype i = 0;
    for (; i + kBlock <= text.size(); i += kBlock) {
        unsigned any = 0;
        for (qsizetype k = 0; k < kBlock; ++k) {
            const char16_t u = chars[i + k];
            any |= (unsigned(u < 0x20) & unsigned(u != u'\t') & unsigned(u != u'\r')
                       & unsigned(u != u'\n'))
                | unsigned(u >= 0xFFFE);
        }
        if (any != 0)
            break;
    }
    while (i < text.size() && !forbidden(chars[i]))
        ++i;
    if (i == text.size())
        return text;
    QString s = text.left(i);
    for (; i < text.size(); ++i)
        if (!forbidden(text[i].unicode()))
            s += text[i];
    return s;
}

void clsRecipeExport::AddLine(const QString &input, bool noNewLine, bool convertHTML, bool noUTF8)
{
    if (appendPlainLine({input}, !noNewLine))
        return;
    const qint32 format = FormatOf(m_mode);
    const QString text
        = format == qint32(ExportFormat::Rtf) ? input : WithoutControlCharacters(input);
    QString s;
    if (format == qint32(ExportFormat::Html)) {
        s = convertHTML && m_writer ? m_writer->ConvertText(text) : text;
        if (!noNewLine)
            s += QStringLiteral("<br />");
        s += kCrLf;
        if (!isUtf8Output())
            s = withCharacterReferences(s);
    } else if (format == qint32(ExportFormat::Rtf)) {
        if (m_writer && m_writer->InsertPlainText(text))
            return;
        s = text;
    } else {
        if (IsUtf8Mode(m_mode)) {
            OemConversionOff off;
            s = UmlautsToDigraphs(text, m_settings.UmlautConvert ? 1 : 0, false);
        } else {
            s = UmlautsToDigraphs(withStandIns(text), m_settings.UmlautConvert ? 1 : 0, false);
            if (!isUtf8Output() && m_mode != 60 && m_mode != 61 && m_mode != 30 && m_mode != 31) {
                // The plain text formats: straight into the recipe's text, without a copy
                // of the line.
                m_recipeBuffer += s;
                if (!noNewLine)
                    m_recipeBuffer += kCrLf;
                return;
            }
        }
        if (!noNewLine)
            s += kCrLf;
    }
    // UTF-8 output is held as characters and encoded when written (see writeOut); the word
    // processor's bullet before a TAB goes as ToUTF8 drops it.
    if (isUtf8Output() && !noUTF8 && s.contains(QChar(0x00B7)))
        s.remove(QStringLiteral("\u00B7\t"));
    if (m_mode == 60 || m_mode == 61 || m_mode == 30 || m_mode == 31) {
        if (s.isEmpty() || VbTrim(s) == kCrLf)
            return;
    }
    m_recipeBuffer += s;
}

QString clsRecipeExport::withStandIns(const QString &text)
{
    if (appContext().ExportCodePageFlag == 0)
        return text;
    return codepage::withOemStandIns(text, codepage::oemCodePage(), &m_standIns);
}

bool clsRecipeExport::takesPlainLines() const
{
    // The plain text formats without digraphs and OEM view: there AddLine only drops control
    // characters, so a line without any is copied straight into the recipe's text.
    return m_plainLines && !m_settings.UmlautConvert && appContext().ExportCodePageFlag == 0
        && !isUtf8Output();
}

bool clsRecipeExport::appendPlainLine(std::initializer_list<QStringView> pieces, bool newLine)
{
    if (!takesPlainLines())
        return false;
    const qsizetype at = m_recipeBuffer.size();
    qsizetype n = 0;
    for (const QStringView piece : pieces)
        n += piece.size();
    m_recipeBuffer.resize(at + n + (newLine ? 2 : 0));
    char16_t *out = reinterpret_cast<char16_t *>(m_recipeBuffer.data()) + at;
    for (const QStringView piece : pieces) {
        if (!copyWithoutControls(piece.utf16(), piece.size(), out)) {
            m_recipeBuffer.truncate(at);
            return false;
        }
        out += piece.size();
    }
    if (newLine) {
        out[0] = u'\r';
        out[1] = u'\n';
    }
    return true;
}

void clsRecipeExport::AddLine(QStringView text)
{
    if (!appendPlainLine({text}))
        AddLine(text.toString());
}

void clsRecipeExport::AddLine(std::initializer_list<QStringView> pieces)
{
    if (appendPlainLine(pieces))
        return;
    QString line;
    for (const QStringView piece : pieces)
        line += piece;
    AddLine(line);
}

void clsRecipeExport::writeOut(const QString &byteText)
{
    if (!m_outFile || byteText.isEmpty())
        return;
    const QByteArray bytes
        = isUtf8Output() ? byteText.toUtf8() : codepage::byteTextToBytes(byteText);
    if (m_outFile->write(bytes) != bytes.size())
        fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                 .arg(QDir::toNativeSeparators(m_exportFile), FileErrorText(*m_outFile)));
}

void clsRecipeExport::flushRecipe()
{
    if (isFileBasedExport())
        writeOut(m_recipeBuffer);
    else
        m_buffer += m_recipeBuffer;
    // Kept allocated for the next recipe.
    m_recipeBuffer.resize(0);
}

void clsRecipeExport::ExportRecipe(qint32 recipeId, qint32 yield, bool &ok)
{
    ok = false;
    if (m_closed || !m_opened)
        return;
    // The recipe is read through the run's prepared queries.
    const recipes::TypedRecipeReads::Use typedReads(*m_reads);
    const qsizetype kept = m_recipeBuffer.size();
    m_standIns = false;
    if (m_writer)
        m_writer->BeginRecipe();
    try {
        if (!m_recipe->LoadByID(recipeId, 1, true))
            return;
        m_recipe->SetTempOnly();
        if (m_settings.TitelIndex && m_writer && m_writer->TakesTitleIndex())
            m_titleIndex += QStringLiteral("  ")
                + UmlautsToDigraphs(
                    withStandIns(m_recipe->Title()), m_settings.UmlautConvert ? 1 : 0, false)
                + kCrLf;
        m_blsList.clear();
        m_lineCount = 0;
        if (m_mode != 80) {
            m_recipe->SetConvtype(UnitDisplayCode(m_mode));
            if (yield != m_recipe->Yield())
                m_recipe->ScaleRecipe(yield);
        }
        if (m_writer && m_writer->WritesRecipes()) {
            m_writer->WriteHead(*this, yield);
            m_writer->WriteIngredients(*this);
            m_writer->WritePreparation(*this);
            m_writer->WriteFooter(*this);
        }
    } catch (const std::exception &e) {
        // A recipe that cannot be read whole is left out rather than written in part.
        m_recipeBuffer.truncate(kept);
        if (m_writer)
            m_writer->DiscardRecipe();
        AddWarning(QStringLiteral("Rezept %1 wurde nicht exportiert: %2")
                       .arg(recipeId)
                       .arg(QString::fromUtf8(e.what())));
        return;
    }
    // A single-byte file has no byte for some characters: they are written as substitutes,
    // which the user is told of, recipe by recipe. In the OEM code page they were replaced
    // as the lines were made.
    if (isFileBasedExport() && !isUtf8Output()) {
        bool substitutes = m_standIns;
        for (const QChar c : QStringView(m_recipeBuffer).mid(kept)) {
            if (substitutes)
                break;
            substitutes = c.unicode() >= 0x80 && codepage::toAnsiByte(c) < 0;
        }
        if (substitutes)
            AddWarning(QStringLiteral("Das Rezept \"%1\" enthält Zeichen, die es im "
                                      "Zeichensatz der Exportdatei nicht gibt; sie stehen "
                                      "dort als Ersatzzeichen.")
                           .arg(m_recipe->Title()));
    }
    flushRecipe();
    ok = true;
}

void clsRecipeExport::ExportMenuListStart(const QString &menuIds, bool &ok)
{
    ok = true;
    if (!m_writer || !exportHooks().LoadMenu)
        return;
    QString list = menuIds;
    while (!list.isEmpty()) {
        const qint32 id = GetToken(list, QStringLiteral(",")).toInt();
        if (id < 1)
            continue;
        std::optional<ExportMenu> menu;
        try {
            menu = exportHooks().LoadMenu(DB(), id);
        } catch (const std::exception &) {
            menu.reset();
        }
        if (!menu) {
            ok = false;
            continue;
        }
        m_writer->WriteMenuList(*this, *menu);
        flushRecipe();
    }
}

void clsRecipeExport::ExportMenuListEnd()
{
    if (!m_writer || m_closed || !m_opened)
        return;
    m_writer->WriteMenuListEnd(*this);
    flushRecipe();
}

void clsRecipeExport::AddDocumentBody(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!isFileBasedExport()) {
        m_documentBody += text;
        return;
    }
    if (!m_outFile || !m_lastError.isEmpty())
        return;
    if (!m_documentBodyFile) {
        // Beside the export file: the same disk, which the finished file needs anyway.
        m_documentBodyFile
            = std::make_unique<QTemporaryFile>(m_exportFile + QStringLiteral(".XXXXXX"));
        if (!m_documentBodyFile->open()) {
            fail(QStringLiteral("Die Exportdatei %1 kann nicht angelegt werden: %2")
                     .arg(QDir::toNativeSeparators(m_exportFile),
                         FileErrorText(*m_documentBodyFile)));
            return;
        }
    }
    // The writer's RTF is 7-bit text. Flushed at once, so a full disk shows at this recipe.
    const QByteArray bytes = text.toLatin1();
    if (m_documentBodyFile->write(bytes) != bytes.size() || !m_documentBodyFile->flush())
        fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                 .arg(QDir::toNativeSeparators(m_exportFile), FileErrorText(*m_documentBodyFile)));
}

void clsRecipeExport::SetDocumentFrame(
    const QString &head, const QString &tail, const QString &plainText)
{
    m_buffer = head;
    m_recipeBuffer.clear();
    m_documentTail = tail;
    m_documentPlain = plainText;
    m_hasDocument = true;
}

void clsRecipeExport::writeBytes(const QByteArray &bytes)
{
    if (m_outFile->write(bytes) != bytes.size())
        fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                 .arg(QDir::toNativeSeparators(m_exportFile), FileErrorText(*m_outFile)));
}

void clsRecipeExport::copyDocumentBody()
{
    if (!m_documentBodyFile || !m_lastError.isEmpty())
        return;
    QTemporaryFile &body = *m_documentBodyFile;
    if (!body.flush() || !body.seek(0)) {
        fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                 .arg(QDir::toNativeSeparators(m_exportFile), FileErrorText(body)));
        return;
    }
    constexpr qint64 kChunk = 1 << 20;
    while (m_lastError.isEmpty() && !body.atEnd()) {
        const QByteArray chunk = body.read(kChunk);
        if (chunk.isEmpty()) {
            fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                     .arg(QDir::toNativeSeparators(m_exportFile), FileErrorText(body)));
            break;
        }
        writeBytes(chunk);
    }
    m_documentBodyFile.reset();
}

bool clsRecipeExport::deliverRichText()
{
    const QString rtf = m_buffer;
    if (exportHooks().SetClipboardRichText) {
        exportHooks().SetClipboardRichText(rtf, m_documentPlain);
    } else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), rtf.toLatin1());
        data->setData(QStringLiteral("application/rtf"), rtf.toLatin1());
        data->setText(m_documentPlain);
        app->clipboard()->setMimeData(data);
    }
    // The word processor gets the document as a file of its own; the rich text stays on the
    // clipboard either way.
    QString folder = appContext().TempFolder;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    const QString path
        = QDir(folder).filePath(QStringLiteral("Tellaron-Export-%1.rtf")
                                    .arg(Clock::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QSaveFile file(path);
    if (QString cause; !SaveWhole(file, rtf.toLatin1(), cause)) {
        AddWarning(QStringLiteral("Die Datei %1 für die Textverarbeitung kann nicht geschrieben "
                                  "werden; der Text liegt in der Zwischenablage.")
                       .arg(QDir::toNativeSeparators(path)));
        return true;
    }
    const bool opened = exportHooks().OpenDocument
        ? exportHooks().OpenDocument(path)
        : shellexec::OpenWithDesktop(QUrl::fromLocalFile(path));
    if (!opened)
        AddWarning(QStringLiteral("Für RTF-Dateien ist kein Programm eingerichtet; der Text "
                                  "liegt in der Zwischenablage."));
    return true;
}

QString clsRecipeExport::toClipboardText(const QString &byteText) const
{
    // The plan CSV is written as it stands (AddRawText), never in the OEM view.
    if (isUtf8Output() || FormatOf(m_mode) == qint32(ExportFormat::WeeklyPlanCsv))
        return byteText;
    if (appContext().ExportCodePageFlag != 0)
        return codepage::oemViewToText(byteText);
    return byteText;
}

bool clsRecipeExport::MediaClose(const QString &menuIds)
{
    if (m_closed) {
        fail(QStringLiteral("Dieser Export ist bereits abgeschlossen."));
        return false;
    }
    m_closed = true;
    m_reads.reset();
    if (!m_opened)
        return false;
    try {
        if (m_writer)
            m_writer->WriteClosing(*this, menuIds);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
    m_buffer += m_recipeBuffer;
    m_recipeBuffer.clear();
    const bool index = m_settings.TitelIndex && m_writer && m_writer->TakesTitleIndex();
    if (!isFileBasedExport()) {
        if (!m_writer)
            return m_lastError.isEmpty();
        if (m_hasDocument) {
            m_buffer += m_documentBody + m_documentTail;
            m_documentBody.clear();
            deliverRichText();
            return m_lastError.isEmpty();
        }
        QString text = m_buffer;
        if (index)
            text = m_titleIndex + kCrLf + kCrLf + m_buffer;
        text = toClipboardText(text);
        if (exportHooks().SetClipboardText)
            exportHooks().SetClipboardText(text);
        else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            app->clipboard()->setText(text);
        return m_lastError.isEmpty();
    }
    if (!m_outFile)
        return m_lastError.isEmpty();
    writeOut(m_buffer);
    if (m_hasDocument) {
        copyDocumentBody();
        writeOut(m_documentTail);
    }
    if (index)
        writeOut(m_titleIndex + kCrLf);
    const QString shown = QDir::toNativeSeparators(m_exportFile);
    auto *save = dynamic_cast<QSaveFile *>(m_outFile.get());
    // The last bytes wait in the buffer: written now, or a disk that is full only for them
    // would let a cut-off file replace the old one.
    if (QString cause; save && m_lastError.isEmpty() && !FlushFile(*save, cause))
        fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                 .arg(shown, cause));
    if (!m_lastError.isEmpty()) {
        if (save)
            save->cancelWriting();
        m_outFile.reset();
        return false;
    }
    if (save) {
        // The old file becomes the backup; it stays in place until the new one replaces it.
        if (QFileInfo::exists(m_exportFile)) {
            const QString backup = m_exportFile + QStringLiteral(".BAK");
            QFile::remove(backup);
            if (!QFile::copy(m_exportFile, backup)) {
                save->cancelWriting();
                m_outFile.reset();
                fail(QStringLiteral("Die Sicherungskopie %1 kann nicht angelegt werden; die "
                                    "Datei %2 bleibt unverändert.")
                         .arg(QDir::toNativeSeparators(backup), shown));
                return false;
            }
        }
        if (!save->commit()) {
            fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                     .arg(shown, FileErrorText(*save)));
            m_outFile.reset();
            return false;
        }
    } else {
        auto *file = static_cast<QFile *>(m_outFile.get());
        if (!file->flush()) {
            fail(QStringLiteral("Die Exportdatei %1 kann nicht geschrieben werden: %2")
                     .arg(shown, FileErrorText(*file)));
        }
        file->close();
    }
    m_outFile.reset();
    return m_lastError.isEmpty();
}

// ---------------------------------------------------------------- selection and dependencies

QString clsRecipeExport::addParents(const QString &ids, QSet<qint32> &seen)
{
    QList<qint32> result;
    QString level = ids;
    // Level by level; every id met before ends its branch, so loops in the parent chain end.
    while (!level.isEmpty()) {
        auto rs = DB().OpenRecordset(
            QStringLiteral("SELECT DISTINCT RezParent FROM T_REZ_KOPF WHERE ID IN (") + level
                + QStringLiteral(") AND RezParent>0"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        QList<qint32> next;
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 v = rs->Fields(0).Value().toInt();
            if (v > 0 && !seen.contains(v)) {
                seen.insert(v);
                next << v;
            }
        }
        result += next;
        level = JoinIds(next);
    }
    return JoinIds(result);
}

void clsRecipeExport::Dependencies(
    const QString &recipeIds, QString &dependentList, bool subRecipes, bool parents, qint32 &count)
{
    dependentList.clear();
    count = 0;
    QList<qint32> ids;
    if (!ParseIdList(recipeIds, ids) || ids.isEmpty())
        return;
    QSet<qint32> seen(ids.cbegin(), ids.cend());
    QList<qint32> work = ids;
    QList<qint32> found;
    if (parents) {
        QList<qint32> parentIds;
        ParseIdList(addParents(JoinIds(ids), seen), parentIds);
        found = parentIds;
        work = parentIds + ids;
    }
    if (subRecipes) {
        const QSet<qint32> inWork(work.cbegin(), work.cend());
        auto rs
            = DB().OpenRecordset(QStringLiteral("SELECT ZutBLSID FROM T_REZ_ZUTAT WHERE ID IN (")
                    + JoinIds(work) + QStringLiteral(") AND ZutRezept<>0"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 v = rs->Fields(0).Value().toInt();
            // A recipe used in several lines is still one dependency.
            if (v != 0 && !inWork.contains(v) && !seen.contains(v)) {
                seen.insert(v);
                found << v;
            }
        }
    }
    dependentList = JoinIds(found);
    count = qint32(found.size());
}

void clsRecipeExport::SetSQLExport(const QString &recipeIds, qint32 &count)
{
    count = -1;
    const QString ids = SafeIdList(recipeIds);
    if (ids.isEmpty())
        return;
    try {
        auto rs
            = DB().OpenRecordset(QStringLiteral("SELECT COUNT(ID) FROM T_REZ_KOPF WHERE ID IN (")
                    + ids + QStringLiteral(") AND FlagDeleted=0 and Template=0"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            count = rs->Fields(0).Value().toInt();
    } catch (const std::exception &) {
        count = -1;
    }
}

// ---------------------------------------------------------------- services of the writers

QString clsRecipeExport::XMLEscape(const QString &text, bool textOnly)
{
    // Most texts have nothing to escape: one look at each character instead of five
    // replacements.
    bool any = textOnly && text.contains(QLatin1String("]]>"));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'<' || (!textOnly && (u == u'>' || u == u'"' || u == u'\''))) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;
    QString s = text;
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    // "]]>" may not stand in XML text.
    if (textOnly)
        s.replace(QStringLiteral("]]>"), QStringLiteral("]]&gt;"));
    if (!textOnly) {
        s.replace(u'>', QStringLiteral("&gt;"));
        s.replace(u'"', QStringLiteral("&quot;"));
        s.replace(u'\'', QStringLiteral("&apos;"));
    }
    return s;
}

QString clsRecipeExport::HTMLConvert(const QString &text)
{
    // The full escape: the same text goes into attribute values (anchor names, links).
    QString s = XMLEscape(text, true);
    s.replace(u'>', QStringLiteral("&gt;"));
    s.replace(u'"', QStringLiteral("&quot;"));
    s.replace(QStringLiteral("  "), QStringLiteral("&nbsp;"));
    s.replace(kCrLf, QStringLiteral("<br />"));
    return s;
}

QString clsRecipeExport::HTMLReplace(const QString &templ, bool convert, const QString &value1,
    const QString &value2, const QString &value3)
{
    const QString raw[] = {value1, value2, value3};
    QString values[3];
    for (int n = 0; n < 3; ++n) {
        if (raw[n].isEmpty() || raw[n] == QStringLiteral(" "))
            values[n] = QStringLiteral("&nbsp;");
        else
            values[n] = convert ? HTMLConvert(raw[n]) : raw[n];
    }
    // One pass over the template: a "$2" inside the first value stays as the user wrote it.
    QString s;
    s.reserve(templ.size() + 64);
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c == u'$' && i + 1 < templ.size() && templ.at(i + 1) >= u'1'
            && templ.at(i + 1) <= u'3') {
            s += values[templ.at(i + 1).unicode() - u'1'];
            ++i;
        } else {
            s += c;
        }
    }
    return s;
}

QString clsRecipeExport::KopfHaltbarkeit()
{
    static const char *const words[] = {" Tage ungekühlt", " Tage gekühlt", " Monate tiefgefroren"};
    QStringList parts;
    for (qint32 i = 1; i <= 3; ++i) {
        const qint32 n = m_recipe->StorageTime(i);
        if (n != 0)
            parts << QString::number(n) + QString::fromUtf8(words[i - 1]);
    }
    return parts.join(QStringLiteral(", "));
}

QString clsRecipeExport::PlainText(const QString &richOrPlain)
{
    if (richOrPlain.isEmpty())
        return QString();
    QString text;
    if (IsRTF(richOrPlain)) {
        QTextDocument doc;
        richtext::ReadRtf(richOrPlain, &doc);
        text = doc.toPlainText();
        // A picture in the text stands there as the object mark, which is no text to export.
        text.remove(QChar::ObjectReplacementCharacter);
        text.replace(QChar::ParagraphSeparator, u'\n');
        text.replace(QChar::LineSeparator, u'\n');
        text.replace(u'\n', kCrLf);
        return text;
    }
    // CR LF, a lone CR and a lone LF all become CR LF, in one pass from break to break.
    const QStringView in(richOrPlain);
    const qsizetype n = in.size();
    // One pass without an early exit (vectorized, in 16-bit lanes) tells whether there is any
    // break at all.
    const auto flag = [](bool b) { return quint16(-quint16(b)); };
    quint16 breaks = 0;
    for (const QChar c : in)
        breaks |= flag(c.unicode() == u'\r') | flag(c.unicode() == u'\n');
    if (breaks == 0)
        return richOrPlain;
    qsizetype cr = in.indexOf(u'\r');
    qsizetype lf = in.indexOf(u'\n');
    text.reserve(n + n / 16 + 2);
    qsizetype from = 0;
    while (cr >= 0 || lf >= 0) {
        qsizetype i = cr < 0 ? lf : lf < 0 ? cr : qMin(cr, lf);
        text += in.mid(from, i - from);
        text += kCrLf;
        if (i == cr && lf == i + 1)
            ++i;
        from = i + 1;
        if (cr >= 0 && cr < from)
            cr = in.indexOf(u'\r', from);
        if (lf >= 0 && lf < from)
            lf = in.indexOf(u'\n', from);
    }
    text += in.mid(from);
    return text;
}

QString clsRecipeExport::WrapText(
    QString text, qint32 n, qint32 indent, qint32 width, bool *cut, bool markLines) const
{
    QString result;
    result.truncate(wrapInto(result, 0, text, n, indent, width, cut, markLines));
    return result;
}

void clsRecipeExport::AddWrappedText(
    const QString &text, qint32 n, qint32 indent, qint32 width, bool *cut, bool markLines)
{
    if (takesPlainLines()) {
        // Wrapped straight into the recipe's text, then looked at as AddLine would look at it.
        const qsizetype at = m_recipeBuffer.size();
        const qsizetype end = wrapInto(m_recipeBuffer, at, text, n, indent, width, cut, markLines);
        if (copyWithoutControls<false>(
                reinterpret_cast<const char16_t *>(m_recipeBuffer.constData()) + at, end - at,
                nullptr)) {
            m_recipeBuffer.resize(end + 2);
            char16_t *out = reinterpret_cast<char16_t *>(m_recipeBuffer.data()) + end;
            out[0] = u'\r';
            out[1] = u'\n';
            return;
        }
        m_recipeBuffer.truncate(at);
    }
    AddLine(WrapText(text, n, indent, width, cut, markLines));
}

qsizetype clsRecipeExport::wrapInto(QString &result, qsizetype at, QStringView text, qint32 n,
    qint32 indent, qint32 width, bool *cut, bool markLines) const
{
    if (cut)
        *cut = false;
    const qsizetype room = qMax(width - indent, 2);
    // Blank lines at the end are dropped; the text is only looked at, never copied.
    QStringView all(text);
    while (all.endsWith(kCrLf) || all.endsWith(u' '))
        all.chop(all.endsWith(kCrLf) ? 2 : 1);
    if (all.isEmpty())
        return at;
    // Written through a pointer into storage sized ahead (grown when a text breaks into many
    // short lines); every output line needs at most its indent, its text, a no-break space
    // and CR LF.
    result.resize(at + all.size() + all.size() / 8 + 16);
    qsizetype len = at;
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    const auto reserveFor = [&](qsizetype k) {
        if (len + k > result.size()) {
            result.resize(qMax(result.size() * 2, len + k));
            out = reinterpret_cast<char16_t *>(result.data());
        }
    };
    qsizetype lineStart = 0;
    const auto put = [&](QStringView piece) {
        std::copy(piece.utf16(), piece.utf16() + piece.size(), out + len);
        len += piece.size();
    };
    // The line just written gets the mark in place of its leading blanks (room for the one
    // character it may add is reserved with the line). A text without any "<" holds no XML
    // line: one look at the whole text spares one at each line.
    bool anyAngle = false;
    bool anyCr = true;
    if (markLines)
        scanForAngleAndCr(all, anyAngle, anyCr);
    const auto markLine = [&]() {
        const QStringView written(out + lineStart, len - lineStart);
        if (!MealMasterNeedsTextMark(written, anyAngle))
            return;
        const qsizetype b = leadingBlanks(written);
        std::copy(out + lineStart + b, out + len, out + lineStart + 1);
        out[lineStart] = 0xA0;
        len += 1 - b;
    };
    // Each line of the text (up to its CR LF) is wrapped on its own, so every line break of
    // the text stays one and no other appears: a wrapped line breaks at blanks, which stay at
    // its end (our reader joins such a line with the next), and a word longer than the line is
    // cut with a no-break space at the end (joined without a blank).
    qsizetype from = 0;
    bool first = true;
    while (from <= all.size()) {
        qsizetype end = anyCr ? indexOfCrLf(all.mid(from)) : -1;
        end = end < 0 ? all.size() : from + end;
        QStringView line = all.mid(from, end - from);
        from = end + 2;
        if (end == all.size() && line.isEmpty() && !first)
            break; // the text ended with a line break
        line = line.mid(leadingBlanks(line));
        while (!line.isEmpty() && (line.back() == u' ' || line.back() == QChar(0xA0)))
            line.chop(1);
        for (;;) {
            if (n == 101 && m_mode < 10) {
                if (cut)
                    *cut = true;
                from = all.size() + 1;
                break;
            }
            reserveFor(2 + indent + qMin(line.size(), room) + 2);
            if (!first) {
                out[len++] = u'\r';
                out[len++] = u'\n';
            }
            first = false;
            ++n;
            if (line.isEmpty())
                break;
            lineStart = len;
            for (qint32 i = 0; i < indent; ++i)
                out[len++] = u' ';
            if (line.size() <= room) {
                put(line);
                if (markLines)
                    markLine();
                break;
            }
            // The last blank within the line that a word follows; the blanks stay here.
            qsizetype cutAt = 0;
            for (qsizetype i = room; i >= 1; --i) {
                if (line[i - 1] == u' ' && line[i] != u' ') {
                    cutAt = i;
                    break;
                }
            }
            if (cutAt == 0) {
                qsizetype word = 0;
                while (word < line.size() && line[word] != u' ')
                    ++word;
                if (word >= room) {
                    // A word longer than the line.
                    put(line.left(room - 1));
                    out[len++] = 0xA0;
                    if (markLines)
                        markLine();
                    line = line.mid(room - 1);
                    continue;
                }
                // A word and a run of blanks longer than the line: the run stays with it.
                cutAt = word;
                while (cutAt < line.size() && line[cutAt] == u' ')
                    ++cutAt;
                reserveFor(cutAt + 1);
            }
            put(line.left(cutAt));
            if (markLines)
                markLine();
            line = line.mid(cutAt);
        }
    }
    return len;
}

QString clsRecipeExport::VersionNumberText()
{
    QString v = appContext().VersionText;
    if (v.startsWith(u'v') || v.startsWith(u'V'))
        v.remove(0, 1);
    return v;
}

QString clsRecipeExport::SourceCitation()
{
    const qint32 book = m_recipe->SourcebookID();
    if (book > 0) {
        const QString text = exportHooks().SourceBookText
            ? exportHooks().SourceBookText(DB(), book, m_recipe->SourcePage())
            : QString();
        if (!text.isEmpty())
            return text;
    }
    return m_recipe->SourceText();
}

QString clsRecipeExport::FingerprintOf(qint32 recipeId)
{
    if (!m_linked) {
        m_linked = std::make_unique<ClRecipe>();
        if (m_db)
            m_linked->SetDB(*m_db);
    }
    if (recipeId < 1 || !m_linked->LoadByID(recipeId, 0, true))
        return QString();
    ClFingerprint &fp = m_linked->Fingerprint();
    return QStringLiteral("%1,%2").arg(fp.FP1()).arg(fp.FP2());
}
