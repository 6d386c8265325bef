#include "nutrition/IngredientMatch.h"

#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/FoodWords.h"
#include "platform/dao/DaoError.h"

#include <QCursor>
#include <QGuiApplication>

namespace nutrition {

namespace {

// The wait pointer for one matching; given back however the matching ends.
class WaitPointer {
public:
    WaitPointer()
        : m_set(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitPointer()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;

private:
    bool m_set;
};

// The cache generation in which the last error was shown: one message per batch.
quint32 g_reportedIn = 0;
bool g_reported = false;

void reportError(const dao::Error &e)
{
    WriteErrorLog({e.number(), e.description(), QStringLiteral("MatchIngredientToBLS")});
    if (g_reported && g_reportedIn == BLSLookupGeneration())
        return;
    g_reported = true;
    g_reportedIn = BLSLookupGeneration();
    const QString message
        = QStringLiteral("Bei der Suche nach dem Lebensmittel einer Zutat ist ein Fehler "
                         "aufgetreten; die Zutat bleibt ohne Lebensmittel:\r\n")
        + e.description();
    if (foodMatchErrorReport())
        foodMatchErrorReport()(message);
}

} // namespace

QString TinnedFoodText(const QString &cleaned)
{
    QStringList words = cleaned.left(cleaned.indexOf(u',')).split(u' ', Qt::SkipEmptyParts);
    static const QStringList sizes {QStringLiteral("kleine"), QStringLiteral("kl"),
        QStringLiteral("grosse"), QStringLiteral("gr")};
    if (!words.isEmpty() && sizes.contains(FoldFoodText(words.front()).remove(u'.')))
        words.removeFirst();
    if (words.size() < 2)
        return {};
    const QString first = FoldFoodText(words.front());
    if (first != QLatin1String("dose") && first != QLatin1String("dosen"))
        return {};
    return words.mid(1).join(u' ') + QStringLiteral(" aus der Dose");
}

std::function<void(const QString &message)> &foodMatchErrorReport()
{
    static std::function<void(const QString &)> report;
    return report;
}

QString CleanIngredientText(const QString &ingredientText)
{
    QString text = ingredientText;
    if (text.startsWith(u'-') || text.startsWith(u';'))
        return {};
    const qsizetype semicolon = text.indexOf(u';');
    if (semicolon > 0)
        text = text.left(semicolon).trimmed();
    return SqlSafeText(text, 1).trimmed();
}

QStringList MatchFragments(const QString &t, bool strong)
{
    QStringList out;
    const int last = strong ? 2 : 0;
    for (int cut = 0; cut <= last; ++cut) {
        if (t.size() < cut + 2)
            break;
        const auto shorten = [cut](const QString &f) { return f.left(f.size() - cut); };
        const auto longEnough = [cut](const QString &f) { return f.size() > cut + 2; };
        const QString f = shorten(t);
        out << f;
        QString base = f;
        const qsizetype k = f.indexOf(u',');
        if (k >= 0) {
            const QString a = f.mid(k + 1).trimmed();
            const QString b = f.left(k).trimmed();
            const QString swapped = a + QStringLiteral(", ") + b;
            if (longEnough(swapped))
                out << shorten(swapped);
            if (longEnough(a))
                out << shorten(a);
            if (longEnough(b))
                out << shorten(b);
            base = b;
        }
        const qsizetype j = base.indexOf(u' ');
        if (j < 0)
            continue;
        const QString rest = base.mid(j + 1).trimmed();
        if (!longEnough(rest))
            continue;
        const QString restCut = shorten(rest);
        out << restCut;
        if (const qsizetype w = restCut.indexOf(u' '); w >= 0) {
            const QString word = restCut.left(w);
            if (longEnough(word))
                out << shorten(word);
        }
        const QString firstWord = base.left(j).trimmed();
        if (longEnough(firstWord))
            out << shorten(firstWord);
        if (!strong)
            continue;
        for (qsizetype p = base.indexOf(u' ', j + 1); p >= 0; p = base.indexOf(u' ', p + 1)) {
            const QString r = base.mid(p + 1).trimmed();
            if (!longEnough(r))
                continue;
            const QString rCut = shorten(r);
            out << rCut;
            if (const qsizetype w = rCut.indexOf(u' '); w >= 0) {
                const QString word = rCut.left(w).trimmed();
                if (longEnough(word))
                    out << shorten(word);
            }
        }
    }
    return out;
}

qint32 MatchIngredientToBLS(
    dao::Database &db, const QString &ingredientText, bool /*interactive*/, bool englishNames)
{
    const QString t = CleanIngredientText(ingredientText);
    if (t.isEmpty())
        return 0;
    WaitPointer wait;
    const bool strong = programGlobals().Settings.ImportBLSStrong;
    try {
        // "Dose Kichererbsen" is the tinned food, which the food synonyms name "Kichererbsen aus
        // der Dose"; the fragments would find the dried one.
        if (const QString tinned = TinnedFoodText(t); !tinned.isEmpty()) {
            if (const qint32 index = BLSFindByName(db, tinned, false, englishNames)) {
                SetBLSLookupSearchText(index, t);
                return BLSLookupEntryAt(index).ID;
            }
        }
        for (const QString &fragment : MatchFragments(t, strong)) {
            const qint32 index = BLSFindByName(db, fragment, true, englishNames);
            if (index != 0) {
                SetBLSLookupSearchText(index, t);
                return BLSLookupEntryAt(index).ID;
            }
        }
    } catch (const dao::Error &e) {
        reportError(e);
    }
    return 0;
}

} // namespace nutrition
