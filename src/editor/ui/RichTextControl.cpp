/*
 * Maps paragraph, tab, bullet and picture properties in twips onto the formats of a QTextEdit's
 * document. Getters for paragraph measures read the block at the start of the selection; setters
 * go through changeBlocks, which edits a copy of each touched block's format and writes it back.
 * Nothing is cached here, so the document stays the only state. Bullet spacing and wrap width
 * apply to the whole box rather than to the selection. Two free functions turn twips into
 * centimetre text and back.
 */
#include "editor/ui/RichTextControl.h"

#include "platform/richtext/Rtf.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QUrl>
#include <cmath>

namespace editor::ui {

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr double kTwipsPerCentimetre = 567.0;

qint32 toTwips(double px)
{
    return qint32(std::lround(px * kTwipsPerPixel));
}

// Keeps the fraction, so a margin survives the way back: 100 twips become 6.67 px and read as 100
// again.
double toPx(qint32 twips)
{
    return twips / kTwipsPerPixel;
}

// The paragraphs the selection touches (the caret's paragraph without a selection).
QList<QTextBlock> selectedBlocks(const QTextEdit *box)
{
    const QTextCursor c = box->textCursor();
    QTextBlock b = box->document()->findBlock(c.selectionStart());
    const QTextBlock last = box->document()->findBlock(c.selectionEnd());
    QList<QTextBlock> blocks;
    // A selection that ends right at the start of a paragraph still includes that paragraph.
    for (; b.isValid(); b = b.next()) {
        blocks.append(b);
        if (b == last)
            break;
    }
    return blocks;
}

// Works on its own cursor, so the user's caret and selection stay put, and the edit block makes
// the whole change one undo step. Because setBlockFormat replaces the full format, each change
// starts from the block's present one; otherwise its other properties would be lost.
template<typename Change> void changeBlocks(QTextEdit *box, Change change)
{
    QTextCursor c(box->document());
    c.beginEditBlock();
    for (const QTextBlock &b : selectedBlocks(box)) {
        QTextBlockFormat bf = b.blockFormat();
        change(bf);
        c.setPosition(b.position());
        c.setBlockFormat(bf);
    }
    c.endEditBlock();
}

QTextBlockFormat firstFormat(const QTextEdit *box)
{
    return box->document()->findBlock(box->textCursor().selectionStart()).blockFormat();
}

} // namespace

qint32 RichTextControl::SelIndent() const
{
    const QTextBlockFormat bf = firstFormat(m_box);
    return toTwips(bf.leftMargin() + bf.textIndent());
}

// Moves the whole paragraph and keeps its hanging indent. With a text indent of -24 px, 720 twips
// (48 px) give a left margin of 72 px: the first line starts at 48, the others at 72.
void RichTextControl::setSelIndent(qint32 twips)
{
    changeBlocks(
        m_box, [&](QTextBlockFormat &bf) { bf.setLeftMargin(toPx(twips) - bf.textIndent()); });
}

qint32 RichTextControl::SelHangingIndent() const
{
    return toTwips(-firstFormat(m_box).textIndent());
}

void RichTextControl::setSelHangingIndent(qint32 twips)
{
    changeBlocks(m_box, [&](QTextBlockFormat &bf) {
        // Must be read before the text indent changes, since it holds the first line in place. For
        // a first line at 48 px, 360 twips set the text indent to -24 and the left margin to 72,
        // and 72 - 24 is 48 again.
        const double first = bf.leftMargin() + bf.textIndent();
        bf.setTextIndent(-toPx(twips));
        bf.setLeftMargin(first + toPx(twips));
    });
}

qint32 RichTextControl::SelRightIndent() const
{
    return toTwips(firstFormat(m_box).rightMargin());
}

void RichTextControl::setSelRightIndent(qint32 twips)
{
    changeBlocks(m_box, [&](QTextBlockFormat &bf) { bf.setRightMargin(toPx(twips)); });
}

BulletState RichTextControl::SelBullet() const
{
    int on = 0, off = 0;
    for (const QTextBlock &b : selectedBlocks(m_box))
        (b.textList() ? on : off)++;
    return off == 0 ? BulletState::On : on == 0 ? BulletState::Off : BulletState::Mixed;
}

void RichTextControl::setSelBullet(bool on)
{
    QTextCursor c = m_box->textCursor();
    c.beginEditBlock();
    if (on) {
        if (SelBullet() != BulletState::On) {
            // In a mixed selection the blocks leave their old lists first, so that all of them end
            // up together in the one new list.
            for (const QTextBlock &b : selectedBlocks(m_box))
                if (QTextList *list = b.textList())
                    list->remove(b);
            c.createList(QTextListFormat::ListDisc);
        }
    } else {
        for (const QTextBlock &b : selectedBlocks(m_box)) {
            if (QTextList *list = b.textList()) {
                list->remove(b);
                QTextCursor bc(b);
                // Read only after the removal: a format fetched earlier would still carry the list
                // membership and put the block back. Removing also leaves the list's indent on the
                // block, hence the reset to 0.
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
        }
    }
    c.endEditBlock();
}

qint32 RichTextControl::BulletIndent() const
{
    return toTwips(m_box->document()->indentWidth());
}

void RichTextControl::setBulletIndent(qint32 twips)
{
    m_box->document()->setIndentWidth(std::max(0.0, toPx(twips)));
}

qint32 RichTextControl::RightMargin() const
{
    switch (m_box->lineWrapMode()) {
    case QTextEdit::NoWrap:
        return kNoRightMargin;
    case QTextEdit::FixedPixelWidth:
        return toTwips(m_box->lineWrapColumnOrWidth());
    default:
        // When the text wraps at the widget, the value follows the current width of the viewport.
        return toTwips(m_box->viewport()->width());
    }
}

void RichTextControl::setRightMargin(qint32 twips)
{
    if (twips >= kNoRightMargin || twips < 0) {
        m_box->setLineWrapMode(QTextEdit::NoWrap);
        return;
    }
    m_box->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Wrap widths are whole pixels, so values may read back changed: 100 twips become 7 px, which
    // is 105 twips. Tiny widths are raised to 1 px.
    m_box->setLineWrapColumnOrWidth(std::max(1, int(std::lround(toPx(twips)))));
}

qint32 RichTextControl::SelTabCount() const
{
    return qint32(firstFormat(m_box).tabPositions().size());
}

// Each paragraph is cut or extended from its own last stop. Without any stops, a count of 2 gives
// stops at 720 and 1440 twips.
void RichTextControl::setSelTabCount(qint32 count)
{
    count = std::clamp(count, 0, kMaxTabStops);
    changeBlocks(m_box, [&](QTextBlockFormat &bf) {
        QList<QTextOption::Tab> tabs = bf.tabPositions();
        while (tabs.size() > count)
            tabs.removeLast();
        while (tabs.size() < count) {
            const double last = tabs.isEmpty() ? 0.0 : tabs.last().position;
            tabs.append(QTextOption::Tab(last + toPx(720), QTextOption::LeftTab));
        }
        bf.setTabPositions(tabs);
    });
}

qint32 RichTextControl::SelTabs(qint32 index) const
{
    const QList<QTextOption::Tab> tabs = firstFormat(m_box).tabPositions();
    if (index < 0 || index >= tabs.size())
        return -1;
    return toTwips(tabs[index].position);
}

bool RichTextControl::setSelTabs(qint32 index, qint32 twips)
{
    if (index < 0 || index >= SelTabCount() || twips < 0)
        return false;
    changeBlocks(m_box, [&](QTextBlockFormat &bf) {
        QList<QTextOption::Tab> tabs = bf.tabPositions();
        // The index was checked against the first paragraph only; paragraphs with fewer stops stay
        // unchanged.
        if (index < tabs.size()) {
            tabs[index].position = toPx(twips);
            bf.setTabPositions(tabs);
        }
    });
    return true;
}

// Qt separates paragraphs here with U+2029 instead of a newline.
QString RichTextControl::SelText() const
{
    return m_box->textCursor().selectedText();
}

QList<RichTextControl::Picture> RichTextControl::Pictures() const
{
    QList<Picture> pictures;
    const QTextDocument *doc = m_box->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            const QTextImageFormat f = frag.charFormat().toImageFormat();
            Picture p;
            p.name = f.name();
            p.kind = f.property(richtext::kPictureTypeProperty).toString();
            p.image = doc->resource(QTextDocument::ImageResource, QUrl(p.name)).value<QImage>();
            // Neighbouring pictures with equal formats share one fragment, one character each, so
            // every character gets its own entry and position.
            for (int k = 0; k < frag.length(); ++k) {
                p.position = frag.position() + k;
                pictures.append(p);
            }
        }
    }
    return pictures;
}

bool RichTextControl::RemovePicture(int position)
{
    QTextCursor c(m_box->document());
    // The last character counted is the closing paragraph separator, which can't be a picture.
    if (position < 0 || position >= m_box->document()->characterCount() - 1)
        return false;
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    // With the cursor at position + 1, charFormat describes the character before it, the one to be
    // removed. After a removal all later positions drop by one, so positions taken from Pictures()
    // before it no longer fit behind that point.
    if (!c.charFormat().isImageFormat())
        return false;
    c.removeSelectedText();
    return true;
}

QString TwipsToCentimetreText(qint32 twips)
{
    // No thousands separator: "1746,03 cm" must read back as the same number.
    QLocale german(QLocale::German);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german.toString(twips / kTwipsPerCentimetre, 'f', 2) + QStringLiteral(" cm");
}

qint32 CentimetreTextToTwips(const QString &text, bool *ok)
{
    QString number;
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        number += t[i++];
    bool separator = false;
    bool digits = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch.isDigit() && ch.unicode() < 128) {
            number += ch;
            digits = true;
        } else if ((ch == u',' || ch == u'.') && !separator) {
            number += u'.';
            separator = true;
        } else {
            break;
        }
    }
    // A result of 0 can also mean "0 cm"; ok tells the two apart.
    if (ok)
        *ok = digits;
    if (!digits)
        return 0;
    return qint32(std::lround(number.toDouble() * kTwipsPerCentimetre));
}

} // namespace editor::ui
