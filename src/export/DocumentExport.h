// The document writers of the export engine: HTML pages or fragments with hRecipe classes and
// Schema.org microdata, and RTF documents (files, or rich text handed to the word processor).
#pragma once

#include "export/ExportWriter.h"

#include <QTextCharFormat>
#include <QTextDocument>
#include <memory>

namespace exporting {

// Registers the writers below (called once by MakeExportWriter).
void RegisterDocumentWriters();

class HtmlWriter : public ExportWriter {
public:
    QString Prolog(clsRecipeExport &e) override;
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteFooter(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;
    void WriteMenuListEnd(clsRecipeExport &e) override;
    QString ConvertText(const QString &text) override;
    void WriteClosing(clsRecipeExport &e, const QString &menuIds) override;

private:
    void writeDownloadBlock(clsRecipeExport &e);
    qint32 m_openMenus = 0; // menu divisions still to close
};

class RtfWriter : public ExportWriter {
public:
    explicit RtfWriter(qint32 mode);
    QString Prolog(clsRecipeExport &e) override;
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;
    void WriteClosing(clsRecipeExport &e, const QString &menuIds) override;
    bool InsertPlainText(const QString &text) override;
    void BeginRecipe() override;
    void DiscardRecipe() override;
    bool WritesRecipes() const override;

    // The RTF building steps; the document grows in the output box RTFOut.
    void ResetRTFFont();
    void RecAddRTFHeader(const QString &label, const QString &value);
    void RecAddRTFProperties(
        const QString &text, bool bold, bool underline, qreal size, bool newLine);
    const QTextDocument &Document() const { return m_out; }

private:
    void insert(const QString &text);
    void insertRich(const QString &richOrPlain);
    void setFont(const QString &family, qreal size, bool bold, bool underline);
    void writeWeeklyPlan(const ExportMenu &menu);

    qint32 m_mode = 41;
    QTextDocument m_out;
    QTextCharFormat m_format;
    qint32 m_recipeStart = -1;
};

} // namespace exporting
