// Saving a lexicon entry, as every tree click does with a pending edit: a term whose
// explanation has 10,000 characters in each of the four text languages, in a lexicon of 3,000
// terms. Each round saves the four languages one after the other (each save writes the name
// row and one text row in its transaction). Prints every round and "lex-save-ms <n>": the
// slowest single save of the best round.
#include "database/ClFingerprint.h"
#include "database/SchemaBuilder.h"
#include "lexicon/LexEntryEditing.h"
#include "lexicon/LexNodeKey.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kNames = 3000;
constexpr int kRounds = 7;
constexpr int kTextLength = 10000;

QString longText(int language, int round)
{
    QString text = QStringLiteral("{\\rtf1\\ansi ");
    const QString word = QStringLiteral("Sprache%1 Runde%2 Wörter ").arg(language).arg(round);
    while (text.size() < kTextLength - 1)
        text += word;
    text.truncate(kTextLength - 1);
    return text + u'}';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    {
        dao::Transaction t(*db);
        db->Execute(QStringLiteral(
            "INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES ('A',0,'Stufe A')"));
        for (int id = 1; id <= kNames; ++id) {
            db->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) "
                                       "VALUES (%1,0,%2,1,'A')")
                            .arg(id)
                            .arg(dao::SqlQuote(QStringLiteral("Begriff %1").arg(id))));
            for (int language = 1; language <= 4; ++language)
                db->Execute(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) "
                                           "VALUES (%1,0,%2,'Erklärung %1.')")
                                .arg(id)
                                .arg(language));
        }
        t.Commit();
    }
    const int id = kNames / 2;
    const QString name = QStringLiteral("Begriff %1").arg(id);
    const QString keys = QStringLiteral("DEFI");
    double best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        double slowest = 0;
        ClFingerprint fp;
        for (int language = 1; language <= 4; ++language) {
            lexicon::LexEntryForm form;
            form.nodeKey = lexicon::LexNodeKey::Entry(QStringLiteral("T0A"), id, name);
            form.nodeText = name;
            form.currentArea = 0;
            form.entryId = id;
            form.textLanguage = language;
            form.textLanguageKey = keys.at(language - 1);
            form.name = name;
            form.nameLanguage = 1;
            form.explanation = longText(language, round);
            QElapsedTimer timer;
            timer.start();
            const lexicon::LexSaveResult r = lexicon::SaveLexEntry(*db, form, fp);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (!r.saved) {
                std::fprintf(stderr, "lex_save_bench: %s\n", qPrintable(r.error));
                return 1;
            }
            slowest = std::max(slowest, ms);
        }
        std::printf("round %d: slowest save %.2f ms\n", round, slowest);
        best = best < 0 ? slowest : std::min(best, slowest);
    }
    std::printf("lex-save-ms %.1f\n", best);
    return 0;
}
