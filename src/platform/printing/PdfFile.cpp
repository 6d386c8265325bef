#include "platform/printing/PdfFile.h"

#include <QPdfWriter>

namespace printing {

PdfFile::PdfFile(
    const QString &target, const QPageLayout &layout, int resolution, const QString &title)
    : file_(target)
{
    // Never straight into the target: a folder without room for a second file fails here.
    file_.setDirectWriteFallback(false);
    if (!file_.open(QIODevice::WriteOnly)) {
        error_ = file_.errorString();
        return;
    }
    writer_ = std::make_unique<QPdfWriter>(&file_);
    writer_->setResolution(resolution);
    writer_->setCreator(QStringLiteral("Tellaron"));
    if (!title.isEmpty())
        writer_->setTitle(title);
    writer_->setPageLayout(layout);
}

PdfFile::~PdfFile()
{
    Discard();
}

bool PdfFile::Commit()
{
    if (done_ || !writer_)
        return false;
    done_ = true;
    writer_.reset();
    // The last buffered pages are written here; QSaveFile's commit would not notice when they
    // find no room.
    if (!file_.flush() || file_.error() != QFileDevice::NoError) {
        error_ = file_.errorString();
        file_.cancelWriting();
        return false;
    }
    if (file_.commit())
        return true;
    error_ = file_.errorString();
    return false;
}

void PdfFile::Discard()
{
    if (done_)
        return;
    done_ = true;
    writer_.reset();
    if (file_.isOpen())
        file_.cancelWriting();
    // Without a commit the temporary file is removed when file_ goes.
}

} // namespace printing
