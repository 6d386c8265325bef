/*
 * Builds the drink text for a lexicon wine, keeps the card's margins and puts its four texts on
 * paper or into RTF. For a wine, ReadWineSource gathers the database rows first and
 * WineDescription then composes the text from them without touching the database. Margins travel
 * in twips from the settings or a typed centimetre text into CardAreaRect, which both the overflow
 * check and the printing use, so the two agree on the space an area has. The documents passed in
 * are cloned before layout and stay unchanged.
 */
#include "menus/MenuCard.h"

#include "addresses/ClAddress.h"
#include "common/Settings.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/printing/PrintCanvas.h"
#include "platform/richtext/Rtf.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cmath>
#include <memory>

namespace menus {

namespace {

// The same number is written into the "T6" prefix in WineLexiconKey, so the two have to change
// together.
constexpr qint32 kWineArea = 6;

QString textOf(dao::Recordset &rs, const QString &field)
{
    const dao::Field &f = rs.Fields(field);
    return f.IsNull() ? QString() : f.Value().toString();
}

// A null field reads as 0, which the code here takes as no year, no producer or the neutral
// language.
qint32 intOf(dao::Recordset &rs, const QString &field)
{
    const dao::Field &f = rs.Fields(field);
    return f.IsNull() ? 0 : qint32(f.Value().toLongLong());
}

const QString kSection = QStringLiteral("MENUPRINTLAYOUT");
// Indexed by MarginSide, so the order must stay left, right, top, bottom; the top margin of area 1
// is stored as "O1". Another order would load saved values onto the wrong sides.
const QChar kSideLetters[4] = {u'L', u'R', u'O', u'U'};

} // namespace

WineView WineDescription(const WineSource &source, qint32 language)
{
    WineView view;
    if (!source.inLexicon)
        return view;
    view.inLexicon = true;
    // The name is assigned before the test, so when no row fits the language the last one read
    // remains. A language 0 row ends the search even if the wanted language follows later.
    for (const WineSource::Name &n : source.names) {
        view.name = n.name;
        if (n.language == language || n.language == 0)
            break;
    }
    QString description;
    // The rows come ordered by language: the current language's row overrides language 0.
    for (const WineSource::Label &row : source.labels) {
        if (row.language != 0 && row.language != language)
            continue;
        view.name = row.label;
        view.year = row.year == 0 ? QString() : QString::number(row.year);
        // Starts the text afresh for each fitting row, so nothing of the language 0 row, such as
        // its producer, is left over. Label "Riesling", year 2015 and a known producer give
        // "Riesling, 2015" and the producer's name on the next line.
        description = view.name + QStringLiteral(", ") + view.year;
        if (row.producerId != 0)
            description += QStringLiteral("\r\n") + source.producers.value(row.producerId);
    }
    if (!source.levelName.isEmpty()) {
        if (!description.isEmpty())
            description += QStringLiteral("\r\n");
        description += source.levelName;
    }
    view.description = description;
    return view;
}

WineSource ReadWineSource(dao::Database &db, qint32 wineId)
{
    WineSource source;
    if (wineId < 1)
        return source;
    const QString id = QString::number(wineId);
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT TREE FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=%2")
                .arg(id)
                .arg(kWineArea),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // Without a lexicon row the remaining tables are not read, and WineDescription returns an
        // empty view for this source.
        if (rs->EOF())
            return source;
        source.inLexicon = true;
        source.levelCode = textOf(*rs, QStringLiteral("TREE"));
    }
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT [KEY],SprachCode FROM T_INFO_KEY WHERE KEYTYPE=%1 AND ID=%2")
                .arg(kWineArea)
                .arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            source.names.append(
                {textOf(*rs, QStringLiteral("KEY")), intOf(*rs, QStringLiteral("SprachCode"))});
    }
    {
        // The level code is a text: quoted as a literal, never pasted between quotes.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT KEYDESC FROM T_INFO_TREE WHERE [KEY]=%1 AND KEYTYPE=%2")
                .arg(dao::SqlQuote(source.levelCode))
                .arg(kWineArea),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            source.levelName = textOf(*rs, QStringLiteral("KEYDESC"));
    }
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_WEIN WHERE ID=%1 ORDER BY Language").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            source.labels.append(
                {intOf(*rs, QStringLiteral("Language")), textOf(*rs, QStringLiteral("Label")),
                    intOf(*rs, QStringLiteral("Jahr")), intOf(*rs, QStringLiteral("ProduzentID"))});
    }
    // Looks each producer up by address id, skipping those already found when several language
    // rows share one. An address that cannot be loaded gets no entry in the hash.
    for (const WineSource::Label &row : source.labels) {
        if (row.producerId == 0 || source.producers.contains(row.producerId))
            continue;
        ClAddress address;
        address.SetDB(db);
        if (address.GetID(row.producerId))
            source.producers.insert(row.producerId, address.NameClassic());
    }
    return source;
}

QString WineLexiconKey(dao::Database &db, qint32 wineId)
{
    if (wineId < 1)
        return QString();
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT TREE,[KEY] FROM T_INFO_KEY WHERE KEYTYPE=%1 AND ID=%2")
            .arg(kWineArea)
            .arg(wineId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return QString();
    // Both parts are cut as well as padded, so the id begins at character 11 however long the
    // level code is. Level "0102" and id 35 give "T6", "0102" with four blanks, then "35" with
    // eight; WineIdFromNodeKey depends on these positions. Ten places hold the largest 32-bit id.
    return QStringLiteral("T6") + textOf(*rs, QStringLiteral("TREE")).leftJustified(8, u' ', true)
        + QString::number(wineId).leftJustified(10, u' ', true);
}

qint32 WineIdFromNodeKey(const QString &key)
{
    // The entry id fills characters 11 to 20, padded with blanks.
    bool ok = false;
    // A key shorter than 11 characters yields an empty piece here, the conversion fails and the
    // result is 0.
    const qint32 id = key.mid(10, 10).trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// ---- margins -------------------------------------------------------------------------------

MenuCardMargins DefaultMenuCardMargins()
{
    MenuCardMargins m {};
    // Whole centimetres per area, in the order front, drinks, courses, back; the 12 for the drinks
    // becomes 6804 twips. The other sides get 1134 twips, which is 2 cm.
    const qint32 topCm[kCardAreas] = {3, 12, 8, 8};
    for (int a = 0; a < kCardAreas; ++a) {
        m[a][marginLeft] = 1134;
        m[a][marginRight] = 1134;
        m[a][marginBottom] = 1134;
        m[a][marginTop] = topCm[a] * kTwipsPerCm;
    }
    return m;
}

MenuCardMargins LoadMenuCardMargins()
{
    MenuCardMargins m = DefaultMenuCardMargins();
    for (int a = 0; a < kCardAreas; ++a) {
        for (int s = 0; s < 4; ++s) {
            const QString key = QString(kSideLetters[s]) + QString::number(a);
            bool ok = false;
            // The default is passed as the fallback, and a stored text that is not a whole number
            // also leaves it in place. Each side is decided separately, so one bad entry does not
            // affect the others.
            const qint32 value = GetSetting(kSection, key, m[a][s], false).trimmed().toInt(&ok);
            if (ok)
                m[a][s] = value;
        }
    }
    return m;
}

// Writes the twips under the same keys LoadMenuCardMargins reads; a change to the key pattern must
// be made in both.
void StoreMenuCardMargins(const MenuCardMargins &margins)
{
    for (int a = 0; a < kCardAreas; ++a)
        for (int s = 0; s < 4; ++s)
            SaveSetting(
                kSection, QString(kSideLetters[s]) + QString::number(a), margins[a][s], false);
}

double TwipToCM(qint32 twips)
{
    // The rounding loses precision: 1000 twips show as 1.8 cm, and typing 1.8 back gives 1021
    // twips.
    return std::round(double(twips) / kTwipsPerCm * 10.0) / 10.0;
}

qint32 CmTextToTwips(const QString &text)
{
    const QLocale locale;
    const QString point = locale.decimalPoint();
    QString number;
    bool digits = false;
    bool decimal = false;
    qsizetype i = 0;
    const QString t = text.trimmed();
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        number += t[i++];
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if (!decimal && t.mid(i, point.size()) == point) {
            number += u'.';
            decimal = true;
            // The loop itself steps over one character, so only the rest of a longer separator is
            // skipped here.
            i += point.size() - 1;
        } else if (c == locale.groupSeparator().front() && !decimal) {
            // Grouping marks are skipped only before the decimal separator: in a German locale
            // "1.250,5" reads as 1250.5.
            continue;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    const double cm = number.toDouble();
    const double twips = std::round(cm * kTwipsPerCm);
    // Keeps the cast below within 32 bits; written as a negation, the test also turns away a value
    // that is not a number.
    if (!(std::abs(twips) < 2.0e9))
        return 0;
    return qint32(twips);
}

// ---- printing ------------------------------------------------------------------------------

QRectF CardAreaRect(const QRectF &paper, const MenuCardMargins &margins, int area, bool rightHalf)
{
    const double half = std::floor(paper.width() / 2);
    const auto &m = margins[area];
    // Distances from the sheet's edges; the printable area's corner is the canvas origin.
    const double left = rightHalf ? half + m[marginLeft] : m[marginLeft];
    // On the left half the right margin counts from the fold, so the other half of the sheet is
    // added. On a sheet 16838 wide with side margins of 1134, the left area runs from 1134 to 7285
    // and the right one from 9553 to 15704, both 6151 wide.
    const double right = rightHalf ? m[marginRight] : half + m[marginRight];
    const double x1 = paper.left() + left;
    const double x2 = paper.left() + paper.width() - right;
    const double y1 = paper.top() + m[marginTop];
    const double y2 = paper.top() + paper.height() - m[marginBottom];
    // Margins that meet or cross would give a zero or negative size, so width and height are held
    // at 1 twip or more.
    return QRectF(x1, y1, std::max(1.0, x2 - x1), std::max(1.0, y2 - y1));
}

double CardAreaWidth(const QRectF &paper, const MenuCardMargins &margins, int area)
{
    // The left half can stand for both, because the width comes out as the paper's less the half
    // and the two side margins either way.
    return CardAreaRect(paper, margins, area, false).width();
}

namespace {

// The side an area is printed on: the back page and the drinks on the left half.
bool onRightHalf(int area)
{
    return area == 0 || area == 2;
}

} // namespace

QList<int> OverflowingCardAreas(printing::PrintCanvas &canvas,
    const std::array<const QTextDocument *, kCardAreas> &areas, const MenuCardMargins &margins)
{
    QList<int> over;
    for (int a = 0; a < kCardAreas; ++a) {
        if (!areas[a] || areas[a]->isEmpty())
            continue;
        // A copy: the page formatting lays the document out for the printer.
        std::unique_ptr<QTextDocument> copy(areas[a]->clone());
        // characterCount includes the closing paragraph separator, which is not text to be placed;
        // without the subtraction a fitting text could be reported as too long.
        const qsizetype length = std::max(0, copy->characterCount() - 1);
        const QRectF rect = CardAreaRect(canvas.PaperRect(), margins, a, onRightHalf(a));
        if (canvas.FormatRange(copy.get(), rect, 0, false) < length)
            over.append(a);
    }
    return over;
}

void PrintCardSide(printing::PrintCanvas &canvas,
    const std::array<const QTextDocument *, kCardAreas> &areas, const MenuCardMargins &margins,
    bool inside)
{
    // The left area comes first, then the right: drinks and courses inside, back and front
    // outside. The numbers must agree with onRightHalf, which picks the half for each area.
    const int order[2] = {inside ? 1 : 3, inside ? 2 : 0};
    bool drawn = false;
    for (const int a : order) {
        if (!areas[a] || areas[a]->isEmpty())
            continue;
        std::unique_ptr<QTextDocument> copy(areas[a]->clone());
        canvas.FormatRange(
            copy.get(), CardAreaRect(canvas.PaperRect(), margins, a, onRightHalf(a)), 0, true);
        drawn = true;
    }
    // An empty side still takes its sheet.
    if (!drawn)
        canvas.StartDoc();
}

QString MenuCardRtf(const std::array<const QTextDocument *, kCardAreas> &areas)
{
    QTextDocument card;
    QTextCursor cursor(&card);
    const int order[kCardAreas] = {0, 1, 2, 3};
    bool first = true;
    for (const int a : order) {
        // The break goes in before the area is checked for text, so an empty area still gets its
        // own block and the later areas keep their page. The first area needs none, since the
        // document already starts with a block.
        if (!first) {
            cursor.movePosition(QTextCursor::End);
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(format);
        }
        if (areas[a] && !areas[a]->isEmpty())
            cursor.insertFragment(QTextDocumentFragment(areas[a]));
        first = false;
    }
    return richtext::WriteRtf(&card);
}

} // namespace menus
