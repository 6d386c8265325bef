// Cover pictures of literature sources outside the source object: the file name an exported
// cover is offered under, and the first cover of a source read on its own (the gallery shows
// only that one, so it does not read all 32).
#pragma once

#include <QByteArray>
#include <QString>

namespace dao {
class Database;
}

namespace literature {

// The file name offered for an exported cover: the title line with umlauts written as
// digraphs and each of < > / \ ? * : as "-", then "." and the picture's kind from its first
// bytes. Empty when the title line is empty or the kind is not recognised.
QString CoverFileName(const QString &titleLine, const QByteArray &picture);

struct FirstCoverRead {
    bool exists = false; // the source row is there
    QByteArray cover; // cover 1; empty when the source has none
    qint16 rating = 0;
};
// Cover 1 and the rating of a source; a cover kept as a file path is read from that file.
FirstCoverRead FirstCover(dao::Database &db, qint32 quelleId);

// Picture 1 of a recipe; empty when it has none.
QByteArray FirstRecipePicture(dao::Database &db, qint32 recipeId);

} // namespace literature
