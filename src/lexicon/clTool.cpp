/*
 * Loads one utensil from its name rows and its detail row, holds it in memory and writes it back
 * or copies it into another database. LoadByID empties the record, passes each name row to
 * ReadKeyRow, which picks the name to show by the editing language, and then lets the detail row
 * add to or replace what the names gave. Save works from the same members, so a record must be
 * loaded completely before it is saved. Database access goes through db(), which SetDB can
 * redirect without reloading anything.
 */
#include "lexicon/clTool.h"

#include "common/FillSink.h"
#include "common/ProgramGlobals.h"
#include "common/RecordHelpers.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "lexicon/LexEntryEditing.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <algorithm>
#include <optional>

namespace {

qint32 editLanguage()
{
    return programGlobals().Settings.EditSprache;
}

// Maps a language code to the first code of its group: 3 gives 1, 5 gives 4, 9 gives 8. Codes
// outside 1..9 give 0, a head for which inGroup is false for every language.
qint32 groupHeadOf(qint32 language)
{
    if (language >= 1 && language <= 3)
        return 1;
    if (language == 4 || language == 5)
        return 4;
    if (language == 6 || language == 7)
        return 6;
    if (language == 8 || language == 9)
        return 8;
    return 0;
}

bool inGroup(qint32 language, qint32 head)
{
    switch (head) {
    case 1:
        return language >= 1 && language <= 3;
    case 4:
        return language == 4 || language == 5;
    case 6:
        return language == 6 || language == 7;
    case 8:
        return language == 8 || language == 9;
    default:
        return false;
    }
}

// The text language (1 German .. 4 Italian) of a name's language code.
qint32 textLanguageOf(qint32 code)
{
    switch (groupHeadOf(code)) {
    case 4:
        return 2;
    case 6:
        return 3;
    case 8:
        return 4;
    default:
        // Group 1 and the codes without a group both end here.
        return 1;
    }
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

clTool::clTool()
{
    Void();
    m_db = database::WorkDatabase();
    // The group is fixed when the object is made, while ReadKeyRow asks for the editing language
    // again on each row.
    m_groupHead = groupHeadOf(editLanguage());
}

clTool::~clTool() = default;

dao::Database &clTool::db() const
{
    if (!m_db)
        throw dao::Error(3420, QStringLiteral("Keine Datenbank geöffnet."));
    return *m_db;
}

void clTool::SetDB(dao::Database &db)
{
    // The pointer is borrowed: the database must outlive its use here. The loaded record stays as
    // it is.
    m_db = &db;
}

// Resets the record but keeps the database and the language group. It destroys the fingerprint, so
// a reference obtained from Fingerprint() earlier must not be used afterwards.
void clTool::Void()
{
    m_description.clear();
    m_tree.clear();
    m_detail.clear();
    m_picture.clear();
    m_pictureNull = true;
    m_id = -999;
    m_languageId = 0;
    m_detailLanguage = 0;
    for (QString &n : m_names)
        n.clear();
    m_synonyms.clear();
    m_userFlag = false;
    m_fingerprint.reset();
}

void clTool::ReadKeyRow(qint32 rowId, const QString &name, qint32 language, const QString &tree)
{
    if (rowId > 0)
        m_id = rowId;
    if (language >= 1 && language <= 16)
        m_names[size_t(language) - 1] = name;
    // Each row is kept, also with a code outside 1..16, because Save deletes the stored names and
    // writes this list back.
    m_synonyms.append({language, name});
    // The editing language wins over the group head, and the head over the rest of the group,
    // whatever the row order. With editing language 5 (head 4), rows 1, 4, 5 skip 1, take 4 and
    // then replace it by 5; a row 4 coming after 5 changes nothing.
    const qint32 edit = editLanguage();
    bool take = false;
    if (language == edit)
        take = true;
    else if (language == m_groupHead
        && (m_description.isEmpty() || (m_languageId != m_groupHead && m_languageId != edit)))
        take = true;
    else if (m_description.isEmpty() && inGroup(language, m_groupHead))
        take = true;
    if (take) {
        m_description = name;
        m_languageId = language;
        m_tree = tree;
    }
}

QString clTool::DescriptionByLanguage(qint32 language) const
{
    if (language < 1 || language > 16)
        return QString();
    return m_names[size_t(language) - 1];
}

QString clTool::SynonymText(qint32 index) const
{
    if (index < 1 || index > SynonymCount())
        return QString();
    return m_synonyms[index - 1].second;
}

QString clTool::SynonymLang(qint32 index) const
{
    if (index < 1 || index > SynonymCount())
        return QString();
    return QString::number(m_synonyms[index - 1].first);
}

bool clTool::LoadByID(qint32 id)
{
    Void();
    // Utensil ids start at 1; -999 marks an empty record and never names a stored one.
    if (id < 1)
        return false;
    bool found = false;
    {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT ID,[KEY],Sprachcode,Tree FROM T_INFO_KEY WHERE ID=%1 AND "
                           "KEYTYPE=2")
                .arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            found = true;
            const QVariant language = rs->Fields(2).Value();
            // A name row without a language ends the load with an error; rows read before it
            // remain in the record.
            if (language.isNull())
                throw dao::Error(94, QStringLiteral("Ungültige Verwendung von Null"));
            ReadKeyRow(rs->Fields(0).Value().toInt(), textOf(rs->Fields(1).Value()),
                language.toInt(), textOf(rs->Fields(3).Value()));
        }
    }
    // No name in the editing language's group: the filled name with the lowest code is shown
    // instead.
    if (m_description.isEmpty())
        for (qint32 code = 1; code <= 16; ++code)
            if (!m_names[size_t(code) - 1].isEmpty()) {
                m_description = m_names[size_t(code) - 1];
                m_languageId = code;
                break;
            }
    {
        auto rs = db().OpenRecordset(QStringLiteral("SELECT * FROM T_GERAET WHERE ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            found = true;
            // Column by column: older tables lack some of them.
            const auto column = [&rs](const char *name) -> std::optional<QVariant> {
                try {
                    return rs->Fields(QString::fromLatin1(name)).Value();
                } catch (const std::exception &) {
                    // A missing column gives nullopt and leaves the member alone, unlike a column
                    // that is there but holds Null.
                    return std::nullopt;
                }
            };
            if (auto v = column("GerMerkmalD"))
                m_detail = textOf(*v);
            if (auto v = column("GerBild")) {
                // Null is remembered apart from an empty picture so that Save can write Null back.
                m_pictureNull = v->isNull();
                m_picture = v->isNull() ? QByteArray() : v->toByteArray();
            }
            auto fp1 = column("Fingerprint1");
            auto fp2 = column("Fingerprint2");
            if (fp1 && fp2 && !fp1->isNull() && !fp2->isNull())
                Fingerprint().SetFPBin(fp1->toInt(), fp2->toInt());
            if (auto v = column("UserFlag"))
                m_userFlag = !v->isNull() && v->toInt() != 0;
            // The detail row's language replaces that of the chosen name, so LanguageID can differ
            // from the language of Description. m_detailLanguage keeps it for Save.
            if (auto v = column("Language"); v && !v->isNull()) {
                m_languageId = v->toInt();
                m_detailLanguage = m_languageId;
            }
            // The level in the detail row has priority over the one from the name rows; Save
            // writes it to both tables.
            if (auto v = column("Key"); v && !v->isNull())
                m_tree = v->toString();
        }
    }
    // A single blank marks the details as read: DetailData returns early on any text that is not
    // empty and so does not query again.
    if (m_detail.isEmpty())
        m_detail = QStringLiteral(" ");
    return found;
}

// Uses this object itself to load each utensil, so the record held before is lost and the last one
// loaded remains.
void clTool::FillList(fill::ListSink &list)
{
    list.clear();
    // The ids are collected first, so the recordset is closed before LoadByID opens its own.
    QList<qint32> ids;
    {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT ID FROM T_INFO_KEY WHERE KEYTYPE=2 ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 id = rs->Fields(0).Value().toInt();
            // A utensil has one row per name; the rows are sorted by id, so comparing with the
            // last id is enough to drop repeats.
            if (ids.isEmpty() || ids.last() != id)
                ids << id;
        }
    }
    Void();
    for (const qint32 id : ids) {
        LoadByID(id);
        if (!m_description.isEmpty())
            list.addItem(m_description, id);
    }
}

QString clTool::DetailData(qint32 language)
{
    // A text already held is returned whatever language is asked for.
    if (!m_detail.isEmpty())
        return m_detail;
    if (language == -1)
        language = editLanguage();
    auto rs = db().OpenRecordset(QStringLiteral("SELECT * FROM T_GERAET WHERE ID=%1").arg(m_id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // Stops at the row in the wanted language; if there is none, the text and picture of the last
    // row remain.
    for (; !rs->EOF(); rs->MoveNext()) {
        m_detail = textOf(rs->Fields(QStringLiteral("GerMerkmalD")).Value());
        const QVariant picture = rs->Fields(QStringLiteral("GerBild")).Value();
        m_pictureNull = picture.isNull();
        m_picture = picture.isNull() ? QByteArray() : picture.toByteArray();
        if (rs->Fields(QStringLiteral("Language")).Value().toInt() == language)
            break;
        const QVariant fp1 = rs->Fields(QStringLiteral("Fingerprint1")).Value();
        const QVariant fp2 = rs->Fields(QStringLiteral("Fingerprint2")).Value();
        if (!fp1.isNull() && !fp2.isNull())
            Fingerprint().SetFPBin(fp1.toInt(), fp2.toInt());
        m_userFlag = rs->Fields(QStringLiteral("Userflag")).Value().toInt() != 0;
    }
    return m_detail;
}

QByteArray clTool::Picture()
{
    // Called for its side effect: it reads the picture too if the details are not loaded yet.
    DetailData(-1);
    return m_picture;
}

ClFingerprint &clTool::Fingerprint()
{
    // Made on first use, so Save can write both fingerprint fields even for a record that had
    // none.
    if (!m_fingerprint)
        m_fingerprint = std::make_unique<ClFingerprint>();
    return *m_fingerprint;
}

void clTool::Save()
{
    dao::Database &d = db();
    // Covers choosing the id as well as all the writes; they take effect only with the Commit at
    // the end.
    dao::Transaction transaction(d);
    if (m_id < 0) {
        // Free both as a utensil and as a name of the utensils area, and never used before.
        d.LockTableForWriting(QStringLiteral("T_INFO_KEY"));
        // The larger of the two proposals counts: 41 from the detail table and 38 from the names
        // give 41.
        m_id = std::max(database::NextUnusedID(d, QStringLiteral("T_GERAET"), QStringLiteral("ID")),
            lexicon::NextLexEntryId(d, 2));
        if (database::HasIdMarks(d)) {
            database::MarkIDUsed(d, QStringLiteral("T_GERAET"), QStringLiteral("ID"), m_id);
            database::MarkIDUsed(d, QStringLiteral("T_INFO_KEY"), QStringLiteral("ID_AREA2"), m_id);
        }
    }
    // Delete and insert instead of an update, so new and existing utensils take the same path and
    // one detail row remains per id.
    d.Execute(QStringLiteral("DELETE FROM T_GERAET WHERE ID=%1").arg(m_id), dao::dbFailOnError);
    {
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT * FROM T_GERAET WHERE ID=%1").arg(m_id), dao::dbOpenDynaset);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(m_id);
        rs->Fields(QStringLiteral("KEY")).setValue(m_tree);
        rs->Fields(QStringLiteral("GerMerkmalD"))
            .setValue(m_detail.isEmpty() ? QVariant() : QVariant(m_detail));
        rs->Fields(QStringLiteral("GerBild"))
            .setValue(m_pictureNull ? QVariant() : QVariant(m_picture));
        rs->Fields(QStringLiteral("Fingerprint1")).setValue(Fingerprint().FP1());
        rs->Fields(QStringLiteral("Fingerprint2")).setValue(Fingerprint().FP2());
        rs->Fields(QStringLiteral("Userflag")).setValue(m_userFlag);
        // Without a language read from a detail row, it is derived from the name's code: 5 gives
        // 2.
        rs->Fields(QStringLiteral("Language"))
            .setValue(m_detailLanguage > 0 ? m_detailLanguage : textLanguageOf(m_languageId));
        rs->Update();
    }
    // Limited to KeyType 2, because rows of other key types may carry the same id.
    d.Execute(QStringLiteral("DELETE FROM T_INFO_KEY WHERE ID=%1 AND KeyType=2").arg(m_id),
        dao::dbFailOnError);
    // Both texts go into one arg call, which replaces them in a single pass; chained calls would
    // also replace a "%4" inside a name.
    for (const auto &[language, name] : m_synonyms)
        d.Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,SprachCode,[KEY],KEYTYPE,TREE) VALUES "
                                 "(%1,%2,%3,2,%4)")
                      .arg(m_id)
                      .arg(language)
                      .arg(dao::SqlQuote(name), dao::SqlQuote(m_tree)),
            dao::dbFailOnError);
    transaction.Commit();
}

qint32 clTool::ImportUpdate(dao::Database &target)
{
    // Must come before SetDB: missing details are read from the source database under the source
    // id.
    DetailData(-1);
    SetDB(target);
    for (const auto &synonym : m_synonyms) {
        auto rs = target.OpenRecordset(
            QStringLiteral("SELECT ID FROM T_INFO_KEY WHERE KeyType=2 AND [Key]=")
                + dao::SqlQuote(synonym.second) + QStringLiteral(" ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // The names are tried in loaded order and the lowest id with that name wins. Nothing is
        // written then, and m_id keeps the source id although the database is now the target.
        if (!rs->EOF())
            return rs->Fields(0).Value().toInt();
    }
    const qint32 sourceId = m_id;
    // A negative id makes Save choose a new one in the target.
    m_id = -999;
    try {
        Save();
    } catch (...) {
        // Save sets m_id before it writes, so a failure has to put the source id back.
        m_id = sourceId;
        throw;
    }
    return m_id;
}
