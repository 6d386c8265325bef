// The recipe window's picture tab and its yield box.
#include "editor/ui/FrmMenuData.h"

#include "common/FileErrors.h"
#include "common/Pictures.h"
#include "common/ResText.h"
#include "common/ui/PictureBox.h"
#include "editor/RecipeYield.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmMenuData.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QScrollBar>
#include <cmath>

using namespace interaction;

namespace editor::ui {

namespace {
// One scroll step is 100 twips (13 twips to the pixel in the layout).
constexpr int kScrollStep = 8;
} // namespace

void FrmMenuData::showPictureOfRecipe()
{
    const QString tag = ui->ImgBild->property("tag").toString();
    // A stored picture of a known kind can be exported.
    ui->cmdSavePicture->setEnabled(tag.size() > 1);
    ui->ImgBild->move(0, 0);
    ui->chkImgScale->setChecked(false);
    chkImgScale_Click();
}

void FrmMenuData::cmdLoadPicture_Click()
{
    if (m_readOnly)
        return;
    ui->HScroll1->hide();
    ui->VScroll1->hide();
    const QString before = ui->ImgBild->property("tag").toString();
    const qint64 shownBefore = ui->ImgBild->pixmap().cacheKey();
    LoadPictureFile(ui->ImgBild);
    QString tag = ui->ImgBild->property("tag").toString();
    const bool newFile = !tag.isEmpty() && !tag.startsWith(u'!')
        && ui->ImgBild->pixmap().cacheKey() != shownBefore;
    ClRecipe &recipe = Recipe();
    if (newFile) {
        // Only pictures the program can store, print and export are taken.
        QFile file(tag);
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(255) : QByteArray();
        if (DetectPictureType(head, true).isEmpty() || !recipe.LoadPicture(tag, 1)) {
            MsgBox(QStringLiteral("Die Datei \"%1\" ist kein Bild im Format JPEG, PNG, GIF oder "
                                  "BMP.\r\n\r\nBild konnte nicht geladen werden !")
                       .arg(tag),
                vbInformation);
            // The picture of the recipe stays as it was.
            const QByteArray kept = recipe.Picture(1);
            LoadPictureFromField(ui->ImgBild, kept.isEmpty() ? QVariant() : QVariant(kept));
            ui->ImgBild->setProperty("tag", before);
        }
    } else if (tag.isEmpty() && !before.isEmpty()) {
        recipe.setPicture(1, QByteArray());
    }
    ui->ImgBild->adjustSize();
    ui->ImgBild->move(0, 0);
    ui->chkImgScale->setChecked(false);
    chkImgScale_Click();
    tag = ui->ImgBild->property("tag").toString();
    ui->cmdSavePicture->setEnabled(!tag.isEmpty() && (!tag.startsWith(u'!') || tag.size() > 1));
    SaveEnabled();
}

void FrmMenuData::cmdSavePicture_Click()
{
    // The picture as shown: the one just loaded, or the stored one.
    const QByteArray bytes = Recipe().Picture(1);
    const QString type = DetectPictureType(bytes.left(255), true);
    if (bytes.isEmpty() || type.isEmpty()) {
        MsgBox(
            QStringLiteral("Das Rezept hat kein Bild, das exportiert werden kann."), vbInformation);
        return;
    }
    QString name = ui->tbTitle->text().trimmed();
    for (QChar c : QStringLiteral("<>/\\?*:|\""))
        name.replace(c, u'-');
    if (name.isEmpty())
        name = QStringLiteral("Bild");
    const auto path
        = AskSaveFile(QString(), name + u'.' + type, type.toUpper() + QStringLiteral("|*.") + type);
    if (!path || path->isEmpty())
        return;
    QSaveFile out(*path);
    if (QString cause; !SaveWhole(out, bytes, cause)) {
        MsgBox(QStringLiteral(
                   "Das Bild konnte nicht in die Datei \"%1\" geschrieben werden.\r\n\r\n%2")
                   .arg(*path, cause),
            vbExclamation);
        return;
    }
    MsgBox(QStringLiteral("Bild wurde in Datei \"%1\" exportiert.").arg(*path), vbInformation);
}

void FrmMenuData::chkImgScale_Click()
{
    QWidget *container = ui->ImgContainer;
    if (ui->chkImgScale->isChecked()) {
        ui->ImgBild2->setGeometry(container->geometry());
        ShowPictureScaled(ui->ImgBild2, ui->ImgBild, container->width(), container->height());
        ui->ImgBild2->move(container->pos());
        ui->ImgBild2->raise();
        ui->ImgBild2->show();
        container->hide();
        ui->HScroll1->setEnabled(false);
        ui->VScroll1->setEnabled(false);
        return;
    }
    ui->ImgBild2->hide();
    ui->ImgBild2->setPixmap(QPixmap());
    container->show();
    ui->HScroll1->setEnabled(true);
    ui->VScroll1->setEnabled(true);
    ImgBild_Resize();
}

void FrmMenuData::ImgBild_Resize()
{
    auto *area = ui->ImgContainer;
    ui->ImgContainerContents->resize(ui->ImgBild->size());
    const QSize picture = ui->ImgBild->size();
    const QSize visible = area->viewport()->size();
    const QRect box = area->geometry();
    const bool hasPicture = !ui->ImgBild->pixmap().isNull();
    if (hasPicture && picture.width() > visible.width()) {
        const int steps = int(std::ceil((picture.width() - visible.width()) / double(kScrollStep)));
        ui->HScroll1->setRange(0, steps);
        ui->HScroll1->setValue(0);
        ui->HScroll1->setGeometry(box.left(), box.bottom() + 1 - ui->HScroll1->height(),
            box.width(), ui->HScroll1->height());
        ui->HScroll1->raise();
        ui->HScroll1->show();
        HScroll1_Change();
    } else {
        ui->HScroll1->hide();
    }
    if (hasPicture && picture.height() > visible.height()) {
        const int steps
            = int(std::ceil((picture.height() - visible.height()) / double(kScrollStep)));
        ui->VScroll1->setRange(0, steps);
        ui->VScroll1->setValue(0);
        ui->VScroll1->setGeometry(box.right() + 1 - ui->VScroll1->width(), box.top(),
            ui->VScroll1->width(), box.height());
        ui->VScroll1->raise();
        ui->VScroll1->show();
        VScroll1_Change();
    } else {
        ui->VScroll1->hide();
    }
}

void FrmMenuData::HScroll1_Change()
{
    ui->ImgContainer->horizontalScrollBar()->setValue(ui->HScroll1->value() * kScrollStep);
}

void FrmMenuData::VScroll1_Change()
{
    ui->ImgContainer->verticalScrollBar()->setValue(ui->VScroll1->value() * kScrollStep);
}

// ---- yield ----

void FrmMenuData::tbMenge_Lostfocus()
{
    if (m_loading || m_readOnly)
        return;
    ClRecipe &recipe = Recipe();
    const QString text = ui->tbMenge->text();
    const YieldReading reading = ReadYield(text);
    if (reading.problem != YieldProblem::None) {
        ui->tbMenge->setText(QString::number(recipe.Yield()));
        MsgBox(YieldProblemText(reading.problem, text), vbExclamation);
        SaveEnabled();
        return;
    }
    recipe.setYield(reading.value);
    ui->tbMenge->setText(QString::number(recipe.Yield()));
    SaveEnabled();
}

void FrmMenuData::lbEinheit_Click()
{
    const int index = ui->lbEinheit->currentIndex();
    if (index < 0 || m_readOnly)
        return;
    Recipe().setYieldUnitIndex(ui->lbEinheit->itemData(index).toInt());
    SaveEnabled();
}

} // namespace editor::ui
