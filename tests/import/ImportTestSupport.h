// Support of the import tests: a look-up answering from small in-memory tables, and the
// canonical text dump of import records that the golden files hold.
#pragma once

#include "import/ImportLookup.h"
#include "import/ImportSession.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testing_support {

class MemoryImportLookup : public ImportLookup {
public:
    // A few units, yield units, categories (Italien and Frankreich are countries) and foods.
    MemoryImportLookup();

    qint32 FindUnit(const QString &name) override;
    qint32 FindOrAddYieldUnit(const QString &name) override;
    qint32 FindFood(const QString &code) override;
    qint32 FindRecipeByFingerprint(qint32 fp1, qint32 fp2) override;
    std::vector<CatCacheEntry> LoadCategories() override;
    CatCacheEntry AddCategory(const QString &name, bool isCountry) override;

    QList<std::pair<QStringList, qint32>> units; // names, ID
    QList<std::pair<QString, qint32>> yieldUnits; // name, ID (kept in ID order)
    QMap<QString, qint32> foods;
    std::vector<CatCacheEntry> categories;
    QStringList added; // "category NAME" / "yield unit NAME", in the order they were added
};

// Reads one input with a fresh session over the look-up and dumps every record, its error
// and the file's report.
QByteArray DumpImport(ImportLookup &lookup, const QByteArray &input, const QString &fileName,
    const ImportOptions &options = {}, bool autoImport = true);

// The canonical dump of one record.
QString DumpRecipe(const ImportedRecipe &rec, const QString &error);

} // namespace testing_support
