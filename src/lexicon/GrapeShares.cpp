/*
 * Converts the grape shares of a wine between a list and the packed text stored with it. The
 * writer checks code and share of an item before adding it to the text. The core reader walks the
 * text item by item and asks a callback whether a code is known; the two database readers wrap it
 * with a query on T_BLS_KEY, and the one with a language also fills in food id and name.
 */
#include "lexicon/GrapeShares.h"

#include "common/ResText.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QHash>

namespace lexicon {

namespace {

constexpr int kCodeLength = 7;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool WriteGrapeShares(const QList<GrapeShare> &shares, QString *text, QString *error)
{
    // Built apart from the caller's text, which is assigned after the last item has passed its
    // checks.
    QString out;
    for (const GrapeShare &share : shares) {
        const QString code = share.GrapeID.trimmed();
        if (code.size() != kCodeLength) {
            if (error)
                *error = QStringLiteral("Der Lebensmittelschlüssel \"%1\" der Rebsorte hat nicht "
                                        "genau 7 Zeichen.")
                             .arg(code);
            return false;
        }
        if (share.Share < Currency(0) || share.Share > Currency(100)) {
            if (error)
                *error = QStringLiteral("Der Anteil der Rebsorte \"%1\" liegt nicht zwischen 0 "
                                        "und 100 %.")
                             .arg(code);
            return false;
        }
        // Tenths of a percent, rounded half away from zero.
        const qint64 tenths = (share.Share.raw() * 10 + Currency::Scale / 2) / Currency::Scale;
        // Three is a minimum width: 5 % gives 50 and is written "050", 12.5 % gives "125", and 100
        // % gives "1000" with its fourth digit.
        out += code + QStringLiteral("%1").arg(tenths, 3, 10, QLatin1Char('0'));
    }
    *text = out;
    return true;
}

QList<GrapeShare> ReadGrapeShares(
    const QString &text, const std::function<bool(const QString &code)> &knownCode)
{
    QList<GrapeShare> shares;
    qsizetype pos = 0;
    // At least ten characters must remain, a code and three digits; a shorter rest is ignored.
    while (pos + kCodeLength + 3 <= text.size()) {
        const QString code = text.mid(pos, kCodeLength);
        qsizetype digits = 3;
        if (pos + kCodeLength + 3 < text.size() && isDigit(text.at(pos + kCodeLength + 3)))
            digits = 4;
        const QString number = text.mid(pos + kCodeLength, digits);
        bool ok = true;
        for (QChar c : number)
            ok = ok && isDigit(c);
        if (!ok)
            break;
        // Moves on before the code is checked, so an unknown code skips its own item and the next
        // one is still read.
        pos += kCodeLength + digits;
        if (!knownCode(code))
            continue;
        // Multiplies before dividing to keep the tenth: "125" becomes 12.5 times the scale.
        shares.append({code, Currency::fromRaw(number.toLongLong() * Currency::Scale / 10)});
    }
    return shares;
}

QList<GrapeShare> ReadGrapeShares(dao::Database &db, const QString &text)
{
    return ReadGrapeShares(text, [&db](const QString &code) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        return !rs->EOF();
    });
}

QString GrapeNameColumn(qint32 nameLanguage)
{
    const QString letter = GetLanguageDesc(qint16(nameLanguage), 1);
    if (letter == u"E")
        return QStringLiteral("STE");
    if (letter == u"F")
        return QStringLiteral("STF");
    return QStringLiteral("ST");
}

QList<GrapeShare> ReadGrapeShares(dao::Database &db, const QString &text, qint32 nameLanguage)
{
    const QString column = GrapeNameColumn(nameLanguage);
    QHash<QString, std::pair<qint32, QString>> found;
    // The check also collects id and name, so one query per item serves both purposes.
    QList<GrapeShare> shares = ReadGrapeShares(text, [&](const QString &code) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID,ST,STE,STF FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return false;
        QString name = rs->Fields(column).Value().toString();
        // A grape without a name in that language keeps its German name.
        if (name.trimmed().isEmpty())
            name = rs->Fields(QStringLiteral("ST")).Value().toString();
        found.insert(code, {rs->Fields(QStringLiteral("ID")).Value().toInt(), name.trimmed()});
        return true;
    });
    for (GrapeShare &share : shares) {
        // Looked up by code, so a grape listed twice gets its id and name in both items.
        const auto it = found.constFind(share.GrapeID);
        if (it != found.cend()) {
            share.FoodID = it->first;
            share.GrapeName = it->second;
        }
    }
    return shares;
}

} // namespace lexicon
