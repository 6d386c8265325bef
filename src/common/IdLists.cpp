#include "common/IdLists.h"

#include "common/TextHelpers.h"

#include <QSet>
#include <QStringTokenizer>
#include <algorithm>

QVariant GetToken(QString &list, const QString &separator, bool keepText)
{
    if (list.isEmpty())
        return QString();
    if (!list.startsWith(u'"')) {
        const qsizetype p = separator.isEmpty() ? -1 : list.indexOf(separator);
        // A line ends at CR LF or, in files written on Linux, at LF alone. Only a line end
        // before the separator counts, so the rest of a long list is not searched each time.
        const qsizetype lf = QStringView(list)
                                 .first(p < 0 ? list.size() : std::min(list.size(), p + 2))
                                 .indexOf(u'\n');
        const qsizetype c = lf > 0 && list.at(lf - 1) == u'\r' ? lf - 1 : lf;
        QString token;
        if (p < 0 || (c >= 0 && c <= p)) {
            if (c < 0) {
                token = list;
                list.clear();
            } else {
                token = list.left(c);
                list = list.mid(lf + 1);
            }
        } else {
            token = list.left(p);
            list = list.mid(p + separator.size());
        }
        if (!keepText && IsNumeric(token))
            return Val(token);
        return token;
    }

    // Quoted token: runs to the first quote that is not doubled.
    bool doubled = false;
    qsizetype close = -1;
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (list.at(i) != u'"')
            continue;
        if (i + 1 < list.size() && list.at(i + 1) == u'"') {
            doubled = true;
            ++i;
            continue;
        }
        close = i;
        break;
    }
    QString token;
    QString rest;
    if (close < 0) {
        token = list.mid(1);
    } else {
        token = list.mid(1, close - 1);
        rest = list.mid(close + 1);
    }
    const qsizetype sep = separator.isEmpty() ? -1 : rest.indexOf(separator);
    const QString between = sep < 0 ? rest : rest.left(sep);
    if (!between.isEmpty())
        token = u'"' + token + u'"' + between;
    list = sep < 0 ? QString() : rest.mid(sep + separator.size());
    if (doubled) {
        // Each quote goes; the character behind it stays and is passed. One pass, not a
        // removal per quote.
        QString plain;
        plain.reserve(token.size());
        for (qsizetype i = 0; i < token.size(); ++i) {
            if (token.at(i) == u'"' && ++i == token.size())
                break;
            plain += token.at(i);
        }
        token = plain;
    }
    return token;
}

void ForEachToken(const QString &list, const std::function<void(const QVariant &)> &take)
{
    if (list.isEmpty())
        return;
    // Quotes and line ends have rules of their own: those lists go the long way.
    if (list.contains(u'"') || list.contains(u'\n')) {
        QString rest = list;
        while (!rest.isEmpty())
            take(GetToken(rest, QStringLiteral(",")));
        return;
    }
    // Each piece read as GetToken reads a token; a comma at the very end ends the list.
    const qsizetype end = list.endsWith(u',') ? list.size() - 1 : list.size();
    for (const QStringView piece : QStringTokenizer(QStringView(list).left(end), u',')) {
        QString token = piece.toString();
        take(token.isEmpty() ? QVariant(QString()) : GetToken(token, QStringLiteral(",")));
    }
}

qint32 AppendNewIds(
    QString &ids, const QString &list, const std::function<qint32(const QVariant &)> &toId)
{
    // A repeat is found in a set, not by searching the list's text for each id (a list of
    // 100,000 ids took a minute).
    QSet<qint32> listed;
    for (const QStringView id : QStringTokenizer(ids, u',', Qt::SkipEmptyParts))
        listed.insert(id.toInt());
    qint32 appended = 0;
    ForEachToken(list, [&](const QVariant &token) {
        const qint32 id = toId(token);
        if (id <= 0 || listed.contains(id))
            return;
        listed.insert(id);
        if (!ids.isEmpty())
            ids += u',';
        ids += QString::number(id);
        ++appended;
    });
    return appended;
}

QString TakeTokens(QString &list, QString &count)
{
    const qint64 n = qRound64(Val(count));
    QString result;
    qint64 taken = 0;
    while (taken < n && !list.isEmpty()) {
        const QVariant token = GetToken(list, QStringLiteral(","), false);
        result += u',';
        result += token.typeId() == QMetaType::Double ? NumberText(token.toDouble())
                                                      : token.toString();
        ++taken;
    }
    count = QString::number(taken);
    return result.mid(1);
}

qint32 CountTokens(const QString &text)
{
    return static_cast<qint32>(text.count(u',')) + 1;
}

bool ParseIdList(const QString &list, QList<qint32> &ids)
{
    ids.clear();
    if (VbTrim(list).isEmpty())
        return true;
    QList<qint32> parsed;
    // Views, not copies: a list of a whole collection made as many small strings.
    for (const QStringView token : QStringView(list).split(u',')) {
        bool ok = false;
        const qint32 id = token.trimmed().toInt(&ok);
        if (!ok)
            return false;
        parsed.append(id);
    }
    ids = parsed;
    return true;
}

QString SafeIdList(const QString &list)
{
    QList<qint32> ids;
    if (!ParseIdList(list, ids))
        return QString();
    return JoinIds(ids);
}

QString JoinIds(const QList<qint32> &ids)
{
    // Into one text: a text per id first made a hundred thousand small strings for the
    // selection of a whole collection.
    QString joined;
    joined.reserve(ids.size() * 8);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            joined += u',';
        joined += QString::number(ids[i]);
    }
    return joined;
}
