// Quick capture of recipe references from the table of contents: a recipe stub (title, page,
// yield, origin, a main and an additional category, a cookbook and notes) citing one source.
// A stub is a generic recipe; a recipe that is no longer generic is only shown.
#pragma once

#include <QString>

namespace dao {
class Database;
}

namespace literature {

struct CaptureStub {
    qint32 id = 0; // 0: a new stub
    QString title; // as typed
    QString page; // as typed; the leading number is stored
    qint32 yield = 0;
    qint32 yieldUnit = 0;
    qint32 origin = 0; // category id of a country of origin, 0: none
    qint32 mainCategory = 0;
    qint32 extraCategory = 0; // 0: none
    qint32 cookbook = 0; // 0: the base cookbook (no cookbook link)
    QString notes; // RTF, or "" for none
    qint32 quelleId = 0;
    bool generic = true;
};

// Loads the stub of a stored recipe; false when the recipe does not exist. Database errors
// reach the caller.
bool LoadCaptureStub(dao::Database &db, qint32 recipeId, CaptureStub &stub);

// A stub that is no longer generic (a recipe with ingredient lines or preparation text) is
// shown but never changed here.
inline bool CaptureLocked(const CaptureStub &stub)
{
    return stub.id != 0 && !stub.generic;
}

// The leading number of a page text ("12a" gives 12, "" gives 0).
qint32 ReadCapturePage(const QString &text);

// A yield read with the German decimal comma (a point is taken too). Yields are whole
// numbers: a fraction, a negative or a too large number is refused (ok false, with the
// message in error). An empty text gives 0.
qint32 ReadCaptureYield(const QString &text, bool *ok, QString *error);

// The text of a recipe node: the page right-aligned in five characters, " - ", the title.
QString CaptureNodeText(const QString &page, const QString &title);

// The title-length check: fewer than three characters without trailing blanks.
bool CaptureTitleTooShort(const QString &title);

// Writes the stub in one transaction (header, cookbook link, category links); a new stub
// gets its id and a new fingerprint, an existing one a new fingerprint version. Marks it
// generic. False with the reason in error when nothing was written; a locked recipe is
// refused.
bool SaveCaptureStub(dao::Database &db, CaptureStub &stub, QString *error);

} // namespace literature
