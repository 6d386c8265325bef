// Temporary stand-in until the Jet-dialect translator lands; the real file replaces it.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace dao {

QString TranslateJetSql(const QString &jetSql);
QString TranslateJetCriteria(const QString &criteria);
QString SqlQuote(const QString &text);
QString LikeEscape(const QString &text);

class JetCriteria {
public:
    static JetCriteria parse(const QString &criteria);
    bool matches(const std::function<QVariant(const QString &name)> &field) const;

    struct Term;

private:
    std::shared_ptr<const std::vector<std::vector<Term>>> m_anyOf; // OR of ANDs
};

} // namespace dao
