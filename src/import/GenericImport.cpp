#include "import/GenericImport.h"

#include "addresses/ClAddress.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/IdLists.h"
#include "literature/clLiteratur.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecordValues.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace import {

namespace {

const QString kTab = QStringLiteral("\t");

// One field as text: number-like fields keep their digits (an ISBN keeps its leading zero).
QString takeField(QString &rest, const QString &separator)
{
    return GetToken(rest, separator, true).toString();
}

// The page number at the start of a field ("12f" -> 12); 0 when there is none. A magazine
// index writes the page as "S. 12-14" or "Seite 12": the word before the number is passed.
qint32 leadingNumber(const QString &text)
{
    static const QRegularExpression pageWord(
        QStringLiteral("^(?:seiten?|s\\.?)\\s*(?=\\d)"), QRegularExpression::CaseInsensitiveOption);
    QString t = text.trimmed();
    t.remove(pageWord);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        negative = t.at(i++) == u'-';
    qint64 value = 0;
    for (; i < t.size() && t.at(i).isDigit() && value < 1000000000; ++i)
        value = value * 10 + t.at(i).digitValue();
    return qint32(negative ? -value : value);
}

QString rowName(const GenericImportRow &row)
{
    return QStringLiteral("Zeile %1: %2")
        .arg(row.LineNumber)
        .arg(row.Title.trimmed().isEmpty() ? QStringLiteral("(ohne Titel)") : row.Title);
}

// The declared size of a text column; 0 when it has none.
int textColumnSize(dao::Database &db, const QString &table, const QString &column)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE 1=0").arg(column, table), dao::dbOpenSnapshot);
    return rs->Fields(0).Size();
}

// The text as a column of that size keeps it.
QString fitTo(const QString &text, int size)
{
    return size > 0 ? text.left(size) : text;
}

void readBooks(GenericImportFile &file, GenericImportRow &row, QString field)
{
    field = field.trimmed();
    if (field.isEmpty()) {
        ++file.Books[0].RefCount;
        return;
    }
    bool cut = false;
    qsizetype used = 0;
    while (!field.isEmpty()) {
        const QString name = takeField(field, file.Separator);
        if (name.isEmpty())
            continue;
        qsizetype index = 0;
        for (qsizetype i = 1; i < qsizetype(file.Books.size()); ++i)
            if (file.Books[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        if (index == 0) {
            if (file.Books.size() > size_t(kGenericMaxBooks)) {
                cut = true;
                continue;
            }
            file.Books.push_back({name, 0, 0});
            index = qsizetype(file.Books.size()) - 1;
        }
        if (used >= kGenericMaxBooks) {
            cut = true;
            continue;
        }
        ++file.Books[size_t(index)].RefCount;
        row.BookRefs[size_t(++used)] = qint32(index);
    }
    if (cut) {
        row.BooksCut = true;
        file.CutRows.append(rowName(row));
    }
}

// A record's quoted fields read by the field rules. A spreadsheet writes a cell with a line
// break as a quoted field over several lines, closed right before a separator or the end; a
// stray quote instead pairs with the opening quote of a field on a later line, followed by text.
struct QuoteScan {
    bool endsInside = false; // the last quoted field never closes
    bool wholeCells = true; // every quoted field holding a line break closes before a separator
};

QuoteScan scanQuotes(const QString &record, const QString &separator)
{
    QuoteScan scan;
    qsizetype i = 0;
    while (i < record.size()) {
        if (record.at(i) == u'"') {
            qsizetype close = -1;
            for (qsizetype j = i + 1; j < record.size(); ++j) {
                if (record.at(j) != u'"')
                    continue;
                if (j + 1 < record.size() && record.at(j + 1) == u'"') {
                    ++j;
                    continue;
                }
                close = j;
                break;
            }
            if (close < 0) {
                scan.endsInside = true;
                return scan;
            }
            const bool lineBreak = QStringView(record).sliced(i, close - i).contains(u'\n');
            if (lineBreak && close + 1 < record.size()
                && QStringView(record).mid(close + 1, separator.size()) != separator)
                scan.wholeCells = false;
            i = close + 1;
        }
        const qsizetype next = record.indexOf(separator, i);
        if (next < 0)
            return scan;
        i = next + separator.size();
    }
    return scan;
}

bool endsInsideQuotes(const QString &record, const QString &separator)
{
    return scanQuotes(record, separator).endsInside;
}

// A quoted cell spans at most this many lines; a quote that stays open longer is a stray one,
// and its line is read alone rather than swallowing the rest of the file.
constexpr qsizetype kMaxLinesPerRecord = 100;

} // namespace

GenericImportFile::GenericImportFile()
{
    Clear();
}

void GenericImportFile::Clear()
{
    Rows.assign(1, GenericImportRow {});
    Books.assign(1, GenericImportBook {});
    CutRows.clear();
}

QString DecodeGenericImportText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Excel's "Unicode-Text" is UTF-16 with a byte-order mark.
    if (const auto marked = QStringConverter::encodingForData(bytes);
        marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return codepage::fromAnsi(bytes);
}

QString GenericSeparator(const QString &header)
{
    const qsizetype c = header.indexOf(u',') + 1;
    const qsizetype s = header.indexOf(u';') + 1;
    const qsizetype t = header.indexOf(u'\t') + 1;
    QString separator = QStringLiteral(",");
    if (s > 0 && (c == 0 || s < c))
        separator = QStringLiteral(";");
    // The tab competes with the semicolon only.
    if (t > 0 && (s == 0 || t < s))
        separator = kTab;
    return separator;
}

qint32 CountGenericFields(const QString &header, const QString &separator)
{
    // The fields are passed as takeField takes them, but in place: a header line of a hundred
    // megabytes is read once, not copied for every field. More fields than an accepted header
    // holds are counted no further.
    const QStringView line(header);
    const qsizetype n = line.size();
    qsizetype at = 0;
    qint32 count = 0;
    while (at < n && count <= kGenericMaxHeaderFields) {
        ++count;
        if (line[at] == u'"') {
            // A quoted field runs to the first quote that is not doubled, then to the separator.
            qsizetype close = -1;
            for (qsizetype i = at + 1; i < n && close < 0; ++i) {
                if (line[i] != u'"')
                    continue;
                if (i + 1 < n && line[i + 1] == u'"')
                    ++i;
                else
                    close = i;
            }
            if (close < 0)
                break;
            at = close + 1;
        }
        const qsizetype next = separator.isEmpty() ? -1 : line.indexOf(separator, at);
        if (next < 0)
            break;
        at = next + separator.size();
    }
    return count;
}

bool GenericFieldCountAccepted(qint32 count)
{
    return count == 7 || (count >= 9 && count <= kGenericMaxHeaderFields);
}

GenericReadResult ReadGenericImport(
    const QString &text, const QString &defaultSource, GenericImportFile &file)
{
    file.Clear();
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (lines.isEmpty())
        return GenericReadResult::WrongFormat;
    QString header = lines.first();
    if (header.startsWith(QChar(0xFEFF)))
        header.remove(0, 1);
    file.Separator = GenericSeparator(header);
    if (!GenericFieldCountAccepted(CountGenericFields(header, file.Separator)))
        return GenericReadResult::WrongFormat;

    const QString &sep = file.Separator;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const qsizetype first = n;
        QString line = lines.at(n);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (endsInsideQuotes(line, sep)) {
            QString record = line;
            qsizetype last = n;
            while (last + 1 < lines.size() && last - n < kMaxLinesPerRecord
                && endsInsideQuotes(record, sep))
                record += u'\n' + lines.at(++last);
            const QuoteScan scan = scanQuotes(record, sep);
            if (!scan.endsInside && scan.wholeCells) {
                line = record;
                n = last;
            }
        }
        GenericImportRow row;
        row.LineNumber = qint32(first + 1);
        row.QuoteOpen = endsInsideQuotes(line, sep);
        QString rest = line;
        row.Title = takeField(rest, sep);
        row.MenuCardTitle = takeField(rest, sep);
        if (row.MenuCardTitle.isEmpty())
            row.MenuCardTitle = row.Title;
        row.ParentTitle = takeField(rest, sep);
        row.SourceText = takeField(rest, sep);
        if (row.SourceText.isEmpty())
            row.SourceText = defaultSource;
        row.MainCategory = takeField(rest, sep);
        row.SubCategory = takeField(rest, sep);
        readBooks(file, row, takeField(rest, sep));
        row.LiteratureTitle = takeField(rest, sep);
        const QString page = takeField(rest, sep);
        row.Page = leadingNumber(page);
        if (row.Page == 0 && !page.trimmed().isEmpty())
            row.UnreadPage = page;
        takeField(rest, sep); // literature categories: not used
        row.Issue = takeField(rest, sep);
        if (!row.LiteratureTitle.isEmpty())
            row.RestOfLine = rest;
        file.Rows.push_back(std::move(row));
    }
    return GenericReadResult::Ok;
}

GenericReadResult ReadGenericImportFile(
    const QString &path, const QString &defaultSource, GenericImportFile &file, QString *error)
{
    file.Clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return GenericReadResult::Unreadable;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return GenericReadResult::Unreadable;
    }
    return ReadGenericImport(DecodeGenericImportText(bytes), defaultSource, file);
}

void ResolveGenericBooks(dao::Database &db, GenericImportFile &file)
{
    clBook book;
    book.SetDB(db);
    // A long name is found as it was stored, cut to the column.
    const int size = textColumnSize(db, QStringLiteral("T_BUCH"), QStringLiteral("BuchTitel"));
    for (size_t i = 1; i < file.Books.size(); ++i) {
        GenericImportBook &entry = file.Books[i];
        entry.BookID = 0;
        if (entry.RefCount <= 0)
            continue;
        const qint32 id = book.LoadbyName(fitTo(entry.Name, size), true);
        if (id > 0)
            entry.BookID = id;
    }
    file.Books[0].BookID = 0;
    file.Books[0].Name = book.GetBookName(clBook::kBaseBook);
}

QString GenericImportReport::Summary() const
{
    QStringList lines;
    lines << QStringLiteral("%1 Rezepte wurden importiert.").arg(Imported);
    if (NewBooks > 0)
        lines << QStringLiteral("%1 Kochbücher wurden neu angelegt.").arg(NewBooks);
    if (!Failed.isEmpty()) {
        lines << QStringLiteral("%1 Zeilen konnten nicht importiert werden:").arg(Failed.size());
        lines << Failed;
    }
    if (!Cut.isEmpty()) {
        lines << QStringLiteral("Nur die ersten %1 Kochbücher wurden übernommen bei:")
                     .arg(kGenericMaxBooks);
        lines << Cut;
    }
    if (!QuoteOpen.isEmpty()) {
        lines << QStringLiteral("Anführungszeichen ohne Ende, der Rest der Zeile wurde als ein "
                                "Feld gelesen bei:");
        lines << QuoteOpen;
    }
    if (!UnreadPages.isEmpty()) {
        lines << QStringLiteral("Keine Seitenzahl in der Seitenangabe, ohne Seite übernommen:");
        lines << UnreadPages;
    }
    if (!Shortened.isEmpty()) {
        lines << QStringLiteral("Gekürzt gespeichert (das Feld fasst nicht mehr Zeichen):");
        lines << Shortened;
    }
    if (!ParentFailed.isEmpty()) {
        lines << QStringLiteral("Die Verknüpfung zum Eltern-Rezept konnte nicht gespeichert "
                                "werden bei:");
        lines << ParentFailed;
    }
    if (!IsbnKeptAsRemark.isEmpty()) {
        lines << QStringLiteral("Ungültige ISBN, in den Bemerkungen der Literaturangabe "
                                "abgelegt:");
        lines << IsbnKeptAsRemark;
    }
    return lines.join(u'\n');
}

QString GenericImportSearchDefinition(const QDateTime &importTime)
{
    return QStringLiteral("6,7,\"#") + importTime.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"))
        + QStringLiteral("#\"");
}

namespace {

struct RowFailure : std::runtime_error {
    explicit RowFailure(const QString &text)
        : std::runtime_error(text.toStdString())
    {
    }
};

class GenericRun {
public:
    GenericRun(dao::Database &db, GenericImportFile &file)
        : m_db(db)
        , m_file(file)
    {
        loadCategories();
    }

    void loadCategories()
    {
        // Every category counts, whatever its type: a second import finds what the first made.
        auto rs = m_db.OpenRecordset(QStringLiteral("SELECT ID,CatNameD FROM T_CAT ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString key = recipes::TextOf(rs->Fields(1).Value()).toLower();
            if (!m_categories.contains(key))
                m_categories.insert(key, recipes::IntOf(rs->Fields(0).Value()));
        }
    }

    // True when the row was saved; the row's new records are undone otherwise.
    bool importRow(GenericImportRow &row, GenericImportReport &report)
    {
        m_newBooks.clear();
        m_newCategories.clear();
        m_newAddresses.clear();
        m_badIsbn.clear();
        m_cuts.clear();
        try {
            dao::Transaction transaction(m_db);
            row.RecipeID = saveRow(row);
            transaction.Commit();
        } catch (const std::exception &e) {
            undo();
            row.RecipeID = 0;
            report.Failed.append(rowName(row) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            return false;
        }
        report.NewBooks += qint32(m_newBooks.size());
        report.IsbnKeptAsRemark += m_badIsbn;
        report.Shortened += m_cuts;
        m_batchBooks += m_newBooks;
        m_batchCuts += m_cuts;
        return true;
    }

    void batchCommitted()
    {
        m_batchBooks.clear();
        m_batchCuts.clear();
    }

    // The cuts of a batch that was not stored.
    QStringList batchCuts() const { return m_batchCuts; }

    // The batch was not stored: what it created is not there, so it is looked up anew.
    void batchLost()
    {
        for (size_t index : std::as_const(m_batchBooks))
            m_file.Books[index].BookID = 0;
        m_batchBooks.clear();
        m_batchCuts.clear();
        m_addresses.clear();
        m_categories.clear();
        loadCategories();
    }

    // The text as the column keeps it (sizes read once per run).
    QString fitted(const QString &text, const QString &table, const QString &column)
    {
        const QString key = table + u'.' + column;
        auto it = m_sizes.constFind(key);
        if (it == m_sizes.constEnd())
            it = m_sizes.insert(key, textColumnSize(m_db, table, column));
        return fitTo(text, it.value());
    }

    // Names a text of the file that is stored shorter than it was given.
    void noteCut(
        const GenericImportRow &row, const QString &what, const QString &given, const QString &kept)
    {
        if (kept.size() >= given.size())
            return;
        // The line and the field say where; the whole text is what the user may want back.
        m_cuts.append(QStringLiteral("Zeile %1, %2: auf %3 von %4 Zeichen gekürzt (\"%5\")")
                          .arg(row.LineNumber)
                          .arg(what)
                          .arg(kept.size())
                          .arg(given.size())
                          .arg(given));
    }

    // The text cut to its column, the cut named.
    QString fittedNoted(const GenericImportRow &row, const QString &what, const QString &text,
        const QString &table, const QString &column)
    {
        const QString kept = fitted(text, table, column);
        noteCut(row, what, text, kept);
        return kept;
    }

private:
    qint32 saveRow(GenericImportRow &row)
    {
        ClRecipe recipe;
        recipe.SetDB(m_db);
        try {
            return fillAndSave(recipe, row);
        } catch (...) {
            // Nothing of a failed row may be written when the object goes.
            recipe.IgnoreChange();
            throw;
        }
    }

    qint32 fillAndSave(ClRecipe &recipe, GenericImportRow &row)
    {
        // Said in words here: the recipe itself would only name the field.
        if (row.Title.trimmed().isEmpty())
            throw RowFailure(
                QStringLiteral("Ein Rezept ohne Titel kann nicht gespeichert werden."));
        const QString kRecipes = QStringLiteral("T_REZ_KOPF");
        recipe.setTitle(fittedNoted(
            row, QStringLiteral("Titel"), row.Title, kRecipes, QStringLiteral("RezTitle")));
        // A menu-card title taken from the title was named with it.
        const QString menuCard = fitted(row.MenuCardTitle, kRecipes, QStringLiteral("RezMenuCard"));
        if (row.MenuCardTitle != row.Title)
            noteCut(row, QStringLiteral("Menükartentitel"), row.MenuCardTitle, menuCard);
        recipe.setTitleMenuCard(menuCard);
        recipe.setSourceText(fittedNoted(
            row, QStringLiteral("Quelle"), row.SourceText, kRecipes, QStringLiteral("RezQuelle")));
        row.MainCategoryID = row.MainCategory.isEmpty() ? -1 : category(row, row.MainCategory, 0);
        row.SubCategoryID = row.SubCategory.isEmpty()
            ? -1
            : category(row, row.SubCategory, row.MainCategoryID > 0 ? row.MainCategoryID : 0);
        if (row.MainCategoryID > 0)
            recipe.CatAddID(row.MainCategoryID);
        if (row.SubCategoryID > 0)
            recipe.CatAddID(row.SubCategoryID);
        for (size_t i = 1; i < row.BookRefs.size(); ++i)
            if (row.BookRefs[i] != 0)
                recipe.BookAdd(book(row, size_t(row.BookRefs[i])));
        if (!row.LiteratureTitle.isEmpty()) {
            recipe.setSourceText(QString());
            recipe.setSourcePage(row.Page);
            if (!recipe.SourcebookSetID(literature(row)))
                throw RowFailure(QStringLiteral("Die Literaturangabe fehlt."));
        }
        recipe.setImportdate(m_importTime);
        recipe.setImportSource(kGenericImportSource);
        if (!recipe.Save()) {
            const QString why = recipe.LastErrorText();
            recipe.IgnoreChange();
            throw RowFailure(
                why.isEmpty() ? QStringLiteral("Das Rezept wurde nicht gespeichert.") : why);
        }
        return recipe.id();
    }

    qint32 category(const GenericImportRow &row, const QString &name, qint32 parent)
    {
        const QString key = name.toLower();
        if (auto it = m_categories.constFind(key); it != m_categories.constEnd())
            return it.value();
        const QString stored = NormalizeCategoryName(name).toLower();
        if (auto it = m_categories.constFind(stored); it != m_categories.constEnd()) {
            m_categories.insert(key, it.value());
            m_newCategories.append(key);
            return it.value();
        }
        ClCategory cat;
        cat.SetDB(m_db);
        cat.setDescription(name);
        cat.setTypeID(0);
        cat.setParent(parent);
        try {
            cat.Save();
        } catch (...) {
            cat.CancelChange();
            throw;
        }
        if (cat.id() <= 0)
            throw RowFailure(QStringLiteral("Die Kategorie %1 wurde nicht gespeichert.").arg(name));
        if (CategoryNameCut(name))
            noteCut(row, QStringLiteral("Kategorie"), name, cat.Description());
        for (const QString &k : {key, stored})
            if (!m_categories.contains(k)) {
                m_categories.insert(k, cat.id());
                m_newCategories.append(k);
            }
        return cat.id();
    }

    qint32 book(const GenericImportRow &row, size_t index)
    {
        GenericImportBook &entry = m_file.Books[index];
        if (entry.BookID != 0)
            return entry.BookID;
        clBook created;
        created.SetDB(m_db);
        created.setTitle(fittedNoted(row, QStringLiteral("Kochbuch"), entry.Name,
            QStringLiteral("T_BUCH"), QStringLiteral("BuchTitel")));
        created.setDescription(QStringLiteral("Durch generischen Rezeptimport erzeugt"));
        created.Save();
        entry.BookID = created.id();
        m_newBooks.append(index);
        return entry.BookID;
    }

    // The address of that name exactly in the group of kind (authors, publishers), created in
    // that group when there is none.
    qint32 address(
        const GenericImportRow &row, const QString &what, const QString &name, qint32 kind)
    {
        ClAddress found;
        found.SetDB(m_db);
        const QString kept = fitted(name, QStringLiteral("T_ADRESSE"), QStringLiteral("Name"));
        found.setNameClassic(kept);
        const QString stored = found.NameClassic();
        const QString key = QString::number(kind) + u'|' + stored;
        if (auto it = m_addresses.constFind(key); it != m_addresses.constEnd())
            return it.value();
        qint32 id = 0;
        {
            auto rs
                = m_db.OpenRecordset(QStringLiteral("SELECT ID,AdrType FROM T_ADRESSE WHERE Name=")
                        + dao::SqlQuote(stored) + QStringLiteral(" ORDER BY ID"),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF() && id == 0; rs->MoveNext()) {
                // Inactive addresses keep their groups negated; no group at all reads as shops.
                const qint32 type = std::abs(recipes::IntOf(rs->Fields(1).Value()));
                if ((type == 0 ? qint32(ClAddress::Shops) : type) & kind)
                    id = recipes::IntOf(rs->Fields(0).Value());
            }
        }
        if (id == 0) {
            found.setStatus(kind);
            if (!found.Save())
                throw RowFailure(found.LastError());
            id = found.id();
            m_newAddresses.append(key);
            noteCut(row, what, name, kept);
        }
        m_addresses.insert(key, id);
        return id;
    }

    qint32 literature(GenericImportRow &row)
    {
        clLiteratur entry;
        entry.SetDB(m_db);
        // Looked up as stored: a long title finds the entry an earlier row made of it.
        const QString kSources = QStringLiteral("T_LITERATUR");
        const QString title = fitted(row.LiteratureTitle, kSources, QStringLiteral("Title"));
        const QString issue = fitted(row.Issue, kSources, QStringLiteral("AusgabeNr"));
        // An issue longer than its column ("Heft 3/1998") is kept whole in the remarks: cut,
        // "Heft 3/1998" and "Heft 3/1999" read alike and only the remarks tell them apart.
        const QString issueRemark
            = issue.size() < row.Issue.size() ? QStringLiteral("Ausgabe: ") + row.Issue : QString();
        if (issueRemark.isEmpty() ? entry.LoadbyName(title, issue, 0)
                                  : loadByRemark(entry, title, issue, issueRemark))
            return entry.id();
        noteCut(row, QStringLiteral("Literaturtitel"), row.LiteratureTitle, title);
        noteCut(row, QStringLiteral("Ausgabe"), row.Issue, issue);
        entry.Void();
        entry.setTitle(title);
        entry.setAusgabe(issue);
        QString rest = row.RestOfLine;
        const QString &sep = m_file.Separator;
        const QString publisher = takeField(rest, sep);
        if (!publisher.isEmpty())
            entry.setVerlagID(
                address(row, QStringLiteral("Verlag"), publisher, ClAddress::Publishers));
        const QString isbn10 = takeField(rest, sep);
        const QString isbn13 = takeField(rest, sep);
        // A number the entry refuses is kept in its remarks, and named.
        const bool taken = !isbn13.isEmpty() ? entry.setEAN(isbn13)
            : !isbn10.isEmpty()              ? entry.setISBN(isbn10)
                                             : true;
        QStringList remarks;
        if (!issueRemark.isEmpty())
            remarks << issueRemark;
        if (!taken) {
            const QString isbn = isbn13.isEmpty() ? isbn10 : isbn13;
            remarks << QStringLiteral("ISBN: ") + isbn;
            m_badIsbn.append(rowName(row) + QStringLiteral(": ISBN ") + isbn);
        }
        if (!remarks.isEmpty())
            entry.setBemerkungen(remarks.join(QStringLiteral("\r\n")));
        const QString author = takeField(rest, sep);
        if (!author.isEmpty())
            entry.setAutorID(address(row, QStringLiteral("Autor"), author, ClAddress::Authors));
        entry.setStorage(fittedNoted(row, QStringLiteral("Ablageort"), takeField(rest, sep),
            kSources, QStringLiteral("Lagerort")));
        if (!entry.Save())
            throw RowFailure(entry.LastError());
        return entry.id();
    }

    // The entry of that title and stored issue whose remarks name the whole issue.
    bool loadByRemark(
        clLiteratur &entry, const QString &title, const QString &issue, const QString &remark)
    {
        qint32 found = 0;
        {
            auto rs = m_db.OpenRecordset(
                QStringLiteral("SELECT QuelleID,Notiz FROM T_LITERATUR WHERE Title=%1 AND "
                               "AusgabeNr=%2 ORDER BY QuelleID")
                    .arg(dao::SqlQuote(title), dao::SqlQuote(issue)),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF() && found == 0; rs->MoveNext()) {
                const QString notes = recipes::TextOf(rs->Fields(1).Value());
                if (notes.split(QRegularExpression(QStringLiteral("\\r?\\n"))).contains(remark))
                    found = recipes::IntOf(rs->Fields(0).Value());
            }
        }
        return found > 0 && entry.Loadr(found);
    }

    void undo()
    {
        for (size_t index : m_newBooks)
            m_file.Books[index].BookID = 0;
        for (const QString &key : m_newCategories)
            m_categories.remove(key);
        for (const QString &name : m_newAddresses)
            m_addresses.remove(name);
    }

public:
    QDateTime m_importTime;

private:
    dao::Database &m_db;
    GenericImportFile &m_file;
    QHash<QString, qint32> m_categories; // lower-case name -> ID
    QHash<QString, qint32> m_addresses; // "kind|stored name" -> ID
    QList<size_t> m_newBooks;
    QList<size_t> m_batchBooks;
    QStringList m_newCategories;
    QStringList m_newAddresses;
    QStringList m_badIsbn;
    QStringList m_cuts; // of the row being imported
    QStringList m_batchCuts;
    QHash<QString, int> m_sizes; // "table.column" -> text size
};

void linkParent(
    dao::Database &db, GenericImportRow &row, int titleSize, GenericImportReport &report)
{
    // The parent is sought by its title as stored, cut to the column like every title.
    const QString parentTitle = fitTo(row.ParentTitle, titleSize);
    // A row naming itself as its parent would become its own parent.
    if (parentTitle.isEmpty() || row.RecipeID <= 0 || parentTitle == fitTo(row.Title, titleSize))
        return;
    ClRecipe parent;
    parent.SetDB(db);
    if (!parent.LoadbyName(parentTitle) || parent.id() == row.RecipeID)
        return;
    ClRecipe child;
    child.SetDB(db);
    if (!child.LoadByID(row.RecipeID, 1, false))
        return;
    child.setRezparent(parent.id());
    if (!child.Save()) {
        report.ParentFailed.append(rowName(row) + QStringLiteral(": ") + child.LastErrorText());
        child.IgnoreChange();
        return;
    }
    row.ParentTitle.clear();
}

} // namespace

GenericImportReport RunGenericImport(dao::Database &db, GenericImportFile &file,
    const QList<qint32> &rows, const std::function<void(qint32, qint32)> &progress)
{
    GenericImportReport report;
    QDateTime now = Clock::Now();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    report.ImportTime = now;
    GenericRun run(db, file);
    run.m_importTime = now;
    // Rows are committed in batches (each row its own savepoint inside): one commit per row
    // would cost more than the row itself.
    constexpr qsizetype kBatchRows = 250;
    std::unique_ptr<dao::Transaction> batch;
    QList<qint32> batchRows;
    const auto endBatch = [&] {
        if (!batch)
            return;
        try {
            batch->Commit();
            run.batchCommitted();
        } catch (const std::exception &e) {
            for (qint32 r : std::as_const(batchRows)) {
                GenericImportRow &row = file.Rows[size_t(r)];
                row.RecipeID = 0;
                report.Failed.append(
                    rowName(row) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
                --report.Imported;
            }
            for (const QString &cut : run.batchCuts())
                report.Shortened.removeOne(cut);
            run.batchLost();
        }
        batch.reset();
        batchRows.clear();
    };
    const qint32 total = qint32(rows.size());
    qint32 done = 0;
    for (qint32 r : rows) {
        if (progress)
            progress(done, total);
        ++done;
        if (r < 1 || r > file.RowCount())
            continue;
        if (!batch)
            batch = std::make_unique<dao::Transaction>(db);
        GenericImportRow &row = file.Rows[size_t(r)];
        if (run.importRow(row, report)) {
            ++report.Imported;
            batchRows.append(r);
        }
        if (batchRows.size() >= kBatchRows)
            endBatch();
    }
    endBatch();
    const int titleSize
        = textColumnSize(db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("RezTitle"));
    for (qint32 r : rows)
        if (r >= 1 && r <= file.RowCount())
            linkParent(db, file.Rows[size_t(r)], titleSize, report);
    for (qint32 r : rows) {
        if (r < 1 || r > file.RowCount())
            continue;
        const GenericImportRow &row = file.Rows[size_t(r)];
        if (row.BooksCut)
            report.Cut.append(rowName(row));
        if (row.QuoteOpen)
            report.QuoteOpen.append(rowName(row));
        if (row.RecipeID > 0 && !row.LiteratureTitle.isEmpty() && !row.UnreadPage.isEmpty())
            report.UnreadPages.append(
                rowName(row) + QStringLiteral(" (\"%1\")").arg(row.UnreadPage));
    }
    if (progress)
        progress(total, total);
    return report;
}

} // namespace import
