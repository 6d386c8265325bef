// What the walks through the real main window share: the program started on a new standard
// database, the database read back, a restart, and the modal windows answered in turn.
#pragma once

#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "shell/ui/ShellFixture.h"

#include <QApplication>
#include <QTimer>
#include <deque>
#include <functional>

namespace testing_support {

// Runs each action on the next modal window of its kind while the command runs.
class ModalSteps {
public:
    using Step = std::function<bool(QWidget *)>; // false: not the window it waits for yet
    explicit ModalSteps(std::deque<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || m_steps.empty() || m_busy)
                return;
            m_busy = true;
            if (m_steps.front()(w))
                m_steps.pop_front();
            m_busy = false;
        });
        m_timer.start();
    }
    bool done() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
    bool m_busy = false;
};

class MainWindowWalk : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        main = startFresh();
        ASSERT_TRUE(main);
        db = database::WorkDatabase();
        ASSERT_TRUE(db);
    }
    qint64 count(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toLongLong();
    }
    QVariant value(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    }
    // The program ended through its main window and started again on the same database.
    void restart()
    {
        ASSERT_TRUE(main->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(shell::ui::MainWindow());
        programGlobals() = ProgramGlobals {};
        programGlobals().SplashMinimumMs = 0;
        EXPECT_FALSE(shell::ui::Main().has_value());
        main = shell::ui::MainWindow();
        ASSERT_TRUE(main);
        db = database::WorkDatabase();
        ASSERT_TRUE(db);
    }

    shell::ui::Mainform *main = nullptr;
    dao::Database *db = nullptr;
};

} // namespace testing_support
