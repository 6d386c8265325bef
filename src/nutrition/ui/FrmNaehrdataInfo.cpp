#include "nutrition/ui/FrmNaehrdataInfo.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ui/ImageList.h"
#include "common/ui/PictureBox.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/ClFingerprint.h"
#include "database/WorkDatabase.h"
#include "lexicon/LexNodeKey.h"
#include "nutrition/FoodCode.h"
#include "nutrition/ui/FrmNaehrdata.h"
#include "nutrition/ui/FrmNaehrwerte.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"
#include "ui_FrmNaehrdataInfo.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTableWidget>

namespace nutrition::ui {

using namespace interaction;

namespace {

const char *const kTag = "tag";

QString pictureMarker(QLabel *holder)
{
    return holder->property(kTag).toString();
}

} // namespace

FoodRecordHooks &foodRecordHooks()
{
    static FoodRecordHooks hooks;
    return hooks;
}

FrmNaehrdataInfo::FrmNaehrdataInfo(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmNaehrdataInfo>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    TranslateTabStrip(ui->TabStrip);
    TranslateGrid(ui->GdLink);
    setWindowIcon(ImageListIcon(QStringLiteral("Zutat")));
    if (programGlobals().ShowIcons) {
        ApplyIcon(ui->cmdExit, QStringLiteral("Cancel"), true);
        ApplyIcon(ui->cmdOK, QStringLiteral("Save"), true);
        ApplyIcon(ui->cmdNaehrInfo, QStringLiteral("Zutat"), true);
    }
    m_season = {ui->chkSaison_1, ui->chkSaison_2, ui->chkSaison_3, ui->chkSaison_4, ui->chkSaison_5,
        ui->chkSaison_6, ui->chkSaison_7, ui->chkSaison_8, ui->chkSaison_9, ui->chkSaison_10,
        ui->chkSaison_11, ui->chkSaison_12};
    ui->lblUserflag->hide();
    ui->ImgContainer->hide();
    ui->cmdOK->setEnabled(false);
    ui->cmdLexDel->setEnabled(false);
    ui->cmdLexView->setEnabled(false);
    ui->GdLink->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The right mouse button looks a word up instead of opening the edit menu.
    ui->tbInfo->setContextMenuPolicy(Qt::NoContextMenu);
    ui->tbInfo->installEventFilter(this);
    ui->tbInfo->viewport()->installEventFilter(this);
    fillUnitLists();

    const FoodRecordHooks &hooks = foodRecordHooks();
    const std::pair<QPushButton *, bool> hooked[] = {
        {ui->cmdEditor, bool(hooks.editFullText)}, {ui->cmdLexAdd, bool(hooks.pickLexiconEntry)}};
    for (const auto &[button, present] : hooked)
        if (!present)
            button->setEnabled(false);

    connect(ui->tbBLS, &QLineEdit::textChanged, this, [this] { tbBLS_Change(); });
    for (QLineEdit *box : {ui->tbNameD, ui->tbNameE, ui->tbNameF, ui->tbMengePrimaer_0,
             ui->tbMengePrimaer_1, ui->tbGP, ui->tbPreis})
        connect(box, &QLineEdit::textChanged, this, [this] { SetChanged(); });
    for (QComboBox *box : {ui->lbUnitPrimaer_0, ui->lbUnitPrimaer_1})
        connect(
            box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { SetChanged(); });
    connect(ui->chkPrimary, &QCheckBox::toggled, this, [this] { SetChanged(); });
    for (QCheckBox *box : m_season)
        connect(box, &QCheckBox::toggled, this, [this] { SetChanged(); });
    connect(ui->tbInfo, &QTextEdit::textChanged, this, [this] { SetChanged(); });
    connect(ui->TabStrip, &QTabWidget::currentChanged, this, [this] { TabStrip_Click(); });
    connect(ui->GdLink, &QTableWidget::currentCellChanged, this, [this] { GdLink_RowColChange(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdOK_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdExit_Click);
    connect(ui->cmdEditor, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdEditor_Click);
    connect(ui->cmdLoadBild, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdLoadBild_Click);
    connect(ui->cmdNaehrInfo, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdNaehrInfo_Click);
    connect(ui->cmdLexAdd, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdLexAdd_Click);
    connect(ui->cmdLexDel, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdLexDel_Click);
    connect(ui->cmdLexView, &QPushButton::clicked, this, &FrmNaehrdataInfo::cmdLexView_Click);
    TabStrip_Click();
}

FrmNaehrdataInfo::~FrmNaehrdataInfo() = default;

dao::Database &FrmNaehrdataInfo::db() const
{
    if (m_db)
        return *m_db;
    dao::Database *work = database::WorkDatabase();
    if (!work)
        throw std::runtime_error("Keine Datenbank geöffnet.");
    return *work;
}

void FrmNaehrdataInfo::fillUnitLists()
{
    QList<UnitChoice> choices;
    if (ClUnit *units = GlobalUnits()) {
        try {
            choices = FoodUnitChoices(UnitNamesOf(*units), programGlobals().Settings.EditMasse);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmNaehrdataInfo.Form_Load"));
        }
    }
    for (QComboBox *box : {ui->lbUnitPrimaer_0, ui->lbUnitPrimaer_1}) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QString(), -1);
        for (const UnitChoice &c : choices)
            box->addItem(c.Text, c.UnitID);
        box->setCurrentIndex(0);
    }
}

bool FrmNaehrdataInfo::loadFood(const QString &code)
{
    if (ui->tbBLS->text() == code)
        tbBLS_Change();
    else
        ui->tbBLS->setText(code);
    return m_loaded;
}

void FrmNaehrdataInfo::tbBLS_Change()
{
    if (m_loading)
        return;
    const QString code = ui->tbBLS->text();
    if (Changed) {
        const MsgBoxResult answer
            = MsgBox(LoadResText(2164) + LoadedCodeText + LoadResText(2165), vbYesNo);
        if (answer == vbYes && !checkAndSave()) {
            // Not saved: the shown food keeps its edits, the code goes back.
            const QSignalBlocker block(ui->tbBLS);
            ui->tbBLS->setText(LoadedCodeText);
            return;
        }
    }
    m_loading = true;
    ui->cmdLexDel->setEnabled(false);
    ui->cmdLexView->setEnabled(false);
    ui->lblKategorie_0->clear();
    ui->tbInfo->clear();
    ui->tbBLSInfo->clear();
    ui->tbNameD->clear();
    ui->tbNameE->clear();
    ui->tbNameF->clear();
    ui->TabStrip->setCurrentIndex(0);
    m_backLinks.clear();

    std::optional<FoodRecord> record;
    const std::optional<QString> group = FoodGroupOfCode(recipes::FoodTreeList(), code);
    if (!group) {
        ui->tbBLSInfo->setPlainText(LoadResText(2166));
    } else {
        ui->lblKategorie_0->setText(*group);
        try {
            record = LoadFoodRecord(db(), code);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmNaehrdataInfo.tbBLS_Change"));
        }
        if (!record)
            ui->tbBLSInfo->setPlainText(LoadResText(2167));
    }
    if (record) {
        showFood(*record);
    } else {
        // Nothing of an earlier food can be saved from the emptied boxes.
        ui->TabStrip->setEnabled(false);
        m_loaded = false;
        ProductID = 0;
        ProductSBLS.clear();
        m_links.clear();
        fillLinkGrid();
    }
    finishLoad(code);
    m_loading = false;
}

void FrmNaehrdataInfo::showFood(const FoodRecord &r)
{
    ui->TabStrip->setEnabled(true);
    ui->tbBLSInfo->setPlainText(
        DescribeBLSCode(r.SBLS).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ui->lblUserflag->setVisible(r.Userflag != 0);
    ui->tbNameD->setText(r.ST);
    ui->tbNameE->setText(r.STE);
    ui->tbNameF->setText(r.STF);
    if (richtext::LooksLikeRtf(r.ProduktInfo))
        richtext::ReadRtf(r.ProduktInfo, ui->tbInfo->document());
    else
        ui->tbInfo->setPlainText(r.ProduktInfo);
    ProductID = r.ID;
    ProductSBLS = r.SBLS;
    ui->chkPrimary->setChecked(r.ProduktHauptFlag);
    ClFingerprint fp;
    fp.SetFPBin(r.Fingerprint1, r.Fingerprint2);
    ui->lblFingerprint->setText(fp.isSet()
            ? fp.FingerprintInfoText()
            : QStringLiteral("Dieser Eintrag hat noch keinen Fingerprint. Er erhält ihn, wenn er "
                             "gespeichert wird."));
    const std::array<bool, 12> months = SeasonBoxes(r.ProduktSaison);
    for (size_t m = 0; m < 12; ++m)
        m_season[m]->setChecked(months[m]);
    const std::pair<QComboBox *, qint32> units[] = {{ui->lbUnitPrimaer_0, r.ProduktStandardEinheit},
        {ui->lbUnitPrimaer_1, r.ProduktAlternativEinheit}};
    for (const auto &[box, id] : units)
        box->setCurrentIndex(std::max(0, box->findData(id)));
    const QLocale locale;
    ui->tbMengePrimaer_0->setText(StandardNumberText(r.ProduktStandardMenge, locale));
    ui->tbMengePrimaer_1->setText(StandardNumberText(r.ProduktAlternativMenge, locale));

    ui->ImgLoad->setProperty(kTag, QString());
    ui->ImgLoad->clear();
    if (!r.ProduktBild.isEmpty())
        LoadPictureFromField(ui->ImgLoad, r.ProduktBild);
    m_pictureAtLoad = pictureMarker(ui->ImgLoad);
    showPicture();

    ui->tbGP->setText(r.GP ? locale.toString(*r.GP) : QString());
    ui->tbPreis->setText(r.GD ? locale.toString(*r.GD) : QString());
    m_links = r.Links;
    fillLinkGrid();
    ui->cmdEditor->setEnabled(bool(foodRecordHooks().editFullText));
    ui->tbInfo->setEnabled(true);
    m_loaded = true;
}

void FrmNaehrdataInfo::showPicture()
{
    if (pictureMarker(ui->ImgLoad).isEmpty()) {
        ui->ImgContainer->hide();
        return;
    }
    const QSize room = ui->ImgContainer->size().expandedTo(QSize(320, 220));
    ShowPictureScaled(ui->ImgBild, ui->ImgLoad, room.width() - 20, room.height() - 20);
    ui->ImgContainer->show();
}

void FrmNaehrdataInfo::finishLoad(const QString &code)
{
    Changed = false;
    LoadedCodeText = code;
    ui->cmdOK->setEnabled(ReadOnlyMode || property(kTag).toString() == QLatin1String("NEW"));
    setWindowTitle(LoadResText(2168)
        + (appContext().LanguageLetter == QLatin1String("E") ? ui->tbNameE->text()
                                                             : ui->tbNameD->text()));
}

void FrmNaehrdataInfo::ReadOnly(bool flag)
{
    ReadOnlyMode = flag;
    for (QLineEdit *box : {ui->tbNameD, ui->tbNameE, ui->tbNameF, ui->tbBLS, ui->tbGP, ui->tbPreis})
        box->setReadOnly(flag);
    ui->tbInfo->setReadOnly(flag);
    ui->chkPrimary->setEnabled(!flag);
    ui->cmdLoadBild->setEnabled(!flag);
    ui->cmdLexAdd->setEnabled(!flag && bool(foodRecordHooks().pickLexiconEntry));
    ui->cmdLexDel->setEnabled(false);
    ui->cmdLexView->setEnabled(false);
    for (QWidget *frame : {static_cast<QWidget *>(ui->FramePrimaer_0),
             static_cast<QWidget *>(ui->FramePrimaer_1), static_cast<QWidget *>(ui->FrameSaison)})
        frame->setEnabled(!flag);
    ui->cmdOK->setEnabled(flag || (Changed && db().Updatable()));
    ui->cmdExit->setVisible(!flag);
    if (flag && programGlobals().ShowIcons)
        ApplyIcon(ui->cmdOK, QStringLiteral("OK"), true);
}

void FrmNaehrdataInfo::MarkNew()
{
    setProperty(kTag, QStringLiteral("NEW"));
    ui->tbBLS->setEnabled(false);
    ui->cmdOK->setEnabled(true);
}

void FrmNaehrdataInfo::SetChanged()
{
    if (m_loading)
        return;
    if (!ReadOnlyMode && m_loaded)
        Changed = true;
    bool writable = false;
    try {
        writable = db().Updatable();
    } catch (const std::exception &) {
    }
    ui->cmdOK->setEnabled(
        (Changed && writable) || ReadOnlyMode || property(kTag).toString() == QLatin1String("NEW"));
}

std::optional<FoodEdit> FrmNaehrdataInfo::gatherEdit()
{
    FoodEdit e;
    e.ST = ui->tbNameD->text();
    e.STE = ui->tbNameE->text();
    e.STF = ui->tbNameF->text();
    e.ProduktInfo = ui->tbInfo->toPlainText().isEmpty() && ui->tbInfo->document()->isEmpty()
        ? QString()
        : richtext::WriteRtf(ui->tbInfo->document());
    e.ProduktHauptFlag = ui->chkPrimary->isChecked();
    std::array<bool, 12> months {};
    for (size_t m = 0; m < 12; ++m)
        months[m] = m_season[m]->isChecked();
    e.ProduktSaison = SeasonMask(months);
    e.ProduktStandardEinheit = ui->lbUnitPrimaer_0->currentData().toInt();
    e.ProduktAlternativEinheit = ui->lbUnitPrimaer_1->currentData().toInt();
    // A number the box cannot read is named, never stored as 0.
    const struct {
        QLineEdit *box;
        QLabel *label;
        int tab;
        double *target;
    } numbers[] = {{ui->tbMengePrimaer_0, ui->lblPortion_0, 2, &e.ProduktStandardMenge},
        {ui->tbMengePrimaer_1, ui->lblPortion_1, 2, &e.ProduktAlternativMenge},
        {ui->tbGP, ui->lblGP, 2, &e.GP}, {ui->tbPreis, ui->lblPreis, 2, &e.GD}};
    for (const auto &n : numbers) {
        const std::optional<double> v = ReadBoxNumber(n.box->text());
        if (!v) {
            ui->TabStrip->setCurrentIndex(n.tab);
            n.box->setFocus();
            n.box->selectAll();
            MsgBox(QStringLiteral("\"%1\" ist keine Zahl (%2).")
                       .arg(n.box->text(), n.label->text().remove(u'&').trimmed()),
                vbExclamation);
            return std::nullopt;
        }
        *n.target = *v;
    }
    const QString marker = pictureMarker(ui->ImgLoad);
    if (marker.isEmpty())
        e.PictureChange
            = m_pictureAtLoad.isEmpty() ? FoodEdit::Picture::Keep : FoodEdit::Picture::Remove;
    else if (marker == m_pictureAtLoad)
        e.PictureChange = FoodEdit::Picture::Keep;
    else {
        e.PictureChange = FoodEdit::Picture::File;
        e.PictureFile = marker;
    }
    e.Links = m_links;
    e.BackLinks = m_backLinks;
    return e;
}

bool FrmNaehrdataInfo::SaveProduct()
{
    if (!m_loaded || ProductID <= 0)
        return false;
    if (programGlobals().Settings.EditFPWarnung
        && MsgBox(QStringLiteral("Achtung: Fingerprint wird verändert. Fortfahren ?"), vbYesNo,
               QStringLiteral("Nahrungsmittel/BLS Speichern"))
            != vbYes)
        return false;
    const std::optional<FoodEdit> edit = gatherEdit();
    if (!edit)
        return false;
    FoodSaveResult outcome;
    try {
        WaitCursor wait(true);
        outcome = SaveFoodRecord(db(), ProductID, ProductSBLS, *edit);
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("Das Nahrungsmittel \"%1\" konnte nicht gespeichert werden; es "
                              "wurde nichts geändert.\n\n%2")
                   .arg(ProductSBLS, QString::fromUtf8(e.what())),
            vbCritical);
        return false;
    }
    m_backLinks.clear();
    m_pictureAtLoad = pictureMarker(ui->ImgLoad);
    m_saved = true;
    Changed = false;
    ui->cmdOK->setEnabled(ReadOnlyMode);
    if (outcome.BackLinksRemoved > 0)
        MsgBox(LoadResText(2161), vbInformation);
    return true;
}

bool FrmNaehrdataInfo::checkAndSave()
{
    if (ui->tbNameD->text().isEmpty()) {
        MsgBox(LoadResText(2169), vbOKOnly);
        return false;
    }
    return !Changed || SaveProduct();
}

void FrmNaehrdataInfo::closeWindow()
{
    m_closing = true;
    done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}

void FrmNaehrdataInfo::cmdOK_Click()
{
    // A read-only window has nothing to check or save: OK closes it.
    if (!ReadOnlyMode && !checkAndSave())
        return;
    closeWindow();
}

void FrmNaehrdataInfo::cmdExit_Click()
{
    if (property(kTag).toString() == QLatin1String("NEW")
        && MsgBox(LoadResText(2153), vbYesNo) == vbYes) {
        const QString code = ProductSBLS.isEmpty() ? ui->tbBLS->text() : ProductSBLS;
        try {
            DeleteNewFood(db(), ProductID, code);
        } catch (const std::exception &e) {
            MsgBox(
                QStringLiteral("Das neue Nahrungsmittel \"%1\" konnte nicht gelöscht werden.\n\n%2")
                    .arg(code, QString::fromUtf8(e.what())),
                vbCritical);
            return;
        }
    }
    Changed = false;
    m_backLinks.clear();
    closeWindow();
}

bool FrmNaehrdataInfo::confirmClose()
{
    if (Changed && !ReadOnlyMode) {
        const MsgBoxResult answer
            = MsgBox(LoadResText(2164) + LoadedCodeText + LoadResText(2165), vbYesNoCancel);
        if (answer == vbCancel)
            return false;
        if (answer == vbYes) {
            if (!checkAndSave())
                return false;
            closeWindow();
            return true;
        }
    }
    if (ReadOnlyMode) {
        closeWindow();
        return true;
    }
    cmdExit_Click();
    return m_closing;
}

void FrmNaehrdataInfo::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    confirmClose();
}

void FrmNaehrdataInfo::TabStrip_Click()
{
    const int current = ui->TabStrip->currentIndex();
    for (int i = 0; i < ui->TabStrip->count(); ++i)
        ui->TabStrip->widget(i)->setEnabled(i == current);
}

void FrmNaehrdataInfo::cmdEditor_Click()
{
    if (const auto &editText = foodRecordHooks().editFullText)
        editText(ui->tbInfo, ui->tbNameD->text(), !ReadOnlyMode);
}

void FrmNaehrdataInfo::cmdLoadBild_Click()
{
    const QString before = pictureMarker(ui->ImgLoad);
    LoadPictureFile(ui->ImgLoad);
    // A cancelled choice that kept the picture changes nothing.
    if (pictureMarker(ui->ImgLoad) == before)
        return;
    showPicture();
    SetChanged();
}

void FrmNaehrdataInfo::cmdNaehrInfo_Click()
{
    try {
        FrmNaehrdata table(db(), this);
        table.AddItems(ui->tbBLS->text(), Currency());
        if (!table.ShowItems())
            return;
        table.setWindowTitle(table.windowTitle() + QStringLiteral(" - ") + ui->tbNameD->text());
        RunModal(table);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmNaehrdataInfo.cmdNaehrInfo_Click"));
    }
}

void FrmNaehrdataInfo::fillLinkGrid()
{
    const QStringList &tree = recipes::FoodTreeList();
    ui->GdLink->clearContents();
    ui->GdLink->setRowCount(int(m_links.size()));
    for (int row = 0; row < int(m_links.size()); ++row) {
        LexLink &link = m_links[row];
        QString area = lexicon::GetLexAreaName(link.Keytype);
        if (link.Keytype == lexicon::areaFoods) {
            if (link.Tree.isEmpty()) {
                try {
                    link.Tree = FoodCodeOfId(db(), link.KeyID);
                } catch (const std::exception &) {
                    // The row shows the area alone.
                }
            }
            if (!link.Tree.isEmpty()) {
                const QString main = link.Tree.left(1) + u' ';
                for (const QString &entry : tree)
                    if (entry.left(2) == main) {
                        area += QStringLiteral(" (") + entry.mid(10).trimmed() + u')';
                        break;
                    }
            }
        }
        ui->GdLink->setItem(row, 0, new QTableWidgetItem(area));
        ui->GdLink->setItem(row, 1, new QTableWidgetItem(link.Text));
    }
    GdLink_RowColChange();
}

void FrmNaehrdataInfo::GdLink_RowColChange()
{
    const int row = ui->GdLink->currentRow();
    const bool on = !ReadOnlyMode && row >= 0 && row < int(m_links.size());
    ui->cmdLexDel->setEnabled(on);
    ui->cmdLexView->setEnabled(on && bool(foodRecordHooks().showLexiconEntry));
}

void FrmNaehrdataInfo::cmdLexAdd_Click()
{
    const auto &pick = foodRecordHooks().pickLexiconEntry;
    if (!pick || !m_loaded)
        return;
    const std::optional<std::pair<QString, QString>> chosen = pick(this);
    if (!chosen)
        return;
    const QString &key = chosen->first;
    LexLink link;
    link.Keytype = lexicon::LexKeyArea(key);
    const QString idText = key.mid(10, 10).trimmed();
    qsizetype digits = 0;
    while (digits < idText.size() && idText.at(digits).isDigit())
        ++digits;
    link.KeyID = idText.left(digits).toInt();
    link.Text = chosen->second.trimmed();
    link.Tree = key.mid(2, 8).trimmed();
    try {
        if (link.Keytype == lexicon::areaFoods) {
            link.Tree = idText;
            if (const qint32 id = FoodIdOfCode(db(), idText))
                link.KeyID = id;
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmNaehrdataInfo.cmdLexAdd_Click"));
        return;
    }
    if (link.Keytype == lexicon::areaFoods) {
        const QString question = LoadResText(2154) + u'\n' + LoadResText(2155) + link.Text
            + LoadResText(2156) + ui->tbNameD->text() + LoadResText(2157);
        // The back-link is written with the food, so a cancelled edit leaves no trace.
        if (MsgBox(question, vbYesNo) == vbYes && link.KeyID > 0)
            m_backLinks << BackLinkChange {link.KeyID, true};
    }
    AddLexLink(m_links, link);
    fillLinkGrid();
    SetChanged();
}

void FrmNaehrdataInfo::cmdLexDel_Click()
{
    const int row = ui->GdLink->currentRow();
    if (row < 0 || row >= int(m_links.size()))
        return;
    const LexLink link = m_links[row];
    if (link.Keytype == lexicon::areaFoods) {
        const QString question = LoadResText(2158) + ui->tbNameD->text() + LoadResText(2159)
            + link.Text + LoadResText(2160);
        if (MsgBox(question, vbYesNo) == vbYes)
            m_backLinks << BackLinkChange {link.KeyID, false};
    }
    m_links.removeAt(row);
    fillLinkGrid();
    if (!m_links.isEmpty())
        ui->GdLink->setCurrentCell(0, 0);
    SetChanged();
    ui->cmdLexDel->setEnabled(false);
    ui->cmdLexView->setEnabled(false);
}

void FrmNaehrdataInfo::cmdLexView_Click()
{
    const auto &showEntry = foodRecordHooks().showLexiconEntry;
    const int row = ui->GdLink->currentRow();
    if (!showEntry || row < 0 || row >= int(m_links.size()))
        return;
    const LexLink link = m_links[row];
    QString key;
    if (link.Keytype == lexicon::areaFoods) {
        const QString code = FoodCodeOfId(db(), link.KeyID);
        if (code.isEmpty())
            return;
        key = lexicon::LexNodeKey::FoodHit(code);
    } else {
        key = lexicon::LexNodeKey::Entry(
            lexicon::LexNodeKey::Level(link.Keytype, link.Tree), link.KeyID, link.Text);
    }
    QPointer<FrmNaehrdataInfo> self(this);
    if (!showEntry(key, this, [self] {
            if (self)
                self->UnloadMel();
        })) {
        MsgBox(LoadResText(2162) + key + LoadResText(2163), vbCritical);
        return;
    }
    // The window waits hidden until the lexicon closes (OpenFoodRecord shows it again).
    m_waitingForLexicon = true;
    hide();
}

void FrmNaehrdataInfo::UnloadMel()
{
    m_waitingForLexicon = false;
    if (lexiconClosed)
        lexiconClosed();
}

bool FrmNaehrdataInfo::eventFilter(QObject *watched, QEvent *event)
{
    const bool notes = watched == ui->tbInfo || watched == ui->tbInfo->viewport();
    if (notes && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier)
            lookUpWord();
    } else if (notes && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && mouse->modifiers() == Qt::NoModifier)
            lookUpWord();
    }
    return QDialog::eventFilter(watched, event);
}

void FrmNaehrdataInfo::lookUpWord()
{
    if (const auto &look = foodRecordHooks().lookUpWord)
        look(ui->tbInfo->toPlainText(), ui->tbInfo->textCursor().position(), this);
}

bool OpenFoodRecord(const QString &code, FoodRecordMode mode, QWidget *owner)
{
    if (!database::WorkDatabase())
        return false;
    FrmNaehrdataInfo w(owner ? owner : QApplication::activeWindow());
    w.loadFood(code);
    switch (mode) {
    case FoodRecordMode::View:
        w.ReadOnly(true);
        break;
    case FoodRecordMode::NewFood:
        w.MarkNew();
        break;
    case FoodRecordMode::LexiconEntry:
        w.ui->tbBLS->setEnabled(false);
        break;
    case FoodRecordMode::Edit:
        break;
    }
    for (;;) {
        RunModal(w);
        if (!w.WaitingForLexicon())
            break;
        QEventLoop wait;
        w.lexiconClosed = [&wait] { wait.quit(); };
        // The food browser hides with the record while the lexicon shows the entry.
        QPointer<FrmNaehrwerte> browser = qobject_cast<FrmNaehrwerte *>(owner);
        if (browser && !browser->isVisible())
            browser = nullptr;
        if (browser)
            browser->hide();
        if (w.WaitingForLexicon())
            wait.exec();
        w.lexiconClosed = nullptr;
        if (browser)
            browser->UnloadMel();
    }
    return w.Saved();
}

} // namespace nutrition::ui
