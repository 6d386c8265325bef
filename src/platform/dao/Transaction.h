// A transaction that belongs to one scope: commit explicitly, or it rolls back when the scope
// ends (an exception, an early return). Nested guards nest as savepoints.
#pragma once

namespace dao {

class Database;

class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Commit();
    // Rolls back now; the destructor then does nothing.
    void Rollback();
    bool Active() const { return m_active; }

private:
    Database &m_db;
    int m_level = 0;
    bool m_active = true;
};

} // namespace dao
