#include "shopping/ShoppingExchange.h"

#include "common/Currency.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "shopping/ClShoppingList.h"

#include <QRegularExpression>

namespace shopping {

namespace {

const QString kEndLine = QStringLiteral("-----");
const QString kSeparatorUnit = QStringLiteral("-----");
const QString kCrLf = QStringLiteral("\r\n");
constexpr qsizetype kFieldCount = 5;

// A text field between quotes; inner quotes doubled, line breaks (which would end the record)
// as blanks.
QString quoted(QString text)
{
    text.replace(u'"', QStringLiteral("\"\""));
    text.replace(kCrLf, QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return u'"' + text + u'"';
}

// A number in the one form both sides use: "2.5", "250", "-1".
bool readNumber(const QString &field, Currency *value)
{
    static const QRegularExpression form(QStringLiteral("^-?\\d{1,15}(\\.\\d{1,4})?$"));
    const QString text = field.trimmed();
    if (!form.match(text).hasMatch())
        return false;
    return Currency::parse(text, value);
}

bool readWholeNumber(const QString &field, qint32 *value)
{
    bool ok = false;
    *value = field.trimmed().toInt(&ok);
    return ok;
}

// Whether our recipe with this id is the one the sender titled so: the same title, or the title
// with the " (parent)" suffix of a sub-recipe, which then comes back in suffix.
bool isOurRecipe(dao::Database *db, qint32 recipeId, const QString &title, QString *suffix)
{
    ClRecipe recipe;
    if (db)
        recipe.SetDB(*db);
    if (!recipe.LoadByID(recipeId, 0, true))
        return false;
    const QString ours = recipe.Title().trimmed();
    const QString theirs = title.trimmed();
    if (ours.isEmpty())
        return theirs.isEmpty();
    if (theirs.compare(ours, Qt::CaseInsensitive) == 0)
        return true;
    const QString opening = ours + QStringLiteral(" (");
    if (theirs.size() > opening.size() + 1 && theirs.startsWith(opening, Qt::CaseInsensitive)
        && theirs.endsWith(u')')) {
        *suffix = theirs.mid(opening.size(), theirs.size() - opening.size() - 1);
        return true;
    }
    return false;
}

QString refusal(qint32 number, const QString &record, const QString &reason)
{
    return QStringLiteral("Zeile %1 (%2): %3").arg(number).arg(record, reason);
}

} // namespace

QString ExchangeHeader()
{
    return QStringLiteral("----- Tellaron Shoppinglist Exchange Data ---- ");
}

QStringList SplitExchangeFields(const QString &record)
{
    QStringList fields;
    const qsizetype n = record.size();
    qsizetype i = 0;
    while (true) {
        QString field;
        // Blanks before a quoted field (a text written by hand: "Z", 1, "Eier") are no content.
        qsizetype start = i;
        while (start < n && record.at(start).isSpace())
            ++start;
        if (start < n && record.at(start) == u'"') {
            i = start + 1;
            while (i < n) {
                if (record.at(i) == u'"') {
                    if (i + 1 < n && record.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += record.at(i++);
            }
            // Text between the closing quote and the comma stays with the field, blanks
            // around it do not.
            QString rest;
            while (i < n && record.at(i) != u',')
                rest += record.at(i++);
            field += rest.trimmed();
        } else {
            while (i < n && record.at(i) != u',')
                field += record.at(i++);
        }
        fields << field;
        if (i >= n)
            break;
        ++i; // the comma
    }
    return fields;
}

ExchangeTextWriter::ExchangeTextWriter(QString versionText)
    : m_version(std::move(versionText))
{
}

QString ExchangeTextWriter::Write(ClShoppingList &list, const QList<qint32> &rows) const
{
    QString text = kCrLf + ExchangeHeader() + m_version + kCrLf;
    // A record "R" stands before the first line of every run of lines of one part.
    qint32 currentPart = -1;
    for (const qint32 row : rows) {
        ClIngredient *line = list.Ingred(row);
        if (!line)
            continue;
        const qint32 part = list.LinePart(row);
        if (part != currentPart) {
            currentPart = part;
            // A recipe of another database goes on with the id its sender gave it.
            text += QStringLiteral("\"R\",") + QString::number(qAbs(list.RecipeID(part))) + u','
                + quoted(list.RecipeTitle(part)) + u',' + list.RecipeYield(part).toString() + u','
                + quoted(list.RecipeUnitName(part)) + kCrLf;
        }
        const bool separator = line->IsTrenner();
        const qint32 unit = separator ? 0 : line->EinheitPtr();
        text += QStringLiteral("\"Z\",")
            + (separator ? kSeparatorUnit : (unit >= 1 ? QString::number(unit) : QString())) + u','
            + line->Menge().toString() + u',' + quoted(line->Ingredient()) + u','
            + (separator ? QString() : line->BLSCode().trimmed()) + kCrLf;
    }
    text += kEndLine + kCrLf + kCrLf;
    return text;
}

ExchangeBody ExchangeTextReader::Locate(const QString &text) const
{
    ExchangeBody body;
    const qsizetype at = text.indexOf(ExchangeHeader(), 0, Qt::CaseInsensitive);
    if (at < 0)
        return body;
    body.status = ExchangeBody::Status::NoEnd;
    // The header line with its version text is not read.
    const qsizetype lineEnd = text.indexOf(u'\n', at);
    if (lineEnd < 0)
        return body;
    // The end is the first line that is "-----" alone (mail programs may have turned CR LF
    // into LF).
    qsizetype start = lineEnd + 1;
    while (start < text.size()) {
        qsizetype next = text.indexOf(u'\n', start);
        const qsizetype stop = next < 0 ? text.size() : next;
        if (text.mid(start, stop - start).trimmed() == kEndLine) {
            if (next < 0)
                return body; // an end line must itself be ended
            body.status = ExchangeBody::Status::Found;
            body.records = text.mid(lineEnd + 1, start - lineEnd - 1);
            return body;
        }
        if (next < 0)
            break;
        start = next + 1;
    }
    return body;
}

ExchangeReport ExchangeTextReader::Read(const QString &records, ClShoppingList &list) const
{
    ExchangeReport report;
    list.Void();
    qint32 currentRecipe = -1;
    const QStringList lines = records.split(u'\n');
    qint32 number = 0;
    for (QString record : lines) {
        ++number;
        if (record.endsWith(u'\r'))
            record.chop(1);
        if (record.trimmed().isEmpty())
            continue;
        const QStringList fields = SplitExchangeFields(record);
        const QString type = fields.first().trimmed();
        if (type == kEndLine)
            break;
        if (type != QStringLiteral("R") && type != QStringLiteral("Z"))
            continue;
        if (fields.size() != kFieldCount) {
            report.refused << refusal(number, record,
                QStringLiteral("%1 statt %2 Felder").arg(fields.size()).arg(kFieldCount));
            continue;
        }
        if (type == QStringLiteral("R")) {
            qint32 recipeId = 0;
            Currency yield;
            if (!readWholeNumber(fields.at(1), &recipeId) || !readNumber(fields.at(3), &yield)) {
                report.refused << refusal(number, record,
                    QStringLiteral("Rezeptnummer oder Ergebnismenge ist keine Zahl"));
                continue;
            }
            if (recipeId < 1) {
                currentRecipe = 0;
                continue;
            }
            const QString title = fields.at(2);
            QString suffix;
            const bool ours = isOurRecipe(list.BoundDatabase(), recipeId, title, &suffix);
            // The id is the sender's: a recipe of ours only when the title says it is the same
            // one. Another recipe stands under the negated id, which never names one of ours.
            currentRecipe = ours ? recipeId : -recipeId;
            bool present = false;
            for (qint32 p = 1; p <= list.RecipeCount(); ++p)
                present = present || list.RecipeID(p) == currentRecipe;
            if (present)
                continue;
            const qint32 part = list.RecipeAdd(currentRecipe, yield, suffix, true, title);
            // The lines of the text are meant for the yield of the text.
            if (part > 0) {
                list.SetRecipeUnitType(part, fields.at(4));
                if (yield > Currency())
                    list.setRecipeYield(part, yield);
            }
            continue;
        }
        ClIngredient line;
        if (dao::Database *db = list.BoundDatabase())
            line.SetDB(*db);
        if (fields.at(1).trimmed() == kSeparatorUnit) {
            line.setTrennzeile(fields.at(3));
        } else {
            Currency amount;
            qint32 unit = 0;
            const QString unitField = fields.at(1).trimmed();
            if (!readNumber(fields.at(2), &amount)
                || (!unitField.isEmpty() && !readWholeNumber(unitField, &unit))) {
                report.refused << refusal(
                    number, record, QStringLiteral("Menge oder Einheit ist keine Zahl"));
                continue;
            }
            line.setEinheitPtr(unit);
            line.setMenge(amount);
            line.setIngredient(fields.at(3));
            const QString code = fields.at(4).trimmed();
            if (!code.isEmpty()) {
                line.setBLSid(code);
                // A code this database does not know leaves the line without food.
                if (line.BLSCode().isEmpty())
                    line.setBLSid(QString());
            }
        }
        line.setRezID(currentRecipe);
        if (list.IngredAdd(line) < 0)
            ++report.linesLeftOut;
    }
    list.MarkChanged();
    return report;
}

} // namespace shopping
