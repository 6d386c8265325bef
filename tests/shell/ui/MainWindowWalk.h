// What the walks through the real main window share beyond the started program: a value read
// back from the database, and a restart on the same database.
#pragma once

#include "shell/ui/ShellFixture.h"

namespace testing_support {

class MainWindowWalk : public MainWindowFixture {
protected:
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
};

} // namespace testing_support
