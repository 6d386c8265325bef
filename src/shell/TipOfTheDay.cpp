#include "shell/TipOfTheDay.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/richtext/Rtf.h"

#include <QRandomGenerator>
#include <QTextDocument>
#include <cmath>

namespace shell {

namespace {

QString fixed(const QString &text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

// The explanation of an entry by its area, matched by id (and type) in any language.
QString explanationOf(dao::Database &db, qint32 area, qint32 id)
{
    QString sql;
    if (area == 0 || area == 5)
        sql = QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=%1 AND Type=%2")
                  .arg(id)
                  .arg(area);
    else if (area == 1)
        sql = QStringLiteral("SELECT Info FROM T_GIFT WHERE ID=%1").arg(id);
    else
        sql = QStringLiteral("SELECT GerMerkmalD FROM T_GERAET WHERE ID=%1").arg(id);
    const auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? QString() : rs->Fields(0).Value().toString();
}

} // namespace

QString TipTreeKey(qint32 area, const QString &tree, qint32 id, const QString &key)
{
    return QStringLiteral("T") + QString::number(area, 16).toUpper().right(1) + fixed(tree, 8)
        + fixed(QString::number(id), 10) + key;
}

bool TipKeyMatches(const QString &entryKey, const QString &treeKey)
{
    return !treeKey.isEmpty() && entryKey == treeKey;
}

QString ExplanationPlainText(const QString &stored)
{
    if (!richtext::LooksLikeRtf(stored))
        return stored;
    QTextDocument doc;
    richtext::ReadRtf(stored, &doc);
    return doc.toPlainText();
}

TermDraw::TermDraw(quint32 seed)
    : m_generator(seed)
{
}

double TermDraw::Random()
{
    // generate_canonical may round up to 1.0; the draw needs [0, 1).
    const double r = std::generate_canonical<double, 32>(m_generator);
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

std::optional<DayTerm> TermDraw::Draw(dao::Database &db)
{
    for (int round = 0; round < kRounds; ++round) {
        std::optional<DayTerm> found;
        for (int attempt = 0; attempt < kAttempts && !found; ++attempt) {
            int area = 0;
            do
                area = int(Random() * 6);
            while (area == 3 || area == 4);
            const QChar letter(ushort(std::nearbyint(Random() * 26 + 65)));
            try {
                const auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT ID, [Key], TREE FROM T_INFO_KEY WHERE KeyType=%1 AND "
                                   "[Key]>='%2'")
                        .arg(area)
                        .arg(letter));
                if (rs->EOF())
                    continue;
                rs->MoveLast();
                const qint64 skip = qint64(Random() * double(rs->RecordCount()));
                rs->MoveFirst();
                for (qint64 i = 0; i < skip && !rs->EOF(); ++i)
                    rs->MoveNext();
                if (rs->EOF())
                    continue;
                DayTerm term;
                term.area = area;
                term.id = rs->Fields(0).Value().toInt();
                term.key = rs->Fields(1).Value().toString();
                term.tree = rs->Fields(2).Value().toString();
                found = term;
            } catch (const dao::Error &) {
                // A failing look-up only uses up the attempt.
            }
        }
        if (!found)
            return std::nullopt;
        try {
            found->explanation = explanationOf(db, found->area, found->id);
        } catch (const dao::Error &) {
            found->explanation.clear();
        }
        const QString plain = ExplanationPlainText(found->explanation).trimmed();
        if (plain.isEmpty() || !plain.contains(u' '))
            continue;
        found->treeKey = TipTreeKey(found->area, found->tree, found->id, found->key);
        return found;
    }
    return std::nullopt;
}

TermDraw &ProgramTermDraw()
{
    static TermDraw draw(QRandomGenerator::system()->generate());
    return draw;
}

} // namespace shell
