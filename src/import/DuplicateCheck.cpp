#include "import/DuplicateCheck.h"
#include "categories/clBook.h"
#include "common/IdLists.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "database/ClFingerprint.h"
#include "import/ImportSession.h"
#include "import/ImportedRecipe.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Query.h"
#include "search/SearchCriteria.h"

#include <algorithm>

namespace {

const QString kCandidateColumns = QStringLiteral(
    "SELECT ID,RezTitle,RezImportDate,RezImportSource,Fingerprint1,Fingerprint2 FROM T_REZ_KOPF "
    "WHERE (FlagDeleted=0 OR FlagDeleted IS NULL) AND ");

// Every row of the candidate query; the first one is the known recipe.
std::optional<DuplicateCandidate> readCandidates(dao::Query &q)
{
    if (!q.Next())
        return std::nullopt;
    DuplicateCandidate c;
    c.ID = qint32(q.Number(0));
    c.Title = q.Text(1);
    c.ImportDate = q.Date(2);
    c.ImportSource = qint32(q.Number(3));
    c.Fingerprint1 = qint32(q.Number(4));
    c.Fingerprint2 = qint32(q.Number(5));
    do
        c.IDs.append(qint32(q.Number(0)));
    while (q.Next());
    return c;
}

bool hasFingerprint(qint32 fp1, qint32 fp2)
{
    return fp1 != 0 && fp2 != 0;
}

// The first of the stored recipes that holds the same ingredient lines as rec (texts as
// stored, amounts and units); 0 when none does.
qint32 recipeWithSameIngredients(
    dao::Database &db, const ImportedRecipe &rec, const QList<qint32> &ids)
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
            return id;
    }
    return 0;
}

// The candidate narrowed to one of its recipes.
void narrowCandidate(dao::Database &db, DuplicateCandidate &known, qint32 id)
{
    if (known.ID != id) {
        auto q = dao::Prepare(db, kCandidateColumns + QStringLiteral("ID=0"));
        q->SetNumber(1, id);
        if (auto one = readCandidates(*q))
            known = *one;
    }
    known.IDs = {id};
    known.ByIdentity = false;
}

} // namespace

QString CleanImportTitle(const QString &title)
{
    return SqlSafeText(SqlSafeText(title, 2), 1);
}

DuplicateLookup::DuplicateLookup(dao::Database &db)
    : m_db(db)
{
}

DuplicateLookup::~DuplicateLookup() = default;

std::optional<DuplicateCandidate> DuplicateLookup::Find(ImportedRecipe &rec)
{
    // Prepared once per run: each look-up only binds its values (the first literal of each
    // statement is the FlagDeleted test).
    if (rec.Fingerprint2 != 0) {
        if (!m_byIdentity)
            m_byIdentity = dao::Prepare(
                m_db, kCandidateColumns + QStringLiteral("Fingerprint2=0 ORDER BY ID"));
        m_byIdentity->SetNumber(1, rec.Fingerprint2);
        if (auto known = readCandidates(*m_byIdentity)) {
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
    // The distinct spellings in this order, without a list built for them.
    const QString *forms[3] = {&digraphs, nullptr, nullptr};
    int spellings = 1;
    if (umlauts != digraphs)
        forms[spellings++] = &umlauts;
    if (rec.Title != digraphs && rec.Title != umlauts)
        forms[spellings++] = &rec.Title;
    std::unique_ptr<dao::Query> &q = m_byTitle[spellings - 1];
    if (!q) {
        static const QString kLists[] = {QStringLiteral("RezTitle=''"),
            QStringLiteral("RezTitle IN ('','')"), QStringLiteral("RezTitle IN ('','','')")};
        q = dao::Prepare(
            m_db, kCandidateColumns + kLists[spellings - 1] + QStringLiteral(" ORDER BY ID"));
    }
    for (int i = 0; i < spellings; ++i)
        q->SetText(i + 1, *forms[i]);
    auto known = readCandidates(*q);
    if (!known)
        return std::nullopt;
    auto count = m_db.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=%1 AND RezID IN (%2)")
            .arg(clBook::kDuplicatesBook)
            .arg(JoinIds(known->IDs)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    const qint64 inDuplicatesBook = count->EOF() ? 0 : count->Fields(0).Value().toLongLong();
    if (inDuplicatesBook == known->IDs.size())
        return std::nullopt;
    return known;
}

std::optional<DuplicateCandidate> FindDuplicate(dao::Database &db, ImportedRecipe &rec)
{
    return DuplicateLookup(db).Find(rec);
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

void CheckTitle(
    ImportSession &session, dao::Database &db, const DuplicateAsker &ask, DuplicateLookup *lookup)
{
    ImportedRecipe &rec = session.Rec;
    rec.Decision = DuplicateDecision::Import;
    rec.ReplaceIDs.clear();
    rec.ReplaceToRecycleBin = false;
    if (session.TempDBMode)
        return;
    session.DuplicateID = 0;
    session.DuplicateTitle.clear();
    session.KeptBesideID = 0;
    session.KeptBesideTitle.clear();
    std::optional<DuplicateCandidate> known = lookup ? lookup->Find(rec) : FindDuplicate(db, rec);
    if (!known)
        return;
    // Unattended, a title alone proves nothing: with other ingredient lines it is another
    // recipe of the same name, and it is imported. Nor does an identity shared only with
    // recipes this run stored: a source holding two recipes of one identity keeps both, in
    // every reader, with or without fingerprints in the file.
    const bool asking = session.AskDupe && ask;
    const bool storedBefore = known->ByIdentity
        && std::any_of(known->IDs.cbegin(), known->IDs.cend(),
            [&session](qint32 id) { return !session.StoredByRun.contains(id); });
    if (session.AutoImport && !asking && !storedBefore) {
        if (session.WriteWaitingLines && !known->IDs.isEmpty())
            session.WriteWaitingLines(*std::max_element(known->IDs.begin(), known->IDs.end()));
        const qint32 same = recipeWithSameIngredients(db, rec, known->IDs);
        if (same == 0) {
            if (known->ByIdentity) {
                session.KeptBesideID = known->ID;
                session.KeptBesideTitle = known->Title;
            }
            return;
        }
        // The duplicate is the recipe with the equal lines: it is named, and only it is
        // replaced.
        narrowCandidate(db, *known, same);
    }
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
    // Replacing a stored recipe changes it: an importer without that right keeps both.
    if (answer == kDupeReplace && !hasRight(rights::ChangeRecipes))
        answer = kDupeIntoDuplicatesBook;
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
