// A scripted user: answers questions in the order they were scripted,
// records every question asked, and fails the running test on a question nobody scripted and
// on scripted answers still unused when it goes.
#pragma once

#include "platform/interaction/Interaction.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QVariant>
#include <deque>
#include <functional>

namespace testing_support {

class ScriptedAnswerer final : public interaction::Answerer {
public:
    // Installs itself for its lifetime; the previous answerer comes back on destruction.
    ScriptedAnswerer();
    ~ScriptedAnswerer() override;
    ScriptedAnswerer(const ScriptedAnswerer &) = delete;
    ScriptedAnswerer &operator=(const ScriptedAnswerer &) = delete;

    // Script the next answers. A cancelled dialog is scripted with cancel().
    ScriptedAnswerer &answer(interaction::MsgBoxResult result);
    ScriptedAnswerer &answerText(const QString &text);
    ScriptedAnswerer &answerFont(const QFont &font);
    ScriptedAnswerer &answerColor(const QColor &color);
    ScriptedAnswerer &cancel();

    const QList<interaction::Question> &asked() const { return m_asked; }
    // Runs as each message box, input box or file dialog is asked, before it is answered (to
    // note what holds then).
    std::function<void(const interaction::Question &)> whenAsked;
    const interaction::Question &last() const;
    int pending() const { return int(m_script.size()); }

    interaction::MsgBoxResult msgBox(const interaction::Question &q) override;
    std::optional<QString> inputBox(const interaction::Question &q) override;
    std::optional<QString> fileDialog(const interaction::Question &q) override;
    std::optional<QFont> fontDialog(const interaction::Question &q, const QFont &initial) override;
    std::optional<QColor> colorDialog(
        const interaction::Question &q, const QColor &initial) override;

private:
    // An empty QVariant is "cancel".
    std::optional<QVariant> next(const interaction::Question &q);

    std::deque<QVariant> m_script;
    QList<interaction::Question> m_asked;
    interaction::Answerer *m_previous = nullptr;
};

} // namespace testing_support
