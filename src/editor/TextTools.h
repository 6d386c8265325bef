// Text conversions of the full-text editor and of the reformatting tool that work on plain
// text: joining hard-wrapped lines, "ß" to "ss", and the umlaut conversions chosen for a run.
#pragma once

#include <QString>
#include <functional>

class QTextDocument;

namespace editor {

// What a conversion of a document's text did.
struct DocumentConversion {
    bool changed = false;
    // Runs of text whose formatting could not be kept: the routine joined or split its pieces
    // differently than piece by piece, so the run took the format of its first character.
    int flattenedRuns = 0;
};

// Converts the characters from start to end (end -1: the end of the text) through the routine,
// run by run between paragraph ends and pictures, so formatting, paragraphs and pictures stay.
// A run is converted piece by piece (one piece per format) when that gives the same text as
// converting the run at once; otherwise the run is replaced as a whole.
DocumentConversion ConvertDocumentText(
    QTextDocument *doc, int start, int end, const std::function<QString(const QString &)> &routine);

// Joins the paragraphs of the range that are hard-wrapped lines: two neighbouring non-empty
// paragraphs become one, joined by a blank; empty paragraphs (paragraph breaks) stay. The
// formatting of the characters stays. Returns the number of joins.
int DissolveHardParagraphBreaks(QTextDocument *doc, int start, int end);

// Joins hard-wrapped lines: a single line break becomes one blank; a run of two or more
// breaks (a paragraph break, empty lines) stays as it is. The line end is the text's own:
// CR LF when it holds one, else CR, else LF.
QString DissolveHardLineBreaks(const QString &text);

// Every "ß" becomes "ss".
QString ReplaceSharpS(const QString &text);

enum class UmlautMode { Regenerate = 0, Remove = 1 };

// The options of a reformatting run.
struct ReformatOptions {
    bool reformat = true; // join hard-wrapped lines of preparation texts
    bool umlauts = false; // umlaut and code-page conversions at all
    UmlautMode mode = UmlautMode::Regenerate;
    bool titles = false;
    bool ingredients = false;
    bool matchFood = false; // find the food key of a changed ingredient without one
    bool sharpS = false; // "ß" to "ss"
    bool dosToAnsi = false; // repair OEM text
};

// One text through the chosen conversions, in order: line joining (when joinLines and the
// option is on), OEM repair, umlauts one way or the other, "ß" to "ss". Removing umlauts keeps
// the text in the ANSI view: the export code-page step is not applied here.
QString ReformatText(const QString &text, const ReformatOptions &options, bool joinLines);

// The umlaut conversions applied to every piece of an RTF text, so its formatting, pictures
// and structure stay; the paragraphs are already explicit there, so lines are not joined.
// Returns the text unchanged when no character changed.
QString ReformatRtfText(const QString &rtf, const ReformatOptions &options);

} // namespace editor
