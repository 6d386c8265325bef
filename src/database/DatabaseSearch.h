// Walks a folder tree for database files. Symbolic links and hidden entries are not followed,
// the walk is iterative (no depth limit, no recursion) and lets pending events run between
// folders, so the window that started it stays responsive and can cancel it.
#pragma once

#include <QString>
#include <functional>

namespace database {

class DatabaseSearch {
public:
    // folder with a closing separator, file name.
    using FileFound = std::function<void(const QString &folder, const QString &fileName)>;
    // Progress over the start folder's direct subfolders: total, current (from 0).
    using Progress = std::function<void(int total, int current)>;

    explicit DatabaseSearch(FileFound found, Progress progress = {});

    // Searches root and all its subfolders. A folder's own database files are reported after
    // its subfolders were searched. False when root cannot be read or the walk was cancelled.
    bool Run(const QString &root);
    // Ends a running walk at the next folder.
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    bool Running() const { return m_running; }

private:
    FileFound m_found;
    Progress m_progress;
    bool m_cancelled = false;
    bool m_running = false;
};

} // namespace database
