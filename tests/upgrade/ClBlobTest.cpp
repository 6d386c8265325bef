/*
 * Checks how attachments are stored, found, counted, copied and deleted through clBlob, each test
 * on a new database file. An attachment is addressed by kind, owner and number, and those of one
 * owner and kind share one id, called the set here. The tests write with one object and read with
 * another or after a new load, so they see what is in the database. A changed object saves itself
 * when released, which is why tests that do not want this mark it as unchanged first.
 */
#include "database/clBlob.h"
#include "common/clsFile.h"
#include "database/UpgradeSteps.h"
#include "platform/dao/Dao.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A database with just the attachment table, made by the upgrade steps that create it.
std::unique_ptr<dao::Database> attachmentDatabase(const QString &path)
{
    auto db = dao::CreateDatabase(path);
    // Goes through the full list so that the two chosen steps run in their listed order; the rest
    // are passed over and their tables do not exist.
    for (const database::UpgradeStep &step : database::UpgradeSteps()) {
        if (QLatin1String(step.version) == QLatin1String("001.19.107")
            || QLatin1String(step.version) == QLatin1String("001.19.109")) {
            database::UpgradeStepContext ctx {*db, QStringLiteral("001.19.104")};
            step.body(ctx);
        }
    }
    return db;
}

// The folder is declared before the database and so is destroyed after it: the file is closed by
// the time it is deleted.
class ClBlobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = attachmentDatabase(dir.filePath(QStringLiteral("a.db")));
    }

    // Stores a picture as an owner does: Void, owner, number, kind, data, Save.
    bool store(dao::Database &target, qint32 owner, qint32 num, const QByteArray &data,
        qint32 kind = clBlob::RecipePicture)
    {
        // Number 0 asks for the next free one: two calls for the same owner give 1 and 2. A number
        // above 0 is used as given.
        clBlob b(&target);
        b.SetDB(&target);
        b.Void();
        b.SetDB(&target);
        b.setIDReference(owner);
        b.setIDNum(num);
        b.setIDType(kind);
        b.setBlobData(data);
        return b.Save();
    }

    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};

} // namespace

TEST_F(ClBlobTest, PicturesOfOneOwnerShareTheSetAndAreNumbered)
{
    ASSERT_TRUE(store(*db, 7, 0, "erstes"));
    ASSERT_TRUE(store(*db, 7, 0, "zweites"));
    ASSERT_TRUE(store(*db, 8, 0, "anderes"));
    // Same owner, other kind: this cover must not count among the recipe pictures, which stay at
    // 2.
    ASSERT_TRUE(store(*db, 7, 0, "Umschlag", clBlob::LiteratureCover));

    clBlob b(db.get());
    b.SetDB(db.get());
    EXPECT_EQ(b.BlobCount(clBlob::RecipePicture, 7), 2);
    EXPECT_EQ(b.BlobCount(clBlob::RecipePicture, 9), 0);
    // Owner 0 stands for no owner and has no attachments.
    EXPECT_EQ(b.BlobCount(clBlob::RecipePicture, 0), 0);
    ASSERT_TRUE(b.Loadr(clBlob::RecipePicture, 7, 1));
    const qint32 set = b.id();
    EXPECT_EQ(b.BlobData(), QByteArray("erstes"));
    EXPECT_FALSE(b.isPath());
    ASSERT_TRUE(b.Loadr(clBlob::RecipePicture, 7, 2));
    EXPECT_EQ(b.id(), set);
    EXPECT_EQ(b.BlobData(), QByteArray("zweites"));
    ASSERT_TRUE(b.Loadr(clBlob::RecipePicture, 8, 1));
    EXPECT_NE(b.id(), set);

    // A load that finds nothing empties the object, so the values of owner 8 loaded before must be
    // gone.
    EXPECT_FALSE(b.Loadr(clBlob::RecipePicture, 7, 3));
    EXPECT_EQ(b.id(), 0);
    EXPECT_EQ(b.IDReference(), 0);
    EXPECT_FALSE(b.IsUsed());
}

TEST_F(ClBlobTest, PathAttachmentsAndDeletion)
{
    clBlob b(db.get());
    b.SetDB(db.get());
    b.setIDReference(3);
    b.setIDType(clBlob::RecipePicture);
    b.setIDNum(1);
    b.setPath(QStringLiteral("/bilder/kuchen.jpg"));
    b.setDescription(QStringLiteral("Kuchen"));
    ASSERT_TRUE(b.Save());
    EXPECT_FALSE(b.IsChanged());
    // Numbers 2 and 3 hold embedded data beside the path in number 1; the deletions below depend
    // on these three.
    ASSERT_TRUE(store(*db, 3, 2, "eingebettet"));
    ASSERT_TRUE(store(*db, 3, 3, "drittes"));

    clBlob r(db.get());
    r.SetDB(db.get());
    ASSERT_TRUE(r.Loadr(clBlob::RecipePicture, 3, 1));
    EXPECT_TRUE(r.isPath());
    EXPECT_EQ(r.Path(), QStringLiteral("/bilder/kuchen.jpg"));
    EXPECT_TRUE(r.BlobData().isEmpty());
    // A changed picture keeps its description.
    r.setPath(QStringLiteral("/bilder/torte.jpg"));
    ASSERT_TRUE(r.Save());
    // Loaded again to read the description from the database, not from the object's memory.
    ASSERT_TRUE(r.Loadr(clBlob::RecipePicture, 3, 1));
    EXPECT_EQ(r.Description(), QStringLiteral("Kuchen"));

    // An emptied path removes the row.
    r.setPath(QString());
    // Save reports success although it deletes here; only the failing load shows that the row is
    // gone.
    EXPECT_TRUE(r.Save());
    EXPECT_FALSE(r.Loadr(clBlob::RecipePicture, 3, 1));

    EXPECT_TRUE(r.Clear(2, clBlob::RecipePicture, 3));
    // The count is the highest number in use, not the number of rows: with 1 and 2 deleted only
    // number 3 is left, and the result is still 3.
    EXPECT_EQ(r.BlobCount(clBlob::RecipePicture, 3), 3);
    EXPECT_FALSE(r.Loadr(clBlob::RecipePicture, 3, 2));
    // Number 0 clears every attachment of this owner and kind.
    EXPECT_TRUE(r.Clear(0, clBlob::RecipePicture, 3));
    EXPECT_EQ(r.BlobCount(clBlob::RecipePicture, 3), 0);
}

TEST_F(ClBlobTest, PathAttachmentGivesItsFile)
{
    const QString file = dir.filePath(QStringLiteral("bild.jpg"));
    {
        // The inner block closes the file, so its four bytes are on disk before they are read
        // through clBlob.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("JFIF");
    }
    clBlob b(db.get());
    b.SetDB(db.get());
    EXPECT_EQ(b.FileObject(), nullptr);
    b.setPath(file);
    clsFile *f = b.FileObject();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mode(), clsFile::ModeBinary);
    EXPECT_EQ(f->GetBlock(4), QStringLiteral("JFIF"));
    // A second call gives the same object, not a new one that would start reading from the
    // beginning.
    EXPECT_EQ(b.FileObject(), f);
    b.setBlobData("eingebettet");
    // Embedded data replaces the path, so there is no file any more. The earlier pointer f is not
    // used after this.
    EXPECT_EQ(b.FileObject(), nullptr);
    // Otherwise the release at the end of the test would try to save this object.
    b.MarkAsUnchanged();
}

TEST_F(ClBlobTest, NothingIsSavedWithoutDataOwnerOrWriteAccess)
{
    {
        clBlob b(db.get());
        b.SetDB(db.get());
        b.setIDType(clBlob::RecipePicture);
        b.setIDNum(1);
        b.setBlobData("bild");
        EXPECT_FALSE(b.Save()); // no owner
        b.setIDReference(4);
        b.setBlobData(QByteArray());
        EXPECT_FALSE(b.Save()); // nothing to store
        b.MarkAsUnchanged();
    }
    // The name is read while the database is still open; the reset below closes it before the file
    // is opened again read-only.
    const QString path = db->Name();
    ASSERT_TRUE(store(*db, 4, 1, "bild"));
    db.reset();
    auto readOnly = dao::OpenDatabase(path, false, true);
    clBlob r(readOnly.get());
    r.SetDB(readOnly.get());
    EXPECT_TRUE(r.ROMode());
    ASSERT_TRUE(r.Loadr(clBlob::RecipePicture, 4, 1));
    r.setBlobData("anders");
    // On a read-only database the setter leaves the object unchanged, so its release does not try
    // to save either.
    EXPECT_FALSE(r.IsChanged());
    EXPECT_FALSE(r.Save());
    EXPECT_FALSE(r.Delete());
}

TEST_F(ClBlobTest, TransferCarriesPicturesIntoAnotherDatabase)
{
    ASSERT_TRUE(store(*db, 5, 0, "eins"));
    ASSERT_TRUE(store(*db, 5, 0, "zwei"));
    auto other = attachmentDatabase(dir.filePath(QStringLiteral("b.db")));
    // The target already holds a set, so a copied set that kept or reused a taken id would mix
    // with this picture.
    ASSERT_TRUE(store(*other, 1, 1, "schon da"));

    for (qint32 num : {1, 2}) {
        clBlob b(db.get());
        b.SetDB(db.get());
        ASSERT_TRUE(b.Loadr(clBlob::RecipePicture, 5, num));
        const qint32 sourceId = b.id();
        // Copies the loaded attachment to owner 42 in the other database and gives a positive
        // result on success.
        EXPECT_GT(b.TransferToDB(other.get(), 42, false), 0);
        // The object still stands for the source attachment.
        EXPECT_EQ(b.DB(), db.get());
        EXPECT_EQ(b.id(), sourceId);
        EXPECT_EQ(b.IDReference(), 5);
    }
    clBlob t(other.get());
    t.SetDB(other.get());
    EXPECT_EQ(t.BlobCount(clBlob::RecipePicture, 42), 2);
    ASSERT_TRUE(t.Loadr(clBlob::RecipePicture, 42, 2));
    EXPECT_EQ(t.BlobData(), QByteArray("zwei"));
    // Both pictures were copied by separate objects, yet they must end up in one set in the
    // target, as in the source.
    const qint32 set = t.id();
    ASSERT_TRUE(t.Loadr(clBlob::RecipePicture, 42, 1));
    EXPECT_EQ(t.BlobData(), QByteArray("eins"));
    EXPECT_EQ(t.id(), set);
    ASSERT_TRUE(t.Loadr(clBlob::RecipePicture, 1, 1));
    EXPECT_EQ(t.BlobData(), QByteArray("schon da"));
    EXPECT_NE(t.id(), set);

    // The source is unchanged.
    clBlob s(db.get());
    s.SetDB(db.get());
    EXPECT_EQ(s.BlobCount(clBlob::RecipePicture, 5), 2);
}

TEST_F(ClBlobTest, ReleasedWithChangesSavesItself)
{
    {
        // No Save call here: leaving the block releases the object, and that alone must write the
        // cover.
        clBlob b(db.get());
        b.SetDB(db.get());
        b.setIDReference(6);
        b.setIDType(clBlob::LiteratureCover);
        b.setIDNum(1);
        b.setBlobData("Deckblatt");
    }
    {
        clBlob abandoned(db.get());
        abandoned.SetDB(db.get());
        abandoned.setIDReference(6);
        abandoned.setIDType(clBlob::LiteratureCover);
        abandoned.setIDNum(2);
        abandoned.setBlobData("verworfen");
        // Drops the change, so the release writes nothing and number 2 cannot be loaded below.
        abandoned.MarkAsUnchanged();
    }
    clBlob r(db.get());
    r.SetDB(db.get());
    ASSERT_TRUE(r.Loadr(clBlob::LiteratureCover, 6, 1));
    EXPECT_EQ(r.BlobData(), QByteArray("Deckblatt"));
    EXPECT_FALSE(r.Loadr(clBlob::LiteratureCover, 6, 2));
}
