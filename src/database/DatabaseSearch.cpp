#include "database/DatabaseSearch.h"

#include "common/TextHelpers.h"
#include "database/DataFolder.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QStringList>
#include <vector>

namespace database {

namespace {

struct Frame {
    QString base; // folder with a closing separator
    QStringList subfolders;
    int next = 0;
    int level = 0;
};

// Subfolders of base, neither hidden nor reached through a symbolic link. False when the
// folder cannot be read.
bool listSubfolders(const QString &base, QStringList &names)
{
    QDir dir(base);
    if (!dir.exists() || !dir.isReadable())
        return false;
    names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    return true;
}

QStringList databaseFiles(const QString &base)
{
    // Name filters ignore letter case, so "X.DB" is found as well.
    QDir dir(base);
    dir.setNameFilters({QStringLiteral("*.") + QString::fromUtf16(kDatabaseSuffix)});
    return dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
}

} // namespace

DatabaseSearch::DatabaseSearch(FileFound found, Progress progress)
    : m_found(std::move(found))
    , m_progress(std::move(progress))
{
}

bool DatabaseSearch::Run(const QString &root)
{
    m_cancelled = false;
    m_running = true;
    std::vector<Frame> stack;
    Frame first;
    first.base = AddBackslash(QDir::toNativeSeparators(root));
    if (!listSubfolders(first.base, first.subfolders)) {
        m_running = false;
        return false;
    }
    stack.push_back(std::move(first));
    while (!stack.empty() && !m_cancelled) {
        Frame &top = stack.back();
        if (top.next < top.subfolders.size()) {
            const int i = top.next++;
            if (top.level == 0 && m_progress)
                m_progress(int(top.subfolders.size()), i);
            Frame child;
            child.base = AddBackslash(top.base + top.subfolders.at(i));
            child.level = top.level + 1;
            // A folder that cannot be read is passed over.
            if (listSubfolders(child.base, child.subfolders))
                stack.push_back(std::move(child));
            interaction::DoEvents();
            continue;
        }
        const QString base = top.base;
        stack.pop_back();
        for (const QString &file : databaseFiles(base)) {
            if (m_cancelled)
                break;
            m_found(base, file);
        }
    }
    m_running = false;
    return !m_cancelled;
}

} // namespace database
