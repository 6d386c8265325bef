#include "nutrition/FoodWorkbook.h"

#include <QFile>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <zip.h>

namespace nutrition {

namespace {

using ZipHandle = std::unique_ptr<zip_t, decltype(&zip_discard)>;

// The member's bytes; nothing when it is missing.
std::optional<QByteArray> member(zip_t *archive, const char *name)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    zip_file_t *file = zip_fopen(archive, name, 0);
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    bytes.resize(qsizetype(st.size));
    const zip_int64_t read = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    if (read < 0 || zip_uint64_t(read) != st.size)
        return std::nullopt;
    return bytes;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inItem) {
            current += r.readElementText();
        } else if (r.isStartElement() && r.name() == QLatin1String("rPh")) {
            r.skipCurrentElement(); // phonetic hints are no part of the text
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// The path of the workbook's first sheet (by the workbook's relations), else sheet1.xml.
QString firstSheetPath(zip_t *archive)
{
    const auto workbook = member(archive, "xl/workbook.xml");
    const auto rels = member(archive, "xl/_rels/workbook.xml.rels");
    if (workbook && rels) {
        QString id;
        QXmlStreamReader w(*workbook);
        while (!w.atEnd() && id.isEmpty()) {
            w.readNext();
            if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute &a : w.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
            }
        }
        QXmlStreamReader x(*rels);
        while (!x.atEnd() && !id.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QLatin1String("Id")) == id) {
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                if (target.startsWith(u'/'))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// "AB12" -> 27 (columns counted from 0).
int columnOf(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c.unicode() - u'A' + 1);
    }
    return col - 1;
}

QString numberText(const QString &v)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(v, &ok);
    if (!ok)
        return v;
    return QLocale::c().toString(d, 'g', 15);
}

// Every row of the sheet as column -> text.
QList<QMap<int, QString>> sheetRows(const QByteArray &xml, const QStringList &strings)
{
    QList<QMap<int, QString>> rows;
    QXmlStreamReader r(xml);
    QMap<int, QString> row;
    int nextColumn = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            row.clear();
            nextColumn = 0;
        } else if (r.isEndElement() && r.name() == QLatin1String("row")) {
            rows << row;
        } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = r.attributes();
            const QStringView ref = a.value(QLatin1String("r"));
            const int column = ref.isEmpty() ? nextColumn : columnOf(ref);
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            QString value;
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("v"))
                    value = r.readElementText();
                else if (r.isStartElement() && r.name() == QLatin1String("t"))
                    value += r.readElementText();
            }
            if (type == QLatin1String("s")) {
                const int index = value.toInt();
                value = index >= 0 && index < strings.size() ? strings[index] : QString();
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                value = numberText(value);
            }
            row.insert(column, value);
        }
    }
    return rows;
}

} // namespace

std::optional<FoodTable> ReadFoodWorkbook(const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    int code = 0;
    ZipHandle archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code), zip_discard);
    if (!archive)
        return fail(QStringLiteral("Die Datei '%1' ist keine lesbare Arbeitsmappe.").arg(path));
    const auto strings = member(archive.get(), "xl/sharedStrings.xml");
    const QString sheetPath = firstSheetPath(archive.get());
    const auto sheet = member(archive.get(), sheetPath.toUtf8().constData());
    if (!sheet)
        return fail(QStringLiteral("Die Arbeitsmappe '%1' hat kein Tabellenblatt.").arg(path));
    const QList<QMap<int, QString>> rows
        = sheetRows(*sheet, strings ? sharedStrings(*strings) : QStringList());

    // The heading row is the first one naming the three name columns.
    static const QRegularExpression componentCode(QStringLiteral("^([A-Z][A-Z0-9:]*)(\\s|$)"));
    int headingRow = -1;
    int codeColumn = -1, nameColumn = -1, englishColumn = -1;
    FoodTable table;
    QList<int> valueColumns;
    for (int i = 0; i < rows.size() && headingRow < 0; ++i) {
        for (auto it = rows[i].constBegin(); it != rows[i].constEnd(); ++it) {
            const QString h = it.value().trimmed();
            if (h.compare(QLatin1String("BLS Code"), Qt::CaseInsensitive) == 0)
                codeColumn = it.key();
            else if (h.compare(QLatin1String("Lebensmittelbezeichnung"), Qt::CaseInsensitive) == 0)
                nameColumn = it.key();
            else if (h.compare(QLatin1String("Food name"), Qt::CaseInsensitive) == 0)
                englishColumn = it.key();
        }
        if (codeColumn < 0 || nameColumn < 0 || englishColumn < 0) {
            codeColumn = nameColumn = englishColumn = -1;
            continue;
        }
        headingRow = i;
        const int firstValue = std::max({codeColumn, nameColumn, englishColumn}) + 1;
        for (auto it = rows[i].constBegin(); it != rows[i].constEnd(); ++it) {
            if (it.key() < firstValue)
                continue;
            const auto m = componentCode.match(it.value().trimmed());
            // The first column of a component holds its value; origin and reference follow.
            if (m.hasMatch() && !table.components.contains(m.captured(1))) {
                table.components << m.captured(1);
                valueColumns << it.key();
            }
        }
    }
    if (headingRow < 0)
        return fail(QStringLiteral("In '%1' fehlen die Spalten \"BLS Code\", "
                                   "\"Lebensmittelbezeichnung\" und \"Food name\".")
                        .arg(path));
    for (int i = headingRow + 1; i < rows.size(); ++i) {
        const QMap<int, QString> &r = rows[i];
        const QString foodCode = r.value(codeColumn).trimmed();
        if (foodCode.isEmpty())
            continue;
        FoodRow food {
            foodCode, r.value(nameColumn).trimmed(), r.value(englishColumn).trimmed(), {}};
        for (int c : valueColumns)
            food.values << r.value(c).trimmed();
        table.rows << food;
    }
    return table;
}

} // namespace nutrition
