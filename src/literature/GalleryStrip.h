// The picture gallery's strip without a window: the entries of the caller's tree or list, the
// cache of decoded pictures and the filling of the thumbnail slots around a position.
#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace dao {
class Database;
}

namespace literature {

// One node of the literature tree or one item of a recipe list, in the caller's order.
struct GalleryEntry {
    QString key; // "P", "R", ... followed by the record id (anything after it is ignored)
    QString text; // what the thumbnail's tool tip and the info line show
    bool hasChildren = false; // a title node that groups sources
};

// A rating as stars: that many filled ones, then empty ones up to ten.
QString RatingStars(int rating);

// The record id in an entry key: the leading number after its first character, 0 when none.
qint32 GalleryEntryId(const QString &key);

// What a slot needs of an entry that has a picture.
struct GalleryPicture {
    QByteArray data;
    qint16 rating = 0;
};
// Reads an entry's picture; nullopt when the entry has none or its record cannot be loaded.
using GalleryLoader = std::function<std::optional<GalleryPicture>(const GalleryEntry &)>;
// Cover 1 of the source in the entry's key; title nodes are passed over.
GalleryLoader LiteratureGalleryLoader(dao::Database &db);
// Picture 1 of the recipe in the entry's key.
GalleryLoader RecipeGalleryLoader(dao::Database &db);

// Decoded pictures by entry key. A full cache gives up the picture used longest ago (by a use
// counter, so pictures stored within one second are still told apart), never one of the keys
// kept for the slots on screen.
class GalleryPictureCache {
public:
    static constexpr int kSlots = 64;
    // Longer side of a cached picture in pixels: more than a thumbnail needs on a large screen.
    static constexpr int kLongestSide = 1024;

    // The picture of key, decoded from data only when the key is not cached yet.
    QImage Store(const QString &key, const QByteArray &data, const QSet<QString> &keep = {});
    bool Contains(const QString &key) const;
    int Decodes() const { return m_decodes; }

private:
    struct Slot {
        QString key;
        QImage image;
        quint64 lastUse = 0;
        bool inUse = false;
    };
    std::array<Slot, kSlots> m_slots;
    quint64 m_clock = 0;
    int m_decodes = 0;
};

struct GallerySlot {
    int entry = 0; // 1-based index of the entry shown; 0 for an empty slot
    QString key;
    QString text;
    QImage image;
    qint16 rating = 0;
    bool empty() const { return entry == 0; }
};

// The count slots of the strip centred on position (1-based): each slot shows the next entry,
// from where the previous slot stopped, that has a picture; slots before the first entry and
// after the last are empty.
std::vector<GallerySlot> FillGalleryStrip(const std::vector<GalleryEntry> &entries, int position,
    int count, const GalleryLoader &load, GalleryPictureCache &cache);

} // namespace literature
