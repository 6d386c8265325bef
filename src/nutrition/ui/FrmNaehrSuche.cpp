#include "nutrition/ui/FrmNaehrSuche.h"

#include "categories/CategoryDb.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/PictureBox.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexSearch.h"
#include "nutrition/FoodCode.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/GlobalData.h"
#include "ui_FrmNaehrSuche.h"

#include <QApplication>
#include <QCheckBox>
#include <QTreeWidget>

using namespace interaction;

namespace nutrition::ui {

namespace {

// The first non-empty text of the first column, rows read in the statement's order.
QString firstText(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QVariant v = rs->Fields(0).Value();
        if (!v.isNull() && !v.toString().isEmpty())
            return v.toString();
    }
    return QString();
}

} // namespace

FrmNaehrSuche::FrmNaehrSuche(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmNaehrSuche>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    // Wider than a scaled small screen: the window keeps to the screen and its content scrolls.
    MakeContentScrollable(this);
    RestoreFormPosition(this, m_placeKey);
    ui->ImgLoad->hide();
    ui->ImgContainer->hide();
    m_season = {ui->chkSaison_1, ui->chkSaison_2, ui->chkSaison_3, ui->chkSaison_4, ui->chkSaison_5,
        ui->chkSaison_6, ui->chkSaison_7, ui->chkSaison_8, ui->chkSaison_9, ui->chkSaison_10,
        ui->chkSaison_11, ui->chkSaison_12};
    for (QCheckBox *box : m_season)
        box->setAttribute(Qt::WA_TransparentForMouseEvents); // shows, never edits

    connect(ui->tbSuche, &QLineEdit::textChanged, this, [this] { tbSuche_Change(); });
    connect(ui->cmdStartsuche, &QPushButton::clicked, this, &FrmNaehrSuche::cmdStartSuche_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmNaehrSuche::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmNaehrSuche::cmdCancel_Click);
    connect(ui->cmdProperty, &QPushButton::clicked, this, &FrmNaehrSuche::cmdProperty_Click);
    connect(ui->lbList, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbList_NodeClick(item); });
    connect(ui->lbList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdOK->isEnabled())
            cmdOK_Click();
    });
    connect(ui->TabInfo, &QTabWidget::currentChanged, this, [this] { TabInfo_Click(); });

    SearchOnlyBLS(true);
    ResultID = -1;
    m_languageLetter = appContext().LanguageLetter;
    ui->TabInfo->setCurrentIndex(0);
    ui->TabInfo->setEnabled(false);
}

FrmNaehrSuche::~FrmNaehrSuche()
{
    SaveFormPosition(this, m_placeKey);
}

dao::Database &FrmNaehrSuche::db() const
{
    return categories::DatabaseOrWork(m_db);
}

void FrmNaehrSuche::SearchOnlyBLS(bool foodsOnly)
{
    m_foodMode = foodsOnly;
    // The layout lets the tree take the frame's place when the frame is hidden.
    ui->FrameFilter->setVisible(foodsOnly);
}

void FrmNaehrSuche::SetProduct(const QVariant &product, bool english)
{
    m_languageLetter = english ? QStringLiteral("E") : QStringLiteral("D");
    const QString name = english ? QStringLiteral("STE") : QStringLiteral("ST");
    const QString text = product.toString().trimmed();
    bool numeric = false;
    const double id = text.toDouble(&numeric);
    const QString criterion = numeric ? QStringLiteral("ID=") + QString::number(qint64(id))
                                      : QStringLiteral("SBLS=") + dao::SqlQuote(text);
    try {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT %1 FROM T_BLS_KEY WHERE %2").arg(name, criterion),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return;
        const QVariant v = rs->Fields(0).Value();
        ui->tbSuche->setText(v.isNull() ? QString() : v.toString());
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmNaehrSuche.SetProduct"));
        return;
    }
    cmdStartSuche_Click();
}

void FrmNaehrSuche::SetSearchText(const QString &text)
{
    ui->tbSuche->setText(text.trimmed());
    ui->tbSuche->selectAll();
}

void FrmNaehrSuche::tbSuche_Change()
{
    const bool enough = ui->tbSuche->text().size() >= 2;
    ui->cmdStartsuche->setEnabled(enough);
    ui->cmdStartsuche->setDefault(true);
}

void FrmNaehrSuche::cmdStartSuche_Click()
{
    ui->cmdOK->setEnabled(false);
    ui->cmdStartsuche->setEnabled(false);
    WaitCursor wait(true);
    fill::TreeWidgetSink sink(ui->lbList);
    sink.images = ImageListIcon;
    if (!m_foodMode) {
        try {
            DoEvents();
            lexicon::LexSearch(db(), sink, ui->tbSuche->text(), lexicon::kAllAreas);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmNaehrSuche.cmdStartSuche_Click"));
        }
        return;
    }
    bool asked = false;
    try {
        for (;;) {
            FoodSearchOptions options;
            options.detail = ui->chkSucheDetail->isChecked();
            options.synonyms = ui->chkSynonymSuche->isChecked();
            options.allNames = ui->chkSynonymDisp->isChecked();
            options.mainOnly = ui->chkHauptProdukte->isChecked();
            options.userOnly = ui->chkUserflag->isChecked();
            options.english = m_languageLetter == u"E";
            const QSignalBlocker block(ui->lbList);
            const int nodes = RunFoodSearch(db(), ui->tbSuche->text(), options,
                recipes::FoodTreeList(), sink, m_hits, [&](const QString &key) {
                    if (ui->cmdOK->isEnabled())
                        return;
                    QTreeWidgetItem *item = sink.item(key);
                    ui->lbList->setCurrentItem(item);
                    lbList_NodeClick(item);
                });
            if (nodes == 0 && !options.detail && !asked) {
                QApplication::restoreOverrideCursor();
                const int answer = MsgBox(LoadResText(4206) + u'\n' + LoadResText(4207),
                    vbYesNo | vbExclamation, QStringLiteral("Nahrungsmittelsuche"));
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (answer == vbYes) {
                    asked = true;
                    ui->chkSucheDetail->setChecked(true);
                    continue;
                }
            }
            break;
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmNaehrSuche.cmdStartSuche_Click"));
        return;
    }
    DoEvents();
    if (ui->lbList->topLevelItemCount() > 0)
        ui->lbList->setFocus();
}

void FrmNaehrSuche::clearResult()
{
    ResultCode.clear();
    ResultText.clear();
    ResultID = -1;
    ResultArea = 0;
}

void FrmNaehrSuche::lbList_NodeClick(QTreeWidgetItem *node)
{
    ClickedNode = node ? fill::TreeWidgetSink::keyOf(node) : QString();
    ui->tbMemo->clear();
    ui->tbMemo->setToolTip(QString());
    ui->ImgBild->clear();
    ui->ImgContainer->hide();
    ui->cmdOK->setEnabled(false);
    ui->cmdProperty->setEnabled(false);
    ui->TabInfo->setEnabled(false);
    if (!node)
        return;
    const QString key = ClickedNode;
    try {
        if (m_foodMode) {
            if (!key.startsWith(u'B'))
                return;
            const qsizetype n = key.mid(1).toLongLong();
            if (n < 1 || n > qsizetype(m_hits.size()))
                return;
            const FoodHit &hit = m_hits[size_t(n - 1)];
            ui->cmdOK->setEnabled(true);
            ui->cmdOK->setDefault(true);
            ResultCode = hit.SBLS;
            ResultID = hit.ID;
            ResultArea = hit.KeyType;
            ResultText = node->text(0);
            showFood(ResultCode, QString());
            return;
        }
        // Lexicon mode: every choice starts from nothing, so no member of an earlier click
        // (a food's code) stays behind an entry of another area.
        clearResult();
        if (!key.startsWith(u'T') || key.size() <= 10)
            return;
        const qint32 area = lexicon::LexKeyArea(key);
        const qint32 id = key.mid(10, 10).trimmed().toInt();
        switch (area) {
        case lexicon::areaFoods: {
            ResultCode = key.mid(10, 7).trimmed();
            ResultID = 0;
            auto rs = db().OpenRecordset(
                QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(ResultCode),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                ResultID = rs->Fields(0).Value().toInt();
            break;
        }
        case lexicon::areaUtensils:
        case lexicon::areaTerms:
        case lexicon::areaTechniques:
        case lexicon::areaWines:
        case lexicon::areaVitamins:
        case lexicon::areaMinerals:
            ResultID = id;
            break;
        default:
            return; // additives and recipes cannot be chosen
        }
        ResultText = node->text(0);
        ResultArea = area;
        ui->cmdOK->setEnabled(true);
        ui->cmdOK->setDefault(true);
        if (area == lexicon::areaFoods)
            showFood(ResultCode, ResultCode);
        else if (area == lexicon::areaUtensils)
            showText(firstText(db(),
                QStringLiteral("SELECT GerMerkmalD FROM T_GERAET WHERE ID=%1 ORDER BY Language")
                    .arg(id)));
        else
            showText(firstText(db(),
                QStringLiteral(
                    "SELECT LexikonD FROM T_LEXIKON WHERE Type=%1 AND ID=%2 ORDER BY Language")
                    .arg(area)
                    .arg(id)));
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmNaehrSuche.lbList_NodeClick"));
    }
}

void FrmNaehrSuche::showMemo(const QString &text, const QString &toolTip)
{
    if (richtext::LooksLikeRtf(text))
        richtext::ReadRtf(text, ui->tbMemo->document());
    else
        ui->tbMemo->setPlainText(text);
    ui->tbMemo->setToolTip(toolTip);
}

void FrmNaehrSuche::showText(const QString &text)
{
    if (text.isEmpty())
        return;
    showMemo(text, QString());
    ui->TabInfo->setEnabled(true);
    ui->TabInfo->setCurrentIndex(0);
    TabInfo_Click();
    ui->tbBLSInfo->clear();
    for (QCheckBox *box : m_season)
        box->setChecked(false);
}

void FrmNaehrSuche::showFood(const QString &code, const QString &toolTip)
{
    ui->TabInfo->setEnabled(true);
    ui->tbBLSInfo->setPlainText(DescribeBLSCode(code));
    ui->cmdProperty->setEnabled(bool(foodInfoHooks().showFoodRecord));
    const FoodDetails details = ResolveFoodDetails(db(), code);
    if (!details.info.isEmpty())
        showMemo(details.info, toolTip);
    for (int i = 0; i < 12; ++i)
        m_season[size_t(i)]->setChecked((details.season >> i) & 1);
    bool picture = false;
    if (!details.picture.isEmpty()) {
        picture = !LoadPictureFromField(ui->ImgLoad, details.picture).isEmpty();
        if (picture) {
            const QSize room = ui->ImgContainer->size().expandedTo(QSize(240, 240));
            ShowPictureScaled(ui->ImgBild, ui->ImgLoad, room.width() - 20, room.height() - 20);
        }
    }
    ui->ImgContainer->setVisible(picture);
}

void FrmNaehrSuche::TabInfo_Click()
{
    if (m_inTabClick)
        return;
    m_inTabClick = true;
    if (ResultArea != lexicon::areaFoods)
        ui->TabInfo->setCurrentIndex(0); // only the notes belong to anything but a food
    m_inTabClick = false;
}

void FrmNaehrSuche::cmdOK_Click()
{
    accept();
}

void FrmNaehrSuche::cmdCancel_Click()
{
    reject();
}

void FrmNaehrSuche::reject()
{
    clearResult();
    QDialog::reject();
}

void FrmNaehrSuche::cmdProperty_Click()
{
    if (foodInfoHooks().showFoodRecord && !ResultCode.isEmpty()) {
        try {
            foodInfoHooks().showFoodRecord(ResultCode);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmNaehrSuche.cmdProperty_Click"));
        }
    }
    lbList_NodeClick(fill::TreeWidgetSink::findKey(ui->lbList, ClickedNode));
}

} // namespace nutrition::ui
