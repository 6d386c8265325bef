// The printout and the export of the table of contents: the sources the window's tree shows,
// publisher by publisher, optionally with the recipe nodes under each source.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace dao {
class Database;
}
namespace printing {
class PrintCanvas;
}

namespace literature {

// The tree as shown: every root (publisher) with its source nodes in tree order.
struct ContentsSourceNode {
    qint32 quelleId = 0;
    QStringList recipeTexts; // the texts of the recipe nodes under the source
};
struct ContentsTree {
    QList<QList<ContentsSourceNode>> roots;
    bool isEmpty() const;
};

// The id of a source node's key ("T" id "," publisher): the number after the first character;
// 0 for any other key.
qint32 ContentsSourceId(const QString &key);

// A field of the export table: a tab or line break inside it becomes a blank, so the columns
// never shift.
QString ContentsExportField(const QString &text);

// The tab-separated table (lines ended by CR LF): the header line, then one line per source or,
// with recipe details, one per recipe node. Sources that cannot be loaded are left out;
// afterEachSource runs after every source (pending events).
QString ContentsExportText(dao::Database &db, const ContentsTree &tree, bool recipeDetails,
    const std::function<void()> &afterEachSource = {});

// Prints the literature list onto the canvas, page head and foot included; caption is the
// window's caption for the page head.
void PrintContentsList(printing::PrintCanvas &printer, dao::Database &db, const ContentsTree &tree,
    bool recipeDetails, const QString &caption, const std::function<void()> &afterEachSource = {});

// The publisher line's address part: trailing and leading line breaks dropped, the others
// replaced by ", ".
QString ContentsAddressText(const QString &address);

} // namespace literature
