// The editor's text box: pasting takes the clipboard's plain text, or else its picture, which
// becomes a picture of the text (written to RTF with the rest).
#pragma once

#include <QTextEdit>

class QImage;
class QTextDocument;

namespace editor::ui {

// Inserts the picture at the caret (in place of the selection) as a picture of the text.
void InsertPicture(QTextEdit *box, const QImage &image);
// Copies the pictures of one document into another's resources, so a fragment of the first
// shows its pictures in the second.
void CopyPictureResources(const QTextDocument &from, QTextDocument *to);

} // namespace editor::ui

class EditorTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit EditorTextBox(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
