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
    const bool waiting = m_pending != 0;
    m_pending |= 1u << unsigned(what);
    if (!waiting)
        QMetaObject::invokeMethod(this, &DataChanges::flush, Qt::QueuedConnection);
}

void DataChanges::flush()
{
    const quint32 pending = m_pending;
    m_pending = 0;
    for (unsigned bit = 0; bit <= kLast; ++bit)
        if (pending & (1u << bit))
            emit changed(ListedData(bit));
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
