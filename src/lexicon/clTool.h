// One kitchen utensil of the lexicon (area 2): its names in several languages (T_INFO_KEY),
// its level, and its detail row in T_GERAET (description, picture, user flag, language,
// fingerprint). The recipe record, the recipe window and the database transfer read utensils
// through it; it changes a utensil only by writing back what it loaded (Save).
#pragma once

#include "database/ClFingerprint.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <memory>

namespace dao {
class Database;
class Recordset;
} // namespace dao
namespace fill {
class ListSink;
}

class clTool {
public:
    clTool();
    ~clTool();
    clTool(const clTool &) = delete;
    clTool &operator=(const clTool &) = delete;

    void SetDB(dao::Database &db);
    // Every utensil with a name, by ascending id.
    void FillList(fill::ListSink &list);
    // True when a name row or the detail row was found. An id below 1 finds nothing.
    bool LoadByID(qint32 id);

    QString Description() const { return m_description; }
    qint32 id() const { return m_id; }
    qint32 LanguageID() const { return m_languageId; }
    // Language codes 1..16; "" for any other.
    QString DescriptionByLanguage(qint32 language) const;
    QString Tree() const { return m_tree; }
    // The description text; read from the detail row when empty (-1: the editing language).
    QString DetailData(qint32 language);
    QByteArray Picture();
    ClFingerprint &Fingerprint();
    qint32 SynonymCount() const { return qint32(m_synonyms.size()); }
    // index 1..SynonymCount; "" outside.
    QString SynonymText(qint32 index) const;
    QString SynonymLang(qint32 index) const;
    bool UserFlag() const { return m_userFlag; }

    // Writes the detail row and the name rows back in one transaction; a negative id gets the
    // next id. Throws the database's error (nothing written then).
    void Save();
    // Finds the utensil in target by one of its names (compared as values) or stores it there
    // as a new one; returns its id in target.
    qint32 ImportUpdate(dao::Database &target);

private:
    void Void();
    void ReadKeyRow(qint32 rowId, const QString &name, qint32 language, const QString &tree);
    dao::Database &db() const;

    dao::Database *m_db = nullptr;
    qint32 m_groupHead = 0;
    QString m_description;
    qint32 m_id = -999;
    qint32 m_languageId = 0;
    qint32 m_detailLanguage = 0; // Language of the detail row read; 0 without one
    std::array<QString, 16> m_names;
    QString m_tree;
    QList<QPair<qint32, QString>> m_synonyms;
    QString m_detail;
    QByteArray m_picture;
    bool m_pictureNull = true;
    std::unique_ptr<ClFingerprint> m_fingerprint;
    bool m_userFlag = false;
};
