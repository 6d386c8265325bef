#include "common/ui/RichTextHelpers.h"
#include "common/AppContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

namespace {

const char *const kTagProperty = "tag";

QString toBoxText(QString text)
{
    // The box keeps paragraphs, not line-end characters; a lone CR is a line end too.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void resetBox(QTextEdit *box)
{
    box->clear();
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    box->setPalette(palette);
    QTextCharFormat f;
    f.setFontFamilies(QStringList {QStringLiteral("Arial")});
    f.setFontPointSize(9.75);
    f.setForeground(QApplication::palette().color(QPalette::ButtonText));
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    QTextCursor c(box->document());
    c.setBlockFormat(QTextBlockFormat());
    c.setCharFormat(f);
    c.setBlockCharFormat(f);
    box->setTextCursor(c);
    box->setCurrentCharFormat(f);
}

bool hasStyle(const QTextCharFormat &f, qint16 key)
{
    switch (key) {
    case 2:
    case 6:
        return f.fontWeight() >= QFont::DemiBold;
    case 11:
        return f.fontItalic();
    default:
        return f.fontUnderline();
    }
}

} // namespace

void LoadTextFromRecordset(dao::Recordset *rs, const QString &fieldName, QTextEdit *box,
    bool joinRows, const QString &givenText)
{
    const QString text = GatherRecordsetText(rs, fieldName, joinRows, givenText);
    resetBox(box);
    if (IsRTF(text)) {
        richtext::ReadRtf(text, box->document());
        box->setProperty(kTagProperty, QStringLiteral("True"));
        box->moveCursor(QTextCursor::Start);
        return;
    }
    box->textCursor().insertText(toBoxText(text), box->currentCharFormat());
    box->setProperty(kTagProperty, QStringLiteral("False"));

    // Lines beginning with ":" are set in a fixed-width font. Repainting is held back while
    // they are formatted (hiding the box would take the focus away from it).
    const bool updates = box->updatesEnabled();
    box->setUpdatesEnabled(false);
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(u':'))
            continue;
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontFamilies(QStringList {QStringLiteral("Courier New")});
        c.mergeCharFormat(f);
    }
    box->setUpdatesEnabled(updates);
    box->moveCursor(QTextCursor::Start);
}

void RTFInsert(QTextEdit *box, const QString &text, qint32 indent, bool bold, bool underline)
{
    QTextCursor c(box->document());
    c.movePosition(QTextCursor::End);
    if (IsRTF(text)) {
        QTextDocument added;
        richtext::ReadRtf(text, &added);
        // Pictures travel as document resources; their names are unique in the program.
        for (QTextBlock b = added.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    const QString name = it.fragment().charFormat().toImageFormat().name();
                    box->document()->addResource(QTextDocument::ImageResource, QUrl(name),
                        added.resource(QTextDocument::ImageResource, QUrl(name)));
                }
        if (!box->document()->isEmpty())
            c.insertBlock();
        c.insertFragment(QTextDocumentFragment(&added));
        return;
    }
    if (indent > 0) {
        QTextBlockFormat bf;
        bf.setLeftMargin(indent / 15.0);
        c.mergeBlockFormat(bf);
    }
    QTextCharFormat f = c.charFormat();
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontUnderline(underline);
    c.insertText(toBoxText(text), f);
}

void RTFToggleStyle(QTextEdit *box, qint16 keyCode)
{
    if (keyCode != 2 && keyCode != 6 && keyCode != 11 && keyCode != 21)
        return;
    const QTextCursor sel = box->textCursor();
    bool allOn = true;
    if (!sel.hasSelection()) {
        allOn = hasStyle(box->currentCharFormat(), keyCode);
    } else {
        QTextCursor probe(box->document());
        for (int pos = sel.selectionStart() + 1; pos <= sel.selectionEnd() && allOn; ++pos) {
            probe.setPosition(pos);
            allOn = hasStyle(probe.charFormat(), keyCode);
        }
    }
    QTextCharFormat f;
    if (keyCode == 2 || keyCode == 6)
        f.setFontWeight(allOn ? QFont::Normal : QFont::Bold);
    else if (keyCode == 11)
        f.setFontItalic(!allOn);
    else
        f.setFontUnderline(!allOn);
    box->mergeCurrentCharFormat(f);
}

qint16 StyleKeyCode(const QKeyEvent *key)
{
    if ((key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier)) != Qt::ControlModifier)
        return 0;
    switch (key->key()) {
    case Qt::Key_B:
        return 2;
    case Qt::Key_F:
        return 6;
    case Qt::Key_K:
        return 11;
    case Qt::Key_U:
        return 21;
    default:
        return 0;
    }
}

void RTFChooseFont(QTextEdit *box)
{
    const auto font = interaction::AskFont(box->currentCharFormat().font());
    if (!font)
        return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList {font->family()});
    if (font->pointSizeF() > 0)
        f.setFontPointSize(font->pointSizeF());
    f.setFontWeight(font->bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font->italic());
    f.setFontStrikeOut(font->strikeOut());
    f.setFontUnderline(font->underline());
    box->mergeCurrentCharFormat(f);
}

void RTFChooseColor(QTextEdit *box)
{
    const auto color = interaction::AskColor(box->currentCharFormat().foreground().color());
    if (color && color->isValid())
        box->setTextColor(*color);
}

void InsertFloskel(qint16 n)
{
    InsertFloskelInto(QApplication::focusWidget(), n);
}

void InsertFloskelInto(QWidget *target, qint16 n)
{
    if (n < 0 || n > 9)
        return;
    const QString snippet = appContext().FloskelText[std::size_t(n)];
    if (snippet.isEmpty())
        return;
    if (auto *line = qobject_cast<QLineEdit *>(target)) {
        if (line->isReadOnly())
            return;
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        line->setCursorPosition(start);
        line->insert(snippet);
    } else if (auto *edit = qobject_cast<QTextEdit *>(target)) {
        if (edit->isReadOnly())
            return;
        QTextCursor c = edit->textCursor();
        c.setPosition(c.selectionStart());
        c.insertText(toBoxText(snippet));
        edit->setTextCursor(c);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(target)) {
        if (plain->isReadOnly())
            return;
        QTextCursor c = plain->textCursor();
        c.setPosition(c.selectionStart());
        c.insertText(toBoxText(snippet));
        plain->setTextCursor(c);
    }
}
