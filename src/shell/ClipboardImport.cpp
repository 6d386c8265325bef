/*
 * Takes recipe text from recognition to a file on disk. RecognizeRecipeText names the format,
 * PrepareRecipeText uses that format to decide whether the umlaut options apply,
 * CorrectedRecipeText reads edited text back out of a document, and WriteRecipeTextFile saves the
 * result. The functions share no state; the caller passes text and format from one to the next.
 */
#include "shell/ClipboardImport.h"

#include "common/FileErrors.h"
#include "common/Umlauts.h"

#include <QSaveFile>
#include <QTextDocument>

namespace shell {

RecipeTextFormat RecognizeRecipeText(const QString &text)
{
    if (text.contains(QStringLiteral("-----"))
        && text.contains(QStringLiteral("MEAL-MASTER"), Qt::CaseInsensitive))
        return RecipeTextFormat::MealMaster;
    // A REZKONV head: "=====" from the start of a line and the word REZKONV in it. Read by the
    // same text readers as Meal-Master.
    for (qsizetype at = text.indexOf(QLatin1String("=====")); at >= 0;
         at = text.indexOf(QLatin1String("====="), at + 5)) {
        // A longer rule is hit more than once: for ten "=" at a line start, the hit at offset 5
        // follows another "=" and is skipped, while the one at offset 0 has already been tested.
        if (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r')
            continue;
        // The last line may have no line feed; the length -1 then takes everything up to the end
        // of the text.
        const qsizetype end = text.indexOf(u'\n', at);
        if (QStringView(text)
                .mid(at, end < 0 ? -1 : end - at)
                .contains(QLatin1String("REZKONV"), Qt::CaseInsensitive))
            return RecipeTextFormat::MealMaster;
    }
    if (text.contains(QStringLiteral("<?xml-stylesheet href=\"cookml.xsl\""), Qt::CaseInsensitive))
        return RecipeTextFormat::CookML;
    return RecipeTextFormat::Unknown;
}

QString PrepareRecipeText(
    const QString &text, RecipeTextFormat format, quint8 noUmlaute, quint8 umlaute)
{
    if (format == RecipeTextFormat::CookML)
        return text;
    QString result = text;
    if (noUmlaute != 0)
        result = UmlautsToDigraphs(result, 1, false);
    // Runs on the result of the step above, so with both options set the digraphs just made can
    // become umlauts again. A value of 15 passes 0 as the last argument, 16 passes 1.
    if (umlaute != 0)
        result = DigraphsToUmlauts(result, 1, umlaute > 15 ? 1 : 0);
    return result;
}

QString CorrectedRecipeText(const QTextDocument &document)
{
    // toPlainText() would turn every no-break space into a blank; other copies (a web page's
    // "&nbsp;" runs) are blanks to the reader, so only the marks keep theirs.
    QString text = document.toRawText();
    const auto lineEnd
        = [&text](qsizetype i) { return i == text.size() || text[i] == u'\n' || text[i] == u'\r'; };
    // QTextDocument's raw text holds its own separators and frame marks instead of line feeds.
    // They are replaced first because the start-of-line test below looks for '\n' only.
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0
            || u == 0xFDD1)
            c = u'\n';
    }
    // Works left to right on the already changed text. In a run of two at a line start, the first
    // is followed by another no-break space and the second by then follows a blank, so both become
    // blanks; in a run at a line end only the last one stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QChar::Nbsp)
            continue;
        const bool atStart = i == 0 || text[i - 1] == u'\n';
        const bool atEnd = lineEnd(i + 1);
        const bool textMark
            = atStart && !atEnd && text[i + 1] != u' ' && text[i + 1] != QChar::Nbsp;
        if (!atEnd && !textMark)
            text[i] = u' ';
    }
    return text;
}

// The error pointer may be null when the caller needs only the result.
bool WriteRecipeTextFile(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (QString cause; !SaveWhole(file, bytes, cause)) {
        if (error)
            *error
                = QStringLiteral("Die temporäre Datei \"%1\" konnte nicht geschrieben werden: %2")
                      .arg(path, cause);
        return false;
    }
    return true;
}

} // namespace shell
