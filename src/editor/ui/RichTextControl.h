// The named properties of a rich-text box that the paragraph and embedded-objects dialogs use,
// on a QTextEdit. Measures are twips (15 to a pixel of the document). Paragraph properties
// read the first paragraph of the selection and write every paragraph it touches.
#pragma once

#include <QImage>
#include <QString>

class QTextEdit;

namespace editor::ui {

// A right margin this large means the text never wraps.
constexpr qint32 kNoRightMargin = 990000;
// The most tab stops a paragraph takes.
constexpr qint32 kMaxTabStops = 32;

enum class BulletState { Off, On, Mixed };

class RichTextControl {
public:
    explicit RichTextControl(QTextEdit *box)
        : m_box(box)
    {
    }
    QTextEdit *box() const { return m_box; }

    // Position of the first line; the following lines stand SelHangingIndent further right.
    qint32 SelIndent() const;
    void setSelIndent(qint32 twips);
    qint32 SelHangingIndent() const;
    void setSelHangingIndent(qint32 twips);
    qint32 SelRightIndent() const;
    void setSelRightIndent(qint32 twips);
    BulletState SelBullet() const;
    void setSelBullet(bool on);
    // The indent of bullet paragraphs, for the whole text.
    qint32 BulletIndent() const;
    void setBulletIndent(qint32 twips);
    // Width at which lines wrap; kNoRightMargin for no wrapping.
    qint32 RightMargin() const;
    void setRightMargin(qint32 twips);
    qint32 SelTabCount() const;
    // Counts above kMaxTabStops are cut to it; new stops follow the last one at 720 twips.
    void setSelTabCount(qint32 count);
    // -1 when there is no such tab stop.
    qint32 SelTabs(qint32 index) const;
    // False when there is no such tab stop.
    bool setSelTabs(qint32 index, qint32 twips);
    QString SelText() const;

    // The pictures of the text, in text order.
    struct Picture {
        int position = 0; // character position in the document
        QString name; // resource name
        QString kind; // "png", "jpg", "bmp" or empty
        QImage image;
    };
    QList<Picture> Pictures() const;
    // Removes the picture at the character position; false when none stands there.
    bool RemovePicture(int position);

private:
    QTextEdit *m_box;
};

// Twips as centimetres with the German decimal comma: "1,00 cm" (567 twips to the centimetre).
QString TwipsToCentimetreText(qint32 twips);
// The number at the start of the text read as centimetres, in twips; a decimal comma or point
// both count, the unit may follow. ok is false when the text starts with no number.
qint32 CentimetreTextToTwips(const QString &text, bool *ok = nullptr);

} // namespace editor::ui
