// Moving addresses into another database: found by fingerprint, never by a bare id; parent
// chains and alias parents go first and are named by their ids in the target.
#include "AddressTestDb.h"

using namespace testing_support;

namespace {

// Checks what happens to addresses carried from the work database into a second one. Source
// addresses are saved through ClAddress with chosen fingerprints, while rows already in the target
// are written by plain SQL. After a transfer the tests read the target back and compare ids,
// names, parents and row counts. They cover the choice between an existing row and a new one, the
// translation of parents and aliases, broken parent links, and the plain clone.
class AddressTransfer : public AddressDb {
protected:
    // Day and time are fixed, so only the year decides which of two versions is newer; the same
    // year gives equal values.
    static qint32 fp1At(int year)
    {
        return ClFingerprint::PackFingerprint1(QDate(year, 5, 1), QTime(12, 0));
    }
    // Stands for the person: the same serial gives the same value in both databases, and the tests
    // use a different serial for each different person.
    static qint32 fp2Of(qint32 serial) { return ClFingerprint::PackFingerprint2(77, serial); }

    // A source address with the given fingerprint, saved forced so the pair stays.
    qint32 sourceAddress(const QString &name, qint32 fp1, qint32 fp2, qint32 parent = 0)
    {
        ClAddress a;
        a.SetDB(*db);
        a.setNameClassic(name);
        a.setStatus(ClAddress::Guests);
        a.setParentID(parent);
        a.Fingerprint().SetFPBin(fp1, fp2);
        EXPECT_TRUE(a.Save(true)) << a.LastError().toStdString();
        return a.id();
    }
    // Bypasses ClAddress so that the test dictates id and fingerprint. AliasID 0 makes it an
    // address of its own, not an alias row, which the row count in the parent chain test relies
    // on.
    void targetRow(qint32 id, const QString &name, qint32 fp1, qint32 fp2)
    {
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,AliasID,Name,AdrType,ParentID,"
                            "Fingerprint1,Fingerprint2) VALUES (%1,0,%2,4,0,%3,%4)")
                 .arg(id)
                 .arg(dao::SqlQuote(name))
                 .arg(fp1)
                 .arg(fp2),
            &target());
    }
    // Loads the source afresh on each call, so a repeated transfer can find the earlier result
    // only through the target or a map passed in. Without a map a throwaway one is used.
    // Afterwards the object carries the target id, the same one that is returned.
    qint32 transfer(qint32 sourceId, ClAddress::TransferMap *map = nullptr)
    {
        ClAddress a;
        a.SetDB(*db);
        EXPECT_TRUE(a.GetID(sourceId));
        ClAddress::TransferMap own;
        const qint32 result = a.ImportUpdate(*db, target(), map ? *map : own);
        EXPECT_EQ(a.id(), result);
        return result;
    }
    QString targetName(qint32 id)
    {
        return textOf(QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=%1").arg(id), &target());
    }
};

} // namespace

TEST_P(AddressTransfer, MatchesByFingerprintNeverByABareId)
{
    // The target row is overwritten only if the source is newer: 2022 against 2020 brings the new
    // name, while 2020 against 2022 or an equal year keeps the old one. In the first case only the
    // id agrees, so the row must stay untouched and a second one appear.
    const struct {
        const char *what;
        int sourceYear;
        int targetYear; // 0: the target has no row of this person
        qint32 targetId; // id of the target row
        bool samePerson;
        const char *nameAfter; // the target row's name afterwards
        bool resultIsTargetRow;
    } cases[] = {
        {"same id, different person", 2020, 2020, 1, false, "Fremd, Frieda", false},
        {"same person, other id, same version", 2020, 2020, 9, true, "Alt, Anna", true},
        {"same person, target newer", 2020, 2022, 9, true, "Alt, Anna", true},
        {"same person, target older", 2022, 2020, 9, true, "Neu, Nina", true},
        {"same person, same id, target older", 2022, 2020, 1, true, "Neu, Nina", true},
    };
    int serial = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides start empty so that the source address gets id 1 again, as asserted below;
        // the cases with target id 1 need that collision.
        for (dao::Database *d : {db.get(), &target()}) {
            d->Execute(QStringLiteral("DELETE FROM T_ADRESSE"));
            d->Execute(QStringLiteral("DELETE FROM T_ID_MARK"));
        }
        // Cases use serials 101 to 105, and the stranger in the first case gets 601, so no two
        // persons share a second fingerprint part.
        ++serial;
        const qint32 personFp2 = fp2Of(serial);
        const qint32 id
            = sourceAddress(QStringLiteral("Neu, Nina"), fp1At(c.sourceYear), personFp2);
        ASSERT_EQ(id, 1);
        // The stranger has the same first part as the source, 2020 in both, so a match on the date
        // alone would show up here.
        targetRow(c.targetId, QString::fromLatin1(c.samePerson ? "Alt, Anna" : "Fremd, Frieda"),
            fp1At(c.targetYear), c.samePerson ? personFp2 : fp2Of(serial + 500));
        const qint32 result = transfer(id);
        ASSERT_GT(result, 0);
        EXPECT_EQ(targetName(c.targetId), QString::fromLatin1(c.nameAfter));
        if (c.resultIsTargetRow) {
            EXPECT_EQ(result, c.targetId);
        } else {
            EXPECT_NE(result, c.targetId);
            EXPECT_EQ(targetName(result), QStringLiteral("Neu, Nina"));
            EXPECT_EQ(
                intOf(QStringLiteral("SELECT Fingerprint2 FROM T_ADRESSE WHERE ID=%1").arg(result),
                    &target()),
                personFp2);
        }
        // A second run finds the row the first one wrote or chose.
        EXPECT_EQ(transfer(id), result);
        // Counted after the second run: one row if the existing one was reused, two if the
        // stranger's row was joined by a new one.
        EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE"), &target()),
            c.resultIsTargetRow ? 1 : 2);
    }
}

TEST_P(AddressTransfer, ParentChainAndAliasParentsAreTranslated)
{
    // Ids in the target are taken, so every id must be translated.
    for (qint32 id = 1; id <= 6; ++id)
        targetRow(id, QStringLiteral("Belegt %1").arg(id), fp1At(2020), fp2Of(900 + id));
    const qint32 top = sourceAddress(QStringLiteral("Verlag"), fp1At(2020), fp2Of(1));
    const qint32 mid = sourceAddress(QStringLiteral("Lektorat"), fp1At(2020), fp2Of(2), top);
    const qint32 club = sourceAddress(QStringLiteral("Kochclub"), fp1At(2020), fp2Of(3));
    qint32 person = 0;
    {
        ClAddress a;
        a.SetDB(*db);
        a.setNameClassic(QStringLiteral("Koch, Karla"));
        a.setStatus(ClAddress::Authors);
        a.setParentID(mid);
        // The club is added before the top address, and the alias list in the target is expected
        // in that same order.
        a.AddAlias(club);
        a.AddAlias(top);
        SpezRecord p;
        p.Name = QStringLiteral("Kochbuch");
        a.SetSpez(1, p);
        a.Fingerprint().SetFPBin(fp1At(2020), fp2Of(4));
        ASSERT_TRUE(a.Save(true));
        person = a.id();
    }
    // A product id the target holds already for another supplier.
    target().Execute(QStringLiteral("INSERT INTO T_LIEFERUNG (ID,Lieferant,Name) VALUES "
                                    "(1,1,'Fremdes Produkt')"),
        dao::dbFailOnError);

    ClAddress::TransferMap map;
    const qint32 result = transfer(person, &map);
    // Ids 1 to 6 are taken, so a greater one proves that a new row was made.
    ASSERT_GT(result, 6);
    ClAddress t;
    t.SetDB(target());
    ASSERT_TRUE(t.GetID(result));
    EXPECT_EQ(t.NameClassic(), QStringLiteral("Koch, Karla"));
    // Stops here if an entry is missing, because the checks below look up target ids in the map.
    ASSERT_TRUE(map.contains(mid) && map.contains(top) && map.contains(club));
    EXPECT_EQ(t.ParentID(), map.value(mid));
    EXPECT_EQ(targetName(map.value(mid)), QStringLiteral("Lektorat"));
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT ParentID FROM T_ADRESSE WHERE ID=%1").arg(map.value(mid)),
            &target()),
        map.value(top));
    EXPECT_EQ(targetName(map.value(top)), QStringLiteral("Verlag"));
    EXPECT_EQ(t.AliasList(), QStringLiteral("%1,%2").arg(map.value(club)).arg(map.value(top)));
    ASSERT_EQ(t.GetSpezCount(), 1);
    EXPECT_EQ(t.GetSpez(1).Name, QStringLiteral("Kochbuch"));
    // The transferred product must not have replaced the one that already had id 1.
    EXPECT_EQ(textOf(QStringLiteral("SELECT Name FROM T_LIEFERUNG WHERE ID=1"), &target()),
        QStringLiteral("Fremdes Produkt"));
    EXPECT_EQ(t.Fingerprint().FP2(), fp2Of(4));
    // Six occupied rows plus the person, the department, the club and the top address. The last is
    // reached twice, through the parent chain and as an alias parent, yet must be written once.
    // The filter leaves out alias rows.
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE AliasID=0"), &target()), 6 + 4);
}

TEST_P(AddressTransfer, LoopsInTheSourceEnd)
{
    const qint32 a = sourceAddress(QStringLiteral("Erste"), fp1At(2020), fp2Of(11));
    const qint32 b = sourceAddress(QStringLiteral("Zweite"), fp1At(2020), fp2Of(12), a);
    // The loop is closed by SQL afterwards, because the second address needs the first one's id
    // before it can be saved.
    exec(QStringLiteral("UPDATE T_ADRESSE SET ParentID=%1 WHERE ID=%2").arg(b).arg(a));
    const qint32 result = transfer(b);
    ASSERT_GT(result, 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE"), &target()), 2);
    // A parent that names no row: the address goes over at the top level.
    exec(QStringLiteral("UPDATE T_ADRESSE SET ParentID=4711 WHERE ID=%1").arg(a));
    // Emptied so that the address is written anew instead of being matched to the row from the
    // first transfer.
    target().Execute(QStringLiteral("DELETE FROM T_ADRESSE"));
    const qint32 alone = transfer(a);
    ASSERT_GT(alone, 0);
    // Expects 0, not the -1 that intOf would give for a missing row.
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT ParentID FROM T_ADRESSE WHERE ID=%1").arg(alone), &target()),
        0);
}

TEST_P(AddressTransfer, CloneToNewDbAddsANewRow)
{
    const qint32 id = sourceAddress(QStringLiteral("Kopie"), fp1At(2021), fp2Of(31));
    // Same date as the source but another person, occupying id 1, so the clone has to take id 2.
    targetRow(1, QStringLiteral("Vorhanden"), fp1At(2021), fp2Of(32));
    ClAddress a;
    a.SetDB(*db);
    ASSERT_TRUE(a.GetID(id));
    ASSERT_TRUE(a.CloneToNewDb(target()));
    // After cloning, the object holds the id of the new row in the target, no longer its source
    // id.
    EXPECT_EQ(a.id(), 2);
    EXPECT_EQ(targetName(2), QStringLiteral("Kopie"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT Fingerprint2 FROM T_ADRESSE WHERE ID=2"), &target()),
        fp2Of(31));
}

ADDRESS_BACKENDS(AddressTransfer);
