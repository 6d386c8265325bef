// The "Management" pop-up's pick-one dialog answered as a user answers it.
#pragma once

#include "shell/ui/RecipeActionMenu.h"

#include <gtest/gtest.h>

namespace testing_support {

// The dialog is answered with the entry of this text; the test fails when it is not offered.
inline void AnswerPickOneWith(const QString &text)
{
    shell::ui::pickOneRunner()
        = [text](const QString &, const shell::Choices &choices, qint32) -> qint32 {
        for (const auto &[entry, id] : choices)
            if (entry == text)
                return id;
        ADD_FAILURE() << "not offered: " << text.toStdString();
        return -1;
    };
}

} // namespace testing_support
