// Loading, saving and deleting sources: what a reload gives back, covers with cancel, the
// one cutting rule for texts, the guard against deleting a cited source.
#include "LiteratureTestDb.h"

#include <QFile>

using namespace testing_support;

namespace {

class LiteratureStorage : public LiteratureDb {
protected:
    // The condition goes into the SQL as it stands, and "1=1" counts the whole table. Both texts
    // are put in by one arg call, so a percent sign in the condition is not taken for a
    // placeholder.
    qint64 count(const QString &table, const QString &condition)
    {
        return intOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition));
    }
};

} // namespace

TEST_P(LiteratureStorage, EveryFieldComesBackAfterAReload)
{
    addRow(7, QStringLiteral("Kochverlag"), ClAddress::Publishers);
    addRow(8, QStringLiteral("Koch, Karla"), ClAddress::Authors);
    for (qint32 id : {11, 12, 13})
        addCategory(id, QStringLiteral("Kategorie %1").arg(id));

    auto s = source();
    s->setTitle(QStringLiteral("Omas \"beste\" Küche"));
    s->setVerlagID(7);
    s->setAutorID(8);
    s->setJahrgang(1998);
    // The slash belongs to the issue and is not split: the title line further down reads 1998/3/4.
    s->setAusgabe(QStringLiteral("3/4"));
    ASSERT_TRUE(s->setISBN(QStringLiteral("3-16-148410-X")));
    s->setBemerkungen(QStringLiteral("Zeile 1\r\nZeile 2"));
    s->setStorage(QStringLiteral("Regal 2"));
    s->setRating(4);
    s->setBorrowed(QStringLiteral("Nachbarin"));
    // The order is set on purpose so that the primary category does not have the lowest id.
    // Sorting by id alone would put 11 first after the reload.
    s->setCat(1, 12);
    s->setCat(2, 11);
    s->setCat(3, 13);
    // The length is given because the bytes hold a zero after the seventh character. Taken as a
    // plain C string the cover would end there, and the lost tail would go unnoticed.
    s->setDeckblattBild(0, QByteArray("cover-1\0x", 9));
    s->setDeckblattBild(0, "cover-2");
    ASSERT_TRUE(s->Save()) << s->LastError().toStdString();
    const qint32 id = s->id();
    ASSERT_GT(id, 0);
    EXPECT_FALSE(s->IsChanged());
    // Saved twice, one id; unchanged, nothing written.
    s->setRating(5);
    // The first save gave the object its id, so this one updates the row. Were it to insert again,
    // the count below would be 2.
    ASSERT_TRUE(s->Save());
    EXPECT_EQ(s->id(), id);
    EXPECT_TRUE(s->Save());
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR"), QStringLiteral("1=1")), 1);

    // A second object, so that the values checked from here on come from the database and not from
    // memory.
    auto r = source();
    ASSERT_TRUE(r->Loadr(id));
    EXPECT_FALSE(r->IsChanged());
    EXPECT_EQ(r->Title(), "Omas \"beste\" Küche");
    EXPECT_EQ(r->VerlagID(), 7);
    EXPECT_EQ(r->Verlag()->NameClassic(), "Kochverlag");
    EXPECT_EQ(r->AutorID(), 8);
    EXPECT_EQ(r->Autor().NameClassic(), "Koch, Karla");
    EXPECT_EQ(r->Jahrgang(), 1998);
    EXPECT_EQ(r->Ausgabe(), "3/4");
    EXPECT_EQ(r->EAN(), "978-3-16-148410-0");
    EXPECT_EQ(r->ISBN(), "3-16-148410-X");
    EXPECT_EQ(r->Bemerkungen(), "Zeile 1\r\nZeile 2");
    EXPECT_EQ(r->Storage(), "Regal 2");
    EXPECT_EQ(r->Rating(), 5);
    EXPECT_EQ(r->Borrowed(), "Nachbarin");
    // The primary category first, the others by id.
    EXPECT_EQ(QList<qint32>({r->Cat(1), r->Cat(2), r->Cat(3), r->Cat(4)}),
        QList<qint32>({12, 11, 13, 0}));
    // ASSERT and not EXPECT, as the next line uses the pointer.
    ASSERT_NE(r->Category(1), nullptr);
    EXPECT_EQ(r->Category(1)->Description(), "Kategorie 12");
    EXPECT_EQ(r->PictureCount(), 2);
    EXPECT_EQ(r->DeckblattBild(1), QByteArray("cover-1\0x", 9));
    EXPECT_EQ(r->DeckblattBild(2), "cover-2");
    // The second half of the fingerprint identifies the record, and the transfer to other
    // databases looks for it, so it has to survive storing.
    EXPECT_EQ(r->Fingerprint().FP2(), s->Fingerprint().FP2());
    EXPECT_EQ(r->GetTitleText(), "Omas \"beste\" Küche (Kochverlag), 1998/3/4");

    // Removing every category is stored too.
    for (int i = 0; i < 3; ++i)
        r->setCat(1, 0);
    // Removing slot 1 three times empties the list, because the others move up each time: 12, 11,
    // 13, then 11, 13, then 13, then none.
    ASSERT_TRUE(r->Save());
    auto again = source();
    ASSERT_TRUE(again->Loadr(id));
    EXPECT_EQ(again->Cat(1), 0);
    // The index rows are counted as well, since stale ones would bring the categories back on a
    // later load.
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR_Cat_Ndx"), QStringLiteral("ID=%1").arg(id)), 0);
}

TEST_P(LiteratureStorage, TextsAreCutToTheirColumnsByOneRule)
{
    auto s = source();
    s->setTitle(QString(70, u'T'));
    s->setAusgabe(QStringLiteral("Ausgabe 12345"));
    s->setStorage(QString(20, u'L'));
    s->setBorrowed(QString(40, u'B'));
    ASSERT_TRUE(s->Save()) << s->LastError().toStdString();
    // The object holds the shortened text after Save, not just the row. Otherwise it would differ
    // from what a reload gives. The limits are 64, 10, 16 and 32 characters, so "Ausgabe 12345"
    // ends after the second digit.
    EXPECT_EQ(s->Title(), QString(64, u'T'));
    EXPECT_EQ(s->Ausgabe(), "Ausgabe 12");
    EXPECT_EQ(s->Storage(), QString(16, u'L'));
    EXPECT_EQ(s->Borrowed(), QString(32, u'B'));
    auto r = source();
    ASSERT_TRUE(r->Loadr(s->id()));
    EXPECT_EQ(r->Title(), s->Title());
    EXPECT_EQ(r->Ausgabe(), s->Ausgabe());
    EXPECT_EQ(r->Storage(), s->Storage());
    EXPECT_EQ(r->Borrowed(), s->Borrowed());
}

TEST_P(LiteratureStorage, CancelledCoversNeverComeBackWithTheNextSave)
{
    auto s = source();
    s->setTitle(QStringLiteral("Backbuch"));
    s->setDeckblattBild(0, "old");
    ASSERT_TRUE(s->Save());
    const qint32 id = s->id();

    auto r = source();
    ASSERT_TRUE(r->Loadr(id));
    // Two kinds of pending change: a replaced cover and an added one. Cancel has to drop both.
    r->setDeckblattBild(1, "new");
    r->setDeckblattBild(0, "second");
    EXPECT_EQ(r->DeckblattBild(1), "new"); // a read never reloads a freshly set cover
    EXPECT_EQ(r->PictureCount(), 2);
    r->CancelChange();
    EXPECT_FALSE(r->IsChanged());
    // One cover again, with its stored content, so the object falls back to the database and not
    // to an empty list.
    EXPECT_EQ(r->PictureCount(), 1);
    EXPECT_EQ(r->DeckblattBild(1), "old");
    // A changed title makes the next save write, which would also carry along covers left over
    // from before the cancel.
    r->setTitle(QStringLiteral("Backbuch 2"));
    ASSERT_TRUE(r->Save());
    // Forced, so it writes although nothing has changed since the last save. This gives leftover
    // covers a second chance to show.
    r->Save(true);

    auto back = source();
    ASSERT_TRUE(back->Loadr(id));
    EXPECT_EQ(back->PictureCount(), 1);
    EXPECT_EQ(back->DeckblattBild(1), "old");

    // A picture file that cannot be read keeps the cover.
    EXPECT_FALSE(back->LoadDeckblattPicture(dir.filePath(QStringLiteral("fehlt.jpg"))));
    EXPECT_FALSE(back->LastError().isEmpty());
    EXPECT_EQ(back->DeckblattBild(1), "old");
    EXPECT_FALSE(back->IsChanged());
    QFile file(dir.filePath(QStringLiteral("neu.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg-bytes");
    // Closing writes out the buffer of QFile. Without it the load below could find an empty file.
    file.close();
    // Replaces the first cover. The bytes are taken as they are and need not be a real picture.
    EXPECT_TRUE(back->LoadDeckblattPicture(file.fileName()));
    EXPECT_TRUE(back->IsChanged());
    ASSERT_TRUE(back->Save());
    auto last = source();
    ASSERT_TRUE(last->Loadr(id));
    EXPECT_EQ(last->DeckblattBild(1), "jpeg-bytes");
}

TEST_P(LiteratureStorage, ARemovedCoverStaysRemovedAndTheOthersMoveUp)
{
    auto s = source();
    s->setTitle(QStringLiteral("Drei Deckblätter"));
    for (const char *cover : {"one", "two", "three"})
        s->setDeckblattBild(0, cover);
    ASSERT_TRUE(s->Save());
    auto r = source();
    ASSERT_TRUE(r->Loadr(s->id()));
    // There are three covers, so position 4 is refused.
    EXPECT_FALSE(r->RemoveDeckblattBild(4));
    ASSERT_TRUE(r->RemoveDeckblattBild(1));
    EXPECT_TRUE(r->IsChanged());
    ASSERT_TRUE(r->Save()) << r->LastError().toStdString();
    auto back = source();
    ASSERT_TRUE(back->Loadr(s->id()));
    // The stored positions have to close up too: what was 2 and 3 is now 1 and 2.
    ASSERT_EQ(back->PictureCount(), 2);
    EXPECT_EQ(back->DeckblattBild(1), "two");
    EXPECT_EQ(back->DeckblattBild(2), "three");
    // From the back to the front, because removing cover 1 first would turn cover 2 into number 1
    // and leave no second one to remove.
    ASSERT_TRUE(back->RemoveDeckblattBild(2));
    ASSERT_TRUE(back->RemoveDeckblattBild(1));
    ASSERT_TRUE(back->Save());
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=12 AND "
                                   "IDReference=%1")
                        .arg(s->id())),
        0);
}

TEST_P(LiteratureStorage, DeleteIsRefusedWhileRecipesCiteTheSource)
{
    addCategory(11, QStringLiteral("Backen"));
    auto s = source();
    s->setTitle(QStringLiteral("Backbuch"));
    s->setCat(1, 11);
    s->setDeckblattBild(0, "cover");
    ASSERT_TRUE(s->Save());
    const qint32 id = s->id();
    // The recipe row refers to the source by its id, and this is what blocks the deletion.
    addRecipe(500, QStringLiteral("Zopf"), id, QStringLiteral("12"));

    EXPECT_FALSE(s->Delete());
    EXPECT_EQ(s->LastError(),
        "Dieser Eintrag kann nicht gelöscht werden, da er noch an anderer Stelle genutzt wird!");
    // A refusal leaves both the object and its row as they were, so the user can go on working
    // with the entry.
    EXPECT_EQ(s->id(), id);
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR"), QStringLiteral("QuelleID=%1").arg(id)), 1);

    // With the last citing recipe gone, the same object can be deleted without a reload.
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF"));
    EXPECT_TRUE(s->Delete()) << s->LastError().toStdString();
    EXPECT_EQ(s->id(), 0);
    EXPECT_EQ(s->Title(), "Backbuch"); // an unsaved copy now
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR"), QStringLiteral("1=1")), 0);
    // Category index and covers go with the source. Left behind, they would belong to no record.
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR_Cat_Ndx"), QStringLiteral("1=1")), 0);
    EXPECT_EQ(count(QStringLiteral("T_BLOB"), QStringLiteral("IDType=12")), 0);
    auto gone = source();
    EXPECT_FALSE(gone->Loadr(id));

    // A new source never takes the deleted one's id.
    auto next = source();
    next->setTitle(QStringLiteral("Neu"));
    // The table is empty now, so an id taken from the highest row present would be the old one
    // again. Leftover references to the deleted source would then point to a stranger.
    ASSERT_TRUE(next->Save());
    EXPECT_NE(next->id(), id);
}

TEST_P(LiteratureStorage, TitlesWithQuotesAndWildcardsMatchLiterally)
{
    const QString title = QStringLiteral("Omas \"beste\" *Küche? #1 [neu]'s");
    auto s = source();
    s->setTitle(title);
    s->setJahrgang(2001);
    s->setAusgabe(QStringLiteral("2"));
    ASSERT_TRUE(s->Save()) << s->LastError().toStdString();
    // Two near misses with the same year and issue, so the title alone must tell them apart. In
    // the first, letters stand in for the quotes, the star, the question mark and the brackets. In
    // the second, a 9 stands where the title has #, which is a digit wildcard in DAO patterns.
    addSource(50, QStringLiteral("Omas xbestex AKüchex #1 xneux's"), 0, 2001, QStringLiteral("2"));
    addSource(
        51, QStringLiteral("Omas \"beste\" *Küche? 91 [neu]'s"), 0, 2001, QStringLiteral("2"));

    auto r = source();
    ASSERT_TRUE(r->LoadbyName(title, QStringLiteral("2"), 2001));
    EXPECT_EQ(r->id(), s->id());
    // Issue 3 does not exist. The year 0 and, in the next call, the empty issue mean that this
    // part is not compared.
    EXPECT_FALSE(r->LoadbyName(title, QStringLiteral("3"), 0));
    ASSERT_TRUE(r->LoadbyName(title, QString(), 0));
    EXPECT_EQ(r->id(), s->id());
    EXPECT_FALSE(r->CheckForDupe()); // the stored source itself

    auto twin = source();
    twin->setTitle(title);
    twin->setJahrgang(2001);
    twin->setAusgabe(QStringLiteral("2"));
    // Not stored yet, so it has no id of its own and the stored source counts as a duplicate.
    EXPECT_TRUE(twin->CheckForDupe());
    twin->setAusgabe(QStringLiteral("3"));
    // Title and year still agree; a different issue is enough to make it another source.
    EXPECT_FALSE(twin->CheckForDupe());
    // A stored entry renamed to another's title, year and issue is a duplicate too.
    ASSERT_TRUE(twin->Save()) << twin->LastError().toStdString();
    twin->setAusgabe(QStringLiteral("2"));
    EXPECT_TRUE(twin->CheckForDupe());

    auto byPrint = source();
    // The first half is passed as 0 and the second half alone finds the source.
    EXPECT_TRUE(byPrint->LoadByFingerprint(0, s->Fingerprint().FP2()));
    EXPECT_EQ(byPrint->id(), s->id());
    // Both rows added by hand above carry the fingerprint 0, 0. Zero means no fingerprint and must
    // not find them.
    EXPECT_FALSE(byPrint->LoadByFingerprint(0, 0));
}

TEST_P(LiteratureStorage, AnOldCoverColumnMovesIntoTheAttachments)
{
    addSource(5, QStringLiteral("Altes Heft"));
    {
        // The column is filled through a recordset, as addSource leaves it empty. The block ends
        // the recordset before loading writes to the same row.
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT * FROM T_LITERATUR WHERE QuelleID=5"), dao::dbOpenDynaset);
        rs->Edit();
        rs->Fields(QStringLiteral("DeckblattBild")).setValue(QByteArray("old-cover"));
        rs->Update();
    }
    auto s = source();
    // Loading does the move: the bytes go into T_BLOB as number 1 and the column becomes NULL.
    ASSERT_TRUE(s->Loadr(5));
    EXPECT_EQ(s->PictureCount(), 1);
    EXPECT_EQ(s->DeckblattBild(1), "old-cover");
    // The move is stored at once, so it leaves nothing for the user to save.
    EXPECT_FALSE(s->IsChanged());
    EXPECT_EQ(count(QStringLiteral("T_BLOB"),
                  QStringLiteral("IDType=12 AND IDReference=5 AND "
                                 "IDNum=1")),
        1);
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR"),
                  QStringLiteral("QuelleID=5 AND DeckblattBild IS NULL")),
        1);
    auto r = source();
    // The second load finds the column empty and takes the cover from T_BLOB. If the column were
    // still filled, the cover could be moved twice.
    ASSERT_TRUE(r->Loadr(5));
    EXPECT_EQ(r->PictureCount(), 1);
    EXPECT_EQ(r->DeckblattBild(1), "old-cover");
}

TEST_P(LiteratureStorage, AFailedSaveWritesNothingAndSaysWhy)
{
    addCategory(11, QStringLiteral("Backen"));
    // Without this table the cover cannot be stored, while the source and its category could be. A
    // save that is not one transaction would leave those rows behind.
    db->TableDefs().Delete(QStringLiteral("T_BLOB"));
    auto s = source();
    s->setTitle(QStringLiteral("Backbuch"));
    s->setCat(1, 11);
    s->setDeckblattBild(0, "cover");
    EXPECT_FALSE(s->Save());
    EXPECT_FALSE(s->LastError().isEmpty());
    // The object stays new and changed, so a later save starts from scratch and does not try to
    // update a row that was rolled back.
    EXPECT_EQ(s->id(), 0);
    EXPECT_TRUE(s->IsChanged());
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR"), QStringLiteral("1=1")), 0);
    EXPECT_EQ(count(QStringLiteral("T_LITERATUR_Cat_Ndx"), QStringLiteral("1=1")), 0);
}

LITERATURE_BACKENDS(LiteratureStorage);

// A database without write rights shows an old cover from memory and changes nothing.
TEST(LiteratureReadOnly, OldCoverIsShownFromMemory)
{
    QTemporaryDir dir;
    // The block closes the recordset and the connection before the write permission is taken away
    // and the file is opened anew.
    const QString path = dir.filePath(QStringLiteral("nur-lesen.db"));
    {
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
        db->Execute(QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,"
                                   "VerlagID,Rating,Fingerprint1,Fingerprint2) VALUES "
                                   "(5,'Altes Heft',0,0,0,0,0,0)"),
            dao::dbFailOnError);
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT * FROM T_LITERATUR WHERE QuelleID=5"), dao::dbOpenDynaset);
        rs->Edit();
        rs->Fields(QStringLiteral("DeckblattBild")).setValue(QByteArray("old-cover"));
        rs->Update();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    auto db = dao::OpenDatabase(path);
    // On a writable database the rest would prove nothing, so the test stops here.
    ASSERT_FALSE(db->Updatable());
    clLiteratur s;
    s.SetDB(*db);
    ASSERT_TRUE(s.Loadr(5));
    EXPECT_EQ(s.DeckblattBild(1), "old-cover");
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_BLOB"), dao::dbOpenForwardOnly, dao::dbReadOnly);
    // No row in T_BLOB: the cover was read from the old column, without the move that loading does
    // on a writable database.
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 0);
    s.setTitle(QStringLiteral("Neu"));
    // The refused write is reported with a text and does not pass as a save.
    EXPECT_FALSE(s.Save());
    EXPECT_FALSE(s.LastError().isEmpty());
}
