/*
 * Converts a search between three forms: the state of the search page, a list of tokens, and one
 * line of text with plain numbers and quoted texts separated by commas. WriteSearchDefinition
 * appends codes and values to a SearchDefinition and returns its toText(); Parse turns such text
 * back into tokens. Both Parse and DefinitionToken rely on parseNumber for what counts as a
 * number. The order of items matters, because the reader of the criteria stops at a special
 * search. Import dates travel as quoted texts in a form of their own, with a writer and a parser
 * here.
 */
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

// Shared by Parse and the criteria reader, so both kinds of error read alike.
QString MalformedDefinitionMessage(const QString &detail)
{
    return QStringLiteral("Die Suchdefinition ist fehlerhaft (%1) und wird nicht ausgeführt.")
        .arg(detail);
}

// Looks at the text only: a quoted "12" is a number too. Callers that care about the difference
// must test quoted as well, as readIngredient does.
bool DefinitionToken::isNumber() const
{
    return parseNumber(text, nullptr);
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Text gives 0 as well, so ask
// isNumber() first where 0 has a meaning. The value passes through a double, which is exact for
// whole numbers only up to 2^53.
qint64 DefinitionToken::number() const
{
    double v = 0;
    if (!parseNumber(text, &v))
        return 0;
    // llround has no defined result outside the 64-bit range, which ends near 9.22e18.
    if (v > 9.0e18 || v < -9.0e18)
        return 0;
    return static_cast<qint64>(std::llround(v));
}

// Empty text is a valid, empty definition. On failure the result is nullopt and the message goes
// to error, which may be null; on success error is left untouched.
std::optional<SearchDefinition> SearchDefinition::Parse(const QString &text, QString *error)
{
    SearchDefinition def;
    if (text.isEmpty())
        return def;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Each pass reads one token starting at i and leaves i on the comma behind it or at the end.
    for (;;) {
        DefinitionToken token;
        const qsizetype start = i;
        if (i < n && text.at(i) == u'"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // A doubled quote stands for one quote inside the text: "a""b" is read as a"b.
                    // It has to be checked before a quote is taken as the closing one.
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
            // Only a comma or the end may follow a closing quote; "ab"c is refused with position
            // 5.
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
            // Also refuses an empty item and blanks around a number: in 1,,2 the error names
            // position 3.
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
        // Without this test the next pass would complain about an empty number instead of the
        // trailing comma.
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
    // Stored as given; quotes are doubled only in toText(), so doubling them here would do it
    // twice.
    m_tokens.append({true, text});
    return *this;
}

// The counterpart of Parse. An empty text token is written as a pair of quotes and so survives the
// round trip, while a definition without tokens becomes empty text.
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

// The month comes before the day: day 5 of month 3 starts with 03/05. Hours are in 24-hour form,
// and fractions of a second are lost. An invalid time gives "##", which ParseImportDateLiteral
// rejects.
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
    // Groups 3, 1 and 2 are year, month and day. The pattern checks only the shape, so a month 13
    // or an hour 24 is caught by the validity test that follows.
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
    // The cookbook goes first, and is written even when it is 0: the reader stops at a special
    // search and would miss a scope placed after it.
    def.appendCode(DefinitionCode::Cookbook).appendNumber(page.scopeBookId);

    if (page.special == Special::None) {
        if (page.picturesOnly)
            def.appendCode(DefinitionCode::PicturesOnly);
        if (page.parentsOnly)
            def.appendCode(DefinitionCode::ParentsOnly);
        QString t = page.searchText.trimmed();
        // "#17" jumps to recipe number 17 (a special search; the items after it are written
        // but not read). "#0", "#" and "#abc" are searched as text.
        const double number = t.startsWith(u'#') ? std::floor(Val(t.mid(1))) : 0;
        // The upper bound keeps the number exact in a double and well inside qint64.
        if (number > 0 && number < 1e15) {
            def.appendSpecial(SpecialSearch::Numbers).appendText(QString::number(qint64(number)));
        } else if (!page.searchText.isEmpty()) {
            // The reader of the title words turns these apostrophes back into double quotes.
            t.replace(u'"', u'\'');
            def.appendCode(DefinitionCode::TitleWords).appendText(t);
            // This switch and the next three have no value; a number written after one would be
            // read as the next code.
            if (page.freeSearch)
                def.appendCode(DefinitionCode::FreeSearch);
            if (page.beginningOnly)
                def.appendCode(DefinitionCode::TextBeginningOnly);
            if (page.titleNot)
                def.appendCode(DefinitionCode::TitleNot);
            if (page.anyWord)
                def.appendCode(DefinitionCode::AnyWord);
        }
        if (!page.ingredients.isEmpty()) {
            for (const auto &entry : page.ingredients) {
                def.appendCode(DefinitionCode::Ingredient);
                // A known food is written as a bare number and typed text in quotes, so a typed
                // "2" is not mistaken for food key 2.
                if (entry.itemData != 0)
                    def.appendNumber(entry.itemData);
                else
                    def.appendText(entry.text);
            }
            if (page.allIngredients)
                def.appendCode(DefinitionCode::AllIngredients);
            if (page.ingredientsNot)
                def.appendCode(DefinitionCode::IngredientsNot);
        }
        if (!page.devices.isEmpty()) {
            for (const qint32 id : page.devices)
                def.appendCode(DefinitionCode::Device).appendNumber(id);
            // The 1 is required, because the reader takes a value for this code and fails without
            // it.
            if (page.devicesNot)
                def.appendCode(DefinitionCode::DevicesNot).appendNumber(1);
        }
        if (!page.categories.isEmpty()) {
            for (const qint32 id : page.categories)
                def.appendCode(DefinitionCode::Category).appendNumber(id);
            // Written even when off: allCategories is true by default in the criteria, so leaving
            // the item out would mean "all".
            def.appendCode(DefinitionCode::AllCategories).appendNumber(page.allCategories ? 1 : 0);
            if (page.mainCategoryOnly)
                def.appendCode(DefinitionCode::MainCategoryOnly).appendNumber(1);
        }
        if (!page.origins.isEmpty()) {
            for (const qint32 id : page.origins)
                def.appendCode(DefinitionCode::Origin).appendNumber(id);
            if (page.originNot)
                def.appendCode(DefinitionCode::OriginNot).appendNumber(1);
        }
        for (const qint32 code : page.languages)
            def.appendCode(DefinitionCode::Language).appendNumber(code);
        return def.toText();
    }

    switch (page.special) {
    case Special::Literature:
        // Without a chosen entry the definition is empty; its callers report that nothing
        // was chosen.
        if (!page.literatureId)
            return QString();
        // Literature is an ordinary criterion, not a special search, so the reader puts it in a
        // list and goes on.
        def.appendCode(DefinitionCode::Literature).appendNumber(*page.literatureId);
        break;
    case Special::RecentRing:
        def.appendSpecial(SpecialSearch::RecentRing);
        break;
    case Special::ImportType:
        // Tests whether a type was chosen, not its value, so a chosen type 0 is written.
        if (!page.importType)
            return QString();
        def.appendSpecial(SpecialSearch::ImportType).appendNumber(*page.importType);
        break;
    case Special::Generic:
        def.appendSpecial(SpecialSearch::Generic);
        break;
    case Special::Template:
        def.appendSpecial(SpecialSearch::Template);
        break;
    case Special::Pictures:
        def.appendSpecial(SpecialSearch::Pictures);
        break;
    case Special::OwnRecipes:
        def.appendSpecial(SpecialSearch::OwnRecipes);
        break;
    case Special::ImportDate:
        // Without a date the invalid QDateTime makes this the text "##".
        def.appendSpecial(SpecialSearch::ImportDate)
            .appendText(ImportDateLiteral(page.importDate.value_or(QDateTime())));
        break;
    case Special::Numbers:
        // The same item that "#17" in the search text produces, but with the field's text passed
        // on unchecked.
        def.appendSpecial(SpecialSearch::Numbers).appendText(page.numbers);
        break;
    // Handled by the branch above, which returns.
    case Special::None:
        break;
    }
    return def.toText();
}

} // namespace search
