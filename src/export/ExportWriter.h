// The interface of one export format: the engine owns the output frame (files, clipboard,
// conversions, line buffers) and calls a writer for each part of a recipe. Each format is
// one class registered with RegisterExportWriter.
#pragma once

#include "export/ExportHooks.h"

#include <QString>
#include <functional>
#include <memory>

class clsRecipeExport;

namespace exporting {

class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    // The opening text of the output (MediaInit); "" for none.
    virtual QString Prolog(clsRecipeExport &) { return QString(); }
    // Whether the format collects the title index (only the plain text formats do).
    virtual bool TakesTitleIndex() const { return false; }
    // One recipe, in this order, for the recipe the engine has loaded.
    virtual void WriteHead(clsRecipeExport &, qint32 /*yield*/) { }
    virtual void WriteIngredients(clsRecipeExport &) { }
    virtual void WritePreparation(clsRecipeExport &) { }
    virtual void WriteFooter(clsRecipeExport &) { }
    // A selected menu's course list before the recipes (ExportMenuListStart).
    virtual void WriteMenuList(clsRecipeExport &, const ExportMenu &) { }
    // The end of the menu list (ExportMenuListEnd), after the last recipe.
    virtual void WriteMenuListEnd(clsRecipeExport &) { }
    // A writer that builds its own document takes AddLine's text here (true: taken).
    virtual bool InsertPlainText(const QString &) { return false; }
    // Around one recipe: a recipe that fails half-way is taken out of the document again.
    virtual void BeginRecipe() { }
    virtual void DiscardRecipe() { }
    // False for the modes that write only menu structures (weekly-plan RTF).
    virtual bool WritesRecipes() const { return true; }
    // The format's conversion of a text line that AddLine is asked to convert (HTML).
    virtual QString ConvertText(const QString &text) { return text; }
    // The closing text (MediaClose), with the comma id list of the selected menus.
    virtual void WriteClosing(clsRecipeExport &, const QString & /*menuIds*/) { }
};

using ExportWriterFactory = std::function<std::unique_ptr<ExportWriter>(qint32 mode)>;

// Installs the factory of a format (ExportFormat as number); replaces an earlier one.
void RegisterExportWriter(qint32 format, ExportWriterFactory factory);
// The writer for a mode; null when its format has none (nothing is written).
std::unique_ptr<ExportWriter> MakeExportWriter(qint32 mode);

} // namespace exporting
