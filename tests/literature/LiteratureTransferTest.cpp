// Copying sources into another database: found by fingerprint, never by a bare id; publisher,
// author and categories named by their ids in the target; every cover along.
#include "LiteratureTestDb.h"

using namespace testing_support;

namespace {

// The fixture's own database is the source here and target() is the second one. The helpers fix
// both halves of the fingerprint, which lets a case decide which records are the same and which is
// newer.
class LiteratureTransfer : public LiteratureDb {
protected:
    static qint32 fp1At(int year)
    {
        // Month, day and time are fixed, so two values differ by the year alone and the later year
        // is the newer version.
        return ClFingerprint::PackFingerprint1(QDate(year, 5, 1), QTime(12, 0));
    }
    // The first number stays the same, so the serial alone tells two records apart.
    static qint32 fp2Of(qint32 serial) { return ClFingerprint::PackFingerprint2(77, serial); }

    // A source of the source database with a fixed fingerprint, saved forced so the pair stays.
    qint32 sourceRow(const QString &title, qint32 fp1, qint32 fp2)
    {
        auto s = source();
        s->setTitle(title);
        // The title is part of the cover, so a copy can be checked for having brought its own
        // picture along.
        s->setDeckblattBild(0, "cover-" + title.toUtf8());
        s->Fingerprint().SetFPBin(fp1, fp2);
        EXPECT_TRUE(s->Save(true)) << s->LastError().toStdString();
        return s->id();
    }
    // Inserted by SQL and not by Save, so id and fingerprint are exactly those of the case. The
    // row gets no cover.
    void targetRow(qint32 id, const QString &title, qint32 fp1, qint32 fp2)
    {
        exec(QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,"
                            "Rating,Fingerprint1,Fingerprint2) VALUES (%1,%2,0,0,0,0,%3,%4)")
                 .arg(id)
                 .arg(dao::SqlQuote(title))
                 .arg(fp1)
                 .arg(fp2),
            &target());
    }
    qint32 transfer(qint32 sourceId, clLiteratur *out = nullptr)
    {
        // A newly loaded object for each run, because ImportUpdate moves the object over to its
        // row in the target: afterwards id() is the id there. The result 0 means failure.
        auto s = source();
        EXPECT_TRUE(s->Loadr(sourceId));
        const qint32 result = s->ImportUpdate(*db, target());
        EXPECT_NE(result, 0) << s->LastError().toStdString();
        EXPECT_EQ(s->id(), result);
        if (out) {
            // Read back through the target's own connection, so the caller sees what was really
            // stored there.
            out->SetDB(target());
            EXPECT_TRUE(out->Loadr(result));
        }
        return result;
    }
    QString targetTitle(qint32 id)
    {
        return textOf(
            QStringLiteral("SELECT Title FROM T_LITERATUR WHERE QuelleID=%1").arg(id), &target());
    }
};

} // namespace

TEST_P(LiteratureTransfer, MatchesByFingerprintNeverByABareId)
{
    // A targetYear above 0 gives the target row a fingerprint of that year, 0 gives it an empty
    // one, and -1 leaves the target without a row. The source row has id 1 each time, so a
    // targetId of 1 is a clash of ids and 9 is not. An existing copy is overwritten when the
    // source is newer, 2022 against 2020; with an equal or older source the target keeps "Altes
    // Buch".
    const struct {
        const char *what;
        int sourceYear;
        int targetYear; // 0: the target holds no row of this source
        qint32 targetId;
        bool sameRecord;
        const char *titleAfter; // the target row's title afterwards
        bool resultIsTargetRow;
    } cases[] = {
        {"same id, other record", 2020, 2020, 1, false, "Fremdes Buch", false},
        {"same id, no fingerprint", 2020, 0, 1, false, "Fremdes Buch", false},
        {"same record, other id, same version", 2020, 2020, 9, true, "Altes Buch", true},
        {"same record, target newer", 2020, 2022, 9, true, "Altes Buch", true},
        {"same record, target older", 2022, 2020, 9, true, "Neues Buch", true},
        {"same record, same id, target older", 2022, 2020, 1, true, "Neues Buch", true},
        {"nothing in the target", 2020, -1, 0, false, "", false},
    };
    int serial = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both databases are emptied for each case. T_ID_MARK goes too, so that numbering starts
        // again at 1 and the ids in the table hold.
        for (dao::Database *d : {db.get(), &target()}) {
            d->Execute(QStringLiteral("DELETE FROM T_LITERATUR"));
            d->Execute(QStringLiteral("DELETE FROM T_BLOB"));
            d->Execute(QStringLiteral("DELETE FROM T_ID_MARK"));
        }
        // A new serial per case, so no case can meet the record of an earlier one. The serials run
        // from 101 to 107, and the strangers at plus 50 from 151 to 157, so they never meet.
        ++serial;
        const qint32 fp2 = fp2Of(serial);
        const qint32 id = sourceRow(QStringLiteral("Neues Buch"), fp1At(c.sourceYear), fp2);
        // The cases with the same id depend on this.
        ASSERT_EQ(id, 1);
        if (c.targetYear > 0) {
            targetRow(c.targetId,
                c.sameRecord ? QStringLiteral("Altes Buch") : QStringLiteral("Fremdes Buch"),
                fp1At(c.targetYear), c.sameRecord ? fp2 : fp2Of(serial + 50));
        } else if (c.targetYear == 0) {
            targetRow(c.targetId, QStringLiteral("Fremdes Buch"), 0, 0);
        }

        const qint32 result = transfer(id);
        if (c.targetYear >= 0) {
            // Checked even where the result is another row: a stranger under the same id must keep
            // its title.
            EXPECT_EQ(targetTitle(c.targetId), QString::fromUtf8(c.titleAfter));
        }
        if (c.resultIsTargetRow) {
            EXPECT_EQ(result, c.targetId);
        } else {
            EXPECT_NE(result, c.targetId);
            EXPECT_EQ(targetTitle(result), "Neues Buch");
            // The new row keeps the record's identity, so the next run finds it again.
            EXPECT_EQ(intOf(QStringLiteral("SELECT Fingerprint2 FROM T_LITERATUR WHERE "
                                           "QuelleID=%1")
                                .arg(result),
                          &target()),
                fp2);
            // A second run returns the same id and adds no second copy, although the ids in the
            // two databases may differ.
            EXPECT_EQ(transfer(id), result);
            clLiteratur copy;
            transfer(id, &copy);
            EXPECT_EQ(copy.DeckblattBild(1), "cover-Neues Buch");
        }
    }
}

TEST_P(LiteratureTransfer, PublisherAuthorAndCategoriesAreMapped)
{
    addRow(7, QStringLiteral("Kochverlag"), ClAddress::Publishers);
    addRow(8, QStringLiteral("Koch, Karla"), ClAddress::Authors);
    // The target already has a publisher under another name. A match by kind or position instead
    // of by name would pick this one.
    addRow(3, QStringLiteral("Anderer Verlag"), ClAddress::Publishers, 0, 0, QString(), QString(),
        &target());
    addCategory(11, QStringLiteral("Backen"));
    addCategory(12, QStringLiteral("Kuchen"));
    addCategory(13, QStringLiteral("Verschwunden"));
    // The same name under another id, and below it the same id under another name. Together they
    // show that the name decides.
    addCategory(40, QStringLiteral("Kuchen"), &target());
    addCategory(11, QStringLiteral("Suppen"), &target());

    auto s = source();
    s->setTitle(QStringLiteral("Backbuch"));
    s->setVerlagID(7);
    s->setAutorID(8);
    s->setCat(1, 11);
    s->setCat(2, 13);
    s->setCat(3, 12);
    s->setDeckblattBild(0, "one");
    s->setDeckblattBild(0, "two");
    ASSERT_TRUE(s->Save()) << s->LastError().toStdString();
    // Deleted after the save, so the source still refers to category 13 but its name is gone. It
    // cannot be mapped.
    exec(QStringLiteral("DELETE FROM T_CAT WHERE ID=13"));

    auto t = source();
    ASSERT_TRUE(t->Loadr(s->id()));
    const qint32 result = t->ImportUpdate(*db, target());
    ASSERT_GT(result, 0) << t->LastError().toStdString();
    // A category that cannot be mapped does not stop the transfer. It is left out and reported,
    // and the message names its id.
    ASSERT_EQ(t->Skipped().size(), 1);
    EXPECT_TRUE(t->Skipped().first().contains(QStringLiteral("13")));

    clLiteratur copy;
    copy.SetDB(target());
    ASSERT_TRUE(copy.Loadr(result));
    EXPECT_EQ(copy.Verlag()->NameClassic(), "Kochverlag");
    EXPECT_NE(copy.VerlagID(), 3);
    EXPECT_EQ(copy.Autor().NameClassic(), "Koch, Karla");
    ASSERT_NE(copy.Category(1), nullptr);
    EXPECT_EQ(copy.Category(1)->Description(), "Backen");
    EXPECT_NE(copy.Cat(1), 11); // id 11 is another category there
    EXPECT_EQ(copy.Cat(2), 40); // found by name
    // The lost category leaves no gap: of 11, 13 and 12 two remain, and Kuchen moves to the second
    // place.
    EXPECT_EQ(copy.Cat(3), 0);
    EXPECT_EQ(copy.PictureCount(), 2);
    EXPECT_EQ(copy.DeckblattBild(2), "two");

    // Written as a new source into another database: the same mapping, every cover.
    exec(QStringLiteral("DELETE FROM T_LITERATUR"), &target());
    exec(QStringLiteral("DELETE FROM T_BLOB"), &target());
    // Publisher, author and categories of the first run are still in the target, so the clone has
    // to find them there again.
    auto c = source();
    ASSERT_TRUE(c->Loadr(s->id()));
    ASSERT_TRUE(c->CloneToNewDb(target(), 0, false, QString())) << c->LastError().toStdString();
    clLiteratur clone;
    clone.SetDB(target());
    // As with ImportUpdate, the object carries the new id of the target after the call.
    ASSERT_TRUE(clone.Loadr(c->id()));
    EXPECT_EQ(clone.Verlag()->NameClassic(), "Kochverlag");
    EXPECT_EQ(clone.Autor().NameClassic(), "Koch, Karla");
    EXPECT_EQ(clone.Cat(2), 40);
    EXPECT_EQ(clone.PictureCount(), 2);
    EXPECT_EQ(clone.DeckblattBild(1), "one");
}

TEST_P(LiteratureTransfer, AFailedTransferLeavesTheTargetAsItWas)
{
    addRow(7, QStringLiteral("Kochverlag"), ClAddress::Publishers);
    addCategory(11, QStringLiteral("Backen"));
    const qint32 id = sourceRow(QStringLiteral("Backbuch"), fp1At(2020), fp2Of(5));
    {
        // sourceRow sets no publisher or category. They are added here so that the failed transfer
        // has rows to write in each of the three tables checked below.
        auto s = source();
        ASSERT_TRUE(s->Loadr(id));
        s->setVerlagID(7);
        s->setCat(1, 11);
        ASSERT_TRUE(s->Save());
    }
    // The cover cannot be written in the target, so the transfer fails, whatever it has stored
    // before that point.
    target().TableDefs().Delete(QStringLiteral("T_BLOB"));
    auto s = source();
    ASSERT_TRUE(s->Loadr(id));
    // The map remembers which address got which id in the target and can be handed from one
    // transfer to the next. After a rollback those ids do not exist, so keeping them would make
    // the next source refer to missing addresses.
    ClAddress::TransferMap addresses;
    EXPECT_EQ(s->ImportUpdate(*db, target(), addresses), 0);
    EXPECT_FALSE(s->LastError().isEmpty());
    EXPECT_TRUE(addresses.isEmpty()) << "ids of the rolled-back run";
    // The object must not keep ids of the target either: it still stands for the source row with
    // publisher 7.
    EXPECT_EQ(s->id(), id);
    EXPECT_EQ(s->VerlagID(), 7);
    for (const char *table : {"T_LITERATUR", "T_ADRESSE", "T_CAT"})
        EXPECT_EQ(
            intOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), &target()),
            0)
            << table;
    // The other way of copying keeps to the same rule and leaves no half-written source.
    EXPECT_FALSE(s->CloneToNewDb(target(), 0, false, QString()));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR"), &target()), 0);
}

LITERATURE_BACKENDS(LiteratureTransfer);
