#include "common/ui/PdfFileChoice.h"

#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace common::ui {

QString AskPdfFile(const QString &name, const QString &fallback, const QString &title)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString offeredName = QString(name).replace(unsafe, QStringLiteral("_")).trimmed();
    if (offeredName.isEmpty())
        offeredName = fallback;
    // A fresh home has no documents folder yet; the dialog would open in the program's
    // working folder then.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString offered = QDir(folder).filePath(offeredName + QStringLiteral(".pdf"));
    const auto file = interaction::AskSaveFile(
        title, QDir::toNativeSeparators(offered), QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!file || file->isEmpty())
        return QString();
    QString path = *file;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

} // namespace common::ui
