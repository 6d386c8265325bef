#include "editor/ui/EditorTextBox.h"

#include "platform/richtext/Rtf.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>
#include <QUuid>

namespace editor::ui {

void InsertPicture(QTextEdit *box, const QImage &image)
{
    if (image.isNull())
        return;
    // Resource names must be unique in the program: pictures travel between documents.
    const QString name
        = QStringLiteral("editorpict:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    box->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    f.setProperty(richtext::kPictureDataProperty, png);
    f.setProperty(richtext::kPictureTypeProperty, QStringLiteral("png"));
    QTextCursor c = box->textCursor();
    c.insertImage(f);
    box->setTextCursor(c);
}

void CopyPictureResources(const QTextDocument &from, QTextDocument *to)
{
    for (QTextBlock b = from.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QUrl name(it.fragment().charFormat().toImageFormat().name());
                to->addResource(QTextDocument::ImageResource, name,
                    from.resource(QTextDocument::ImageResource, name));
            }
}

} // namespace editor::ui

EditorTextBox::EditorTextBox(QWidget *parent)
    : QTextEdit(parent)
{
}

bool EditorTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml() || source->hasImage();
}

void EditorTextBox::insertFromMimeData(const QMimeData *source)
{
    // Text comes in as plain text; a picture only when the clipboard holds no text.
    if (source->hasText() || source->hasHtml()) {
        QString text = source->hasText() ? source->text() : QString();
        if (text.isEmpty() && source->hasHtml()) {
            QTextDocument html;
            html.setHtml(source->html());
            text = html.toPlainText();
        }
        textCursor().insertText(text);
        ensureCursorVisible();
        return;
    }
    if (source->hasImage()) {
        editor::ui::InsertPicture(this, qvariant_cast<QImage>(source->imageData()));
        ensureCursorVisible();
    }
}
