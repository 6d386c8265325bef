#include "platform/interaction/UnattendedAnswerer.h"

namespace interaction {

UnattendedAnswerer::UnattendedAnswerer(std::function<void(const QString &)> log)
    : m_log(std::move(log))
{
}

MsgBoxResult UnattendedAnswerer::AnswerFor(int style)
{
    switch (style & kButtonMask) {
    case vbOKCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbAbortRetryIgnore:
        return vbAbort;
    case vbYesNo:
    case vbYesNoCancel:
        return vbNo; // a run that goes on, without the change asked for
    default:
        return vbOK;
    }
}

void UnattendedAnswerer::note(const Question &q, const QString &answer)
{
    if (!m_log)
        return;
    QString text = q.text;
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
    m_log(QStringLiteral("Unbeaufsichtigt beantwortet: %1%2 -> %3")
              .arg(q.title.isEmpty() ? QString() : q.title + QStringLiteral(": "), text, answer));
}

MsgBoxResult UnattendedAnswerer::msgBox(const Question &q)
{
    const MsgBoxResult answer = AnswerFor(q.style);
    static const char *const names[]
        = {"", "OK", "Abbrechen", "Abbrechen", "Wiederholen", "Ignorieren", "Ja", "Nein"};
    note(q, QString::fromLatin1(names[answer]));
    return answer;
}

std::optional<QString> UnattendedAnswerer::inputBox(const Question &q)
{
    note(q, QStringLiteral("Abbrechen"));
    return std::nullopt;
}

std::optional<QString> UnattendedAnswerer::fileDialog(const Question &q)
{
    note(q, QStringLiteral("Abbrechen"));
    return std::nullopt;
}

std::optional<QFont> UnattendedAnswerer::fontDialog(const Question &q, const QFont &)
{
    note(q, QStringLiteral("Abbrechen"));
    return std::nullopt;
}

std::optional<QColor> UnattendedAnswerer::colorDialog(const Question &q, const QColor &)
{
    note(q, QStringLiteral("Abbrechen"));
    return std::nullopt;
}

UnattendedScope::UnattendedScope(std::function<void(const QString &)> log)
    : m_answerer(std::move(log))
    , m_previous(setAnswerer(&m_answerer))
{
}

UnattendedScope::~UnattendedScope()
{
    setAnswerer(m_previous);
}

} // namespace interaction
