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
#include <QStringDecoder>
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

// The whole number at the start of a field ("12f" -> 12); 0 when there is none.
qint32 leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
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
    return QStringLiteral("Zeile %1: %2").arg(row.LineNumber).arg(row.Title);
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
    QString rest = header;
    qint32 count = 0;
    while (!rest.isEmpty()) {
        takeField(rest, separator);
        ++count;
    }
    return count;
}

bool GenericFieldCountAccepted(qint32 count)
{
    return count == 7 || (count >= 9 && count <= 16);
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
        const QString &line = lines.at(n);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        GenericImportRow row;
        row.LineNumber = qint32(n + 1);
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
        row.Page = leadingNumber(takeField(rest, sep));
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
    for (size_t i = 1; i < file.Books.size(); ++i) {
        GenericImportBook &entry = file.Books[i];
        entry.BookID = 0;
        if (entry.RefCount <= 0)
            continue;
        const qint32 id = book.LoadbyName(entry.Name, true);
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
        m_batchBooks += m_newBooks;
        return true;
    }

    void batchCommitted() { m_batchBooks.clear(); }

    // The batch was not stored: what it created is not there, so it is looked up anew.
    void batchLost()
    {
        for (size_t index : std::as_const(m_batchBooks))
            m_file.Books[index].BookID = 0;
        m_batchBooks.clear();
        m_addresses.clear();
        m_categories.clear();
        loadCategories();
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
        recipe.setTitle(row.Title);
        recipe.setTitleMenuCard(row.MenuCardTitle);
        recipe.setSourceText(row.SourceText);
        row.MainCategoryID = row.MainCategory.isEmpty() ? -1 : category(row.MainCategory, 0);
        row.SubCategoryID = row.SubCategory.isEmpty()
            ? -1
            : category(row.SubCategory, row.MainCategoryID > 0 ? row.MainCategoryID : 0);
        if (row.MainCategoryID > 0)
            recipe.CatAddID(row.MainCategoryID);
        if (row.SubCategoryID > 0)
            recipe.CatAddID(row.SubCategoryID);
        for (size_t i = 1; i < row.BookRefs.size(); ++i)
            if (row.BookRefs[i] != 0)
                recipe.BookAdd(book(size_t(row.BookRefs[i])));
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

    qint32 category(const QString &name, qint32 parent)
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
        for (const QString &k : {key, stored})
            if (!m_categories.contains(k)) {
                m_categories.insert(k, cat.id());
                m_newCategories.append(k);
            }
        return cat.id();
    }

    qint32 book(size_t index)
    {
        GenericImportBook &entry = m_file.Books[index];
        if (entry.BookID != 0)
            return entry.BookID;
        clBook created;
        created.SetDB(m_db);
        created.setTitle(entry.Name);
        created.setDescription(QStringLiteral("Durch generischen Rezeptimport erzeugt"));
        created.Save();
        entry.BookID = created.id();
        m_newBooks.append(index);
        return entry.BookID;
    }

    // The address of that name exactly, created when there is none.
    qint32 address(const QString &name)
    {
        ClAddress found;
        found.SetDB(m_db);
        found.setNameClassic(name);
        const QString stored = found.NameClassic();
        if (auto it = m_addresses.constFind(stored); it != m_addresses.constEnd())
            return it.value();
        qint32 id = 0;
        {
            auto rs = m_db.OpenRecordset(QStringLiteral("SELECT ID FROM T_ADRESSE WHERE Name=")
                    + dao::SqlQuote(stored) + QStringLiteral(" ORDER BY ID"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                id = recipes::IntOf(rs->Fields(0).Value());
        }
        if (id == 0) {
            if (!found.Save())
                throw RowFailure(found.LastError());
            id = found.id();
            m_newAddresses.append(stored);
        }
        m_addresses.insert(stored, id);
        return id;
    }

    qint32 literature(GenericImportRow &row)
    {
        clLiteratur entry;
        entry.SetDB(m_db);
        if (entry.LoadbyName(row.LiteratureTitle, row.Issue, 0))
            return entry.id();
        entry.Void();
        entry.setTitle(row.LiteratureTitle);
        entry.setAusgabe(row.Issue);
        QString rest = row.RestOfLine;
        const QString &sep = m_file.Separator;
        const QString publisher = takeField(rest, sep);
        if (!publisher.isEmpty())
            entry.setVerlagID(address(publisher));
        const QString isbn10 = takeField(rest, sep);
        const QString isbn13 = takeField(rest, sep);
        // A number the entry refuses is kept in its remarks, and named.
        const bool taken = !isbn13.isEmpty() ? entry.setEAN(isbn13)
            : !isbn10.isEmpty()              ? entry.setISBN(isbn10)
                                             : true;
        if (!taken) {
            const QString isbn = isbn13.isEmpty() ? isbn10 : isbn13;
            entry.setBemerkungen(QStringLiteral("ISBN: ") + isbn);
            m_badIsbn.append(rowName(row) + QStringLiteral(": ISBN ") + isbn);
        }
        const QString author = takeField(rest, sep);
        if (!author.isEmpty())
            entry.setAutorID(address(author));
        entry.setStorage(takeField(rest, sep));
        if (!entry.Save())
            throw RowFailure(entry.LastError());
        return entry.id();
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
    QHash<QString, qint32> m_addresses; // stored name -> ID
    QList<size_t> m_newBooks;
    QList<size_t> m_batchBooks;
    QStringList m_newCategories;
    QStringList m_newAddresses;
    QStringList m_badIsbn;
};

void linkParent(dao::Database &db, GenericImportRow &row, GenericImportReport &report)
{
    // A row naming itself as its parent would become its own parent.
    if (row.ParentTitle.isEmpty() || row.RecipeID <= 0 || row.ParentTitle == row.Title)
        return;
    ClRecipe parent;
    parent.SetDB(db);
    if (!parent.LoadbyName(row.ParentTitle) || parent.id() == row.RecipeID)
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
    for (qint32 r : rows)
        if (r >= 1 && r <= file.RowCount())
            linkParent(db, file.Rows[size_t(r)], report);
    for (qint32 r : rows)
        if (r >= 1 && r <= file.RowCount() && file.Rows[size_t(r)].BooksCut)
            report.Cut.append(rowName(file.Rows[size_t(r)]));
    if (progress)
        progress(total, total);
    return report;
}

} // namespace import
