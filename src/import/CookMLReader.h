// CookML documents: the recipes of the document into import records. Elements the reader
// does not know are skipped and listed once in the file's report, so a run never stops on
// them.
#pragma once

#include "import/RecipeReader.h"

#include <QString>
#include <QStringList>

class XMLParser;

class CookMLReader : public RecipeReader {
public:
    bool StartsHere(const QString &headerLine) const override;
    void Read(ImportSession &session, const RecipeSink &sink) override;

private:
    // Reads the parts of a document (or of a piece of it, headed by the root's start tag and
    // closed with its end tag); firstLine: the input's line the text starts in.
    void parseDocument(
        ImportSession &s, const QString &document, qint32 firstLine, const RecipeSink &sink);
    void ImportCMLPart(ImportSession &s, XMLParser &root, const RecipeSink &sink);
    void ImportCMLRecipePart(ImportSession &s, XMLParser &reader);
    void ImportCMLRecipe(ImportSession &s, XMLParser &reader, const RecipeSink &sink);
    void CMLNodeError(const XMLParser &reader, const QString &expected);

    QStringList m_nodeErrors;
    QString m_document;
    qint32 m_firstLine = 0;
    qint32 m_recipeLine = 0;
    // Line breaks are counted on from the place the last recipe's line was found, so the
    // document is counted once, not from its start for every recipe.
    qsizetype m_countedTo = 0;
    qint32 m_countedLines = 0;
    bool m_stepRead = false; // the recipe's preparation has a step, an empty one too
    bool m_rootRead = false; // the root's attributes were read (the first piece was read)
    bool m_ownWriter = false; // the document names our program as its writer
};
