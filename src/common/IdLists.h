// Comma id lists ("12,417,3") and the token reader that also takes apart search definitions,
// recent-item rings, multi-value settings and separated text lines.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// Removes the first token and its separator from list. A numeric plain token comes back as a
// double unless keepText is set; a quoted token ("a,b", with "" for a quote) always as text.
// A line end (CR LF, or LF alone) also ends a plain token.
QVariant GetToken(QString &list, const QString &separator, bool keepText = false);
// Hands each token of a comma list to take, in order, as GetToken with separator "," reads them,
// in time linear in the list (taking tokens off the list copies its rest for every one).
void ForEachToken(const QString &list, const std::function<void(const QVariant &)> &take);
// Appends to the comma id list ids each id of list that ids does not hold yet, in list order;
// toId reads a token as ForEachToken hands it, and ids not above 0 are left out. Returns how
// many were appended.
qint32 AppendNewIds(
    QString &ids, const QString &list, const std::function<qint32(const QVariant &)> &toId);
// Removes up to count tokens (separator ",") and returns them as a comma list; count receives
// the number taken, as text.
QString TakeTokens(QString &list, QString &count);
// Commas plus one.
qint32 CountTokens(const QString &text);

// Ids of a comma id list that is about to reach SQL: every token must be a whole number.
// Returns false (and leaves ids empty) when any token is not; an empty list gives no ids.
bool ParseIdList(const QString &list, QList<qint32> &ids);
// The list rebuilt from parsed ids ("12,417,3"), safe to put into "IN (...)"; an empty text
// when the list holds anything but whole numbers.
QString SafeIdList(const QString &list);
// The ids as a comma list ("12,417,3").
QString JoinIds(const QList<qint32> &ids);
