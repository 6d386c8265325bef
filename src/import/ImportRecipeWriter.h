// Writes the rows of one imported recipe. The import run owns the transaction around it and
// decides ID, fingerprint and cookbooks first; a writer only stores what the record holds.
#pragma once

#include "import/ImportedRecipe.h"

#include <memory>

namespace dao {
class Database;
class Recordset;
} // namespace dao

struct RecipeWriteOptions {
    bool DeleteOldRows = true; // rows still carrying the ID are removed first
    bool Reformat = false; // join the lines of paragraphs of the instruction text
    qint32 DefaultLanguage = 1; // for recipes whose file named none
};

class ImportRecipeWriter {
public:
    virtual ~ImportRecipeWriter() = default;
    // Stores header, ingredient lines, categories, instruction text, cookbook and device
    // links of rec (rec.ID set). Throws dao::Error; the caller rolls back.
    virtual void Write(const ImportedRecipe &rec, const RecipeWriteOptions &options) = 0;
};

// Writes straight into the recipe tables through record sets kept open for the run.
class TableRecipeWriter : public ImportRecipeWriter {
public:
    explicit TableRecipeWriter(dao::Database &db);
    ~TableRecipeWriter() override;
    void Write(const ImportedRecipe &rec, const RecipeWriteOptions &options) override;

private:
    dao::Database &m_db;
    std::unique_ptr<dao::Recordset> m_kopf, m_zutat, m_catNdx, m_anweis, m_buch, m_geraet;
    int m_titleSize = 128, m_menuSize = 128, m_sourceSize = 255, m_procSize = 64;
};
