#include "import/DuplicateCheck.h"
#include "categories/clBook.h"
#include "common/IdLists.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "database/ClFingerprint.h"
#include "import/ImportSession.h"
#include "import/ImportedRecipe.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "search/SearchCriteria.h"

namespace {

const QString kCandidateColumns = QStringLiteral(
    "SELECT ID,RezTitle,RezImportDate,RezImportSource,Fingerprint1,Fingerprint2 FROM T_REZ_KOPF "
    "WHERE (FlagDeleted=0 OR FlagDeleted IS NULL) AND ");

// Every row of the candidate query; the first one is the known recipe.
std::optional<DuplicateCandidate> readCandidates(dao::Database &db, const QString &where)
{
    auto rs = db.OpenRecordset(kCandidateColumns + where + QStringLiteral(" ORDER BY ID"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return std::nullopt;
    DuplicateCandidate c;
    c.ID = rs->Fields(0).Value().toInt();
    c.Title = rs->Fields(1).Value().toString();
    c.ImportDate = rs->Fields(2).Value().toDateTime();
    c.ImportSource = rs->Fields(3).Value().toInt();
    c.Fingerprint1 = rs->Fields(4).Value().toInt();
    c.Fingerprint2 = rs->Fields(5).Value().toInt();
    while (!rs->EOF()) {
        c.IDs.append(rs->Fields(0).Value().toInt());
        rs->MoveNext();
    }
    return c;
}

bool hasFingerprint(qint32 fp1, qint32 fp2)
{
    return fp1 != 0 && fp2 != 0;
}

// Whether one of the stored recipes holds the same ingredient lines as rec (texts as stored,
// amounts and units).
bool sameIngredientsAsAny(dao::Database &db, const ImportedRecipe &rec, const QList<qint32> &ids)
{
    for (const qint32 id : ids) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ZutTrenner,ZutAnz,ZutEinh,ZutText FROM T_REZ_ZUTAT WHERE ID=%1 "
                           "ORDER BY [No]")
                .arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        qsizetype i = 0;
        bool same = true;
        for (; !rs->EOF() && same; rs->MoveNext(), ++i) {
            if (i >= rec.Ingredients.size()) {
                same = false;
                break;
            }
            const IngredientRecord &r = rec.Ingredients[i];
            same = rs->Fields(0).Value().toBool() == r.IsTrenner
                && qRound64(rs->Fields(1).Value().toDouble() * 10000)
                    == qRound64(r.Menge.toDouble() * 10000)
                && rs->Fields(2).Value().toInt() == r.EinheitPtr
                && rs->Fields(3).Value().toString().trimmed() == r.Ingredient.left(64).trimmed();
        }
        if (same && i == rec.Ingredients.size())
            return true;
    }
    return false;
}

} // namespace

QString CleanImportTitle(const QString &title)
{
    return SqlSafeText(SqlSafeText(title, 2), 1);
}

std::optional<DuplicateCandidate> FindDuplicate(dao::Database &db, ImportedRecipe &rec)
{
    if (rec.Fingerprint2 != 0) {
        if (auto known
            = readCandidates(db, QStringLiteral("Fingerprint2=%1").arg(rec.Fingerprint2))) {
            known->ByIdentity = true;
            return known;
        }
    }
    rec.Title = CleanImportTitle(rec.Title);
    QString umlauts, digraphs;
    UmlautAndDigraphForms(rec.Title, umlauts, digraphs);
    digraphs = SqlSafeText(digraphs, 2);
    // The title variants are compared as they stand ("#" and the like match themselves), so an
    // equality in the column's case-blind collation does what a pattern without wildcards
    // does, and the title index serves it.
    // Most titles have one or two distinct spellings; a single equality spares the query its
    // list and sort.
    QStringList forms {digraphs, umlauts, rec.Title};
    forms.removeDuplicates();
    for (QString &form : forms)
        form = dao::SqlQuote(form);
    auto known = readCandidates(db,
        forms.size() == 1 ? QStringLiteral("RezTitle=") + forms.first()
                          : QStringLiteral("RezTitle IN (%1)").arg(forms.join(u',')));
    if (!known)
        return std::nullopt;
    auto count = db.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=%1 AND RezID IN (%2)")
            .arg(clBook::kDuplicatesBook)
            .arg(JoinIds(known->IDs)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    const qint64 inDuplicatesBook = count->EOF() ? 0 : count->Fields(0).Value().toLongLong();
    if (inDuplicatesBook == known->IDs.size())
        return std::nullopt;
    return known;
}

QString DuplicateRecommendation(
    const ImportedRecipe &rec, const DuplicateCandidate &known, DuplicateMode dupeMode)
{
    if (rec.Fingerprint1 != 0 && rec.Title.compare(known.Title, Qt::CaseInsensitive) == 0) {
        ClFingerprint fingerprint;
        fingerprint.SetFPBin(rec.Fingerprint1, rec.Fingerprint2);
        QString tip = LoadResText(2266) + u'\n';
        switch (fingerprint.CompareFingerprint(known.Fingerprint1, known.Fingerprint2)) {
        case 1:
            tip += LoadResText(2269);
            break;
        case 0:
        case -1:
            tip += LoadResText(2268);
            break;
        case 2:
        case -2:
            tip += LoadResText(2267) + QStringLiteral("\"Serial-ID\".");
            break;
        default:
            break;
        }
        return tip;
    }
    const qint32 caption = dupeMode == DuplicateMode::Replace ? 2205
        : dupeMode == DuplicateMode::IntoDuplicatesBook       ? 2207
                                                              : 2206;
    return LoadResText(2272) + u'\n' + LoadResText(caption);
}

DuplicateQuestion BuildDuplicateQuestion(dao::Database &db, const ImportedRecipe &rec,
    const DuplicateCandidate &known, DuplicateMode dupeMode, qint32 previousAnswer)
{
    DuplicateQuestion q;
    q.NewTitle = rec.Title;
    q.KnownTitle = known.Title;
    q.PreviousAnswer = previousAnswer;
    q.Tip = DuplicateRecommendation(rec, known, dupeMode);
    // What the dialog shows besides the titles is information only: a part that cannot be
    // read stays empty.
    try {
        if (hasFingerprint(rec.Fingerprint1, rec.Fingerprint2)) {
            ClFingerprint fingerprint;
            fingerprint.SetFPBin(rec.Fingerprint1, rec.Fingerprint2);
            q.NewFingerprintText = fingerprint.FingerprintInfoText();
        }
        if (hasFingerprint(known.Fingerprint1, known.Fingerprint2)) {
            ClFingerprint fingerprint;
            fingerprint.SetFPBin(known.Fingerprint1, known.Fingerprint2);
            q.KnownFingerprintText
                = fingerprint.InfotextAndSource(known.ImportSource, known.ImportDate);
        }
        const QList<qint32> ids = known.ByIdentity ? QList<qint32> {known.ID} : known.IDs;
        auto rs = db.OpenRecordset(
            QStringLiteral(
                "SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID IN (%1) ORDER BY BuchID DESC")
                .arg(JoinIds(ids)),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        clBook book;
        book.SetDB(db);
        for (; !rs->EOF(); rs->MoveNext())
            q.KnownFingerprintText
                += u'\n' + LoadResText(2265) + book.GetBookName(rs->Fields(0).Value().toInt());
    } catch (const std::exception &) {
    }
    return q;
}

void CheckTitle(ImportSession &session, dao::Database &db, const DuplicateAsker &ask)
{
    ImportedRecipe &rec = session.Rec;
    rec.Decision = DuplicateDecision::Import;
    rec.ReplaceIDs.clear();
    rec.ReplaceToRecycleBin = false;
    if (session.TempDBMode)
        return;
    session.DuplicateID = 0;
    session.DuplicateTitle.clear();
    const std::optional<DuplicateCandidate> known = FindDuplicate(db, rec);
    if (!known)
        return;
    // Unattended, a title alone proves nothing: with other ingredient lines it is another
    // recipe of the same name, and it is imported.
    const bool asking = session.AskDupe && ask;
    if (session.AutoImport && !asking && !known->ByIdentity
        && !sameIngredientsAsAny(db, rec, known->IDs))
        return;
    session.DuplicateID = known->ID;
    session.DuplicateTitle = known->Title;
    qint32 answer = kDupeIgnore;
    if (asking) {
        const DuplicateReply reply
            = ask(BuildDuplicateQuestion(db, rec, *known, session.DupeMode, session.DupeAnswer));
        answer = reply.Answer;
        session.DupeAnswer = answer;
        if (reply.NeverAgain)
            session.AskDupe = false;
    } else {
        answer = session.DupeMode == DuplicateMode::Replace         ? kDupeReplace
            : session.DupeMode == DuplicateMode::IntoDuplicatesBook ? kDupeIntoDuplicatesBook
                                                                    : kDupeIgnore;
    }
    // The import date stays the run's, so the run's result lists replaced and moved recipes.
    switch (answer) {
    case kDupeIgnore:
        rec.Decision = DuplicateDecision::Skip;
        break;
    case kDupeReplace:
        rec.Decision = DuplicateDecision::Replace;
        // Every stored recipe of the same identity goes, so no two keep one fingerprint.
        rec.ReplaceIDs = known->ByIdentity ? known->IDs : QList<qint32> {known->ID};
        rec.ReplaceToRecycleBin = session.DupeTrash;
        if (!session.DupeTrash)
            rec.ID = known->ID;
        break;
    case kDupeIntoDuplicatesBook:
        rec.Decision = DuplicateDecision::IntoDuplicatesBook;
        break;
    case kDupeAbort:
        rec.Decision = DuplicateDecision::Skip;
        session.AbortImport = true;
        break;
    default:
        rec.Decision = DuplicateDecision::Import;
        break;
    }
}
