// The picture gallery: a modal strip of thumbnails over the entries of the literature tree
// (cover 1 of each source) or of a recipe result list (picture 1 of each recipe). The user
// scrolls, widens or narrows the strip and picks an entry; the caller reads SelectedKey.
#pragma once

#include "literature/GalleryStrip.h"

#include <QDialog>
#include <array>
#include <memory>

class QLabel;
class QTreeWidget;
namespace Ui {
class FrmLiteraturGallery;
}

namespace literature::ui {

class FrmLiteraturGallery : public QDialog {
    Q_OBJECT
public:
    static constexpr int kThumbnails = 9;
    enum class Mode { None, Literature, Recipes };

    explicit FrmLiteraturGallery(QWidget *parent = nullptr);
    ~FrmLiteraturGallery() override;

    // Literature mode over the nodes of the tree, in their order.
    void SetLiteratur(QTreeWidget *tree);
    // Recipe mode over the items of a result list ("R" and the recipe id, and its text).
    void SetRezepte(const std::vector<GalleryEntry> &items);
    // The key of the entry the user picked; empty when none or closed by the close box.
    QString SelectedKey() const { return m_selectedKey; }
    // Centres the strip on the entry with that key; an unknown key changes nothing.
    void setSelectedKey(const QString &key);

    int Position() const;
    int ThumbnailCount() const { return m_count; }
    const std::vector<GallerySlot> &Slots() const { return m_slots; }
    QLabel *Thumbnail(int slot) const { return m_images[size_t(slot)]; }
    const GalleryPictureCache &Cache() const { return m_cache; }
    // The user clicks or double-clicks thumbnail slot.
    void Images_Click(int slot);
    void Images_DblClick(int slot);
    void Refill();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    void start(Mode mode, const QString &suffix, const QString &caption, int count);
    void arrange();
    void Slider_Change();
    int indexOfKey(const QString &key) const;

    std::unique_ptr<Ui::FrmLiteraturGallery> ui;
    std::array<QLabel *, kThumbnails> m_images {};
    Mode m_mode = Mode::None;
    std::vector<GalleryEntry> m_entries;
    std::vector<GallerySlot> m_slots;
    GalleryPictureCache m_cache;
    QString m_selectedKey;
    QString m_pressedKey; // the cover the last mouse press hit
    QString m_placementKey;
    int m_count = 5;
    QSize m_box; // a thumbnail's box in pixels
    bool m_placed = false;
};

} // namespace literature::ui
