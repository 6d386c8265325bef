// The plain-text writers of the export engine: Meal-Master (with the program's extension
// block), Meal-Master/Pro and REZKONV. Every line goes through clsRecipeExport::AddLine.
#pragma once

#include "export/ExportWriter.h"

#include <QStringList>

namespace exporting {

// "MMMMM", dashes, the heading, dashes: 70 characters for headings up to 65 characters, no
// dashes for 66; a longer heading is written whole between five dashes on each side.
QString MealMasterHeadingLine(const QString &heading);
// The source text in pieces of the Meal-Master source block, each starting with "-".
QStringList MealMasterSourcePieces(const QString &source);
// The REZKONV heading line: 49 "=" with the heading (cut to 30) from column 19.
QString RezkonvHeadingLine(const QString &heading);

// Registers the writers above (called once by MakeExportWriter).
void RegisterBuiltInWriters();

class MealMasterWriter : public ExportWriter {
public:
    QString Prolog(clsRecipeExport &) override { return QString(); }
    bool TakesTitleIndex() const override { return true; }
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteFooter(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;
};

class MealMasterProWriter : public ExportWriter {
public:
    bool TakesTitleIndex() const override { return true; }
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;
};

class RezkonvWriter : public ExportWriter {
public:
    bool TakesTitleIndex() const override { return true; }
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteFooter(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;
};

class CookMLWriter : public ExportWriter {
public:
    QString Prolog(clsRecipeExport &e) override;
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteFooter(clsRecipeExport &e) override;
    void WriteClosing(clsRecipeExport &e, const QString &menuIds) override;
};

} // namespace exporting
