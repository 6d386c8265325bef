#include "literature/ContentsList.h"

#include "addresses/ClAddress.h"
#include "common/PrintHelpers.h"
#include "common/ResText.h"
#include "platform/dao/Dao.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/RecordValues.h"

#include <QHash>
#include <memory>

namespace literature {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct SourceRecord {
    bool found = false;
    QString title, issue, storage;
    qint32 year = 0;
    qint32 verlagId = 0;
};

struct PublisherRecord {
    QString name, address, plz, city;
};

// The sources and publishers the list needs, read once: one query for the sources instead of
// loading each one with its covers.
class SourceCache {
public:
    explicit SourceCache(dao::Database &db)
        : m_db(db)
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT QuelleID,Title,Jahrgang,AusgabeNr,Lagerort,VerlagID FROM "
                           "T_LITERATUR"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            SourceRecord r;
            r.found = true;
            r.title = recipes::TextOf(rs->Fields(1).Value());
            r.year = recipes::IntOf(rs->Fields(2).Value());
            r.issue = recipes::TextOf(rs->Fields(3).Value());
            r.storage = recipes::TextOf(rs->Fields(4).Value());
            r.verlagId = recipes::IntOf(rs->Fields(5).Value());
            m_sources.insert(recipes::IntOf(rs->Fields(0).Value()), r);
        }
    }
    SourceRecord source(qint32 id) const { return m_sources.value(id); }
    const PublisherRecord &publisher(qint32 id)
    {
        auto it = m_publishers.find(id);
        if (it != m_publishers.end())
            return *it;
        PublisherRecord p;
        ClAddress address;
        address.SetDB(m_db);
        if (address.GetID(id)) {
            p.name = address.NameClassic();
            p.address = address.Address();
            p.plz = address.Plz();
            p.city = address.City();
        }
        return *m_publishers.insert(id, p);
    }

private:
    dao::Database &m_db;
    QHash<qint32, SourceRecord> m_sources;
    QHash<qint32, PublisherRecord> m_publishers;
};

QString sourceColumns(SourceCache &cache, const SourceRecord &s)
{
    QStringList c;
    c << ContentsExportField(s.title) << QString::number(s.year) << ContentsExportField(s.issue);
    if (s.verlagId == 0) {
        c << QString() << QString() << QString() << QString();
    } else {
        const PublisherRecord &p = cache.publisher(s.verlagId);
        c << ContentsExportField(p.name) << ContentsExportField(p.address.trimmed())
          << ContentsExportField(p.plz) << ContentsExportField(p.city);
    }
    c << ContentsExportField(s.storage);
    return c.join(u'\t');
}

// The printed list, step by step as the window walks its tree.
class ContentsPrint {
public:
    ContentsPrint(printing::PrintCanvas &printer, SourceCache &cache, const QString &caption)
        : p(printer)
        , m_cache(cache)
        , m_caption(caption)
    {
    }

    // The height of "A" in the current font; only the size changes here, so each size is
    // measured once.
    double lineHeight()
    {
        const double size = p.FontSize();
        auto it = m_heights.find(size);
        if (it == m_heights.end())
            it = m_heights.insert(size, p.TextHeight(QStringLiteral("A")));
        return *it;
    }
    void pageHead() { PrintPageHeader(p, m_caption, printing::vbPRORPortrait, QString()); }
    // A line break or tab inside a stored text would break the line or push it sideways.
    void line(double x, double size, const QString &text)
    {
        p.SetFontSize(size);
        p.SetCurrentX(x);
        p.Print(ContentsExportField(text));
    }
    void emptyLine() { p.Print(QString()); }

    void PrintVerlagLine(const SourceRecord &s)
    {
        p.SetFontSize(10);
        p.SetCurrentX(780);
        if (s.verlagId == 0)
            return;
        const PublisherRecord &pub = m_cache.publisher(s.verlagId);
        QString text = pub.name;
        const QString address = ContentsAddressText(pub.address);
        if (!address.isEmpty())
            text += QStringLiteral(", ") + address;
        if (!pub.plz.isEmpty() || !pub.city.isEmpty()) {
            text += QStringLiteral(", ");
            if (!pub.plz.isEmpty())
                text += pub.plz + u' ';
            text += pub.city;
        }
        p.Print(ContentsExportField(text));
    }

    void PrintLiteraturEntry(const SourceRecord &s, const SourceRecord &next, bool &inGroup)
    {
        const bool group = s.title == next.title && s.verlagId == next.verlagId;
        if (group) {
            if (!inGroup) {
                line(512, 12, s.title.trimmed());
                PrintVerlagLine(s);
                emptyLine();
            }
            inGroup = true;
            QString issueLine = LoadResText(4569);
            if (s.year != 0)
                issueLine += QString::number(s.year);
            if (s.year != 0 && !s.issue.trimmed().isEmpty())
                issueLine += QStringLiteral(", ");
            if (!s.issue.trimmed().isEmpty())
                issueLine += s.issue.trimmed();
            line(780, 12, issueLine);
        } else {
            inGroup = false;
            QString entry = s.title.trimmed();
            if (s.year != 0)
                entry += QStringLiteral(", ") + QString::number(s.year);
            if (!s.issue.trimmed().isEmpty())
                entry += QStringLiteral(", ") + s.issue.trimmed();
            line(512, 12, entry);
            PrintVerlagLine(s);
        }
        if (!s.storage.isEmpty()) {
            emptyLine();
            line(780, 10, QStringLiteral("Lagerort: ") + s.storage);
        }
        p.SetFontSize(12);
        emptyLine();
    }

    void PrintRezeptLines(
        const SourceRecord &s, const SourceRecord &next, const QStringList &recipes)
    {
        if (recipes.isEmpty())
            return;
        p.SetFontSize(10);
        for (const QString &text : recipes) {
            if (p.ScaleHeight() < p.CurrentY() + 6 * lineHeight()) {
                PrintPageFrame(p, kPrintKindLiterature, true);
                pageHead();
                bool ownGroup = false;
                PrintLiteraturEntry(s, next, ownGroup);
                p.SetFontSize(10);
            }
            line(1050, 10, text);
        }
        emptyLine();
    }

private:
    printing::PrintCanvas &p;
    SourceCache &m_cache;
    QString m_caption;
    QHash<double, double> m_heights;
};

} // namespace

bool ContentsTree::isEmpty() const
{
    for (const auto &root : roots)
        if (!root.isEmpty())
            return false;
    return true;
}

qint32 ContentsSourceId(const QString &key)
{
    if (!key.startsWith(u'T'))
        return 0;
    int end = 1;
    while (end < key.size() && key.at(end).isDigit())
        ++end;
    return key.mid(1, end - 1).toInt();
}

QString ContentsExportField(const QString &text)
{
    QString t = text;
    t.replace(kCrLf, QStringLiteral(" "));
    for (QChar &c : t)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return t;
}

QString ContentsAddressText(const QString &address)
{
    QString t = address.trimmed();
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    while (!t.isEmpty() && isBreak(t.back()))
        t = t.chopped(1).trimmed();
    while (!t.isEmpty() && isBreak(t.front()))
        t = t.mid(1).trimmed();
    t.replace(kCrLf, QStringLiteral(", "));
    t.replace(u'\n', QStringLiteral(", "));
    t.replace(u'\r', QStringLiteral(", "));
    return t;
}

QString ContentsExportText(dao::Database &db, const ContentsTree &tree, bool recipeDetails,
    const std::function<void()> &afterEachSource)
{
    SourceCache cache(db);
    QString text;
    if (recipeDetails)
        text += LoadResText(4568) + u'\t';
    text += QStringList {LoadResText(4564), LoadResText(4565), LoadResText(4566), LoadResText(4567),
                QString(), QString(), QString(), QStringLiteral("Lagerort")}
                .join(u'\t')
        + kCrLf;
    for (const auto &root : tree.roots) {
        for (const ContentsSourceNode &node : root) {
            const SourceRecord s = cache.source(node.quelleId);
            if (s.found) {
                const QString columns = sourceColumns(cache, s);
                if (!recipeDetails)
                    text += columns + kCrLf;
                else if (node.recipeTexts.isEmpty())
                    text += u'\t' + columns + kCrLf;
                else
                    for (const QString &recipe : node.recipeTexts)
                        text += ContentsExportField(recipe) + u'\t' + columns + kCrLf;
            }
            if (afterEachSource)
                afterEachSource();
        }
    }
    return text;
}

void PrintContentsList(printing::PrintCanvas &printer, dao::Database &db, const ContentsTree &tree,
    bool recipeDetails, const QString &caption, const std::function<void()> &afterEachSource)
{
    SourceCache cache(db);
    ContentsPrint print(printer, cache, caption);
    print.pageHead();
    for (const auto &root : tree.roots) {
        bool inGroup = false;
        for (qsizetype i = 0; i < root.size(); ++i) {
            if (printer.CurrentY() == 0)
                print.pageHead();
            const ContentsSourceNode &node = root.at(i);
            const SourceRecord s = cache.source(node.quelleId);
            if (s.found) {
                SourceRecord next;
                if (i + 1 < root.size())
                    next = cache.source(root.at(i + 1).quelleId);
                print.PrintLiteraturEntry(s, next, inGroup);
                if (recipeDetails)
                    print.PrintRezeptLines(s, next, node.recipeTexts);
            }
            if (printer.ScaleHeight() < printer.CurrentY() + 8 * print.lineHeight()) {
                PrintPageFrame(printer, kPrintKindLiterature, true);
                inGroup = false;
            }
            if (afterEachSource)
                afterEachSource();
        }
    }
    if (printer.CurrentY() > 0)
        PrintPageFrame(printer, kPrintKindLiterature, false);
}

} // namespace literature
