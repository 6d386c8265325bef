#include "common/ui/PdfFileChoice.h"

#include "platform/interaction/Interaction.h"
#include "platform/interaction/SaveProposal.h"

namespace common::ui {

QString AskPdfFile(const QString &name, const QString &fallback, const QString &title)
{
    // A fresh home has no documents folder yet: the name is then offered in the home folder.
    const QString offered = interaction::ProposedPath(
        interaction::FileNameFromTitle(name, fallback) + QStringLiteral(".pdf"));
    const auto file
        = interaction::AskSaveFile(title, offered, QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!file || file->isEmpty())
        return QString();
    QString path = *file;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

} // namespace common::ui
