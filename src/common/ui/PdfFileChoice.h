// The file a printout goes to when the PDF file printer is the chosen one.
#pragma once

#include <QString>

namespace common::ui {

// Offers "<name>.pdf" (unsafe characters replaced, `fallback` for an empty name) in the
// documents folder under the dialog title; returns the chosen path ending in ".pdf", empty when
// cancelled.
QString AskPdfFile(const QString &name, const QString &fallback = QStringLiteral("Ausdruck"),
    const QString &title = QStringLiteral("Ausdruck als PDF-Datei speichern"));

} // namespace common::ui
