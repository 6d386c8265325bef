// The umlaut exclusion list: the words in which digraphs stay digraphs when text is turned
// back into umlauts. In memory it is one upper-case comma list; on disk a text file beside the
// settings file, one word a line; a default list ships beside the program.
#pragma once

#include <QString>
#include <QStringList>

namespace options {

// The pieces of a list text: split at commas and line ends, trimmed, cut at a remaining line
// break, empty pieces dropped. Letter case and duplicates stay.
QStringList SplitUmlautWords(QString text);
// The words sorted by their character codes (upper case before lower case, umlauts last).
QStringList SortedUmlautWords(const QString &text);

// The list file: the settings file's path with "UML" for its last three characters.
QString UmlautListPath();
// The text of a list file: UTF-8, or Windows-1252 when it is no valid UTF-8.
QString ReadUmlautListText(const QString &path);

// The editor's text: its words sorted, one a line, for the full-text editor.
QString UmlautEditorText();
// Saves the edited text: the sorted words go to the list file (UTF-8, CR LF, written beside
// and renamed) and, once it is written, upper-cased into the in-memory list. False with the
// reason when the file cannot be written; the in-memory list then stays as it was.
bool SaveUmlautList(const QString &editedText, QString *error = nullptr);

struct UmlautListLoad {
    bool defaultCopied = false; // the default list became the user's list
    bool newerDefaultKept = false; // a newer default was not applied: the user edited the list
    QString defaultPath;
};
// Start-up: brings the default list beside the settings file when the user has none, or when
// the default is newer and the user never edited the copy (the checksum of the copied default
// is kept in the settings); then reads the list file into the in-memory list. A newer default
// the user's edits keep out is reported once (newerDefaultKept).
UmlautListLoad LoadUmlautList(const QString &defaultPath);

} // namespace options
