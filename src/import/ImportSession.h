// The state one import run shares between its steps, free of any window: the options chosen
// for the run, the recipe being read, the reader's place in the input, the category cache and
// the counters. The line layer of the recipe files lives here too (reading a line with the
// chosen character repairs, finding the next header, frame and heading lines, categories).
#pragma once

#include "import/ImportLookup.h"
#include "import/ImportedRecipe.h"
#include "import/RecipeReader.h"
#include "platform/codepage/CodePage.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class RecipeTextInput;
class XMLParser;

// One course of a CookML menu.
struct MenuCourseRecord {
    qint32 Fingerprint1 = 0;
    qint32 Fingerprint2 = 0;
    qint32 RecipeID = 0;
    QString Title;
    Currency Amount;
    QString Description;
};

// A CookML menu as read, kept until the recipes of a reviewing run reach the work database.
struct CookMLMenuRecord {
    QString Title;
    qint32 Yield = 0;
    QDateTime Date; // invalid: the file gives no usable date
    QString Description;
    QString Notices;
    QList<MenuCourseRecord> Courses;
};

class ImportSession;
namespace dao {
class Database;
}
// The menu reader and the storing of kept menus, filled by the menus; every new session takes
// them as its CookMLMenuHook and CookMLMenusAfterTransfer.
struct ImportMenuHooks {
    std::function<void(ImportSession &, XMLParser &)> readMenu;
    std::function<void(ImportSession &, dao::Database &work)> storeKeptMenus;
};
ImportMenuHooks &importMenuHooks();

// A name in its two search spellings: digraphs turned into umlauts, and umlauts written as
// digraphs (never converted to the OEM code page).
void UmlautAndDigraphForms(const QString &text, QString &umlauts, QString &digraphs);

// v without the blanks (only they) at both ends; inline, as every line of a file passes here.
inline QStringView BlankTrimmed(QStringView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && v[b] == u' ')
        ++b;
    while (e > b && v[e - 1] == u' ')
        --e;
    return v.sliced(b, e - b);
}

struct ImportOptions {
    bool NoUmlaute = false; // umlauts and "ß" of each line are written as digraphs
    bool Umlaute = false; // digraphs of each line become umlauts again
    bool UmlauteSS = false; // with Umlaute: "ss" is never turned into "ß"
    bool BinaryMode = false; // binary line mode (control characters read as blanks)
    qint32 Language = 1; // language of recipes whose file does not name one
    codepage::OemCodePage OemCodePage = codepage::oemCodePage();
    // Headings naming one of these (upper case) start the recipe's source text.
    QStringList SourceWords;
};

class ImportSession {
public:
    // lookup answers for the database the run imports into; it must outlive the session.
    explicit ImportSession(ImportLookup &lookup, ImportOptions options = {});
    ~ImportSession();
    ImportSession(const ImportSession &) = delete;
    ImportSession &operator=(const ImportSession &) = delete;

    ImportOptions &Options() { return m_options; }
    ImportLookup &Lookup() { return *m_lookup; }
    // The run decides which database it writes (the work database or a temporary one); the
    // look-up of that database replaces the one given at construction.
    void SetLookup(ImportLookup &lookup)
    {
        m_lookup = &lookup;
        UnitFields.clear();
    }

    // Takes the run's time stamp and reads the category cache.
    void BeginRun();
    // Reads every recipe of one input and hands each to sink. Messages about the input as a
    // whole (unsupported CookML elements, a stray extension block) are in FileReport()
    // afterwards.
    void ReadStream(const QByteArray &bytes, const QString &fileName, const RecipeSink &sink);
    // The same from an open device (a file), read in chunks: memory does not grow with it.
    void ReadStream(QIODevice &device, const QString &fileName, const RecipeSink &sink);
    const QStringList &FileReport() const { return m_fileReport; }
    // How many recipes a reader started on in the input read last (0: none of its format).
    qint32 RecipeStarts() const { return m_recipeStarts; }

    // Empties Rec before a recipe is read.
    void ResetRecipe();
    void AddIngredientRecord(const IngredientRecord &record);
    void AddIngredientRecord(IngredientRecord &&record);

    // The next line of the input with the character repairs of the options (none while
    // RawLines is set); "" and AtEOF at the end.
    QString ReadNextLine();
    // The same into line, reusing its storage.
    void ReadNextLine(QString &line);
    // Lines handed back to the reader: the next calls of ReadNextLine give them again first.
    void PushBackLines(const QStringList &lines);
    // Reads up to the next recipe header, CookML start or extension block into CurLine.
    void FindHeader();
    // Frame and heading lines: true, and line becomes the inner text.
    static bool IsSectionLine(QString &line);
    // The same test on a view: inner is the part of line holding the inner text.
    static bool SectionText(QStringView line, QStringView &inner);
    static bool IsMealMasterHeader(const QString &line);
    // The head of a REZKONV recipe: "=====" from the first column and the word REZKONV.
    static bool IsRezkonvHeader(QStringView line)
    {
        return line.startsWith(QLatin1String("=====")) && line.size() > 12
            && line.contains(QLatin1String("REZKONV"), Qt::CaseInsensitive);
    }
    // The stylesheet line of a CookML document, or the root's start tag where a writer leaves
    // the stylesheet line out.
    static bool IsCookMLStart(const QString &line);
    // Whether line holds the start tag of a CookML root element ("<cookml ...>", "<cookml>").
    static bool HoldsCookMLRoot(const QString &line);
    static bool IsExtensionStart(const QString &line);
    // A line that starts something new: a recipe header, a CookML document or an extension
    // block. Such a line ends a recipe even when its end line is missing.
    static bool IsStartLine(const QString &line);
    // A preparation line our Meal-Master writer marked as text: one no-break space before a
    // visible character. The line would otherwise read as a header, frame, key or ingredient
    // line; its text is the line without the mark.
    static bool IsMarkedText(QStringView line)
    {
        return line.size() >= 2 && line[0] == QChar(0xA0) && line[1] != u' '
            && line[1] != QChar(0xA0);
    }
    // Categories of the header line in CurLine.
    void ImportCategories();
    // Finds or creates the category and attaches it to Rec.
    void FindOrAddCategory(const QString &name, bool asOrigin);
    QString XRegenerateUmlaute(const QString &text) const;

    // A message that names the input and the line the reader stands at.
    QString MessageAt(const QString &text) const;
    QString MessageAt(qint32 line, const QString &text) const;
    // The same for a line of an input read before (its name as InputName gave it).
    static QString MessageAt(const QString &input, qint32 line, const QString &text);
    void ReportFile(const QString &text) { m_fileReport.append(text); }
    // Puts lines into the file's report before the line at (what was said of the input as a
    // whole comes before what its reading said).
    void InsertFileReport(qsizetype at, const QStringList &lines)
    {
        for (qsizetype k = 0; k < lines.size(); ++k)
            m_fileReport.insert(at + k, lines[k]);
    }
    // Whether a line after the one read last holds text (ASCII, any case), as the lines read
    // without decoding give it; the reading place stays where it is.
    bool InputHoldsAhead(QLatin1String text) const;
    qint32 LineNumber() const;
    // The name of the input being read (empty outside ReadStream).
    QString InputName() const;
    // The line read last, without any decoding (byte text).
    QString RawLine() const;
    // The input being read holds bytes that are not valid UTF-8.
    bool InputHasInvalidUtf8() const;
    // The encoding the XML declaration at the input's start names (empty without one).
    QString InputXmlEncoding() const;

    // Run state (the options and counters of the wizard, the recipe being read).
    bool AutoImport = false;
    bool AbortImport = false;
    bool ImportDone = false;
    bool TempDBMode = false;
    QString TempDBFile;
    bool IsEnglish = false;
    bool AskDupe = false;
    DuplicateMode DupeMode = DuplicateMode::Ignore;
    bool DupeTrash = false; // a replaced recipe goes into the recycle bin
    qint32 DupeAnswer = 0; // the answer given last to the duplicate question
    // The stored recipe the last checked one duplicates (ID 0: none).
    qint32 DuplicateID = 0;
    QString DuplicateTitle;
    // The recipe of this run the last checked one is kept beside: the same identity, other
    // ingredient lines (ID 0: none).
    qint32 KeptBesideID = 0;
    QString KeptBesideTitle;
    // The IDs this run's saves stored recipes under: unattended, a recipe of the run's own
    // input is the duplicate of one of them only with equal ingredient lines.
    QSet<qint32> StoredByRun;
    qint16 CurPage = 0;
    qint32 TargetBook = 0;
    QDateTime ImportDate;
    qint32 CatKnownAnzahl = 0;
    qint32 CatNewAnzahl = 0;

    // What the saver may know about recipe IDs while the run's write transaction holds the
    // lock (no one else adds recipes then). Only the run sets Held, for each batch of saves,
    // and clears it all when the batch ends; 0 means "ask the database".
    struct WriteBatch {
        bool Held = false;
        qint32 NextID = 0; // MAX(ID)+1 of the recipe headers
        qint32 FreeFrom = 0; // no ingredient, category, text or link row has an ID this high
        // The saver's counts of this batch (new, replaced, into the duplicates cookbook).
        qint32 Imported = 0;
        qint32 Replaced = 0;
        qint32 Dupe = 0;
    } Batch;
    // Set by the saver: a batch that was not stored is taken out of its counts, so they are
    // what the database holds.
    std::function<void(const WriteBatch &)> TakeBackBatch;
    // Saved recipes whose ingredient lines still wait for their foods (the saver matches them
    // on a thread of its own): writes the lines of every waiting recipe up to that ID, before
    // anything reads them. Set by the saver while it holds such lines.
    std::function<void(qint32 upToId)> WriteWaitingLines;
    // What the saver found out about recipes saved before (a line whose food could not be
    // matched on the matching thread), each naming file and line; the run takes them.
    QStringList LateWarnings;
    // Saved lines that use a recipe not found when they were read (CookML rid): the run links
    // them once their input is read, when the recipe came later in it, or names them.
    struct RecipeLink {
        qint32 RecipeID = 0; // the saved recipe holding the line
        qint32 No = 0; // the line's number
        qint32 FP1 = 0;
        qint32 FP2 = 0;
        QString Text; // the line's text
        QString Title; // the saved recipe's title
        qint32 SourceLine = 0;
    };
    QList<RecipeLink> PendingRecipeLinks;

    ImportedRecipe Rec;
    IngredientRecord CmlIngredient;
    QString CurLine;
    QString HeaderText;
    bool AtEOF = false;
    bool RawLines = false;
    // The recipe being read comes from our own Meal-Master writer (its header says so): its
    // wrapped lines carry the writer's marks (a line ending in blanks goes on in the next one;
    // one ending in a no-break space, or an ingredient continuation "-" without a blank, goes
    // on inside a word).
    bool OwnFormat = false;
    // The input being read broke off or is damaged (a CookML document whose tags do not close):
    // what could be read was, the rest is named in the file's report.
    bool InputBroken = false;
    QList<CatCacheEntry> CatCache;
    // Meal-Master unit fields met in the input being read (key: the field's characters and
    // length): the unit in upper case and its ID.
    struct UnitField {
        QString Upper;
        qint32 ID = 0;
        Currency USFactor {1}; // the unit's US measure per stored amount
    };
    QHash<quint64, UnitField> UnitFields;
    // Working texts the Meal-Master reader builds an ingredient block and a preparation in;
    // their storage is kept between recipes.
    QString BlockBuffer;
    QString TextBuffer;
    // Lines of the recipe's body that are no header, heading or ingredient lines, in their
    // order: they start the preparation, so no line of a recipe is lost.
    QStringList PreparationLines;
    // For each of them: it goes on in the next without a line break (a line our writer
    // wrapped).
    QList<bool> PreparationGoesOn;
    QString CMLInfo; // what the last CookML document says about itself

    // Reads a CookML menu element; without it, menus are listed in the file's report as not
    // read.
    std::function<void(ImportSession &, XMLParser &)> CookMLMenuHook;

    // Stores the menus a reviewing run kept (PendingMenus) once its recipes were transferred
    // into the work database, and empties the list.
    std::function<void(ImportSession &, dao::Database &work)> CookMLMenusAfterTransfer;
    // Menus read by a run that writes a temporary database: stored only after the transfer.
    QList<CookMLMenuRecord> PendingMenus;
    // Menus the menu reader stored from the input being read.
    qint32 MenusStored = 0;
    // The line where the CookML element being read (a recipe or menu) starts.
    qint32 CookMLElementLine = 0;
    // The database menus are stored in and their courses' recipes looked up in; null: the
    // program's work database.
    dao::Database *MenuDatabase = nullptr;

    // The CookML menu being read.
    QString MenuDesc, MenuTitle, MenuNotices;
    qint32 MenuYield = 0;
    QDateTime MenuDate;
    QList<MenuCourseRecord> MenuCourses;

private:
    void readInput(RecipeTextInput &input, const RecipeSink &sink);
    // A recipe header: the lines after it are decoded in the code page its writer names (our
    // own writer), else in the input's own.
    void takeWriterOf(const QString &header);
    void indexCategory(qsizetype position);
    qsizetype findCategory(const QString &name, const QString &upperName) const;
    struct NameForms {
        QString umlauts, digraphs, umlautsUpper, digraphsUpper;
    };
    // The search spellings of a category name (remembered: the same names come back).
    const NameForms &nameForms(const QString &name);
    // Cache position of a category in either spelling; -1 when unknown.
    qsizetype knownCategory(const NameForms &forms) const;
    // Puts the cached category on Rec (as its origin when it is the first country).
    void attachCategory(qsizetype pos, const QString &name);
    void attachOrigin(qsizetype pos);
    // A name longer than a category holds is stored shortened (and may meet another one's
    // shortened name): said once per run and name.
    void noteCutCategory(const QString &name, const QString &stored);

    ImportLookup *m_lookup;
    ImportOptions m_options;
    std::vector<std::unique_ptr<RecipeReader>> m_readers;
    RecipeTextInput *m_input = nullptr;
    // Lines of a file of our writer that does not name its code page: ANSI, but a line that
    // holds DOS letters and no ANSI umlauts is read as DOS text.
    bool m_oemLines = false;
    // Where a long line ending in "=" goes on in the next (a soft line break): in a mail whose
    // header says it is in quoted-printable (up to a header that names another encoding).
    bool m_quotedPrintableMail = false;
    QStringList m_fileReport;
    qint32 m_recipeStarts = 0;
    QStringList m_pending;
    QHash<QString, qsizetype> m_catIndex; // upper-cased name -> first cache position
    QHash<QString, NameForms> m_nameForms; // a category name in its search spellings
    // Category lines read before (text after the colon) -> each token with its cache position
    // (-1: the template mark); valid while the cache holds m_catLinesFor entries.
    QHash<QString, QList<std::pair<QString, qsizetype>>> m_catLines;
    qsizetype m_catLinesFor = -1;
    qint32 m_catLineHits = 0; // of the remembered lines since they were last emptied
    qint32 m_catLineMisses = 0;
    QString m_catText; // the category line being read
    QSet<QString> m_cutCategories; // names whose shortening was reported in this run
};
