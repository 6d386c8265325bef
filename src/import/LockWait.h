// Writes of an import that find the database locked by another program (another import, a
// backup, a compaction) wait for it and try again, beyond the few seconds one wait of the
// database layer lasts: a lock held that long must not cost a recipe.
#pragma once

#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"

#include <QElapsedTimer>
#include <QThread>

namespace importing {

// How long an import waits for another program's lock in all before it gives up.
constexpr qint64 kLockWaitMs = 10 * 60 * 1000;

// Runs step; while it fails because the database is locked, runs it again (each try waits in
// the database layer, the loop lets pending events run in between) until kLockWaitMs are over.
template<typename Step> auto WhileLocked(Step &&step) -> decltype(step())
{
    QElapsedTimer waited;
    waited.start();
    for (int tries = 1;; ++tries) {
        try {
            return step();
        } catch (const dao::Error &e) {
            if (e.number() != dao::errDatabaseLocked || waited.elapsed() >= kLockWaitMs)
                throw;
        }
        interaction::DoEvents();
        // A short, growing pause, so two waiting programs do not try in step.
        QThread::msleep(static_cast<unsigned long>(std::min(tries, 20) * 5));
    }
}

} // namespace importing
