#include "common/ScriptedAnswerer.h"

#include "common/ServerTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace testing_support {

using namespace interaction;

namespace {
QString describe(const Question &q)
{
    return QStringLiteral("kind %1, title \"%2\", text \"%3\"")
        .arg(int(q.kind))
        .arg(q.title, q.text);
}
} // namespace

ScriptedAnswerer::ScriptedAnswerer()
    : m_previous(setAnswerer(this))
{
}

ScriptedAnswerer::~ScriptedAnswerer()
{
    setAnswerer(m_previous);
    if (!m_script.empty())
        ADD_FAILURE() << m_script.size() << " scripted answer(s) left unused; the first: "
                      << m_script.front().toString().toStdString();
}

ScriptedAnswerer &ScriptedAnswerer::answer(MsgBoxResult result)
{
    m_script.emplace_back(int(result));
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::answerText(const QString &text)
{
    m_script.emplace_back(text);
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::answerFont(const QFont &font)
{
    m_script.emplace_back(font);
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::answerColor(const QColor &color)
{
    m_script.emplace_back(color);
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::cancel()
{
    m_script.emplace_back(QVariant());
    return *this;
}

const Question &ScriptedAnswerer::last() const
{
    static const Question none;
    return m_asked.isEmpty() ? none : m_asked.last();
}

std::optional<QVariant> ScriptedAnswerer::next(const Question &q)
{
    m_asked.append(q);
    if (m_script.empty()) {
        ADD_FAILURE() << "Unscripted question: " << describe(q).toStdString();
        return std::nullopt;
    }
    QVariant v = m_script.front();
    m_script.pop_front();
    return v;
}

namespace {
// What no message box may show the user: a statement of the database, the English text of the
// database engine, an internal routine's name (they belong in the error log).
QString databaseInternalsIn(const QString &text)
{
    static const QRegularExpression internals(
        QStringLiteral("\\b(SELECT\\b.*\\bFROM|INSERT INTO|UPDATE\\b.*\\bSET|DELETE FROM)\\b"
                       "|\\bERROR:|\\bFATAL:|database or disk is full"
                       "|no such (table|column)|server closed the connection|/DAO\\b"
                       "|/CheckDatabaseVersion|/CreateDatabaseFromTemplate"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch found = internals.match(text);
    return found.hasMatch() ? found.captured() : QString();
}
} // namespace

MsgBoxResult ScriptedAnswerer::msgBox(const Question &q)
{
    // Only in the server cases: elsewhere a text the user typed (a search definition) may
    // quote a statement.
    if (const QString internal = serverCasesRunning() > 0 ? databaseInternalsIn(q.text) : QString();
        !internal.isEmpty())
        ADD_FAILURE() << "The message shows the database's internals (\"" << internal.toStdString()
                      << "\"): " << q.text.toStdString();
    if (whenAsked)
        whenAsked(q);
    const auto v = next(q);
    if (!v || !v->isValid())
        return q.buttons() == vbOKOnly ? vbOK : vbCancel;
    if (v->typeId() != QMetaType::Int) {
        ADD_FAILURE() << "Message box answered with a non-button answer: "
                      << describe(q).toStdString();
        return vbCancel;
    }
    return MsgBoxResult(v->toInt());
}

std::optional<QString> ScriptedAnswerer::inputBox(const Question &q)
{
    if (whenAsked)
        whenAsked(q);
    const auto v = next(q);
    if (!v || !v->isValid())
        return std::nullopt;
    return v->toString();
}

std::optional<QString> ScriptedAnswerer::fileDialog(const Question &q)
{
    return inputBox(q);
}

std::optional<QFont> ScriptedAnswerer::fontDialog(const Question &q, const QFont &)
{
    const auto v = next(q);
    if (!v || !v->isValid())
        return std::nullopt;
    return v->value<QFont>();
}

std::optional<QColor> ScriptedAnswerer::colorDialog(const Question &q, const QColor &)
{
    const auto v = next(q);
    if (!v || !v->isValid())
        return std::nullopt;
    return v->value<QColor>();
}

} // namespace testing_support
