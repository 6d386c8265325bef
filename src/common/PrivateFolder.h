// Private working folders beside the files a long job writes (a backup, a restore, an export):
// "<prefix>XXXXXX" with an owner mark, a lock file held for as long as the job runs. A job
// killed halfway leaves its folder behind; the next run tells such leftovers from the folders
// of jobs still running (in this or another program instance) by the mark.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

class PrivateFolder {
public:
    // Makes parent/<prefix>XXXXXX and marks it as owned.
    PrivateFolder(const QString &parent, const QString &prefix);
    // Removes the folder with its contents, unless kept.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const;
    // The folder and what is in it stay when the object goes (still marked until then);
    // keep(false) takes that back.
    void keep(bool on = true) { m_keep = on; }

    // The name of the owner mark inside each folder.
    static QString markName();

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_mark;
    bool m_keep = false;
};

// Whether the folder belongs to a job that is still running: its mark is held by a living
// process, or it has no mark yet and was made only a moment ago (its job may be about to set
// the mark, or it comes from a program version without marks that may still run).
bool PrivateFolderInUse(const QString &folder);
// Whether the folder's mark is there and held by a living process (a job that wrote into the
// folder had set its mark first: without one it has ended).
bool PrivateFolderMarkHeld(const QString &folder);

// Removes the folders parent/<prefix>* whose job has ended. Returns how many went.
int RemoveEndedPrivateFolders(const QString &parent, const QString &prefix);

// Removes the files parent/<pattern> (a wildcard pattern) that nothing marks and that were
// last written more than a moment ago: temporary files of earlier program versions and of
// libraries that leave them beside their target when killed. Returns how many went.
int RemoveStaleFiles(const QString &parent, const QString &pattern);
