#include "database/RestoreRecovery.h"

#include "common/FileErrors.h"
#include "common/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace database {

namespace {

const char *const kLogSuffixes[] = {"-wal", "-shm"};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool samePath(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Moves a database file with the log files beside it; a missing log file is no failure.
bool moveWithLogs(const QString &from, const QString &to)
{
    if (QFileInfo::exists(from) && !QFile::rename(from, to))
        return false;
    for (const char *suffix : kLogSuffixes) {
        const QString log = from + QLatin1String(suffix);
        if (QFileInfo::exists(log) && !QFile::rename(log, to + QLatin1String(suffix)))
            return false;
    }
    return true;
}

QString sourceName(const RestoreJournal &journal)
{
    return journal.source.isEmpty() ? QStringLiteral("einer Datensicherung")
                                    : QStringLiteral("„%1“").arg(nativePath(journal.source));
}

RestoreRecoveryResult stuck(const QString &folder, const QString &workPath)
{
    return {RestoreRecovery::Stuck,
        QStringLiteral("Eine unterbrochene Wiederherstellung der Datenbank „%1“ konnte nicht "
                       "abgeschlossen werden. Ihre Dateien liegen unverändert im Ordner „%2“; "
                       "bitte nichts davon löschen.")
            .arg(nativePath(workPath), nativePath(folder))};
}

// One restore of this database whose program has ended: the renames are finished, or the
// files are put back; the folder goes when nothing in it is needed any more.
RestoreRecoveryResult recover(
    const QString &folder, const RestoreJournal &journal, const QString &workPath)
{
    const QDir dir(folder);
    const QString bak = workPath + QStringLiteral(".BAK");
    const QString candidate = dir.filePath(journal.candidate);
    const QString previous = dir.filePath(PreviousSafetyCopyName());
    const bool workThere = QFileInfo::exists(workPath);
    const bool candidateThere = !journal.candidate.isEmpty() && QFileInfo::exists(candidate);

    RestoreRecoveryResult result;
    if (workThere) {
        if (candidateThere) {
            // Stopped before the work file was moved: only the older safety copy may have
            // left its place.
            if (QFileInfo::exists(previous) && !QFileInfo::exists(bak)
                && !moveWithLogs(previous, bak))
                return stuck(folder, workPath);
            result = {RestoreRecovery::Undone,
                QStringLiteral("Die Wiederherstellung der Datenbank „%1“ aus %2 wurde beim "
                               "letzten Mal unterbrochen, bevor sie etwas ersetzt hat. Die "
                               "Datenbank ist unverändert; bitte die Wiederherstellung "
                               "wiederholen.")
                    .arg(nativePath(workPath), sourceName(journal))};
        }
        // Otherwise the restore had ended; only its folder was left.
    } else if (candidateThere && QFileInfo::exists(bak)) {
        // Stopped between the renames. The checked copy takes the work file's place, as the
        // user asked; log files of the moved work file follow it first.
        for (const char *suffix : kLogSuffixes) {
            const QString log = workPath + QLatin1String(suffix);
            if (QFileInfo::exists(log) && !QFileInfo::exists(bak + QLatin1String(suffix))
                && !QFile::rename(log, bak + QLatin1String(suffix)))
                return stuck(folder, workPath);
        }
        if (!QFile::rename(candidate, workPath))
            return stuck(folder, workPath);
        result = {RestoreRecovery::Finished,
            QStringLiteral("Die Wiederherstellung der Datenbank „%1“ aus %2 wurde beim letzten "
                           "Mal unterbrochen und ist jetzt abgeschlossen worden. Die vorherige "
                           "Datenbank liegt unter „%3“.")
                .arg(nativePath(workPath), sourceName(journal), nativePath(bak))};
    } else if (QFileInfo::exists(bak)) {
        // The copy is gone: the former database goes back.
        if (!moveWithLogs(bak, workPath)
            || (QFileInfo::exists(previous) && !moveWithLogs(previous, bak)))
            return stuck(folder, workPath);
        result = {RestoreRecovery::Undone,
            QStringLiteral("Die Wiederherstellung der Datenbank „%1“ aus %2 wurde beim letzten "
                           "Mal unterbrochen. Die vorherige Datenbank ist wieder an ihrem "
                           "Platz; bitte die Wiederherstellung wiederholen.")
                .arg(nativePath(workPath), sourceName(journal))};
    } else if (candidateThere) {
        if (!QFile::rename(candidate, workPath))
            return stuck(folder, workPath);
        result = {RestoreRecovery::Finished,
            QStringLiteral("Die Wiederherstellung der Datenbank „%1“ aus %2 wurde beim letzten "
                           "Mal unterbrochen und ist jetzt abgeschlossen worden.")
                .arg(nativePath(workPath), sourceName(journal))};
    } else {
        return stuck(folder, workPath);
    }
    QDir(folder).removeRecursively();
    return result;
}

} // namespace

QString RestoreFolderPrefix()
{
    return QStringLiteral(".RESTORE-");
}

QString RestoreJournalName()
{
    return QStringLiteral("restore.journal");
}

QString PreviousSafetyCopyName()
{
    return QStringLiteral("previous.BAK");
}

bool WriteRestoreJournal(const QString &folder, const RestoreJournal &journal, QString *error)
{
    QSaveFile file(QDir(folder).filePath(RestoreJournalName()));
    const QByteArray text = (QStringLiteral("work=")
        + QFileInfo(journal.workPath).absoluteFilePath() + QStringLiteral("\ncandidate=")
        + journal.candidate + QStringLiteral("\nsource=") + journal.source + u'\n')
                                .toUtf8();
    QString cause;
    if (SaveWhole(file, text, cause))
        return true;
    if (error)
        *error = cause;
    return false;
}

std::optional<RestoreJournal> ReadRestoreJournal(const QString &folder)
{
    QFile file(QDir(folder).filePath(RestoreJournalName()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    RestoreJournal journal;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == u"work")
            journal.workPath = value;
        else if (key == u"candidate")
            journal.candidate = value;
        else if (key == u"source")
            journal.source = value;
    }
    // A candidate name is a plain name inside the folder, nothing that leads elsewhere.
    if (journal.workPath.isEmpty() || journal.candidate.contains(u'/')
        || journal.candidate.contains(u'\\') || journal.candidate.startsWith(u'.'))
        return std::nullopt;
    return journal;
}

RestoreRecoveryResult RecoverInterruptedRestore(const QString &workPath)
{
    if (workPath.isEmpty())
        return {};
    const QDir dir = QFileInfo(workPath).absoluteDir();
    const QString prefix = RestoreFolderPrefix();
    RestoreRecoveryResult result;
    const QStringList names = dir.entryList({prefix + u'*'},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString folder = dir.filePath(name);
        const std::optional<RestoreJournal> journal = ReadRestoreJournal(folder);
        const bool ours = journal && samePath(journal->workPath, workPath);
        // The journal is written under the mark: a journal without a held mark has no owner.
        if (journal ? PrivateFolderMarkHeld(folder) : PrivateFolderInUse(folder)) {
            // A running restore matters to an opening only while the work file is away.
            if (ours && !QFileInfo::exists(workPath))
                result = {RestoreRecovery::Busy,
                    QStringLiteral("Die Datenbank „%1“ wird gerade von einem anderen "
                                   "laufenden Tellaron-Programm wiederhergestellt. Bitte warten, "
                                   "bis es fertig ist.")
                        .arg(nativePath(workPath))};
            continue;
        }
        if (journal) {
            // Another database's restore is that database's opening's business.
            if (!ours)
                continue;
            const RestoreRecoveryResult one = recover(folder, *journal, workPath);
            if (one.what != RestoreRecovery::Nothing)
                result = one;
            continue;
        }
        // No journal: the restore ended before its first rename, so nothing in the folder is
        // needed. An older safety copy moved there by an earlier program version stays.
        if (!QFileInfo::exists(QDir(folder).filePath(PreviousSafetyCopyName())))
            QDir(folder).removeRecursively();
    }
    return result;
}

} // namespace database
