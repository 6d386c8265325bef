/*
 * Checks the question functions MsgBox, InputBox, AskInput and AskOpenFile against a scripted
 * user. While a ScriptedAnswerer lives, it takes the questions, hands out its answers in the order
 * they were queued and records what was asked. Without one, the functions answer with their
 * defaults.
 */
#include "platform/interaction/Interaction.h"
#include "common/ScriptedAnswerer.h"

#include <gtest/gtest-spi.h>

using namespace interaction;
using testing_support::ScriptedAnswerer;

TEST(Interaction, ScriptedAnswerRecordsYesNoQuestion)
{
    ScriptedAnswerer user;
    user.answer(vbNo);
    EXPECT_EQ(
        MsgBox(QStringLiteral("Rezept löschen?"), vbYesNo | vbQuestion | vbDefaultButton2), vbNo);
    ASSERT_EQ(user.asked().size(), 1);
    const Question &q = user.last();
    EXPECT_EQ(q.kind, QuestionKind::MsgBox);
    EXPECT_EQ(q.text, QStringLiteral("Rezept löschen?"));
    EXPECT_EQ(q.title, QStringLiteral("Tellaron"));
    // The combined flags are split again: buttons() drops the icon and default button bits, icon()
    // returns only the icon.
    EXPECT_EQ(q.buttons(), vbYesNo);
    EXPECT_EQ(q.icon(), vbQuestion);
}

TEST(Interaction, CallerTitleAndInputAnswers)
{
    ScriptedAnswerer user;
    user.answerText(QStringLiteral("Suppen")).cancel().answerText(QStringLiteral("/tmp/a.mmf"));
    EXPECT_EQ(
        InputBox(QStringLiteral("Name?"), QStringLiteral("Kategorie")), QStringLiteral("Suppen"));
    EXPECT_EQ(user.last().title, QStringLiteral("Kategorie"));
    // A cancelled AskInput gives an empty optional, so it can be told apart from an empty text.
    EXPECT_FALSE(AskInput(QStringLiteral("Name?")).has_value());
    EXPECT_EQ(AskOpenFile(QStringLiteral("Import"), QString(), QStringLiteral("*.mmf")).value(),
        QStringLiteral("/tmp/a.mmf"));
    EXPECT_EQ(user.last().kind, QuestionKind::OpenFile);
    EXPECT_EQ(user.pending(), 0);
}

TEST(Interaction, UnscriptedQuestionFailsTheTest)
{
    // The answerer has to live inside the block, so that failures from its destructor are caught
    // as well.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedAnswerer user;
            MsgBox(QStringLiteral("Unerwartet"), vbOKCancel);
        },
        "Unscripted question");
}

// A scripted answer nobody asked for means the code under test skipped a question.
TEST(Interaction, UnusedScriptedAnswerFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedAnswerer user;
            user.answer(vbYes).answerText(QStringLiteral("x"));
            MsgBox(QStringLiteral("Frage"), vbYesNo);
        },
        "1 scripted answer(s) left unused");
}

TEST(Interaction, WithoutAnswererTheDefaultButtonIsTaken)
{
    // The third of Yes, No and Cancel is Cancel; without a default flag the first button counts.
    EXPECT_EQ(MsgBox(QStringLiteral("x"), vbYesNoCancel | vbDefaultButton3), vbCancel);
    EXPECT_EQ(MsgBox(QStringLiteral("x"), vbYesNo), vbYes);
    EXPECT_EQ(InputBox(QStringLiteral("x")), QString());
}
