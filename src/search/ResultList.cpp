#include "search/ResultList.h"

#include <QStringDecoder>
#include <charconv>
#include <limits>

namespace search {

ResultKey::ResultKey(const QString &text)
{
    // Only the usual form is kept as a number, so equal keys are always stored alike.
    const qsizetype n = text.size();
    if (n >= 2 && n <= 11 && text.at(0) == u'R' && text.at(1) != u'0') {
        qint64 id = 0;
        for (qsizetype i = 1; i < n && id >= 0; ++i) {
            const char16_t c = text.at(i).unicode();
            id = c >= u'0' && c <= u'9' ? id * 10 + (c - u'0') : -1;
        }
        if (id > 0 && id <= std::numeric_limits<qint32>::max()) {
            m_id = qint32(id);
            return;
        }
    }
    m_text = text;
}

ResultKey ResultKey::ofRecipe(qint32 id)
{
    ResultKey key;
    if (id > 0)
        key.m_id = id;
    else
        key.m_text = u'R' + QString::number(id);
    return key;
}

QString ResultKey::toString() const
{
    if (m_id == 0)
        return m_text;
    char digits[16] = {'R'};
    const auto end = std::to_chars(digits + 1, digits + sizeof digits, m_id).ptr;
    return QString::fromLatin1(digits, end - digits);
}

QString ResultRows::title(size_t i) const
{
    const QByteArrayView bytes(titles.constData() + rows[i].titleStart, rows[i].titleLength);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // A leading byte order mark stays part of the title (fromUtf8 drops it). Invalid bytes are
    // rare: that text is decoded by fromUtf8, so its replacement characters come out as a
    // single read's.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString::fromUtf8(bytes) : text;
}

ResultListItem ResultRows::item(size_t i) const
{
    // The mark columns, shared by all items: ">" a child recipe, "*" one with a picture.
    static const QStringList marks[4] = {{QString(), QString()}, {QStringLiteral(">"), QString()},
        {QString(), QStringLiteral("*")}, {QStringLiteral(">"), QStringLiteral("*")}};
    const Row &r = rows[i];
    ResultListItem out;
    out.key = ResultKey::ofRecipe(r.id);
    out.text = title(i);
    out.subItems = marks[(r.parent > 0 ? 1 : 0) + (r.picture ? 2 : 0)];
    return out;
}

ResultRows ResultRows::takeFrom(size_t from)
{
    ResultRows out;
    if (from == 0) {
        out.titles = std::move(titles);
        out.rows = std::move(rows);
    } else if (from < rows.size()) {
        const qsizetype start = rows[from].titleStart;
        out.titles = titles.mid(start);
        out.rows.assign(rows.begin() + qsizetype(from), rows.end());
        for (Row &r : out.rows)
            r.titleStart -= start;
    }
    clear();
    return out;
}

void ResultList::clear()
{
    m_items.clear();
    m_index.clear();
    selectedKey.clear();
}

bool ResultList::add(const ResultListItem &item)
{
    return add(ResultListItem(item));
}

bool ResultList::add(ResultListItem &&item)
{
    if (index().contains(item.key))
        return false;
    m_index.insert(item.key, qsizetype(m_items.size()));
    m_items.push_back(std::move(item));
    return true;
}

void ResultList::addUnique(ResultListItem &&item)
{
    m_items.push_back(std::move(item));
}

const QHash<ResultKey, qsizetype> &ResultList::index() const
{
    // Keys are unique, so a complete index has one entry per item.
    if (m_index.size() != qsizetype(m_items.size())) {
        m_index.clear();
        m_index.reserve(qsizetype(m_items.size()));
        for (size_t i = 0; i < m_items.size(); ++i)
            m_index.insert(m_items[i].key, qsizetype(i));
    }
    return m_index;
}

void ResultList::reserve(qsizetype n)
{
    m_items.reserve(size_t(n));
}

std::vector<ResultListItem> ResultList::takeItems()
{
    std::vector<ResultListItem> items = std::move(m_items);
    clear();
    return items;
}

const ResultListItem *ResultList::find(const QString &key) const
{
    const QHash<ResultKey, qsizetype> &keys = index();
    const auto it = keys.constFind(ResultKey(key));
    return it == keys.constEnd() ? nullptr : &m_items[size_t(it.value())];
}

} // namespace search
