// Handing the editor's text to the desktop's word processor: the text goes out as an RTF file,
// the word processor edits it, and the text comes back when the user confirms in Tellaron.
// While it is out, the file is read back whenever it was saved (checked every 30 seconds).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FrmEditor;

namespace editor::ui {

struct WordProcessorHooks {
    // The program and its arguments that open the file; empty when there is none. By default
    // the first of LibreOffice Writer, AbiWord and the desktop's handler of RTF files.
    std::function<QStringList(const QString &file)> command;
    // Starts the command without waiting; false with a message when it does not start.
    std::function<bool(const QStringList &command, QString *error)> start;
};
WordProcessorHooks &wordProcessorHooks();

// Whether a word processor can be started.
bool WordProcessorAvailable();

// Hands the text to the word processor under the title. Returns true when the user took the
// edited text back (the editor then saves and closes as "Speichern und zurück"); false when the
// hand-off failed (after the message) or the user went back without it. The editor is usable
// again afterwards in every case.
bool OpenInWordProcessor(FrmEditor &editor, const QString &title);

} // namespace editor::ui

using editor::ui::OpenInWordProcessor;
using editor::ui::WordProcessorAvailable;
