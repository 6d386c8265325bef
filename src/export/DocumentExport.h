// The document writers of the export engine: HTML pages or fragments with hRecipe classes and
// Schema.org microdata, and RTF documents (files, or rich text handed to the word processor).
#pragma once

#include "export/ExportWriter.h"

#include <QTextCharFormat>
#include <QTextDocument>
#include <memory>

namespace richtext {
class RtfStreamWriter;
}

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
    ~RtfWriter() override;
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

    // The RTF building steps; the text grows at the end of the document being written.
    void ResetRTFFont();
    void RecAddRTFHeader(const QString &label, const QString &value);
    void RecAddRTFProperties(
        const QString &text, bool bold, bool underline, qreal size, bool newLine);

private:
    void insert(const QString &text);
    void insertRich(const QString &richOrPlain);
    void setFont(const QString &family, qreal size, bool bold, bool underline);
    void writeWeeklyPlan(const ExportMenu &menu);
    void passOnFinishedParagraphs();

    qint32 m_mode = 41;
    clsRecipeExport *m_engine = nullptr;
    // Only the paragraphs since the last recipe are held: finished ones go to the engine as
    // RTF text, and the document starts again with the one still being written.
    std::unique_ptr<QTextDocument> m_out;
    std::unique_ptr<richtext::RtfStreamWriter> m_rtf;
    QString m_plain; // the plain text for the clipboard (only when the output is no file)
    QTextCharFormat m_format;
    qint32 m_recipeStart = -1;
};

} // namespace exporting
