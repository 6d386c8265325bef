/*
 * Converts a food table between CSV and FoodTable and loads one into T_BLS_KEY and T_BLS_DAT. Each
 * record has three fixed fields, code, name and English name, followed by one value per component.
 * A component's index in the header is also the index of its value in every row, and the loader
 * relies on that pairing. Loading appends both tables' rows in one transaction, with the food code
 * linking them.
 */
#include "nutrition/FoodTable.h"

#include "common/CsvRecords.h"
#include "database/NutrientColumns.h"
#include "platform/dao/Dao.h"

namespace nutrition {

std::optional<FoodTable> ReadFoodTableCsv(const QByteArray &content, QString *error)
{
    QString text = QString::fromUtf8(content);
    // A byte order mark left in place would become part of the first header field and make the
    // check below fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // ReadCsvRecord moves this forward past each record; the loop below ends on it.
    qsizetype pos = 0;
    const QStringList header = ReadCsvRecord(text, pos);
    // The size is tested first, which makes the three index accesses valid.
    if (header.size() < 3 || header[0] != QLatin1String("SBLS") || header[1] != QLatin1String("ST")
        || header[2] != QLatin1String("STE")) {
        if (error)
            *error = QStringLiteral("Die Kopfzeile muss mit SBLS,ST,STE beginnen.");
        return std::nullopt;
    }
    FoodTable table;
    table.components = header.mid(3);
    int line = 1;
    while (pos < text.size()) {
        ++line;
        const QStringList f = ReadCsvRecord(text, pos);
        // A blank line reads as one empty field. It is skipped but still counted, which keeps
        // later line numbers right.
        if (f.size() == 1 && f[0].isEmpty())
            continue;
        // With two components every record needs exactly 5 fields. One bad record rejects the
        // whole table, so callers never get a partial one.
        if (f.size() != header.size()) {
            if (error)
                *error = QStringLiteral("Zeile %1 hat %2 statt %3 Felder.")
                             .arg(line)
                             .arg(f.size())
                             .arg(header.size());
            return std::nullopt;
        }
        table.rows.append({f[0], f[1], f[2], f.mid(3)});
    }
    return table;
}

// Writes each row with as many values as it holds; the reader takes the result back only if that
// equals the number of components.
QByteArray WriteFoodTableCsv(const FoodTable &table)
{
    QString out = QStringLiteral("SBLS,ST,STE");
    for (const QString &c : table.components)
        out += u',' + CsvField(c);
    out += u'\n';
    for (const FoodRow &r : table.rows) {
        out += CsvField(r.code) + u',' + CsvField(r.name) + u',' + CsvField(r.nameEnglish);
        for (const QString &v : r.values)
            out += u',' + CsvField(v);
        out += u'\n';
    }
    return out.toUtf8();
}

// "K110100" gives 1, "K110110" gives 0 for its ending, and "X110100" gives 0 for its first letter.
qint16 MainFoodFlag(const QString &code)
{
    if (code.startsWith(u'X') || code.startsWith(u'Y'))
        return 0;
    return code.size() == 7 && code.endsWith(QLatin1String("00")) ? 1 : 0;
}

void LoadFoodTable(dao::Database &db, const FoodTable &table)
{
    // Values of components that the nutrient descriptors name are loaded.
    const QStringList known = database::NutrientKeys(db);
    // Parallel lists: if only components 0 and 2 are known, positions is {0, 2} and keys holds
    // their two column names. Unknown components are passed over without an error.
    QList<int> positions;
    QStringList keys;
    for (int i = 0; i < table.components.size(); ++i) {
        const QString key = database::NutrientKeyOfComponent(table.components[i]);
        if (known.contains(key, Qt::CaseInsensitive)) {
            positions << i;
            keys << key;
        }
    }
    // Every nutrient gets its column; those the table has no values for stay Null.
    database::AddNutrientColumns(db, known);

    // Starts after the columns are added, so they are not part of it. A throw from here on skips
    // Commit.
    dao::Transaction transaction(db);
    qint32 nextId = 1;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT MAX(ID) FROM T_BLS_KEY"), dao::dbOpenSnapshot, dao::dbReadOnly);
        // MAX over an empty table still returns a row, but with Null, so numbering then starts at
        // 1. With a highest id of 7140 the next food gets 7141.
        if (!rs->EOF() && !rs->Fields(0).IsNull())
            nextId = rs->Fields(0).Value().toInt() + 1;
    }
    auto foods
        = db.OpenRecordset(QStringLiteral("T_BLS_KEY"), dao::dbOpenDynaset, dao::dbAppendOnly);
    // Opened after the columns were added, so that the field positions looked up below include
    // them.
    auto values
        = db.OpenRecordset(QStringLiteral("T_BLS_DAT"), dao::dbOpenDynaset, dao::dbAppendOnly);
    QList<int> fieldAt; // each nutrient's field, found once for 7,140 foods
    for (const QString &key : std::as_const(keys))
        fieldAt << values->Fields().indexOf(key);
    for (const FoodRow &row : table.rows) {
        foods->AddNew();
        foods->Fields(QStringLiteral("ID")).setValue(nextId++);
        foods->Fields(QStringLiteral("SBLS")).setValue(row.code);
        foods->Fields(QStringLiteral("ST")).setValue(row.name);
        foods->Fields(QStringLiteral("STE")).setValue(row.nameEnglish);
        foods->Fields(QStringLiteral("ProduktHauptFlag")).setValue(MainFoodFlag(row.code));
        foods->Fields(QStringLiteral("Userflag")).setValue(0);
        foods->Update();

        values->AddNew();
        values->Fields(QStringLiteral("SBLS")).setValue(row.code);
        for (int k = 0; k < positions.size(); ++k) {
            const int p = positions[k];
            // A row with fewer values than components counts as having empty cells at the end.
            const QString cell = p < row.values.size() ? row.values[p] : QString();
            bool ok = true;
            const std::optional<double> v = database::FoodValue(cell, &ok);
            // One unreadable cell ends the whole load; the message gives food, component and text
            // so it can be found in the table.
            if (!ok)
                throw dao::Error(dao::errInvalidArgument,
                    QStringLiteral("Lebensmittel %1, Komponente %2: \"%3\" ist kein Wert.")
                        .arg(row.code, table.components[p], cell));
            // A cell without a value is stored as Null, which keeps "unknown" apart from a
            // measured 0.
            values->Fields(fieldAt[k]).setValue(v ? QVariant(*v) : QVariant());
        }
        values->Update();
    }
    foods->Close();
    values->Close();
    transaction.Commit();
}

} // namespace nutrition
