// The literature manager's cover and side actions: showing, loading and exporting cover 1,
// the gallery, the table of contents, the literature list and the recipe search of a source.
#include "common/FileErrors.h"
#include "common/Pictures.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/PictureBox.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "literature/LiteratureCovers.h"
#include "literature/clLiteratur.h"
#include "literature/ui/FrmLiteratur.h"
#include "literature/ui/FrmLiteraturGallery.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "search/RecipeFinder.h"
#include "ui_FrmLiteratur.h"

#include <QSaveFile>

using namespace interaction;

namespace literature::ui {

namespace {

QString tagOf(const QWidget *w)
{
    return w->property("tag").toString();
}

} // namespace

void FrmLiteratur::showCover()
{
    ui->ImgDeckblatt->setToolTip(QString());
    ui->ImgDeckblatt->clear();
    const QByteArray cover = m_current->DeckblattBild(1);
    if (cover.isEmpty()) {
        ui->PictScaler->clear();
        ui->PictScaler->setProperty("tag", QString());
        ui->ImgDeckblatt->hide();
        return;
    }
    LoadPictureFromField(ui->PictScaler, cover);
    const QString tag = tagOf(ui->PictScaler);
    if (!tag.isEmpty() && !tag.startsWith(u'!'))
        ui->PictScaler->setProperty("tag", u'!' + tag);
    ScaleCoverPicture();
    ui->cmdSavePicture->setEnabled(true);
}

void FrmLiteratur::ScaleCoverPicture()
{
    if (ui->PictScaler->pixmap().isNull()) {
        ui->ImgDeckblatt->hide();
        return;
    }
    // The whole picture in the container, its proportions kept.
    ShowPictureScaled(
        ui->ImgDeckblatt, ui->PictScaler, ui->PictContainer->width(), ui->PictContainer->height());
    ui->ImgDeckblatt->move((ui->PictContainer->width() - ui->ImgDeckblatt->width()) / 2,
        (ui->PictContainer->height() - ui->ImgDeckblatt->height()) / 2);
}

void FrmLiteratur::cmdLoadPicture_Click()
{
    if (m_readOnly)
        return;
    const QString before = tagOf(ui->PictScaler);
    LoadPictureFile(ui->PictScaler);
    const QString tag = tagOf(ui->PictScaler);
    if (!tag.isEmpty() && !tag.startsWith(u'!') && tag != before) {
        if (!m_current->LoadDeckblattPicture(tag))
            MsgBox(m_current->LastError(), vbExclamation);
    } else if (tag.isEmpty() && !before.isEmpty()) {
        // The user agreed to remove the cover.
        m_current->RemoveDeckblattBild(1);
    }
    // A cancelled or refused load keeps the cover as it is.
    ui->cmdSavePicture->setEnabled(frameEnabled() && tagOf(ui->PictScaler).startsWith(u'!'));
    ScaleCoverPicture();
    SetButtonState();
}

void FrmLiteratur::cmdsavePicture_Click()
{
    if (tagOf(ui->PictScaler).size() < 2)
        return;
    const QByteArray picture = m_current->DeckblattBild(1);
    const QString name = m_current->GetTitleText();
    if (picture.size() <= 20 || name.isEmpty())
        return;
    const QString ext = DetectPictureType(picture.left(255), false);
    if (ext.isEmpty())
        return;
    const auto path
        = AskSaveFile(QString(), CoverFileName(name, picture), ext + QStringLiteral("|*.") + ext);
    if (!path || path->isEmpty())
        return;
    QSaveFile file(*path);
    if (QString cause; !SaveWhole(file, picture, cause)) {
        MsgBox(QStringLiteral("Das Bild konnte nicht in die Datei \"%1\" geschrieben werden:\n%2")
                   .arg(*path, cause),
            vbExclamation);
        return;
    }
    MsgBox(LoadResText(4526).replace(QStringLiteral("|1"), *path), vbInformation);
}

void FrmLiteratur::cmdGallery_Click()
{
    FrmLiteraturGallery gallery;
    gallery.SetLiteratur(ui->lbLiteratur);
    if (!m_currentKey.isEmpty())
        gallery.setSelectedKey(m_currentKey);
    gallery.exec();
    const QString key = gallery.SelectedKey();
    if (key.isEmpty())
        return;
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbLiteratur, key);
    if (!node)
        return;
    selectNode(key);
    lbLiteratur_NodeClick(node);
    // Choosing a cover shows that source and searches its recipes at once.
    if (m_currentKey == key)
        cmdSearchBook_Click();
}

void FrmLiteratur::cmdVerzeichnis_Click()
{
    if (literatureWindowHooks().showContents && m_current->id() != 0)
        literatureWindowHooks().showContents(MainForm(), m_current->id(), m_current->VerlagID());
}

void FrmLiteratur::cmdLiteraturListe_Click()
{
    if (literatureWindowHooks().showLiteratureList)
        literatureWindowHooks().showLiteratureList();
}

void FrmLiteratur::cmdSearchBook_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db || m_current->id() == 0)
        return;
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbLiteratur, m_currentKey);
    const QString nodeText = node ? node->text(0) : m_current->GetTitleText();
    const QString definition = QStringLiteral("5,0,8,%1").arg(m_current->id());
    // The status says what was searched: the recipes citing this source.
    m_searchStatus
        = QStringLiteral("Suche nach allen Rezepten, die die Literaturquelle \"%1\" angeben")
              .arg(nodeText);
    qint32 found = 0;
    ClRecipe recipe;
    search::RecipeFinder finder(recipe, *db);
    {
        WaitCursor wait(true);
        ShowStatus(100, 0, m_searchStatus);
        bool noCriteria = false;
        try {
            found = finder.FindFirst(definition, 0, 0, noCriteria);
        } catch (const dao::Error &e) {
            ShowStatus(-1, -1, QString());
            MsgBox(QStringLiteral("Die Rezepte konnten nicht gesucht werden:\n") + e.description(),
                vbExclamation);
            return;
        }
        ShowStatus(-1, -1, QString());
    }
    if (found <= 0)
        return;
    bool newWindow = true;
    QWidget *window = nullptr;
    ShowRecipeList(finder.Search().FindResultList(), 0, finder.Search().FindResultCaption(),
        definition, newWindow, window);
}

} // namespace literature::ui
