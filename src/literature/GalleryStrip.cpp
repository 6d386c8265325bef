#include "literature/GalleryStrip.h"

#include "common/Pictures.h"
#include "literature/LiteratureCovers.h"

namespace literature {

QString RatingStars(int rating)
{
    constexpr int kMost = 10;
    const int filled = qBound(0, rating, kMost);
    return QString(filled, QChar(0x2605)) + QString(kMost - filled, QChar(0x2606));
}

qint32 GalleryEntryId(const QString &key)
{
    qint32 id = 0;
    for (qsizetype i = 1; i < key.size() && key[i].isDigit(); ++i) {
        id = id * 10 + key[i].digitValue();
        if (id > 99999999)
            break;
    }
    return id;
}

GalleryLoader LiteratureGalleryLoader(dao::Database &db)
{
    return [&db](const GalleryEntry &entry) -> std::optional<GalleryPicture> {
        if (entry.hasChildren)
            return std::nullopt;
        const FirstCoverRead read = FirstCover(db, GalleryEntryId(entry.key));
        if (!read.exists || read.cover.isEmpty())
            return std::nullopt;
        return GalleryPicture {read.cover, read.rating};
    };
}

GalleryLoader RecipeGalleryLoader(dao::Database &db)
{
    return [&db](const GalleryEntry &entry) -> std::optional<GalleryPicture> {
        QByteArray data = FirstRecipePicture(db, GalleryEntryId(entry.key));
        if (data.isEmpty())
            return std::nullopt;
        return GalleryPicture {std::move(data), 0};
    };
}

bool GalleryPictureCache::Contains(const QString &key) const
{
    for (const Slot &s : m_slots)
        if (s.inUse && s.key == key)
            return true;
    return false;
}

QImage GalleryPictureCache::Store(
    const QString &key, const QByteArray &data, const QSet<QString> &keep)
{
    ++m_clock;
    Slot *free = nullptr;
    Slot *oldest = nullptr;
    for (Slot &s : m_slots) {
        if (s.inUse && s.key == key) {
            s.lastUse = m_clock;
            return s.image;
        }
        if (!s.inUse) {
            if (!free)
                free = &s;
        } else if (!keep.contains(s.key) && (!oldest || s.lastUse < oldest->lastUse)) {
            oldest = &s;
        }
    }
    Slot *target = free ? free : oldest;
    QImage image = DecodePicture(data, kLongestSide);
    ++m_decodes;
    // Every slot holds a picture on screen (more keys kept than strip): shown, not cached.
    if (!target)
        return image;
    target->key = key;
    target->image = image;
    target->inUse = true;
    target->lastUse = m_clock;
    return image;
}

std::vector<GallerySlot> FillGalleryStrip(const std::vector<GalleryEntry> &entries, int position,
    int count, const GalleryLoader &load, GalleryPictureCache &cache)
{
    std::vector<GallerySlot> strip(size_t(qMax(0, count)));
    const int last = int(entries.size());
    int p = position - count / 2;
    QSet<QString> shown;
    for (GallerySlot &slot : strip) {
        if (p >= 1 && p <= last) {
            std::optional<GalleryPicture> picture;
            while (p <= last) {
                picture = load(entries[size_t(p - 1)]);
                if (picture)
                    break;
                ++p;
            }
            if (picture) {
                const GalleryEntry &e = entries[size_t(p - 1)];
                slot.entry = p;
                slot.key = e.key;
                slot.text = e.text;
                slot.rating = picture->rating;
                slot.image = cache.Store(e.key, picture->data, shown);
                shown.insert(e.key);
            }
        }
        ++p;
    }
    return strip;
}

} // namespace literature
