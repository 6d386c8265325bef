// What the steps of one transfer share: the two databases, the run's parameters, what the run
// found out about the target as it began, and the notes for the closing message.
#pragma once

#include "common/ErrorHandler.h"
#include "exchange/TransferRun.h"
#include "platform/dao/DaoError.h"

namespace exchange {

class TransferContext {
public:
    TransferContext(dao::Database &from, dao::Database &to)
        : source(from)
        , target(to)
    {
    }

    // A step whose failure only leaves something undecided or unread: logged, the run goes on.
    template<typename F> static void IgnoringErrors(const QString &what, F &&step)
    {
        try {
            step();
        } catch (const dao::Error &e) {
            WriteErrorLog({e.number(), e.description(), QStringLiteral("FrmDBTransfer.") + what});
        }
    }

    dao::Database &source;
    dao::Database &target;
    TransferParameters p;
    bool targetEmpty = false;
    bool hasIdMarks = false;
    QStringList notes;
};

} // namespace exchange
