// Set-up shared by the upgrade tests: a temporary folder, a pretended program version, hooks
// that record what the upgrade asks, and an answerer that says Yes and OK to every box.
#pragma once

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "database/DatabaseTemplate.h"
#include "database/ProgramEnd.h"
#include "database/SchemaVersion.h"
#include "database/UpgradeHooks.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_support {

// Answers every message box with Yes (Yes/No boxes) or OK, or as scripted per text fragment;
// records the texts.
class AgreeingAnswerer final : public interaction::Answerer {
public:
    AgreeingAnswerer() { m_previous = interaction::setAnswerer(this); }
    ~AgreeingAnswerer() override { interaction::setAnswerer(m_previous); }

    // Boxes whose text contains fragment get this answer.
    void answerFor(const QString &fragment, interaction::MsgBoxResult result)
    {
        m_rules.append({fragment, result});
    }
    const QStringList &texts() const { return m_texts; }
    bool saw(const QString &fragment) const
    {
        for (const QString &t : m_texts) {
            if (t.contains(fragment))
                return true;
        }
        return false;
    }

    interaction::MsgBoxResult msgBox(const interaction::Question &q) override
    {
        m_texts << q.text;
        for (const auto &rule : m_rules) {
            if (q.text.contains(rule.first))
                return rule.second;
        }
        const int buttons = q.buttons();
        if (buttons == interaction::vbYesNo || buttons == interaction::vbYesNoCancel)
            return interaction::vbYes;
        return interaction::vbOK;
    }
    std::optional<QString> inputBox(const interaction::Question &) override { return {}; }
    std::optional<QString> fileDialog(const interaction::Question &) override { return {}; }
    std::optional<QFont> fontDialog(const interaction::Question &, const QFont &) override
    {
        return {};
    }
    std::optional<QColor> colorDialog(const interaction::Question &, const QColor &) override
    {
        return {};
    }

private:
    interaction::Answerer *m_previous = nullptr;
    QStringList m_texts;
    QList<std::pair<QString, interaction::MsgBoxResult>> m_rules;
};

// The program version the upgrade tests pretend: the build's own, the version of the last step.
inline const QString kProgramVersion = QStringLiteral("002.10.149");

class UpgradeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database::SetProgramVersionText(kProgramVersion);
        database::upgradeHooks() = {};
        database::SetProgramEndHandler([this] { ++programEnds; });
        database::upgradeHooks().updateQuestion = [this](const database::UpgradeQuestion &q) {
            ++questions;
            lastQuestion = q;
            return answer;
        };
    }
    void TearDown() override
    {
        database::SetProgramVersionText(QString());
        database::upgradeHooks() = {};
        database::SetProgramEndHandler({});
    }
    QString path(const QString &name = QStringLiteral("Tellaron.db")) const
    {
        return dir.filePath(name);
    }
    // Template work unpacks through the temp folder and needs the ZIP archive registered.
    void prepareTemplateWork()
    {
        appContext() = AppContext {};
        appContext().TempFolder = path(QStringLiteral("tmp")) + QDir::separator();
        QDir().mkpath(appContext().TempFolder);
        exchange::registerZipArchive();
    }
    // A database at path() made from the built template, opened; null when that failed.
    std::unique_ptr<dao::Database> databaseFromTemplate()
    {
        prepareTemplateWork();
        QString target = path();
        if (!database::CreateDatabaseFromTemplate(target, false, QString(), true,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)))
            return nullptr;
        return dao::OpenDatabase(target);
    }

    QTemporaryDir dir;
    AgreeingAnswerer user;
    int programEnds = 0;
    int questions = 0;
    database::UpgradeQuestion lastQuestion;
    database::UpgradeAnswer answer; // Update, no copy, no compaction
};

} // namespace testing_support
