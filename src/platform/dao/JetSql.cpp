// Temporary stand-in until the Jet-dialect translator lands; the real file replaces it.
#include "platform/dao/JetSql.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/JetFunctions.h"

#include <QRegularExpression>

namespace dao {

QString TranslateJetSql(const QString &jetSql)
{
    return jetSql;
}

QString TranslateJetCriteria(const QString &criteria)
{
    return criteria;
}

QString SqlQuote(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString LikeEscape(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#')
            || c == QLatin1Char('['))
            out += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

struct JetCriteria::Term {
    QString name;
    QString op;
    QVariant value;
};

JetCriteria JetCriteria::parse(const QString &criteria)
{
    static const QRegularExpression term(
        QStringLiteral(
            R"x(^\s*\(?\s*\[?([\w.]+)\]?\s*(<>|<=|>=|=|<|>|\blike\b)\s*("[^"]*"|'[^']*'|-?\d+(?:\.\d+)?)\s*\)?\s*$)x"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orSplit(
        QStringLiteral(R"x(\s+or\s+)x"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andSplit(
        QStringLiteral(R"x(\s+and\s+)x"), QRegularExpression::CaseInsensitiveOption);
    auto all = std::make_shared<std::vector<std::vector<Term>>>();
    for (const QString &alt : criteria.split(orSplit)) {
        std::vector<Term> terms;
        for (const QString &part : alt.split(andSplit)) {
            auto m = term.match(part);
            if (!m.hasMatch())
                throw Error(
                    errSyntax, QStringLiteral("Syntaxfehler im Ausdruck '%1'.").arg(criteria));
            QString lit = m.captured(3);
            QVariant v;
            if (lit.startsWith(QLatin1Char('"')) || lit.startsWith(QLatin1Char('\'')))
                v = lit.mid(1, lit.size() - 2);
            else
                v = lit.toDouble();
            terms.push_back({m.captured(1), m.captured(2).toLower(), v});
        }
        all->push_back(std::move(terms));
    }
    JetCriteria c;
    c.m_anyOf = all;
    return c;
}

bool JetCriteria::matches(const std::function<QVariant(const QString &name)> &field) const
{
    for (const auto &alt : *m_anyOf) {
        bool ok = true;
        for (const Term &t : alt) {
            QVariant v = field(t.name);
            if (v.isNull()) {
                ok = false;
                break;
            }
            int cmp;
            if (t.op == QLatin1String("like")) {
                ok = JetLike(v.toString(), t.value.toString());
                if (!ok)
                    break;
                continue;
            }
            if (t.value.typeId() == QMetaType::QString)
                cmp = JetCompareText(v.toString(), t.value.toString());
            else {
                double a = v.toDouble(), b = t.value.toDouble();
                cmp = a < b ? -1 : (a > b ? 1 : 0);
            }
            if (t.op == QLatin1String("="))
                ok = cmp == 0;
            else if (t.op == QLatin1String("<>"))
                ok = cmp != 0;
            else if (t.op == QLatin1String("<"))
                ok = cmp < 0;
            else if (t.op == QLatin1String(">"))
                ok = cmp > 0;
            else if (t.op == QLatin1String("<="))
                ok = cmp <= 0;
            else
                ok = cmp >= 0;
            if (!ok)
                break;
        }
        if (ok)
            return true;
    }
    return false;
}

} // namespace dao
