// The covers outside the source object and the gallery's strip: the export file name, the
// first cover read alone, the picture cache and the filling of the thumbnail strip.
#include "LiteratureTestDb.h"
#include "literature/GalleryStrip.h"
#include "literature/LiteratureCovers.h"

#include <QBuffer>
#include <QImage>

using namespace testing_support;
using namespace literature;

namespace {

QByteArray picture(const char *format, QColor colour = Qt::red, QSize size = {8, 6})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(CoverFileName, UmlautsBecomeDigraphsAndPathCharactersDashes)
{
    const QByteArray jpg = picture("JPG");
    const QByteArray bmp = picture("BMP");
    const struct {
        QString title;
        QByteArray data;
        QString expected;
    } cases[] = {
        {QStringLiteral("Süße Küche (Verlag), 2014/13"), jpg,
            QStringLiteral("Suesse Kueche (Verlag), 2014-13.jpg")},
        {QStringLiteral("ÄRGER ÜBER ÖL"), bmp, QStringLiteral("AeRGER UEBER OEL.bmp")},
        {QStringLiteral("a<b>c/d\\e?f*g:h"), jpg, QStringLiteral("a-b-c-d-e-f-g-h.jpg")},
        {QStringLiteral("Crème brûlée"), jpg, QStringLiteral("Crème brûlée.jpg")},
        {QString(), jpg, QString()},
        {QStringLiteral("Unbekannt"), QByteArray("not a picture at all, no"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CoverFileName(c.title, c.data), c.expected) << c.title.toStdString();
}

TEST(RatingStars, FilledStarsForTheRatingThenEmptyOnesUpToTen)
{
    EXPECT_EQ(RatingStars(3), QStringLiteral("★★★☆☆☆☆☆☆☆"));
    EXPECT_EQ(RatingStars(0), QString(10, QChar(0x2606)));
    EXPECT_EQ(RatingStars(12), QString(10, QChar(0x2605)));
}

TEST(GalleryEntryId, TheNumberAfterTheFirstCharacter)
{
    EXPECT_EQ(GalleryEntryId(QStringLiteral("P17")), 17);
    EXPECT_EQ(GalleryEntryId(QStringLiteral("P17 - 2014/13")), 17);
    EXPECT_EQ(GalleryEntryId(QStringLiteral("R5")), 5);
    EXPECT_EQ(GalleryEntryId(QStringLiteral("P")), 0);
    EXPECT_EQ(GalleryEntryId(QString()), 0);
}

// 64 phone photos of 4000 x 3000 pixels decoded in full would hold 3 GB: a cached picture is
// decoded no larger than a thumbnail can show, in its proportions; a small one as it is.
TEST(GalleryPictureCache, APhotoIsKeptAtThumbnailSize)
{
    GalleryPictureCache cache;
    const QImage photo = cache.Store(QStringLiteral("P1"), picture("JPG", Qt::blue, {4000, 3000}));
    EXPECT_EQ(photo.width(), GalleryPictureCache::kLongestSide);
    EXPECT_EQ(photo.height(), GalleryPictureCache::kLongestSide * 3 / 4);
    const QImage tall = cache.Store(QStringLiteral("P2"), picture("PNG", Qt::red, {1500, 3000}));
    EXPECT_EQ(tall.size(),
        QSize(GalleryPictureCache::kLongestSide / 2, GalleryPictureCache::kLongestSide));
    EXPECT_EQ(cache.Store(QStringLiteral("P3"), picture("PNG")).size(), QSize(8, 6));
}

TEST(GalleryPictureCache, AFullCacheGivesUpTheLeastUsedPictureButNeverOneOnScreen)
{
    GalleryPictureCache cache;
    const QByteArray data = picture("PNG");
    for (int i = 1; i <= GalleryPictureCache::kSlots; ++i)
        cache.Store(QStringLiteral("P%1").arg(i), data);
    EXPECT_EQ(cache.Decodes(), 64);
    // A key seen again is served from its slot.
    EXPECT_FALSE(cache.Store(QStringLiteral("P1"), data).isNull());
    EXPECT_EQ(cache.Decodes(), 64);
    // P1 was used last: the 65th key takes P2's slot, all stored within the same second.
    cache.Store(QStringLiteral("P65"), data);
    EXPECT_TRUE(cache.Contains(QStringLiteral("P1")));
    EXPECT_FALSE(cache.Contains(QStringLiteral("P2")));
    // P3 is the least used now, but on screen: P4 goes instead.
    cache.Store(QStringLiteral("P66"), data, {QStringLiteral("P3")});
    EXPECT_TRUE(cache.Contains(QStringLiteral("P3")));
    EXPECT_FALSE(cache.Contains(QStringLiteral("P4")));
    EXPECT_EQ(cache.Decodes(), 66);
}

class GalleryStrip : public ::testing::Test {
protected:
    std::vector<GalleryEntry> entries;
    QSet<QString> withPicture;
    QStringList loaded;
    GalleryPictureCache cache;
    QByteArray data = picture("PNG");

    void SetUp() override
    {
        for (int i = 1; i <= 8; ++i)
            entries.push_back({QStringLiteral("P%1").arg(i), QStringLiteral("Quelle %1").arg(i)});
    }
    std::vector<GallerySlot> fill(int position, int count)
    {
        const GalleryLoader load = [this](const GalleryEntry &e) -> std::optional<GalleryPicture> {
            loaded << e.key;
            if (!withPicture.contains(e.key))
                return std::nullopt;
            return GalleryPicture {data, qint16(GalleryEntryId(e.key))};
        };
        return FillGalleryStrip(entries, position, count, load, cache);
    }
    static QStringList keys(const std::vector<GallerySlot> &strip)
    {
        QStringList out;
        for (const GallerySlot &s : strip)
            out << (s.empty() ? QStringLiteral("-") : s.key);
        return out;
    }
};

TEST_F(GalleryStrip, SlotsSkipEntriesWithoutPictureAndStayEmptyOutsideTheList)
{
    withPicture
        = {QStringLiteral("P1"), QStringLiteral("P3"), QStringLiteral("P4"), QStringLiteral("P8")};
    // Position 1 with five thumbnails: two empty strip, then the first entry with a picture.
    const auto first = fill(1, 5);
    EXPECT_EQ(keys(first), QStringList({"-", "-", "P1", "P3", "P4"}));
    EXPECT_EQ(first[2].text, QStringLiteral("Quelle 1"));
    EXPECT_EQ(first[3].rating, 3);
    EXPECT_EQ(first[3].entry, 3);
    EXPECT_FALSE(first[2].image.isNull());
    // Entries 5 to 7 have none: the slot after P4 shows P8, then the list ends.
    EXPECT_EQ(keys(fill(4, 5)), QStringList({"P3", "P4", "P8", "-", "-"}));
    EXPECT_EQ(keys(fill(8, 3)), QStringList({"P8", "-", "-"}));
    EXPECT_EQ(keys(fill(2, 9)), QStringList({"-", "-", "-", "P1", "P3", "P4", "P8", "-", "-"}));
    // Every picture was decoded once, however often the strip was refilled.
    EXPECT_EQ(cache.Decodes(), 4);
}

class LiteratureGallery : public LiteratureDb { };

TEST_P(LiteratureGallery, OnlyCoverOneOfAStoredSourceIsShownWithItsRating)
{
    auto s = source();
    s->setTitle(QStringLiteral("Mit Deckblatt"));
    s->setRating(3);
    s->setDeckblattBild(0, picture("PNG", Qt::blue));
    s->setDeckblattBild(0, picture("PNG", Qt::green));
    ASSERT_TRUE(s->Save()) << s->LastError().toStdString();
    addSource(90, QStringLiteral("Ohne Deckblatt"));

    const FirstCoverRead read = FirstCover(*db, s->id());
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.cover, s->DeckblattBild(1));
    EXPECT_EQ(read.rating, 3);
    EXPECT_FALSE(FirstCover(*db, 4711).exists);

    const GalleryLoader load = LiteratureGalleryLoader(*db);
    const QString key = QStringLiteral("P%1").arg(s->id());
    const auto shown = load({key, QString()});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->data, s->DeckblattBild(1));
    EXPECT_EQ(shown->rating, 3);
    // A title node with children, a source without cover and a vanished source: none shown.
    EXPECT_FALSE(load({key, QString(), true}).has_value());
    EXPECT_FALSE(load({QStringLiteral("P90"), QString()}).has_value());
    EXPECT_FALSE(load({QStringLiteral("P4711 - 2014/13"), QString()}).has_value());
}

LITERATURE_BACKENDS(LiteratureGallery);

} // namespace
