/*
 * Turns the lexicon's text files into a Content and writes that into a database. ReadContent gives
 * each file to a Parse function, which cuts it into sections with readSections and checks every
 * section; CheckContent then compares the lists with each other. Faults travel as DataFault with
 * file and line and become an error text at the public functions. WriteContent runs a Writer
 * inside one transaction: it first reads what the database holds, then adds what is missing. The
 * builders at the end make the stored texts.
 */
#include "database/LexiconContent.h"

#include "common/DecimalText.h"
#include "database/BaseDataText.h"
#include "database/IdMarks.h"
#include "lexicon/LexNodeKey.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Query.h"
#include "platform/dao/Transaction.h"
#include "platform/richtext/Rtf.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace database::lexcontent {

namespace {

// Column sizes of the rows written (T_INFO_KEY.KEY, T_INFO_TREE.KEY, T_GIFT.Farbe, T_BLS_KEY.ST).
constexpr int kNameSize = 128;
constexpr int kLevelSize = 6;
constexpr int kColourSize = 32;
constexpr int kFoodNameSize = 132;

// The functional classes of food additives (Regulation (EC) No 1333/2008, Annex I).
const char *const kClasses[]
    = {"Süßungsmittel", "Farbstoffe", "Konservierungsstoffe", "Antioxidationsmittel",
        "Trägerstoffe", "Säuerungsmittel", "Säureregulatoren", "Trennmittel", "Schaumverhüter",
        "Füllstoffe", "Emulgatoren", "Schmelzsalze", "Festigungsmittel", "Geschmacksverstärker",
        "Schaummittel", "Geliermittel", "Überzugmittel (einschließlich Gleitmittel)",
        "Feuchthaltemittel", "Modifizierte Stärke", "Packgase", "Treibgase", "Backtriebmittel",
        "Komplexbildner", "Stabilisatoren", "Verdickungsmittel", "Mehlbehandlungsmittel"};
const char *const kOrigins[] = {"natürlich", "naturidentisch", "synthetisch"};

// A fault of the data: the file and line it lies on, and what is wrong.
class DataFault : public std::runtime_error {
public:
    explicit DataFault(const QString &text)
        : std::runtime_error(text.toStdString())
    {
    }
};

[[noreturn]] void fault(const QString &file, int line, const QString &what)
{
    throw DataFault(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what));
}

// For faults found after parsing: where already holds "file:line", which the parsers store in each
// record because the sections no longer exist when CheckContent and Writer run.
[[noreturn]] void fault(const QString &where, const QString &what)
{
    throw DataFault(where + QStringLiteral(": ") + what);
}

struct Field {
    QString value;
    // Lines count from 1, so 0 means that the field was not given; required() then points to the
    // section's line instead.
    int line = 0;
};

// One "== " section of a file: its title, its "name: value" lines and its text.
struct Section {
    QString title;
    int line = 0;
    QHash<QString, Field> fields;
    // This list and paragraphLines grow in step: the line number is added at a paragraph's first
    // line, the text when the paragraph ends.
    QStringList paragraphs;
    QList<int> paragraphLines; // the line each paragraph starts on
};

bool isAnsi(const QString &text)
{
    bool lossless = true;
    basedata::ToAnsi(text, &lossless);
    return lossless;
}

// Works through the lines with two states per section: fields up to the first empty line, text
// after it. "== Name", "tree: A1", an empty line, "One", "two", an empty line and "Three" give the
// field tree and the paragraphs "One two" and "Three". The first fault ends the reading by an
// exception.
QList<Section> readSections(const QString &text, const QString &file, const QStringList &known)
{
    static const QRegularExpression fieldLine(QStringLiteral("^([a-z][a-z-]*):(.*)$"));
    QList<Section> sections;
    bool inText = false;
    QString paragraph;
    // Adds to the last section, so it must run before a new section is appended, or the text would
    // move to the next one. The test for an empty paragraph lets several empty lines in a row
    // pass.
    auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            sections.last().paragraphs << paragraph;
        paragraph.clear();
    };
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        QString line = lines[i];
        // The split is at line feeds only, so a file with CR LF leaves the CR here; it must go
        // before the control character test below, which would refuse it.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A byte order mark would hide the "==" or "#" at the start of the first line.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Comment lines are dropped before any other test, so they may hold tabs, and one inside a
        // paragraph does not split it. A text line can therefore not start with "#".
        if (line.startsWith(u'#'))
            continue;
        for (const QChar c : line) {
            if (c.unicode() < 32)
                fault(file, number, QStringLiteral("control character (tab?) in the line"));
        }
        if (line.startsWith(QLatin1String("=="))) {
            if (!sections.isEmpty())
                endParagraph();
            Section s;
            s.title = line.mid(2).trimmed();
            s.line = number;
            // Two equals signs at the start of a line are reserved: "==Name", "=== Name" and a
            // bare "==" are faults, not text.
            if (!line.startsWith(QLatin1String("== ")) || s.title.isEmpty())
                fault(file, number, QStringLiteral("\"== \" must be followed by a name"));
            sections << s;
            inText = false;
            continue;
        }
        const QString trimmed = line.trimmed();
        if (sections.isEmpty()) {
            if (!trimmed.isEmpty())
                fault(file, number, QStringLiteral("text before the first \"== \" line"));
            continue;
        }
        Section &s = sections.last();
        if (!inText) {
            // This empty line only switches to the text; it belongs to no paragraph.
            if (trimmed.isEmpty()) {
                inText = true;
                continue;
            }
            const QRegularExpressionMatch m = fieldLine.match(line);
            if (!m.hasMatch())
                fault(file, number,
                    QStringLiteral("expected \"name: value\" or an empty line before the text"));
            const QString key = m.captured(1);
            // Without this test a misspelt field name would be lost without notice, since the
            // parsers ask only for the names they know.
            if (!known.contains(key))
                fault(file, number,
                    QStringLiteral("unknown field \"%1\" (known: %2)").arg(key, known.join(u' ')));
            if (s.fields.contains(key))
                fault(file, number, QStringLiteral("field \"%1\" given twice").arg(key));
            // A field with nothing after the colon is stored too, so a second one is still found
            // and required() can name its line.
            s.fields.insert(key, {m.captured(2).trimmed(), number});
            continue;
        }
        if (trimmed.isEmpty()) {
            endParagraph();
            continue;
        }
        if (paragraph.isEmpty())
            s.paragraphLines << number;
        // The line breaks of the file have no meaning inside a paragraph; its lines are joined
        // with one space.
        paragraph += paragraph.isEmpty() ? trimmed : u' ' + trimmed;
    }
    // The last paragraph of the file need not be followed by an empty line.
    if (!sections.isEmpty())
        endParagraph();
    return sections;
}

// Splits at semicolons, so an item may contain commas; "a; b;;" gives "a" and "b", an empty value
// gives an empty list.
QStringList listOf(const QString &value)
{
    QStringList out;
    for (const QString &part : value.split(u';')) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString required(const Section &s, const QString &file, const QString &key)
{
    // value() returns an empty Field for a missing key, so a missing field and an empty one fail
    // in the same way.
    const Field f = s.fields.value(key);
    if (f.value.isEmpty())
        fault(file, f.line ? f.line : s.line, QStringLiteral("\"%1:\" is missing").arg(key));
    return f.value;
}

// An explanation is a sentence at least: a text of one word is refused.
void checkText(const Section &s, const QString &file)
{
    const QString all = s.paragraphs.join(u' ');
    if (!all.contains(u' '))
        fault(
            file, s.line, QStringLiteral("\"%1\" has no text of more than one word").arg(s.title));
}

// Names and plain texts go into the base-data file, whose code page is Windows-1252 (rich
// texts escape every other character).
void checkAnsi(const QString &text, const QString &file, int line)
{
    if (isAnsi(text))
        return;
    // The whole text has failed; this second pass goes character by character only to list the
    // offending ones, each once, in the message.
    QString bad;
    for (const QChar c : text) {
        if (!isAnsi(QString(c)) && !bad.contains(c))
            bad += c;
    }
    fault(file, line, QStringLiteral("\"%1\" cannot be written in Windows-1252").arg(bad));
}

// A plain text with a typographic character that has a plain form in Windows-1252 gets that
// form (noted for the build's output); any other character stops the build.
QStringList plainParagraphs(const Section &s, const QString &file, QStringList *notes)
{
    // The fractions ¼, ½ and ¾ need no entry, because Windows-1252 has them.
    static const std::pair<char16_t, const char *> plainForms[]
        = {{u'\u2212', "-"}, {u'\u2010', "-"}, {u'\u2011', "-"}, {u'\u2009', " "}, {u'\u202F', " "},
            {u'\u2248', "ca."}, {u'\u2153', "1/3"}, {u'\u2154', "2/3"}, {u'\u215B', "1/8"},
            {u'\u215C', "3/8"}, {u'\u215D', "5/8"}, {u'\u215E', "7/8"}};
    QStringList out;
    for (int i = 0; i < s.paragraphs.size(); ++i) {
        QString text = s.paragraphs[i];
        const int line = s.paragraphLines.value(i, s.line);
        // One pass per table row replaces every occurrence at once, so a paragraph gets at most
        // one note for each character, however often it appears.
        for (const auto &[c, plain] : plainForms) {
            if (!text.contains(QChar(c)))
                continue;
            text.replace(QChar(c), QString::fromLatin1(plain));
            if (notes)
                *notes << QStringLiteral("%1:%2: \"%3\" written as \"%4\" (Windows-1252)")
                              .arg(file)
                              .arg(line)
                              .arg(QChar(c))
                              .arg(QString::fromLatin1(plain));
        }
        // Must follow the replacements, or the characters of the table would stop the build as
        // well.
        checkAnsi(text, file, line);
        out << text;
    }
    return out;
}

// The Windows-1252 check comes first: in that code page each character takes one byte, so the
// length compared here is also the length in bytes.
void checkName(const QString &name, int size, const QString &file, int line)
{
    checkAnsi(name, file, line);
    if (name.size() > size)
        fault(
            file, line, QStringLiteral("\"%1\" is longer than %2 characters").arg(name).arg(size));
}

// Tests the form only; whether a food has the code is decided in Writer, against the database.
bool isFoodCode(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{7}$"));
    return pattern.match(code).hasMatch();
}

QString where(const QString &file, int line)
{
    return QStringLiteral("%1:%2").arg(file).arg(line);
}

// Unique titles within one file, compared without regard to case.
void checkUniqueTitles(const QList<Section> &sections, const QString &file)
{
    QSet<QString> seen;
    for (const Section &s : sections) {
        if (seen.contains(s.title.toLower()))
            fault(file, s.line, QStringLiteral("\"%1\" appears twice in the file").arg(s.title));
        seen.insert(s.title.toLower());
    }
}

// T is named by the caller, F is deduced. Only DataFault becomes an error text; any other
// exception passes through. The text went into the exception as UTF-8 by toStdString, and
// fromStdString reads it back the same way, so umlauts survive.
template<typename T, typename F> std::optional<QList<T>> parseWith(QString *error, F &&body)
{
    try {
        return body();
    } catch (const DataFault &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return std::nullopt;
    }
}

double parseNumber(const QString &text, const QString &file, int line)
{
    QString t = text;
    // Accepts a decimal comma or point: "3,5" gives 3.5. Thousands separators fail, as "1.000,5"
    // becomes "1.000.5". Zero and negative values are refused too.
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || value <= 0)
        fault(file, line, QStringLiteral("\"%1\" is no positive number").arg(text));
    return value;
}

// A missing file is no error here: exists becomes false and error stays untouched, so the caller
// decides. A file that exists but cannot be opened sets error. Both pointers must be valid.
QString readFile(const QString &path, bool *exists, QString *error)
{
    QFile f(path);
    *exists = f.exists();
    if (!*exists)
        return QString();
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// Fills the caller's document and returns its address, so the call can stand inside the call of
// WriteRtf; the caller keeps the ownership.
QTextDocument *newDocument(QTextDocument &doc, const QStringList &blocks)
{
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor cursor(&doc);
    QTextBlockFormat spaced;
    spaced.setBottomMargin(6);
    for (int i = 0; i < blocks.size(); ++i) {
        // A new document already has one empty block. The first paragraph formats and uses that
        // one; inserting a block for it would leave an empty paragraph at the top.
        if (i > 0)
            cursor.insertBlock(spaced);
        else
            cursor.setBlockFormat(spaced);
        cursor.insertText(blocks[i]);
    }
    return &doc;
}

QString seeLine(const QStringList &see)
{
    return see.isEmpty() ? QString()
                         : QStringLiteral("Siehe auch: ") + see.join(QStringLiteral(", ")) + u'.';
}

// Gives "a", "a oder b" or "a, b oder c"; an empty list gives an empty text.
QString orJoined(const QStringList &items)
{
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", "))
        + QStringLiteral(" oder ") + items.last();
}

// Writes what a database lacks. Every step reads what is there first and adds only what
// is missing; a fault in template mode aborts the whole write.
class Writer {
public:
    // Keeps references to db and content, so both must outlive the writer. Whether the database
    // has id marks is asked once here and used for every id afterwards.
    Writer(dao::Database &db, const Content &content, Mode mode)
        : m_db(db)
        , m_content(content)
        , m_mode(mode)
        , m_marks(HasIdMarks(db))
    {
    }

    // The order matters. readState fills the sets that all later steps test. Levels come before
    // entries and level texts, which are left out or refused when their level is missing. Grapes
    // come before entries, so an entry can be linked to a grape food added in the same run.
    WriteCounts run()
    {
        readState();
        addLevels();
        writeAdditives();
        writeGrapes();
        for (const Entry &e : m_content.entries)
            writeEntry(e);
        for (const LevelText &t : m_content.levelTexts)
            writeLevelText(t);
        for (const EntryText &t : m_content.entryTexts)
            writeEntryText(t);
        // Stores the last id of each area once, after all writing. markName gives
        // "T_INFO_KEY.ID_AREA" and the number; the part after the point goes in as the field, and
        // MarkIDUsed joins both again to the key that nextId reads. Without T_ID_MARK the loop
        // does not run.
        for (auto it = m_lastId.cbegin(); m_marks && it != m_lastId.cend(); ++it)
            MarkIDUsed(m_db, QStringLiteral("T_INFO_KEY"), markName(it.key()).section(u'.', 1),
                it.value());
        return m_counts;
    }

private:
    bool strict() const { return m_mode == Mode::Template; }

    // Reads the state once, so the later steps need no query per name. Names are trimmed and put
    // in lower case, and each lookup has to use lower case as well; level codes and food codes are
    // compared exactly.
    void readState()
    {
        {
            auto rs = m_db.OpenRecordset(QStringLiteral("SELECT KEYTYPE,[KEY] FROM T_INFO_KEY"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext())
                m_taken[rs->Fields(0).Value().toInt()].insert(
                    rs->Fields(1).Value().toString().trimmed().toLower());
        }
        {
            auto rs = m_db.OpenRecordset(QStringLiteral("SELECT KEYTYPE,[KEY] FROM T_INFO_TREE"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext())
                m_levels.insert(levelKey(
                    rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toString().trimmed()));
        }
        {
            auto rs = m_db.OpenRecordset(QStringLiteral("SELECT ID,SBLS,ST FROM T_BLS_KEY"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext()) {
                m_foods.insert(
                    rs->Fields(1).Value().toString().trimmed(), rs->Fields(0).Value().toInt());
                m_foodNames.insert(rs->Fields(2).Value().toString().trimmed().toLower());
            }
        }
        {
            auto rs = m_db.OpenRecordset(QStringLiteral("SELECT BLSID FROM T_BLS_INFO"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            // The area of a link is not looked at: a food with a link to any area counts as
            // linked, which decides the preferred link in addLink.
            for (; !rs->EOF(); rs->MoveNext())
                m_linkedFoods.insert(rs->Fields(0).Value().toInt());
        }
    }

    // The number holds no slash, so area and code cannot run into each other. CheckContent builds
    // its keys in the same form.
    static QString levelKey(qint32 area, const QString &code)
    {
        return QString::number(area) + u'/' + code;
    }

    // The next id of an area: above every id its names, texts and own table use and above
    // the highest one it ever gave out.
    qint32 nextId(qint32 area)
    {
        // The database is asked only at the first id of an area; after that the number in m_lastId
        // counts on. With names up to 40, texts up to 42 and a mark of 45, the first call gives 46
        // and the second 47.
        auto it = m_lastId.find(area);
        if (it == m_lastId.end()) {
            QStringList sql {
                QStringLiteral("SELECT MAX(ID) FROM T_INFO_KEY WHERE KEYTYPE=%1").arg(area),
                QStringLiteral("SELECT MAX(ID) FROM T_LEXIKON WHERE Type=%1").arg(area)};
            if (area == lexicon::areaUtensils)
                sql << QStringLiteral("SELECT MAX(ID) FROM T_GERAET");
            if (m_marks)
                sql << QStringLiteral("SELECT LastID FROM T_ID_MARK WHERE TableName=")
                        + dao::SqlQuote(markName(area));
            qint64 last = 0;
            for (const QString &s : std::as_const(sql)) {
                auto rs = m_db.OpenRecordset(s, dao::dbOpenForwardOnly, dao::dbReadOnly);
                // MAX over no rows is Null and is passed over, so an area without any ids starts
                // at 1.
                if (!rs->EOF() && !rs->Fields(0).IsNull())
                    last = std::max<qint64>(last, rs->Fields(0).Value().toLongLong());
            }
            it = m_lastId.insert(area, qint32(last));
        }
        return ++it.value();
    }

    // The lexicon's mark of the ids an area gave out.
    static QString markName(qint32 area)
    {
        return QStringLiteral("T_INFO_KEY.ID_AREA%1").arg(area);
    }

    // Opens each table once and keeps the recordset for the life of the writer, so many rows share
    // one. Opened for appending only: existing rows cannot be read through it, and the steps that
    // change rows open their own recordset.
    std::unique_ptr<dao::Recordset> &table(const char *name)
    {
        auto &rs = m_tables[QString::fromLatin1(name)];
        if (!rs)
            rs = m_db.OpenRecordset(
                QString::fromLatin1(name), dao::dbOpenDynaset, dao::dbAppendOnly);
        return rs;
    }

    void addName(qint32 area, qint32 id, const QString &name, const QString &tree)
    {
        auto &rs = table("T_INFO_KEY");
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("KEYTYPE")).setValue(area);
        rs->Fields(QStringLiteral("KEY")).setValue(name);
        // The same value that germanName selects by; the bare E numbers that renameAlias looks for
        // carry 0.
        rs->Fields(QStringLiteral("SprachCode")).setValue(1);
        rs->Fields(QStringLiteral("TREE")).setValue(tree);
        rs->Update();
    }

    void addText(qint32 area, qint32 id, const QString &rtf)
    {
        auto &rs = table("T_LEXIKON");
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("Type")).setValue(area);
        // writeEntryText recognises the German text row by this value.
        rs->Fields(QStringLiteral("Language")).setValue(1);
        rs->Fields(QStringLiteral("LexikonD")).setValue(rtf);
        rs->Update();
    }

    // The shipped levels a database made before lacks (an area tree needs its level to show an
    // entry).
    void addLevels()
    {
        for (const Level &l : m_content.levels) {
            if (m_levels.contains(levelKey(l.area, l.code)))
                continue;
            auto &rs = table("T_INFO_TREE");
            rs->AddNew();
            rs->Fields(QStringLiteral("KEY")).setValue(l.code);
            rs->Fields(QStringLiteral("KEYTYPE")).setValue(l.area);
            rs->Fields(QStringLiteral("KEYDESC")).setValue(l.name);
            rs->Update();
            // Makes the new level known to hasLevel and keeps a level listed twice from being
            // added twice.
            m_levels.insert(levelKey(l.area, l.code));
            ++m_counts.levels;
        }
    }

    // Returns false only outside template mode, where the caller leaves the record out; in
    // template mode a missing level ends the write by an exception.
    bool hasLevel(qint32 area, const QString &code, const QString &where)
    {
        if (m_levels.contains(levelKey(area, code)))
            return true;
        if (strict())
            fault(where,
                QStringLiteral("level \"%1\" is not in the tree of area %2").arg(code).arg(area));
        return false;
    }

    // An entry whose headword the area has is left out (the user's own entry of that name, or
    // one written before); further names the area has already are left out of the entry.
    void writeEntry(const Entry &e)
    {
        if (m_taken[e.area].contains(e.name.toLower())) {
            if (strict())
                fault(e.where,
                    QStringLiteral("the name \"%1\" is taken in area %2").arg(e.name).arg(e.area));
            return;
        }
        // Names written in this run are not added to m_taken, so two entries of the content that
        // share a further name both keep it, as CheckContent allows.
        QStringList names {e.name};
        for (const QString &n : e.also) {
            if (!m_taken[e.area].contains(n.toLower()))
                names << n;
        }
        // Tested before nextId, so that an entry left out uses up no id.
        if (!hasLevel(e.area, e.tree, e.where))
            return;
        QList<qint32> foods;
        // Codes the database lacks are dropped outside template mode, and the entry is still
        // written with the links that remain.
        for (const QString &code : e.foods) {
            if (m_foods.contains(code))
                foods << m_foods.value(code);
            else if (strict())
                fault(e.where, QStringLiteral("no food has the code %1").arg(code));
        }
        const qint32 id = nextId(e.area);
        // All names of an entry are rows with the same id; that id ties them to the one text and
        // to the food links.
        for (const QString &n : std::as_const(names))
            addName(e.area, id, n, e.tree);
        if (e.area == lexicon::areaUtensils) {
            auto &rs = table("T_GERAET");
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(id);
            rs->Fields(QStringLiteral("KEY")).setValue(e.tree);
            rs->Fields(QStringLiteral("GerMerkmalD")).setValue(EntryPlainText(e.paragraphs, e.see));
            rs->Fields(QStringLiteral("Userflag")).setValue(false);
            rs->Fields(QStringLiteral("Language")).setValue(1);
            rs->Update();
        } else {
            addText(e.area, id, EntryRichText(e.paragraphs, e.see));
        }
        for (const qint32 food : std::as_const(foods))
            addLink(food, id, e.area);
        // The area number is the index of the counter.
        ++m_counts.entries[size_t(e.area)];
    }

    // The linked foods are noted after the row is written: with two new entries for a food without
    // links, the first gets -1 (true) and the second 0. Links that were in the database before
    // count as well, so an existing choice keeps its place.
    void addLink(qint32 food, qint32 id, qint32 area)
    {
        auto &rs = table("T_BLS_INFO");
        rs->AddNew();
        rs->Fields(QStringLiteral("BLSID")).setValue(food);
        rs->Fields(QStringLiteral("KEYID")).setValue(id);
        rs->Fields(QStringLiteral("KEYTYPE")).setValue(area);
        // A food's first link is its preferred one, as the food window makes it.
        rs->Fields(QStringLiteral("Prefered")).setValue(m_linkedFoods.contains(food) ? 0 : -1);
        rs->Update();
        m_linkedFoods.insert(food);
        ++m_counts.links;
    }

    static bool blank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
    static bool zero(const QVariant &v) { return v.isNull() || v.toDouble() == 0.0; }

    // Fills rows that exist and adds none: an additive whose E number has no row is a fault in
    // template mode and is passed over otherwise.
    void writeAdditives()
    {
        for (const Additive &a : m_content.additives) {
            auto rs = m_db.OpenRecordset(
                QStringLiteral("SELECT * FROM T_GIFT WHERE [KEY]=") + dao::SqlQuote(a.eNumber),
                dao::dbOpenDynaset);
            if (rs->EOF()) {
                if (strict())
                    fault(a.where, QStringLiteral("no additive row has the key %1").arg(a.eNumber));
                continue;
            }
            const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
            const QString german = germanName(id);
            // The names must agree exactly, because the text of the file would otherwise be stored
            // with a different substance.
            if (strict() && german != a.name)
                fault(a.where,
                    QStringLiteral("the lexicon names %1 \"%2\", the file \"%3\"")
                        .arg(a.eNumber, german, a.name));
            // Comes before the test for user data, so the names are completed even where the row
            // itself is left alone.
            renameAlias(id, a.eNumber, german);
            // Rows the user saved carry a fingerprint; rows with any text are the user's too.
            if (!zero(rs->Fields(QStringLiteral("Fingerprint1")).Value())
                || !zero(rs->Fields(QStringLiteral("Fingerprint2")).Value())
                || !blank(rs->Fields(QStringLiteral("Info")).Value())
                || !blank(rs->Fields(QStringLiteral("EnthaltenIn")).Value())
                || !blank(rs->Fields(QStringLiteral("Farbe")).Value())
                || !zero(rs->Fields(QStringLiteral("ADI")).Value()))
                continue;
            // Since AdditiveInfo never gives an empty text, a row filled here fails the test above
            // on the next run and is not written again. Fields without data become Null, not empty
            // text.
            rs->Edit();
            rs->Fields(QStringLiteral("Info")).setValue(AdditiveInfo(a));
            rs->Fields(QStringLiteral("EnthaltenIn"))
                .setValue(a.foods.isEmpty() ? QVariant() : a.foods.join(QStringLiteral(", ")));
            rs->Fields(QStringLiteral("Farbe"))
                .setValue(a.colour.isEmpty() ? QVariant() : QVariant(a.colour));
            rs->Fields(QStringLiteral("ADI")).setValue(a.adi ? QVariant(*a.adi) : QVariant());
            rs->Update();
            ++m_counts.additives;
        }
    }

    QString germanName(qint32 id)
    {
        auto rs = m_db.OpenRecordset(
            QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE KEYTYPE=1 AND ID=%1 AND "
                           "SprachCode=1 ORDER BY [KEY]")
                .arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // The query sorts by name, so the same one is taken each time when an id has several. With
        // no row the result is empty, which makes renameAlias return at once.
        return rs->EOF() ? QString() : rs->Fields(0).Value().toString().trimmed();
    }

    // The name that is the bare E number becomes the number followed by the German name, so
    // the area tree (which shows every name of an additive) shows no number without a name,
    // and the search still finds the additive by its number.
    void renameAlias(qint32 id, const QString &eNumber, const QString &german)
    {
        if (german.isEmpty())
            return;
        // "E300" with the name "Ascorbinsäure" becomes "E300 Ascorbinsäure"; a longer result is
        // cut to the size of the column.
        const QString alias = (eNumber + u' ' + german).left(kNameSize);
        if (m_taken[lexicon::areaAdditives].contains(alias.toLower()))
            return;
        auto rs = m_db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_INFO_KEY WHERE KEYTYPE=1 AND ID=%1 AND SprachCode=0")
                .arg(id),
            dao::dbOpenDynaset);
        for (; !rs->EOF(); rs->MoveNext()) {
            // Only a name that is exactly the bare number is changed, and only the first such row.
            // Other names with this language code stay as they are.
            if (rs->Fields(QStringLiteral("KEY")).Value().toString() != eNumber)
                continue;
            rs->Edit();
            rs->Fields(QStringLiteral("KEY")).setValue(alias);
            rs->Update();
            m_taken[lexicon::areaAdditives].insert(alias.toLower());
            ++m_counts.aliases;
            return;
        }
    }

    // Adds each grape variety as a food of its own. Either an existing code or an existing food
    // name is enough to leave the grape out, so a food the user made under the same name gets no
    // double.
    void writeGrapes()
    {
        for (const Grape &g : m_content.grapes) {
            const QString name = GrapeFoodName(g.name);
            if (m_foods.contains(g.code) || m_foodNames.contains(name.toLower())) {
                if (strict())
                    fault(g.where, QStringLiteral("the food table has %1 already").arg(g.code));
                continue;
            }
            // Each food row must be written before the next id is asked for: without T_ID_MARK the
            // id is the largest in the table plus one, and the same number would come twice.
            const qint32 id
                = NextUnusedID(m_db, QStringLiteral("T_BLS_KEY"), QStringLiteral("ID"), m_marks);
            auto &rs = table("T_BLS_KEY");
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(id);
            rs->Fields(QStringLiteral("SBLS")).setValue(g.code);
            rs->Fields(QStringLiteral("ST")).setValue(name);
            // Without an English name the variety's own name is used.
            rs->Fields(QStringLiteral("STE"))
                .setValue(
                    QStringLiteral("Grape variety ") + (g.english.isEmpty() ? g.name : g.english));
            rs->Fields(QStringLiteral("ProduktInfo")).setValue(GrapeInfo(g));
            rs->Fields(QStringLiteral("ProduktHauptFlag")).setValue(0);
            rs->Fields(QStringLiteral("Userflag")).setValue(0);
            rs->Update();
            // Its values are not known: the row exists, every value is Null.
            auto &values = table("T_BLS_DAT");
            values->AddNew();
            values->Fields(QStringLiteral("SBLS")).setValue(g.code);
            values->Update();
            // Lets writeEntry link to this food by its code, and lets a later grape with the same
            // code or name be recognised.
            m_foods.insert(g.code, id);
            m_foodNames.insert(name.toLower());
            // Further names become synonyms of the food under the food's own id, which comes from
            // T_BLS_KEY and not from nextId. A synonym that is already taken is left out, in
            // template mode too.
            for (const QString &also : g.also) {
                const QString synonym = GrapeFoodName(also);
                if (!m_taken[lexicon::areaFoods].contains(synonym.toLower()))
                    addName(lexicon::areaFoods, id, synonym, QStringLiteral("?"));
            }
            ++m_counts.grapes;
        }
    }

    void writeLevelText(const LevelText &t)
    {
        // The text of a level is stored as an entry named "-" plus the code, placed in that level:
        // code "A1" gives the name "-A1". If that name exists, the text is left out without a
        // fault, even in template mode.
        const QString name = u'-' + t.code;
        if (m_taken[t.area].contains(name.toLower()) || !hasLevel(t.area, t.code, t.where))
            return;
        const qint32 id = nextId(t.area);
        addName(t.area, id, name, t.code);
        addText(t.area, id, EntryRichText(t.paragraphs, {}));
        ++m_counts.levelTexts;
    }

    // The entry comes with the base data; only its text is missing. A text row the user wrote
    // into or saved (in any language) keeps the entry as it is.
    void writeEntryText(const EntryText &t)
    {
        qint32 id = 0;
        {
            // Takes the first row with this name in the area. The block ends the query before the
            // text rows are opened for editing.
            auto names = m_db.OpenRecordset(
                QStringLiteral("SELECT ID FROM T_INFO_KEY WHERE KEYTYPE=%1 AND [KEY]=").arg(t.area)
                    + dao::SqlQuote(t.name),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (names->EOF()) {
                if (strict())
                    fault(t.where,
                        QStringLiteral("area %1 has no entry \"%2\"").arg(t.area).arg(t.name));
                return;
            }
            id = names->Fields(0).Value().toInt();
        }
        auto rs = m_db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_LEXIKON WHERE Type=%1 AND ID=%2").arg(t.area).arg(id),
            dao::dbOpenDynaset);
        bool german = false;
        // All language rows are looked at before anything is changed, so a user's text in a later
        // row still stops the write. On the way the loop notes whether a German row exists that
        // can take the text.
        for (; !rs->EOF(); rs->MoveNext()) {
            if (!blank(rs->Fields(QStringLiteral("LexikonD")).Value())
                || !zero(rs->Fields(QStringLiteral("Fingerprint1")).Value())
                || !zero(rs->Fields(QStringLiteral("Fingerprint2")).Value()))
                return;
            german = german || rs->Fields(QStringLiteral("Language")).Value().toInt() == 1;
        }
        const QString rtf = EntryRichText(t.paragraphs, t.see);
        if (german) {
            // The loop above has run past the last row, so the search starts again from the first.
            // It needs no end test, because german is set only when such a row was seen.
            rs->MoveFirst();
            while (rs->Fields(QStringLiteral("Language")).Value().toInt() != 1)
                rs->MoveNext();
            rs->Edit();
            rs->Fields(QStringLiteral("LexikonD")).setValue(rtf);
            rs->Update();
        } else {
            // No German row exists: a new one is added under the id of the existing entry, and
            // rows of other languages stay as they are.
            addText(t.area, id, rtf);
        }
        ++m_counts.entryTexts;
    }

    dao::Database &m_db;
    const Content &m_content;
    Mode m_mode;
    bool m_marks;
    WriteCounts m_counts;
    QHash<qint32, QSet<QString>> m_taken; // lower-case names by area, before the writing
    QSet<QString> m_levels;
    QHash<QString, qint32> m_foods; // food code -> id
    QSet<QString> m_foodNames;
    QSet<qint32> m_linkedFoods;
    QHash<qint32, qint32> m_lastId;
    // A std::map can hold the unique_ptr values, and the references that table() returns stay
    // valid when further tables are opened.
    std::map<QString, std::unique_ptr<dao::Recordset>> m_tables;
};

} // namespace

// Reads terms, techniques and utensils, which share one format; area decides where they belong and
// how their text is treated. Only "tree" is required. Names, level code and food codes are checked
// for form here, cross references and levels later in CheckContent.
std::optional<QList<Entry>> ParseEntries(
    const QString &text, const QString &file, qint32 area, QString *error, QStringList *notes)
{
    return parseWith<Entry>(error, [&] {
        const QList<Section> sections = readSections(text, file,
            {QStringLiteral("tree"), QStringLiteral("also"), QStringLiteral("see"),
                QStringLiteral("food")});
        checkUniqueTitles(sections, file);
        QList<Entry> out;
        for (const Section &s : sections) {
            Entry e;
            e.area = area;
            e.name = s.title;
            e.where = where(file, s.line);
            checkName(e.name, kNameSize, file, s.line);
            e.tree = required(s, file, QStringLiteral("tree"));
            checkName(e.tree, kLevelSize, file, s.fields.value(QStringLiteral("tree")).line);
            // A further name that differs from an earlier one only in case is the same name.
            QSet<QString> own {e.name.toLower()};
            // The set starts with the headword: for "Karotte" with "also: karotte; Möhre; möhre"
            // only "Möhre" is kept.
            for (const QString &n : listOf(s.fields.value(QStringLiteral("also")).value)) {
                checkName(n, kNameSize, file, s.fields.value(QStringLiteral("also")).line);
                if (!own.contains(n.toLower()))
                    e.also << n;
                own.insert(n.toLower());
            }
            e.see = listOf(s.fields.value(QStringLiteral("see")).value);
            e.foods = listOf(s.fields.value(QStringLiteral("food")).value);
            for (const QString &code : std::as_const(e.foods)) {
                if (!isFoodCode(code))
                    fault(file, s.fields.value(QStringLiteral("food")).line,
                        QStringLiteral("\"%1\" is no food code of 7 letters and digits").arg(code));
            }
            checkText(s, file);
            // Utensil texts are stored as plain text, the others as rich text.
            e.paragraphs
                = area == lexicon::areaUtensils ? plainParagraphs(s, file, notes) : s.paragraphs;
            out << e;
        }
        return out;
    });
}

// Reads the additives. Class and origin are required and must match the fixed lists letter for
// letter; colour, foods and the ADI may be missing. All texts must fit Windows-1252, because
// AdditiveInfo builds a plain text from them.
std::optional<QList<Additive>> ParseAdditives(
    const QString &text, const QString &file, QString *error, QStringList *notes)
{
    return parseWith<Additive>(error, [&] {
        const QList<Section> sections = readSections(text, file,
            {QStringLiteral("name"), QStringLiteral("class"), QStringLiteral("origin"),
                QStringLiteral("colour"), QStringLiteral("foods"), QStringLiteral("adi"),
                QStringLiteral("adi-source")});
        checkUniqueTitles(sections, file);
        // "E" and three or four digits, then an optional small letter and an optional small Roman
        // numeral in brackets, as in "E160a(ii)". "E 100" with a space or "e100" is refused.
        static const QRegularExpression number(
            QStringLiteral("^E[0-9]{3,4}[a-z]?(\\([ivx]+\\))?$"));
        QList<Additive> out;
        for (const Section &s : sections) {
            Additive a;
            a.eNumber = s.title;
            a.where = where(file, s.line);
            if (!number.match(a.eNumber).hasMatch())
                fault(file, s.line,
                    QStringLiteral("\"%1\" is no E number such as E100 or E101(i)").arg(a.eNumber));
            a.name = required(s, file, QStringLiteral("name"));
            for (const QString &c : listOf(required(s, file, QStringLiteral("class")))) {
                // The lists are UTF-8 literals with umlauts, so fromUtf8 is needed for the
                // comparison; reading them as Latin-1 would never match "Süßungsmittel".
                if (!std::any_of(std::begin(kClasses), std::end(kClasses),
                        [&](const char *k) { return c == QString::fromUtf8(k); }))
                    fault(file, s.fields.value(QStringLiteral("class")).line,
                        QStringLiteral("\"%1\" is no functional class of the regulation").arg(c));
                a.classes << c;
            }
            for (const QString &o : listOf(required(s, file, QStringLiteral("origin")))) {
                if (!std::any_of(std::begin(kOrigins), std::end(kOrigins),
                        [&](const char *k) { return o == QString::fromUtf8(k); }))
                    fault(file, s.fields.value(QStringLiteral("origin")).line,
                        QStringLiteral(
                            "origin \"%1\" is none of natürlich, naturidentisch, synthetisch")
                            .arg(o));
                a.origins << o;
            }
            a.colour = s.fields.value(QStringLiteral("colour")).value;
            checkName(a.colour, kColourSize, file, s.fields.value(QStringLiteral("colour")).line);
            a.foods = listOf(s.fields.value(QStringLiteral("foods")).value);
            const Field adi = s.fields.value(QStringLiteral("adi"));
            a.adiSource = s.fields.value(QStringLiteral("adi-source")).value;
            // The value and its source come as a pair, since AdditiveInfo prints them in one line.
            // With neither given, adi stays unset and the column becomes Null.
            if (!adi.value.isEmpty()) {
                a.adi = parseNumber(adi.value, file, adi.line);
                if (a.adiSource.isEmpty())
                    fault(file, adi.line, QStringLiteral("an ADI needs its \"adi-source:\""));
            } else if (!a.adiSource.isEmpty()) {
                fault(file, s.fields.value(QStringLiteral("adi-source")).line,
                    QStringLiteral("\"adi-source:\" without \"adi:\""));
            }
            checkAnsi(a.name, file, s.fields.value(QStringLiteral("name")).line);
            // The whole field is checked before use, as its items are joined into one plain text
            // column.
            checkAnsi(s.fields.value(QStringLiteral("foods")).value, file,
                s.fields.value(QStringLiteral("foods")).line);
            checkAnsi(a.adiSource, file, s.fields.value(QStringLiteral("adi-source")).line);
            checkText(s, file);
            a.paragraphs = plainParagraphs(s, file, notes);
            out << a;
        }
        return out;
    });
}

std::optional<QList<Grape>> ParseGrapes(const QString &text, const QString &file, QString *error)
{
    return parseWith<Grape>(error, [&] {
        const QList<Section> sections = readSections(text, file,
            {QStringLiteral("code"), QStringLiteral("colour"), QStringLiteral("origin"),
                QStringLiteral("wines"), QStringLiteral("also"), QStringLiteral("english")});
        checkUniqueTitles(sections, file);
        QList<Grape> out;
        for (const Section &s : sections) {
            Grape g;
            g.name = s.title;
            g.where = where(file, s.line);
            // Checked with the prefix that is stored: "Rebsorte " takes 9 of the 132 characters,
            // which leaves 123 for the name. Further names go into the smaller synonym column,
            // which leaves 119.
            checkName(GrapeFoodName(g.name), kFoodNameSize, file, s.line);
            g.code = required(s, file, QStringLiteral("code"));
            if (!isFoodCode(g.code))
                fault(file, s.fields.value(QStringLiteral("code")).line,
                    QStringLiteral("\"%1\" is no food code of 7 letters and digits").arg(g.code));
            const QString colour = required(s, file, QStringLiteral("colour"));
            if (colour != QLatin1String("rot") && colour != QString::fromUtf8("weiß"))
                fault(file, s.fields.value(QStringLiteral("colour")).line,
                    QStringLiteral("colour must be \"weiß\" or \"rot\""));
            g.red = colour == QLatin1String("rot");
            g.origin = required(s, file, QStringLiteral("origin"));
            g.wines = listOf(required(s, file, QStringLiteral("wines")));
            g.also = listOf(s.fields.value(QStringLiteral("also")).value);
            for (const QString &n : std::as_const(g.also))
                checkName(
                    GrapeFoodName(n), kNameSize, file, s.fields.value(QStringLiteral("also")).line);
            g.english = s.fields.value(QStringLiteral("english")).value;
            checkText(s, file);
            // No check for Windows-1252 here, because GrapeInfo stores these paragraphs as rich
            // text.
            g.paragraphs = s.paragraphs;
            out << g;
        }
        return out;
    });
}

std::optional<QList<LevelText>> ParseLevelTexts(
    const QString &text, const QString &file, qint32 area, QString *error)
{
    return parseWith<LevelText>(error, [&] {
        // No field names are known, so any "name: value" line is a fault; the empty line between
        // title and text is still needed.
        const QList<Section> sections = readSections(text, file, {});
        checkUniqueTitles(sections, file);
        QList<LevelText> out;
        for (const Section &s : sections) {
            LevelText t;
            t.area = area;
            // The title is the code up to the first space and the name after it: "A1 Rote Weine"
            // gives "A1" and "Rote Weine". The name is not written to the database; it serves the
            // comparison in CheckContent.
            t.code = s.title.section(u' ', 0, 0);
            t.name = s.title.section(u' ', 1).trimmed();
            t.where = where(file, s.line);
            checkName(t.code, kLevelSize, file, s.line);
            checkText(s, file);
            t.paragraphs = s.paragraphs;
            out << t;
        }
        return out;
    });
}

// Reads texts for entries that the base data already has. There is no "tree" field, since the name
// alone finds the entry when it is written.
std::optional<QList<EntryText>> ParseEntryTexts(
    const QString &text, const QString &file, qint32 area, QString *error)
{
    return parseWith<EntryText>(error, [&] {
        const QList<Section> sections = readSections(text, file, {QStringLiteral("see")});
        checkUniqueTitles(sections, file);
        QList<EntryText> out;
        for (const Section &s : sections) {
            EntryText t;
            t.area = area;
            t.name = s.title;
            t.where = where(file, s.line);
            checkName(t.name, kNameSize, file, s.line);
            t.see = listOf(s.fields.value(QStringLiteral("see")).value);
            checkText(s, file);
            t.paragraphs = s.paragraphs;
            out << t;
        }
        return out;
    });
}

// Picks the level rows out of the template, which holds other tables as well. The first
// T_INFO_TREE row gives the column names and the later ones are data. Both carry the table name in
// front, so a column's position in the first row is also the position of its value.
std::optional<QList<Level>> ParseLevels(const QString &text, const QString &file, QString *error)
{
    return parseWith<Level>(error, [&] {
        QList<Level> out;
        QStringList columns;
        const QStringList lines = basedata::SplitLines(text);
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = basedata::SplitFields(lines[i]);
            if (fields.value(0) != QLatin1String("T_INFO_TREE"))
                continue;
            if (columns.isEmpty()) {
                columns = fields;
                continue;
            }
            auto value = [&](const char *column) {
                const qsizetype at = columns.indexOf(QString::fromLatin1(column));
                // A missing column gives an empty value. For KEYTYPE or KEY this ends in the fault
                // below; an absent KEYDESC only leaves the name empty.
                return at < 0 ? QString() : basedata::UnescapeImportValue(fields.value(at));
            };
            bool ok = false;
            Level l;
            l.area = value("KEYTYPE").toInt(&ok);
            l.code = value("KEY").trimmed();
            l.name = value("KEYDESC");
            if (!ok || l.code.isEmpty())
                fault(file, i + 1, QStringLiteral("no level row"));
            out << l;
        }
        return out;
    });
}

// Checks what a single file cannot show: levels, cross references and names used twice. It changes
// nothing and stops at the first fault, so error names one place only.
bool CheckContent(const Content &content, QString *error)
{
    try {
        QSet<QString> levels;
        QHash<QString, QString> levelNames;
        for (const Level &l : content.levels) {
            levels.insert(QString::number(l.area) + u'/' + l.code);
            levelNames.insert(QString::number(l.area) + u'/' + l.code, l.name);
        }
        // Headwords unique within an area (two entries may share a further name); every cross
        // reference leads to a headword or a further name.
        QHash<qint32, QSet<QString>> headwords;
        // Names of all areas together: a "see" in a technique may lead to a term or to a vitamin.
        // It must be complete before checkSee runs, because a reference may point to a later
        // entry.
        QSet<QString> all;
        for (const Entry &e : content.entries) {
            if (!levels.contains(QString::number(e.area) + u'/' + e.tree))
                fault(e.where,
                    QStringLiteral("tree \"%1\" is no level of area %2").arg(e.tree).arg(e.area));
            if (headwords[e.area].contains(e.name.toLower()))
                fault(e.where, QStringLiteral("the headword \"%1\" is used twice").arg(e.name));
            headwords[e.area].insert(e.name.toLower());
            all.insert(e.name.toLower());
            for (const QString &n : e.also)
                all.insert(n.toLower());
        }
        for (const EntryText &t : content.entryTexts)
            all.insert(t.name.toLower());
        const auto checkSee = [&](const QStringList &see, const QString &where) {
            for (const QString &s : see) {
                if (!all.contains(s.toLower()))
                    fault(where, QStringLiteral("\"see: %1\" names no entry").arg(s));
            }
        };
        for (const Entry &e : content.entries)
            checkSee(e.see, e.where);
        for (const EntryText &t : content.entryTexts)
            checkSee(t.see, t.where);
        QSet<QString> codes, grapeNames, eNumbers;
        for (const Grape &g : content.grapes) {
            if (codes.contains(g.code))
                fault(g.where, QStringLiteral("code %1 is used twice").arg(g.code));
            codes.insert(g.code);
            QStringList own {g.name};
            own += g.also;
            // A variety's own name and its further names share one set, so a further name that
            // repeats its own variety or belongs to another one is a fault.
            for (const QString &n : std::as_const(own)) {
                if (grapeNames.contains(n.toLower()))
                    fault(g.where, QStringLiteral("the grape name \"%1\" is used twice").arg(n));
                grapeNames.insert(n.toLower());
            }
        }
        for (const Additive &a : content.additives) {
            if (eNumbers.contains(a.eNumber))
                fault(a.where, QStringLiteral("%1 appears twice").arg(a.eNumber));
            eNumbers.insert(a.eNumber);
        }
        for (const LevelText &t : content.levelTexts) {
            const QString key = QString::number(t.area) + u'/' + t.code;
            if (!levels.contains(key))
                fault(t.where,
                    QStringLiteral("\"%1\" is no level of area %2").arg(t.code).arg(t.area));
            // A mistyped code may still be the code of another level; comparing the name as well
            // keeps the text from landing there.
            if (levelNames.value(key) != t.name)
                fault(t.where,
                    QStringLiteral("level %1 is called \"%2\" in the template")
                        .arg(t.code, levelNames.value(key)));
        }
        return true;
    } catch (const DataFault &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

std::optional<Content> ReadContent(
    const QString &lexiconFolder, const QString &templateFile, QString *error)
{
    const QDir dir(lexiconFolder);
    Content content;
    // Holds errors about the files themselves, while the parsers write to *error directly. Inside
    // this function the name hides the fault() functions.
    QString fault;
    // Parses a file with parse(text, path); a file not there (yet) contributes nothing.
    auto read = [&](const QString &path, bool required, auto &&parse) {
        bool exists = false;
        const QString body = readFile(path, &exists, &fault);
        // Set only when a file exists but cannot be opened.
        if (!fault.isEmpty())
            return false;
        if (!exists) {
            if (required)
                fault = path + QStringLiteral(": missing");
            // A missing optional file counts as success and leaves its target empty; the template
            // must be there, since the levels come from it.
            return !required;
        }
        return parse(body, path);
    };
    // Adds a parser's result to target; false (the parser set error) when there is none.
    auto keep = [](auto &&parsed, auto &target) {
        if (!parsed)
            return false;
        target += *parsed;
        return true;
    };
    // A file of the lexicon folder, parsed by parse(body, path) into target.
    auto file = [&](const char *name, auto &target, auto &&parse) {
        return read(dir.filePath(QString::fromLatin1(name)), false,
            [&](const QString &body, const QString &path) {
                return keep(parse(body, path), target);
            });
    };
    auto entries = [&](const char *name, qint32 area) {
        return file(name, content.entries, [&](const QString &body, const QString &path) {
            return ParseEntries(body, path, area, error, &content.notes);
        });
    };
    auto entryTexts = [&](const char *name, qint32 area) {
        return file(name, content.entryTexts, [&](const QString &body, const QString &path) {
            return ParseEntryTexts(body, path, area, error);
        });
    };
    // The parts are joined by &&, so reading stops at the first file that fails and its error is
    // the one reported.
    const bool ok = read(templateFile, true,
                        [&](const QString &body, const QString &path) {
                            return keep(ParseLevels(body, path, error), content.levels);
                        })
        && entries("terms.txt", lexicon::areaTerms)
        && entries("techniques.txt", lexicon::areaTechniques)
        && entries("utensils.txt", lexicon::areaUtensils)
        && file("additives.txt", content.additives,
            [&](const QString &body, const QString &path) {
                return ParseAdditives(body, path, error, &content.notes);
            })
        && file("grapes.txt", content.grapes,
            [&](const QString &body, const QString &path) {
                return ParseGrapes(body, path, error);
            })
        && file("winelevels.txt", content.levelTexts,
            [&](const QString &body, const QString &path) {
                return ParseLevelTexts(body, path, lexicon::areaWines, error);
            })
        && entryTexts("vitamins.txt", lexicon::areaVitamins)
        && entryTexts("minerals.txt", lexicon::areaMinerals);
    if (!ok) {
        // When a parser failed, *error already holds its message and fault is empty; the test
        // keeps that message from being overwritten.
        if (error && !fault.isEmpty())
            *error = fault;
        return std::nullopt;
    }
    if (!CheckContent(content, error))
        return std::nullopt;
    return content;
}

std::optional<Content> BuiltInContent(QString *error)
{
    // Paths that start with ":/" lead to Qt resources, which QFile and QDir read like files, so
    // the same code serves both sources.
    return ReadContent(
        QStringLiteral(":/init/lexicon"), QStringLiteral(":/init/template.tsv"), error);
}

bool WriteContent(
    dao::Database &db, const Content &content, Mode mode, WriteCounts *counts, QString *error)
{
    try {
        dao::Transaction transaction(db);
        // The writer is a temporary and is destroyed at the end of this statement, and its open
        // recordsets with it, before Commit is called.
        WriteCounts done = Writer(db, content, mode).run();
        transaction.Commit();
        // Set only after the commit, so a failed write leaves the caller's counts as they were. On
        // a DataFault or dao::Error the transaction object is destroyed without Commit having been
        // called.
        if (counts)
            *counts = done;
        return true;
    } catch (const DataFault &e) {
        if (error)
            *error = QString::fromStdString(e.what());
    } catch (const dao::Error &e) {
        if (error)
            *error = e.description();
    }
    return false;
}

// The reference line becomes a last paragraph of its own, such as "Siehe auch: Blanchieren,
// Dünsten."; without references it is left out.
QString EntryRichText(const QStringList &paragraphs, const QStringList &see)
{
    QStringList blocks = paragraphs;
    if (!see.isEmpty())
        blocks << seeLine(see);
    QTextDocument doc;
    return richtext::WriteRtf(newDocument(doc, blocks));
}

QString EntryPlainText(const QStringList &paragraphs, const QStringList &see)
{
    QStringList blocks = paragraphs;
    if (!see.isEmpty())
        blocks << seeLine(see);
    // An empty line stands between paragraphs, as plain text has no other way to keep them apart.
    return blocks.join(QStringLiteral("\n\n"));
}

// Builds the plain text of an additive: a first block with class and origin on two lines, then the
// paragraphs, then the ADI if there is one. One class and two origins give "Klasse: Farbstoffe"
// and "Herkunft: natürlich oder synthetisch".
QString AdditiveInfo(const Additive &additive)
{
    QStringList head;
    head << (additive.classes.size() == 1 ? QStringLiteral("Klasse: ")
                                          : QStringLiteral("Klassen: "))
            + additive.classes.join(QStringLiteral(", "));
    head << QStringLiteral("Herkunft: ") + orJoined(additive.origins);
    QStringList blocks {head.join(u'\n')};
    blocks += additive.paragraphs;
    if (additive.adi)
        blocks << QStringLiteral("ADI: %1 mg je kg Körpergewicht und Tag (%2)")
                      .arg(DecimalCommaText(*additive.adi), additive.adiSource);
    return blocks.join(QStringLiteral("\n\n"));
}

// Each fact becomes a paragraph of its own in front of the variety's text. Unlike AdditiveInfo the
// result is rich text; the line with further names appears only when there are some.
QString GrapeInfo(const Grape &grape)
{
    QStringList blocks;
    blocks << (grape.red ? QStringLiteral("Rote Rebsorte") : QStringLiteral("Weiße Rebsorte"));
    blocks << QStringLiteral("Herkunft: ") + grape.origin;
    blocks << QStringLiteral("Typische Weine: ") + grape.wines.join(QStringLiteral(", "));
    if (!grape.also.isEmpty())
        blocks << QStringLiteral("Weitere Namen: ") + grape.also.join(QStringLiteral(", "));
    blocks += grape.paragraphs;
    QTextDocument doc;
    return richtext::WriteRtf(newDocument(doc, blocks));
}

// The one place that forms the stored name. The length checks, the test for existing foods and the
// synonyms all go through it, so a changed prefix would keep foods already stored from being
// recognised by name.
QString GrapeFoodName(const QString &variety)
{
    return QStringLiteral("Rebsorte ") + variety;
}

} // namespace database::lexcontent
