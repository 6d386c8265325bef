// A work database made from the template and opened as the program opens it, with a small
// recipe collection for the search tests: titles with umlauts and digraphs, categories of the
// base data, cookbooks, ingredients, devices, pictures, literature, a template and a deleted
// recipe. Rows go in through plain SQL.
#pragma once

#include "common/ProgramGlobals.h"
#include "recipes/RecipeDbFixture.h"
#include "search/RecipeSearch.h"

#include <algorithm>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class SearchDb : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        db = database::WorkDatabase();
        ASSERT_TRUE(db);
        fill();
        hooks = search::searchHooks();
        rings = programGlobals();
        programGlobals().RecipeRing = {5, 99, 2, 5, 6, 0, 0};
    }
    void TearDown() override
    {
        search::searchHooks() = hooks;
        programGlobals() = rings;
        RecipeDbFixture::TearDown();
    }

    void sql(const QString &statement) { db->Execute(statement, dao::dbFailOnError); }

    void recipe(qint32 id, const QString &title, const QString &extra = QString())
    {
        // extra: further "Column=value" pairs, comma separated.
        QStringList columns {QStringLiteral("ID"), QStringLiteral("RezTitle")};
        QStringList values {QString::number(id), QStringLiteral("'%1'").arg(title)};
        if (!extra.isEmpty()) {
            for (const QString &pair : extra.split(QStringLiteral(";"))) {
                const qsizetype eq = pair.indexOf(u'=');
                columns.append(pair.left(eq));
                values.append(pair.mid(eq + 1));
            }
        }
        sql(QStringLiteral("INSERT INTO T_REZ_KOPF (%1) VALUES (%2)")
                .arg(columns.join(u','), values.join(u',')));
    }

    void fill()
    {
        recipe(1, QStringLiteral("Apfelkuchen"),
            QStringLiteral("RezHerkunft=40;RezQuelleID=7;RezYieldEinh=3;RezImportSource=1;"
                           "Fingerprint1=100;Fingerprint2=1048577"));
        recipe(2, QStringLiteral("Apfelstrudel"),
            QStringLiteral("RezMenuCard='Strudel nach Omas Art';RezHerkunft=41;RezYieldEinh=3;"
                           "RezImportSource=2;RezImportDate=#03/05/2024 14:07:09#;"
                           "Fingerprint1=300;Fingerprint2=2097153;WPExclude=45000"));
        recipe(3, QStringLiteral("Rote Grütze"),
            QStringLiteral("RezHerkunft=40;RezSprache=1;RezImportSource=2;"
                           "RezImportDate=#03/05/2024 14:07:09#;Fingerprint1=200"));
        recipe(4, QStringLiteral("Gruetze mit Vanille"),
            QStringLiteral("RezParent=3;RezImportSource=2;RezImportDate=#01/02/2023 00:00:00#"));
        recipe(5, QStringLiteral("Kartoffelsuppe"),
            QStringLiteral("RezMenuCard='Suppe';RezQuelleID=8;RezImportSource=1;"
                           "RezImportDate=#06/07/2022 10:00:00#"));
        recipe(6, QStringLiteral("Vorlage Apfelkuchen"), QStringLiteral("Template=1"));
        recipe(7, QStringLiteral("Gelöschter Apfelkuchen"),
            QStringLiteral("FlagDeleted=-1;RezSprache=2"));
        recipe(8, QStringLiteral("ÄPFEL im Schlafrock"), QStringLiteral("Generic=1"));
        recipe(9, QStringLiteral("Crème brûlée"), QStringLiteral("RezQuelleID=9"));
        recipe(10, QStringLiteral("Kuchen ohne Äpfel"));

        const char *categories[] = {"1,10,-1", "1,20,0", "2,20,-1", "3,30,-1", "4,30,-1", "6,10,-1",
            "7,10,-1", "8,10,-1", "8,30,0", "9,50,-1"};
        for (const char *c : categories)
            sql(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (%1)")
                    .arg(QLatin1String(c)));
        const char *books[] = {"1,1", "2,1", "2,2", "3,2", "7,1", "8,2", "6,1", "9,3"};
        for (const char *b : books)
            sql(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1)")
                    .arg(QLatin1String(b)));
        const char *ingredients[]
            = {"1,1,'Äpfel',0", "1,2,'Mehl',500", "2,1,'Aepfel, säuerlich',0", "2,2,'Zucker',0",
                "3,1,'Kirschen',0", "3,2,'Zucker',0", "4,1,'Vanille',0", "5,1,'Kartoffeln',600",
                "5,2,'Mehl',500", "8,1,'äpfel',0", "9,1,'Sahne',0", "10,1,'Birnen',0"};
        for (const char *i : ingredients)
            sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutBLSID) VALUES (%1)")
                    .arg(QString::fromUtf8(i)));
        const char *devices[] = {"1,100", "1,101", "2,100", "5,101"};
        for (const char *d : devices)
            sql(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (%1)")
                    .arg(QLatin1String(d)));
        const char *steps[]
            = {"2,1,'Teig dünn ausrollen'", "2,2,'Füllung mit Zimt'", "5,1,'Kartoffeln schälen'"};
        for (const char *s : steps)
            sql(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (%1)")
                    .arg(QString::fromUtf8(s)));
        // Two pictures of recipe 1, one of recipe 3, an attachment of another kind on 8 and
        // one of another owner that shares recipe 5's number.
        const char *blobs[] = {"1,1,5,1", "1,1,5,2", "3,3,5,1", "2,8,3,1", "4,5,7,1"};
        for (const char *b : blobs)
            sql(QStringLiteral(
                "INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property) VALUES (%1,0)")
                    .arg(QLatin1String(b)));
        const char *bookNames[] = {"1,'Kuchenbuch'", "2,'Desserts'", "3,'Suppen'"};
        for (const char *b : bookNames)
            sql(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (%1)")
                    .arg(QLatin1String(b)));
        // The test's two utensils instead of the template's.
        sql(QStringLiteral("DELETE FROM T_INFO_KEY WHERE KEYTYPE=2"));
        const char *utensils[] = {"100,2,'Backofen',0", "101,2,'Mixer',0"};
        for (const char *u : utensils)
            sql(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,KEY,SprachCode) VALUES (%1)")
                    .arg(QLatin1String(u)));
        const char *literature[] = {"7,'Backbuch',900,800", "8,'Suppen',901,800",
            "9,'Desserts',900,801", "10,'Ungenutzt',902,802"};
        for (const char *l : literature)
            sql(QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,AutorID,VerlagID,"
                               "Jahrgang,Rating) VALUES (%1,2000,0)")
                    .arg(QLatin1String(l)));
    }

    qint64 recipeCount()
    {
        const auto rs = db->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"), dao::dbOpenForwardOnly);
        return rs->Fields(0).Value().toLongLong();
    }

    // Every id a search delivers through FindNext, in order (the first row of a cursor
    // included).
    static QList<qint32> allIds(search::RecipeSearch &s)
    {
        QList<qint32> ids;
        if (s.FindResultList().isEmpty()) {
            if (const auto first = s.CurrentRow())
                ids.append(first->id);
        }
        search::ResultRow row;
        while (s.FindNext(row) != search::RecipeSearch::Step::End)
            ids.append(row.id);
        return ids;
    }
    static QList<qint32> sorted(QList<qint32> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    dao::Database *db = nullptr;
    search::SearchHooks hooks;
    ProgramGlobals rings;
};
