// A PDF file written safely: the pages go to a temporary file beside the target, which takes
// the target's place only when the printout is complete. A cancelled or failed printout, or a
// disk that fills up while it is written, leaves an older file of that name as it was.
#pragma once

#include <QPageLayout>
#include <QSaveFile>
#include <QString>
#include <memory>

class QPdfWriter;

namespace printing {

class PdfFile {
public:
    // Creates the temporary file beside target; the writer's pages get the layout and the
    // resolution (dots per inch).
    PdfFile(const QString &target, const QPageLayout &layout, int resolution,
        const QString &title = QString());
    ~PdfFile(); // drops the temporary file unless committed
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    // The writer to paint on; null when the temporary file could not be created.
    QPdfWriter *Writer() { return writer_.get(); }
    QString Target() const { return file_.fileName(); }

    // Puts the finished file in the target's place (the painting must have ended). False when
    // some of it could not be written: the target is unchanged then.
    bool Commit();
    // Drops what was written; the target is unchanged.
    void Discard();

    // The system's words for the last failure (empty when there was none).
    QString ErrorString() const { return error_; }

private:
    QSaveFile file_;
    std::unique_ptr<QPdfWriter> writer_;
    QString error_;
    bool done_ = false;
};

} // namespace printing
