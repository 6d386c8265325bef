#include "search/SearchDefinition.h"

#include "common/TextHelpers.h"

#include <QRegularExpression>
#include <cmath>

namespace search {

namespace {

// Plain decimal: optional minus, digits, optional fraction. Nothing else counts as a number,
// so a definition cannot smuggle text through a numeric token.
bool parseNumber(const QString &text, double *value)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (text.size() > 40 || !number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace

QString MalformedDefinitionMessage(const QString &detail)
{
    return QStringLiteral("Die Suchdefinition ist fehlerhaft (%1) und wird nicht ausgeführt.")
        .arg(detail);
}

bool DefinitionToken::isNumber() const
{
    return parseNumber(text, nullptr);
}

qint64 DefinitionToken::number() const
{
    double v = 0;
    if (!parseNumber(text, &v))
        return 0;
    if (v > 9.0e18 || v < -9.0e18)
        return 0;
    return static_cast<qint64>(std::llround(v));
}

std::optional<SearchDefinition> SearchDefinition::Parse(const QString &text, QString *error)
{
    SearchDefinition def;
    if (text.isEmpty())
        return def;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        DefinitionToken token;
        const qsizetype start = i;
        if (i < n && text.at(i) == u'"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        token.text += u'"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                token.text += text.at(i++);
            }
            if (!closed) {
                if (error)
                    *error = MalformedDefinitionMessage(
                        QStringLiteral("Anführungszeichen nicht geschlossen"));
                return std::nullopt;
            }
            if (i < n && text.at(i) != u',') {
                if (error)
                    *error = MalformedDefinitionMessage(
                        QStringLiteral("Zeichen nach dem Text an Stelle %1").arg(i + 1));
                return std::nullopt;
            }
        } else {
            while (i < n && text.at(i) != u',')
                ++i;
            token.text = text.mid(start, i - start);
            if (!parseNumber(token.text, nullptr)) {
                if (error)
                    *error
                        = MalformedDefinitionMessage(QStringLiteral("keine Zahl an Stelle %1: %2")
                                                         .arg(start + 1)
                                                         .arg(token.text.left(20)));
                return std::nullopt;
            }
        }
        def.m_tokens.append(token);
        if (i >= n)
            break;
        ++i; // the comma
        if (i >= n) {
            if (error)
                *error = MalformedDefinitionMessage(QStringLiteral("Komma am Ende"));
            return std::nullopt;
        }
    }
    return def;
}

SearchDefinition &SearchDefinition::appendNumber(qint64 value)
{
    m_tokens.append({false, QString::number(value)});
    return *this;
}

SearchDefinition &SearchDefinition::appendText(const QString &text)
{
    m_tokens.append({true, text});
    return *this;
}

QString SearchDefinition::toText() const
{
    QString out;
    bool first = true;
    for (const DefinitionToken &t : m_tokens) {
        if (!first)
            out += u',';
        first = false;
        if (t.quoted) {
            QString inner = t.text;
            inner.replace(QLatin1String("\""), QLatin1String("\"\""));
            out += u'"' + inner + u'"';
        } else {
            out += t.text;
        }
    }
    return out;
}

QString ImportDateLiteral(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QStringLiteral("##");
    return u'#' + dateTime.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) + u'#';
}

std::optional<QDateTime> ParseImportDateLiteral(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^#(\\d\\d)/(\\d\\d)/(\\d\\d\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)#$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString WriteSearchDefinition(const SearchPageState &page)
{
    using Special = SearchPageState::Special;
    SearchDefinition def;
    def.appendNumber(5).appendNumber(page.scopeBookId);

    if (page.special == Special::None) {
        if (page.picturesOnly)
            def.appendNumber(1005);
        if (page.parentsOnly)
            def.appendNumber(1006);
        QString t = page.searchText.trimmed();
        // "#17" jumps to recipe number 17 (a special search; the items after it are written
        // but not read). "#0", "#" and "#abc" are searched as text.
        const double number = t.startsWith(u'#') ? std::floor(Val(t.mid(1))) : 0;
        if (number > 0 && number < 1e15) {
            def.appendNumber(6).appendNumber(8).appendText(QString::number(qint64(number)));
        } else if (!page.searchText.isEmpty()) {
            t.replace(u'"', u'\'');
            def.appendNumber(1).appendText(t);
            if (page.freeSearch)
                def.appendNumber(1004);
            if (page.beginningOnly)
                def.appendNumber(1001);
            if (page.titleNot)
                def.appendNumber(1002);
            if (page.anyWord)
                def.appendNumber(1003);
        }
        if (!page.ingredients.isEmpty()) {
            for (const auto &entry : page.ingredients) {
                def.appendNumber(3);
                if (entry.itemData != 0)
                    def.appendNumber(entry.itemData);
                else
                    def.appendText(entry.text);
            }
            if (page.allIngredients)
                def.appendNumber(3002);
            if (page.ingredientsNot)
                def.appendNumber(3003);
        }
        if (!page.devices.isEmpty()) {
            for (const qint32 id : page.devices)
                def.appendNumber(7).appendNumber(id);
            if (page.devicesNot)
                def.appendNumber(7001).appendNumber(1);
        }
        if (!page.categories.isEmpty()) {
            for (const qint32 id : page.categories)
                def.appendNumber(2).appendNumber(id);
            def.appendNumber(2001).appendNumber(page.allCategories ? 1 : 0);
            if (page.mainCategoryOnly)
                def.appendNumber(2002).appendNumber(1);
        }
        if (!page.origins.isEmpty()) {
            for (const qint32 id : page.origins)
                def.appendNumber(4).appendNumber(id);
            if (page.originNot)
                def.appendNumber(4001).appendNumber(1);
        }
        for (const qint32 code : page.languages)
            def.appendNumber(4002).appendNumber(code);
        return def.toText();
    }

    switch (page.special) {
    case Special::Literature:
        // Without a chosen entry the definition is empty; its callers report that nothing
        // was chosen.
        if (!page.literatureId)
            return QString();
        def.appendNumber(8).appendNumber(*page.literatureId);
        break;
    case Special::RecentRing:
        def.appendNumber(6).appendNumber(1);
        break;
    case Special::ImportType:
        if (!page.importType)
            return QString();
        def.appendNumber(6).appendNumber(2).appendNumber(*page.importType);
        break;
    case Special::Generic:
        def.appendNumber(6).appendNumber(3);
        break;
    case Special::Template:
        def.appendNumber(6).appendNumber(4);
        break;
    case Special::Pictures:
        def.appendNumber(6).appendNumber(5);
        break;
    case Special::OwnRecipes:
        def.appendNumber(6).appendNumber(6);
        break;
    case Special::ImportDate:
        def.appendNumber(6).appendNumber(7).appendText(
            ImportDateLiteral(page.importDate.value_or(QDateTime())));
        break;
    case Special::Numbers:
        def.appendNumber(6).appendNumber(8).appendText(page.numbers);
        break;
    case Special::None:
        break;
    }
    return def.toText();
}

} // namespace search
