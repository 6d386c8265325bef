#include "common/DataChanges.h"

#include <QMetaObject>

namespace {

constexpr unsigned kLast = unsigned(ListedData::Sources);

} // namespace

DataChanges &DataChanges::instance()
{
    static DataChanges changes;
    return changes;
}

void DataChanges::note(ListedData what)
{
    m_pending |= 1u << unsigned(what);
    if (m_holds == 0)
        post();
}

void DataChanges::post()
{
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(this, &DataChanges::flush, Qt::QueuedConnection);
}

void DataChanges::flush()
{
    m_posted = false;
    if (m_holds > 0)
        return; // the end of the hold posts again
    const quint32 pending = m_pending;
    m_pending = 0;
    for (unsigned bit = 0; bit <= kLast; ++bit)
        if (pending & (1u << bit))
            emit changed(ListedData(bit));
}

DataChangesHold::DataChangesHold()
{
    ++DataChanges::instance().m_holds;
}

DataChangesHold::~DataChangesHold()
{
    DataChanges &changes = DataChanges::instance();
    if (--changes.m_holds == 0 && changes.m_pending != 0)
        changes.post();
}

void NoteListedDataChanged(ListedData what)
{
    DataChanges::instance().note(what);
}

void NoteAllListedDataChanged()
{
    for (unsigned bit = 0; bit <= kLast; ++bit)
        NoteListedDataChanged(ListedData(bit));
}
