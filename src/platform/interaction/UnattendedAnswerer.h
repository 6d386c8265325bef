// The answerer of an unattended run (/IMPORT): nobody is there to answer, so every question
// gets the answer that changes nothing (No, Cancel, Abort; OK for a message), and each
// question and its answer go to the run's log instead of a window.
#pragma once

#include "platform/interaction/Interaction.h"

#include <functional>

namespace interaction {

class UnattendedAnswerer : public Answerer {
public:
    // log receives one line per question: its title, text and the answer given.
    explicit UnattendedAnswerer(std::function<void(const QString &)> log);

    MsgBoxResult msgBox(const Question &q) override;
    std::optional<QString> inputBox(const Question &q) override;
    std::optional<QString> fileDialog(const Question &q) override;
    std::optional<QFont> fontDialog(const Question &q, const QFont &initial) override;
    std::optional<QColor> colorDialog(const Question &q, const QColor &initial) override;

    // The answer msgBox gives for a button set.
    static MsgBoxResult AnswerFor(int style);

private:
    void note(const Question &q, const QString &answer);
    std::function<void(const QString &)> m_log;
};

// Installs the answerer for its lifetime and puts the previous one back.
class UnattendedScope {
public:
    explicit UnattendedScope(std::function<void(const QString &)> log);
    ~UnattendedScope();
    UnattendedScope(const UnattendedScope &) = delete;
    UnattendedScope &operator=(const UnattendedScope &) = delete;

private:
    UnattendedAnswerer m_answerer;
    Answerer *m_previous;
};

} // namespace interaction
