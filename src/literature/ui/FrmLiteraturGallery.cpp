#include "literature/ui/FrmLiteraturGallery.h"

#include "common/Pictures.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "ui_FrmLiteraturGallery.h"

#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace literature::ui {

namespace {

constexpr int kMinimumHeightTwips = 3000;
constexpr int kMarginTwips = 30;
constexpr int kTopTwips = 120;
constexpr int kGapTwips = 100;

} // namespace

FrmLiteraturGallery::FrmLiteraturGallery(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmLiteraturGallery>())
{
    ui->setupUi(this);
    for (int i = 0; i < kThumbnails; ++i) {
        m_images[size_t(i)] = findChild<QLabel *>(QStringLiteral("Images_%1").arg(i));
        m_images[size_t(i)]->installEventFilter(this);
        m_images[size_t(i)]->setCursor(Qt::PointingHandCursor);
    }
    ui->lblInfo->setWordWrap(true);
    ui->lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    ui->lblRating->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    ui->Slider->setRange(1, (kThumbnails - 1 + 1) / 2);
    ui->Slider->setValue(2);
    ui->Slider->setToolTip(QStringLiteral("%1 / %2").arg(m_count).arg(ui->Slider->value()));
    ui->HScroll->setRange(1, 1);
    resize(TwipsToPixels(12000), TwipsToPixels(4500));
    connect(ui->HScroll, &QScrollBar::valueChanged, this, [this] { Refill(); });
    connect(ui->Slider, &QSlider::valueChanged, this, [this] { Slider_Change(); });
}

FrmLiteraturGallery::~FrmLiteraturGallery() = default;

void FrmLiteraturGallery::start(Mode mode, const QString &suffix, const QString &caption, int count)
{
    m_mode = mode;
    m_placementKey = objectName() + suffix;
    RestoreFormPosition(this, m_placementKey);
    setWindowTitle(windowTitle() + caption);
    ui->HScroll->blockSignals(true);
    ui->HScroll->setRange(1, qMax(1, count));
    ui->HScroll->setValue(1);
    ui->HScroll->blockSignals(false);
    ui->lblRating->clear();
    ui->lblRating->setVisible(mode == Mode::Literature);
    Refill();
}

void FrmLiteraturGallery::SetLiteratur(QTreeWidget *tree)
{
    m_entries.clear();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QTreeWidgetItem *node = *it;
        GalleryEntry e;
        e.key = fill::TreeWidgetSink::keyOf(node);
        e.text = node->parent() ? node->parent()->text(0) + QStringLiteral(" - ") + node->text(0)
                                : node->text(0);
        e.hasChildren = node->childCount() > 0;
        m_entries.push_back(std::move(e));
    }
    start(Mode::Literature, QStringLiteral("-LIT"), QStringLiteral(" - Literatur"),
        int(m_entries.size()));
}

void FrmLiteraturGallery::SetRezepte(const std::vector<GalleryEntry> &items)
{
    m_entries = items;
    start(
        Mode::Recipes, QStringLiteral("-REZ"), QStringLiteral(" - Rezepte"), int(m_entries.size()));
}

int FrmLiteraturGallery::indexOfKey(const QString &key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return int(i) + 1;
    return 0;
}

void FrmLiteraturGallery::setSelectedKey(const QString &key)
{
    if (const int index = indexOfKey(key); index > 0)
        ui->HScroll->setValue(index);
}

int FrmLiteraturGallery::Position() const
{
    return ui->HScroll->value();
}

void FrmLiteraturGallery::Refill()
{
    if (!isVisible() || m_mode == Mode::None)
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    WaitCursor wait;
    const GalleryLoader load
        = m_mode == Mode::Literature ? LiteratureGalleryLoader(*db) : RecipeGalleryLoader(*db);
    try {
        m_slots = FillGalleryStrip(m_entries, Position(), m_count, load, m_cache);
    } catch (const dao::Error &) {
        m_slots.assign(size_t(m_count), GallerySlot {});
    }
    const int centre = (m_count + 1) / 2 - 1;
    for (int j = 0; j < m_count; ++j) {
        QLabel *image = m_images[size_t(j)];
        const GallerySlot &slot = m_slots[size_t(j)];
        if (slot.empty()) {
            image->hide();
            image->clear();
            image->setProperty("tag", QString());
            image->setToolTip(QString());
            continue;
        }
        qint32 w = 0, h = 0;
        ScaleToFit(slot.image.width(), slot.image.height(), m_box.width(), m_box.height(), w, h);
        const int left = TwipsToPixels(kTopTwips) + j * (m_box.width() + TwipsToPixels(kGapTwips));
        image->setGeometry(left + (m_box.width() - w) / 2, TwipsToPixels(kTopTwips), w, h);
        image->setPixmap(QPixmap::fromImage(slot.image));
        image->setProperty("tag", slot.key);
        image->setToolTip(slot.text);
        image->setFrameShape(j == centre ? QFrame::Box : QFrame::NoFrame);
        image->show();
        if (j == centre) {
            ui->lblInfo->setText(slot.text);
            if (m_mode == Mode::Literature)
                ui->lblRating->setText(RatingStars(slot.rating));
        }
    }
    for (int j = m_count; j < kThumbnails; ++j)
        m_images[size_t(j)]->hide();
}

void FrmLiteraturGallery::arrange()
{
    const int margin = TwipsToPixels(kMarginTwips);
    const int sliderWidth = ui->Slider->sizeHint().width();
    const int scrollHeight = ui->HScroll->sizeHint().height();
    const int w = width();
    const int h = height();
    ui->HScroll->setGeometry(0, h - scrollHeight, w, scrollHeight);
    const int labelHeight = qMax(ui->Slider->sizeHint().height(), fontMetrics().height() * 2);
    const int labelTop = h - scrollHeight - margin - labelHeight;
    ui->Slider->setGeometry(w - sliderWidth - margin, labelTop, sliderWidth, labelHeight);
    // The rating's ten stars keep their room left of the info line.
    const int ratingWidth = m_mode == Mode::Literature
        ? qMax(sliderWidth, ui->lblRating->fontMetrics().horizontalAdvance(RatingStars(10)))
        : sliderWidth;
    ui->lblInfo->setGeometry(ratingWidth + 2 * margin, labelTop,
        qMax(0, w - ratingWidth - sliderWidth - 4 * margin), labelHeight);
    ui->lblRating->setGeometry(margin, labelTop, ratingWidth, labelHeight);
    const int first = TwipsToPixels(kTopTwips);
    const int gap = TwipsToPixels(kGapTwips);
    m_box = QSize(qMax(1, (w - first) / m_count - gap), qMax(1, labelTop - 2 * first));
    for (int j = 0; j < kThumbnails; ++j) {
        QLabel *image = m_images[size_t(j)];
        image->setFrameShape(QFrame::NoFrame);
        if (j < m_count)
            image->setGeometry(
                first + j * (m_box.width() + gap), first, m_box.width(), m_box.height());
        else
            image->hide();
    }
    Refill();
}

void FrmLiteraturGallery::Slider_Change()
{
    if (isVisible()) {
        m_count = 2 * ui->Slider->value() + 1;
        arrange();
    }
    ui->Slider->setToolTip(QStringLiteral("%1 / %2").arg(m_count).arg(ui->Slider->value()));
}

void FrmLiteraturGallery::Images_Click(int slot)
{
    if (slot < 0 || slot >= m_count)
        return;
    const QString key = m_images[size_t(slot)]->property("tag").toString();
    if (key.isEmpty())
        return;
    m_selectedKey = key;
    if (const int index = indexOfKey(key); index > 0)
        ui->HScroll->setValue(index);
}

void FrmLiteraturGallery::Images_DblClick(int slot)
{
    // The first click of a double click moved the cover it hit to the middle: the second one
    // lands on another cover or on none. The cover pressed first is the one meant.
    if (!m_pressedKey.isEmpty()) {
        m_selectedKey = m_pressedKey;
        m_pressedKey.clear();
    } else {
        Images_Click(slot);
    }
    if (!m_selectedKey.isEmpty())
        accept();
}

void FrmLiteraturGallery::mousePressEvent(QMouseEvent *event)
{
    m_pressedKey.clear(); // a press beside the covers
    QDialog::mousePressEvent(event);
}

void FrmLiteraturGallery::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The cover of the first click has moved away from under the mouse.
    if (!m_pressedKey.isEmpty()) {
        Images_DblClick(-1);
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void FrmLiteraturGallery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        // At least three slider widths wide and 3000 twips high.
        setMinimumSize(3 * ui->Slider->sizeHint().width(), TwipsToPixels(kMinimumHeightTwips));
    }
    arrange();
}

void FrmLiteraturGallery::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

bool FrmLiteraturGallery::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        for (int j = 0; j < kThumbnails; ++j) {
            if (watched != m_images[size_t(j)])
                continue;
            if (event->type() == QEvent::MouseButtonDblClick) {
                Images_DblClick(j);
            } else {
                m_pressedKey = m_images[size_t(j)]->property("tag").toString();
                Images_Click(j);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmLiteraturGallery::reject()
{
    // The close box or Esc: nothing was chosen.
    m_selectedKey.clear();
    QDialog::reject();
}

void FrmLiteraturGallery::done(int result)
{
    if (m_mode != Mode::None && !m_placementKey.isEmpty())
        SaveFormPosition(this, m_placementKey);
    QDialog::done(result);
}

} // namespace literature::ui
