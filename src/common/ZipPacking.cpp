#include "common/ZipPacking.h"

#include "common/ArchiveInUse.h"
#include "common/ContentFiles.h"

#include "common/AppContext.h"
#include "common/Status.h"
#include "platform/interaction/Interaction.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

ZipArchiveFactory &factory()
{
    static ZipArchiveFactory f;
    return f;
}

bool isZipArchive(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == QByteArrayLiteral("PK\x03\x04") || head == QByteArrayLiteral("PK\x05\x06");
}

class WaitCursor {
public:
    WaitCursor()
    {
        m_active = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        interaction::DoEvents();
    }
    ~WaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_active = false;
};

void zipError(qint32 code, const QString &text)
{
    interaction::MsgBox(
        QStringLiteral("Fehler beim Packen oder Entpacken (ZIP-Fehler %1):\n").arg(code) + text,
        interaction::vbCritical);
}

// The file in folder whose name equals name in any case; an archive made on another system
// may spell "INIT.CSV" as "init.csv". It is renamed to the expected spelling.
bool existsAnyCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return true;
    const QStringList hits = dir.entryList({name}, QDir::Files);
    for (const QString &hit : hits)
        if (hit.compare(name, Qt::CaseInsensitive) == 0)
            return QFile::rename(dir.filePath(hit), dir.filePath(name));
    return false;
}

} // namespace

void SetZipArchiveFactory(ZipArchiveFactory f)
{
    factory() = std::move(f);
}

QString ZipArchiveNameFor(const QString &file)
{
    const QFileInfo fi(file);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = file.left(file.size() - name.size());
    return folder + base + QStringLiteral(".zip");
}

QString ZipFiles(const QString &file, qint32 addOption)
{
    WaitCursor wait;
    const QString archive = ZipArchiveNameFor(file);
    // The archive replaces only an older archive, never the file itself or another file
    // that happens to carry the name.
    // (QFileInfo's own comparison calls any two missing files equal.)
    if (QFileInfo(archive).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) {
        zipError(-1,
            QStringLiteral("%1 ist bereits ein ZIP-Archiv.").arg(QDir::toNativeSeparators(file)));
        return {};
    }
    if (QFileInfo::exists(archive) && !isZipArchive(archive)) {
        zipError(-1,
            QStringLiteral("%1 ist kein ZIP-Archiv und wird nicht ersetzt.")
                .arg(QDir::toNativeSeparators(archive)));
        return {};
    }
    const QString nativeFile = QDir::toNativeSeparators(file);
    const QString nativeArchive = QDir::toNativeSeparators(archive);
    if (!factory()) {
        zipError(-1,
            QStringLiteral("%1: Keine ZIP-Unterstützung geladen, das Archiv %2 wurde nicht "
                           "erstellt.")
                .arg(nativeFile, nativeArchive));
        return {};
    }
    std::unique_ptr<ZipArchiveAccess> zip = factory()();
    if (!zip->NewZIPFile(archive)) {
        zipError(-1,
            QStringLiteral("%1: Das Archiv kann in diesem Ordner nicht angelegt werden.")
                .arg(nativeArchive));
        return {};
    }
    if (!zip->AddFile(file)) {
        zipError(-1,
            QStringLiteral("%1: Die Datei ist nicht vorhanden und wurde nicht gepackt.")
                .arg(nativeFile));
        return {};
    }
    const qint32 code = zip->Add(addOption != 0);
    if (code != 0) {
        const QString text = zip->LastResult();
        zipError(code,
            text.isEmpty() ? QStringLiteral("%1: Das Archiv %2 wurde nicht geschrieben.")
                                 .arg(nativeFile, nativeArchive)
                           : text);
    }
    return {};
}

bool PrepareInitFiles(bool &templateOnly)
{
    return PrepareInitFiles(templateOnly, QCoreApplication::applicationDirPath());
}

bool PrepareInitFiles(bool &templateOnly, const QString &programFolder)
{
    const QString tempFolder = appContext().TempFolder;
    QStringList missing;
    const QDir temp(tempFolder);
    const QString initZip = ContentFilePath(programFolder, QLatin1String(kInitArchive));
    if (!QFileInfo::exists(initZip) || !factory()) {
        missing << QLatin1String(kInitArchive);
    } else {
        ShowStatus(100, 0, QStringLiteral("Bereitstellen der temporären INIT-Dateien"));
        // Copies left from an earlier run must not be taken for files the archive lacks.
        for (const char *name : {kInitTemplate, kInitCsv, kInitAlx})
            QFile::remove(temp.filePath(QLatin1String(name)));
        // Marked as in use, so no ZIP manager changes it meanwhile; a change under way ends
        // first (reading goes on after the wait all the same: a change replaces the file whole).
        ArchiveInUse inUse(initZip);
        inUse.hold(10000);
        std::unique_ptr<ZipArchiveAccess> zip = factory()();
        zip->LoadZIPFile(initZip);
        zip->ZipSelectName(QLatin1String(kInitTemplate));
        if (!templateOnly) {
            zip->ZipSelectName(QLatin1String(kInitCsv));
            if (zip->ZIPSelectCount() < 2)
                zip->ZipSelectName(QLatin1String(kInitAlx));
        }
        // With nothing selected the archive would be unpacked whole.
        const qint32 code = zip->ZIPSelectCount() > 0 ? zip->Expand(tempFolder, false) : 0;
        ShowStatus(-1, -1, QString());
        if (code != 0) {
            // Unpacked files that could not be written are not missing from the archive: the
            // temporary folder is full or locked, and that is what the user is told.
            interaction::MsgBox(
                QStringLiteral("Die Datenbank-Initialisierung kann nicht durchgeführt werden: "
                               "Die Dateien aus %1 konnten nicht in den temporären Ordner „%2“ "
                               "entpackt werden.\n")
                        .arg(QLatin1String(kInitArchive), QDir::toNativeSeparators(tempFolder))
                    + zip->LastResult(),
                interaction::vbCritical);
            return true;
        }
        if (!templateOnly && !existsAnyCase(tempFolder, QLatin1String(kInitCsv))
            && !existsAnyCase(tempFolder, QLatin1String(kInitAlx)))
            missing << QDir::toNativeSeparators(temp.filePath(QLatin1String(kInitCsv)));
        if (!existsAnyCase(tempFolder, QLatin1String(kInitTemplate)))
            missing << QDir::toNativeSeparators(temp.filePath(QLatin1String(kInitTemplate)));
    }
    if (missing.isEmpty())
        return false;
    interaction::MsgBox(
        QStringLiteral("Die Datenbank-Initialisierung kann nicht durchgeführt werden, "
                       "da die folgenden Dateien fehlen:\n")
            + missing.join(QStringLiteral(" und ")),
        interaction::vbCritical);
    return true;
}
