#include "platform/dao/Transaction.h"

#include "platform/dao/Database.h"

namespace dao {

Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_db.BeginTrans();
    m_level = m_db.TransactionLevel();
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    // A destructor must not throw; a failed rollback leaves the level to the connection.
    try {
        if (m_db.IsOpen() && m_db.TransactionLevel() == m_level)
            m_db.Rollback();
    } catch (...) {
    }
}

void Transaction::Commit()
{
    if (!m_active)
        return;
    m_active = false;
    try {
        m_db.CommitTrans();
    } catch (...) {
        // A commit the server refused or never answered leaves its level open: it is ended
        // here, so the connection takes the next transaction.
        try {
            if (m_db.IsOpen() && m_db.TransactionLevel() == m_level)
                m_db.Rollback();
        } catch (...) {
        }
        throw;
    }
}

void Transaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_db.Rollback();
}

} // namespace dao
