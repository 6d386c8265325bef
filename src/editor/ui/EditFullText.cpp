#include "editor/ui/EditFullText.h"

#include "common/ProgramGlobals.h"
#include "common/Status.h"
#include "common/ui/WindowHelpers.h"
#include "editor/ui/FrmEditor.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

namespace editor::ui {

bool EditFullText(QTextEdit *box, const QString &title, bool editable, qint32 rightMargin)
{
    if (!box)
        return false;
    QPointer<QTextEdit> target(box);
    StatusDisplay *status = statusDisplay();
    if (status)
        status->setStatusText(QStringLiteral("Volltext-Bearbeitung wird geladen ..."));
    bool result = false;
    {
        WaitCursor wait(true);
        auto editor = std::make_unique<FrmEditor>(box->window());
        QString caption = QStringLiteral("Tellaron ");
        if (!programGlobals().Settings.EditWord)
            caption += QStringLiteral("Textbearbeitung ");
        editor->setWindowTitle(caption + title);
        editor->SetText(richtext::WriteRtf(box->document()));
        if (!editable)
            editor->SetRO(true);
        editor->SetRightMargin(rightMargin);
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        editor->exec();
        QGuiApplication::restoreOverrideCursor();

        if (target) {
            target->window()->activateWindow();
            target->window()->raise();
        }
        interaction::DoEvents();
        if (editor->SaveMode() && target) {
            result = true;
            ShowStatus(100, 0, QStringLiteral("Text wird gespeichert"));
            const QString text = editor->GetText();
            target->clear();
            richtext::ReadRtf(text, target->document());
            target->setProperty("tag", QStringLiteral("True"));
            target->moveCursor(QTextCursor::Start);
            ShowStatus(-1, -1, QString());
        }
    }
    if (status)
        status->endProgress();
    if (target)
        target->setFocus();
    return result;
}

} // namespace editor::ui
