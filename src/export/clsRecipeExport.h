// The export engine: one object per export run turns a selection of recipes (and menus) into
// one output of one format, delivered to a file or the clipboard. The dialog drives it in a
// fixed order: CompleteInit (or SetExportMode, SetExportFile, MediaInit), ExportMenuListStart,
// ExportRecipe per recipe, ExportMenuListEnd, MediaClose. A file that cannot be written is an
// error the dialog reads from LastError; an existing file is only replaced (keeping the old
// one as ".BAK") once the new one is complete.
#pragma once

#include "export/ExportWriter.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

class ClRecipe;
class QFileDevice;
class QTemporaryFile;

namespace dao {
class Database;
}
namespace recipes {
class TypedRecipeReads;
}

// The export settings the writers read; start-up values come from the user settings.
struct ExportSettings {
    bool UmlautConvert = false; // umlauts as digraphs
    bool NoPictures = false;
    bool TitelIndex = false; // title index (Meal-Master and REZKONV)
    qint32 Break = 70; // wrap column of long texts
    qint32 Fingerprint = 1; // bits: 1 fingerprint line, 4 origin, 8 notes, 16 food codes
    bool NoHtmlPictures = false; // no picture files beside an HTML page
    QString ProgramFolder; // where TELLARON.CSS is looked for; the executable's folder
    // The settings of the running program (ProgramGlobals).
    static ExportSettings FromProgram();
};

class clsRecipeExport {
public:
    // Reads from db, or from the work database when null.
    explicit clsRecipeExport(dao::Database *db = nullptr);
    ~clsRecipeExport();
    clsRecipeExport(const clsRecipeExport &) = delete;
    clsRecipeExport &operator=(const clsRecipeExport &) = delete;

    // ---- configuration ----
    bool isFileBasedExport() const;
    void SetExportMode(qint32 mode);
    qint32 ExportMode() const { return m_mode; }
    // Only in a file-based mode. The existing file is kept until MediaClose has the new one
    // complete; append on a missing file writes a new one.
    void SetExportFile(const QString &fileName, bool append);
    static QString ModeTypeName(qint32 mode);
    void SetDB(dao::Database &db);
    // Mode, file (when given and the mode is file-based), database (when given), the HTML
    // picture path and options, then MediaInit. False when the output cannot be opened.
    bool CompleteInit(qint32 mode, dao::Database *db, const QString &fileName, bool append,
        const QString &picturePath = QString(), qint32 htmlOptions = 0);
    QString GetModeType() const { return m_modeName; }
    // Whether mode (below 0: the engine's own) may be appended to an existing file.
    bool IsAppendPossible(qint32 mode) const;
    ExportSettings &Settings() { return m_settings; }
    QString PictureURLPath() const { return m_pictureUrlPath; }
    QString PictureFilePath() const { return m_pictureFilePath; }
    qint32 HTMLOptions() const { return m_htmlOptions; }

    // ---- the run ----
    // Opens the output. False (with LastError) when the file cannot be opened or the
    // combination is refused (appending to a CookML document).
    bool MediaInit();
    void ExportMenuListStart(const QString &menuIds, bool &ok);
    void ExportMenuListEnd();
    // Writes one recipe for yield; ok is false when the recipe cannot be loaded (nothing is
    // written and the run goes on).
    void ExportRecipe(qint32 recipeId, qint32 yield, bool &ok);
    // Writes the closing part and delivers the output. False (with LastError) when the file
    // could not be written; the old file then stays as it was. Once per engine.
    bool MediaClose(const QString &menuIds = QString());

    // The first error of the run in the user's words; empty while all went well.
    QString LastError() const { return m_lastError; }
    // Things the user should know that did not stop the run (pictures of unknown type).
    QStringList Warnings() const { return m_warnings; }

    // ---- selection and dependencies ----
    // The parent recipes (parents on) and the recipes used as ingredients (subRecipes on) of
    // the ids: parents first, then sub-recipes. Parent chains that loop end at ids met before.
    void Dependencies(const QString &recipeIds, QString &dependentList, bool subRecipes,
        bool parents, qint32 &count);
    // Recipes among the ids that are neither deleted nor templates; -1 when the ids are not
    // a list of whole numbers or the count cannot be read.
    void SetSQLExport(const QString &recipeIds, qint32 &count);

    // ---- services of the writers ----
    static QString XMLEscape(const QString &text, bool textOnly);
    // The text without the control characters no exchange file may hold (tab and line ends
    // stay); every line but RTF's goes through it.
    static QString WithoutControlCharacters(const QString &text);
    // Text for an HTML page: escaped for element text and attribute values alike, two
    // blanks as "&nbsp;", CR LF as "<br />".
    static QString HTMLConvert(const QString &text);
    // "$1", "$2", "$3" of the template replaced by the values (converted when asked; an empty
    // value or a single blank becomes "&nbsp;"); an inserted value is never looked at again.
    static QString HTMLReplace(const QString &templ, bool convert, const QString &value1,
        const QString &value2 = QString(), const QString &value3 = QString());
    QString ExportFile() const { return m_exportFile; }
    QString ExportFolder() const { return m_exportFolder; }
    // A writer that builds its own document (RTF) passes its body on here as it goes; a file's
    // body waits in a temporary file beside it until the head is known.
    void AddDocumentBody(const QString &text);
    // The document's head and end, once the body is complete (the head's tables name what the
    // body used), and its plain text for the clipboard.
    void SetDocumentFrame(const QString &head, const QString &tail, const QString &plainText);
    // The shelf-life text of the current recipe ("2 Tage ungekühlt, 3 Monate tiefgefroren").
    QString KopfHaltbarkeit();
    // Appends one line of output with the mode's conversions: digraphs and the OEM code page
    // as a byte text (one character per byte) for the text formats; UTF-8 output stays
    // characters until it is written.
    void AddLine(
        const QString &text, bool noNewLine = false, bool convertHTML = false, bool noUTF8 = false);
    // AddLine for a piece of a text: the plain text formats without conversions take it as
    // it stands when it holds no control character, without a copy of the line.
    void AddLine(QStringView text);
    // AddLine of the pieces joined, without joining them first where AddLine takes a line as it
    // stands.
    void AddLine(std::initializer_list<QStringView> pieces);
    // Appends text as it stands, without digraphs or the OEM code page (the plan CSV).
    void AddRawText(const QString &text) { m_recipeBuffer += text; }
    ClRecipe &Recipe() { return *m_recipe; }
    dao::Database &DB();
    qint32 Mode() const { return m_mode; }
    qint32 &LineCount() { return m_lineCount; }
    QStringList &BLSList() { return m_blsList; }
    // The plain text of a long text (rich or plain), lines ending with CR LF.
    static QString PlainText(const QString &richOrPlain);
    // Breaks text into lines of at most width characters after indent blanks; from start
    // line n, a Meal-Master mode stops at line 101. No trailing CR LF.
    // cut (when given) tells whether text was left over at that limit. With markLines a
    // line the Meal-Master reader would take for markup starts with a no-break space instead
    // of its blanks (checked as each line is written).
    QString WrapText(QString text, qint32 n, qint32 indent, qint32 width, bool *cut = nullptr,
        bool markLines = false) const;
    // AddLine(WrapText(...)), wrapped straight into the recipe's text where AddLine would take
    // the wrapped text as it stands.
    void AddWrappedText(const QString &text, qint32 n, qint32 indent, qint32 width,
        bool *cut = nullptr, bool markLines = false);
    // "2.10.134": the program's version text without its leading "v".
    static QString VersionNumberText();
    // The source citation: the source book with its page when the recipe has one with a
    // title, else the free source text.
    QString SourceCitation();
    // The fingerprint pair "fp1,fp2" of a recipe id; empty when it cannot be loaded.
    QString FingerprintOf(qint32 recipeId);
    void AddWarning(const QString &text);

private:
    void fail(const QString &message);
    void flushRecipe();
    void writeOut(const QString &byteText);
    // Appends a line of a plain text format, its pieces as they stand; false when it needs
    // AddLine's conversions (nothing appended then).
    bool appendPlainLine(std::initializer_list<QStringView> pieces, bool newLine = true);
    // Whether lines go into the recipe's text as they stand (a plain text format without
    // digraphs and OEM view).
    // The text for the OEM code page when that is chosen: what it lacks gets a stand-in.
    QString withStandIns(const QString &text);
    bool takesPlainLines() const;
    QString toClipboardText(const QString &byteText) const;
    // WrapText's lines written into result from position at on; returns where they end
    // (result may be longer).
    qsizetype wrapInto(QString &result, qsizetype at, QStringView text, qint32 n, qint32 indent,
        qint32 width, bool *cut, bool markLines) const;
    bool deliverRichText();
    void writeBytes(const QByteArray &bytes);
    void copyDocumentBody();
    bool isUtf8Output() const;
    QString addParents(const QString &ids, QSet<qint32> &seen);

    dao::Database *m_db = nullptr;
    std::unique_ptr<ClRecipe> m_recipe;
    std::unique_ptr<ClRecipe> m_linked; // recipes used as ingredients, for their fingerprints
    std::unique_ptr<recipes::TypedRecipeReads> m_reads; // the run's recipe queries
    std::unique_ptr<exporting::ExportWriter> m_writer;
    std::unique_ptr<QFileDevice> m_outFile;
    ExportSettings m_settings;
    qint32 m_mode = 0;
    QString m_modeName;
    QString m_exportFile;
    QString m_exportFolder;
    bool m_appendFlag = false;
    QString m_pictureUrlPath;
    QString m_pictureFilePath;
    qint32 m_htmlOptions = 0;
    QString m_buffer;
    QString m_recipeBuffer;
    bool m_standIns = false; // the current recipe has characters the OEM code page lacks
    bool m_plainLines = false; // a plain text format: lines go into m_recipeBuffer as they are
    QString m_documentPlain; // plain text of a built document (RTF)
    QString m_documentBody; // a built document's body when the output is no file
    std::unique_ptr<QTemporaryFile> m_documentBodyFile; // and when it is one
    QString m_documentTail;
    bool m_hasDocument = false;
    QStringList m_blsList;
    qint32 m_lineCount = 0;
    QString m_titleIndex;
    QString m_lastError;
    QStringList m_warnings;
    bool m_opened = false;
    bool m_closed = false;
};
