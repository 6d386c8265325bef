#include "database/ui/FrmDBUpgrade.h"
#include "database/SchemaVersion.h"

#include "common/ScriptedAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using database::ui::FrmDBUpgrade;
using namespace interaction;

namespace {

template<class T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class FrmDBUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override { database::SetProgramVersionText(QStringLiteral("002.00.126")); }
    void TearDown() override { database::SetProgramVersionText(QString()); }
};

} // namespace

TEST_F(FrmDBUpgradeTest, ShowsVersionsAndTicksBackupForAnotherMajorVersion)
{
    FrmDBUpgrade w;
    w.Prepare(QStringLiteral("001.19.103"), false);
    EXPECT_EQ(child<QLabel>(w, "lblDBVersion")->text(), QStringLiteral("1.19 Build 103"));
    EXPECT_EQ(child<QLabel>(w, "lblProgVersion")->text(), QStringLiteral("2.00 Build 126"));
    EXPECT_TRUE(w.backupChecked());
    EXPECT_TRUE(child<QCheckBox>(w, "chkBackup")->font().bold());
    EXPECT_FALSE(w.optimiseChecked());

    FrmDBUpgrade build;
    build.Prepare(QStringLiteral("002.00.120"), true);
    EXPECT_FALSE(build.backupChecked());
    EXPECT_FALSE(child<QCheckBox>(build, "chkBackup")->font().bold());
    EXPECT_TRUE(build.optimiseChecked());
}

TEST_F(FrmDBUpgradeTest, OptimiseNeedsBackup)
{
    FrmDBUpgrade w;
    w.Prepare(QStringLiteral("002.00.120"), false);
    child<QCheckBox>(w, "chkOptimise")->click();
    EXPECT_TRUE(w.backupChecked());
    child<QCheckBox>(w, "chkBackup")->click();
    EXPECT_FALSE(w.backupChecked());
    EXPECT_FALSE(w.optimiseChecked());
}

TEST_F(FrmDBUpgradeTest, ButtonsGiveTheirAnswers)
{
    testing_support::ScriptedAnswerer user;
    FrmDBUpgrade w;
    w.Prepare(QStringLiteral("001.19.103"), false);
    user.answer(vbNo);
    child<QPushButton>(w, "cmdIgnore")->click(); // "Sicher?" No keeps the window open
    EXPECT_EQ(w.answer(), FrmDBUpgrade::AnswerUpdate);
    user.answer(vbYes);
    child<QPushButton>(w, "cmdIgnore")->click();
    EXPECT_EQ(w.answer(), FrmDBUpgrade::AnswerIgnore);
    EXPECT_EQ(user.last().icon(), vbQuestion);

    child<QPushButton>(w, "cmdCancel")->click();
    EXPECT_EQ(w.answer(), FrmDBUpgrade::AnswerCancel);
    child<QPushButton>(w, "cmdOK")->click();
    EXPECT_EQ(w.answer(), FrmDBUpgrade::AnswerUpdate);
}

TEST_F(FrmDBUpgradeTest, DataSourceDisablesBothBoxesAndWarnsBeforeUpdate)
{
    testing_support::ScriptedAnswerer user;
    FrmDBUpgrade w;
    w.Prepare(QStringLiteral("001.19.103"), true, false);
    EXPECT_FALSE(child<QCheckBox>(w, "chkBackup")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(w, "chkOptimise")->isEnabled());
    EXPECT_FALSE(w.backupChecked());
    EXPECT_FALSE(w.optimiseChecked());

    child<QPushButton>(w, "cmdIgnore")->setEnabled(true);
    user.answer(vbNo);
    child<QPushButton>(w, "cmdOK")->click();
    EXPECT_EQ(user.last().title, QStringLiteral("ODBC Datenbank-Upgrade"));
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    user.answer(vbYes);
    child<QPushButton>(w, "cmdOK")->click();
    EXPECT_EQ(w.answer(), FrmDBUpgrade::AnswerUpdate);
    EXPECT_EQ(user.asked().size(), 2);
}
