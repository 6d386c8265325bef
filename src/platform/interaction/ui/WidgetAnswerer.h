// The real dialogs behind the interaction layer.
#pragma once

#include "platform/interaction/Interaction.h"

class QWidget;

namespace interaction {

class WidgetAnswerer final : public Answerer {
public:
    MsgBoxResult msgBox(const Question &q) override;
    std::optional<QString> inputBox(const Question &q) override;
    std::optional<QString> fileDialog(const Question &q) override;
    std::optional<QFont> fontDialog(const Question &q, const QFont &initial) override;
    std::optional<QColor> colorDialog(const Question &q, const QColor &initial) override;
};

// Installs one WidgetAnswerer for the lifetime of the program.
void installWidgetAnswerer();

} // namespace interaction
