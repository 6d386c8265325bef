#include "literature/ui/FrmLiteraturInhaltsverzeichnis.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/UserRights.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/PrintJob.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "export/clExcel.h"
#include "literature/ContentsCapture.h"
#include "literature/clLiteratur.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/PrintCanvas.h"
#include "platform/richtext/Rtf.h"
#include "recipes/clsRecipeUnit.h"
#include "ui_FrmLiteraturInhaltsverzeichnis.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

using namespace interaction;

namespace literature::ui {

namespace {

QPointer<FrmLiteraturInhaltsverzeichnis> &listWindow()
{
    static QPointer<FrmLiteraturInhaltsverzeichnis> window;
    return window;
}

qint32 comboData(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

// What entering a new recipe needs: the right to enter recipes or to change them.
constexpr qint32 kEnterRights = rights::NewRecipes | rights::ChangeRecipes;

void selectData(QComboBox *box, qint32 data)
{
    box->setCurrentIndex(-1);
    if (data != 0)
        SelectComboByItemData(box, data);
}

const QString kEmptyListText = QStringLiteral(
    "Das Verzeichnis ist leer: es gibt keine Literaturquelle, die gedruckt oder exportiert "
    "werden könnte.");

} // namespace

FrmLiteraturInhaltsverzeichnis::FrmLiteraturInhaltsverzeichnis(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmLiteraturInhaltsverzeichnis>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    TranslateForm(this);
    ui->lblNotGeneric->setVisible(false);
    // Never smaller than 12130 x 6300 twips (logical pixels, so it holds at any scale), nor
    // than its controls need, as far as the screen has room: at 200 % on a 1280 pixel screen
    // that least size reached past the screen's edge, "Neu", "Export" and "Speichern" out of
    // reach. Narrower than the tree and the capture need side by side, the tree goes above.
    StackColumnsToFitScreen(this, ui->layoutMain);
    SetScreenFittingMinimumSize(this, QSize(TwipsToPixels(12130), TwipsToPixels(6300)));
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());
    try {
        dao::Database *db = database::WorkDatabase();
        m_readOnly = !db || !db->Updatable();
    } catch (const dao::Error &) {
        m_readOnly = true;
    }
    connect(
        ui->lbLiteratur, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
            if (!m_selecting && current && QApplication::mouseButtons() == Qt::NoButton)
                lbLiteratur_NodeClick(current);
        });
    // A mouse click is handled on release, so a click on the node already current loads it
    // again; keys move the current node (above).
    connect(ui->lbLiteratur, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbLiteratur_NodeClick(item); });
    connect(
        ui->lbLiteratur, &QTreeWidget::itemDoubleClicked, this, [this] { lbLiteratur_DblClick(); });
    connect(ui->cmdNeu, &QPushButton::clicked, this, [this] { cmdNeu_Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(ui->cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    // The typed boxes select their whole text on entry.
    for (QLineEdit *box : {ui->tbTitle, ui->tbQuelleSeite, ui->tbMenge})
        box->installEventFilter(this);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    setFrame(false, true);
    // Cookbooks, categories and units made elsewhere are offered for the capture at once; a
    // source made elsewhere shows in the tree unless a capture is under way.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Cookbooks || what == ListedData::Categories
            || what == ListedData::Units)
            RefillKeepingChoices(
                {ui->tbHerkunft, ui->lbCategory_0, ui->lbCategory_1, ui->lbKochbuch, ui->lbEinheit},
                [this] { fillCaptureLists(); });
        else if (what == ListedData::Sources && !ui->FrameRezept->isEnabled())
            RefreshList();
    });
}

FrmLiteraturInhaltsverzeichnis::~FrmLiteraturInhaltsverzeichnis() = default;

void FrmLiteraturInhaltsverzeichnis::setVisible(bool visible)
{
    // Placed before it shows: a window never placed before opens over its opener, not in the
    // screen's corner.
    if (visible && !m_placed) {
        m_placed = true;
        // The size it would take as it shows, fitted to the screen (what the screen cannot show
        // scrolls down), then the stored placement.
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        ScrollDialogToFitScreen(this);
        RestoreFormPosition(this, m_placementKey);
    }
    QDialog::setVisible(visible);
}

void FrmLiteraturInhaltsverzeichnis::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void FrmLiteraturInhaltsverzeichnis::closeEvent(QCloseEvent *event)
{
    SaveFormPosition(this, m_placementKey);
    QDialog::closeEvent(event);
}

bool FrmLiteraturInhaltsverzeichnis::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void FrmLiteraturInhaltsverzeichnis::Form_Activate()
{
    if (ui->lbLiteratur->topLevelItemCount() == 0)
        RefreshList();
}

void FrmLiteraturInhaltsverzeichnis::setVerlagID(qint32 id)
{
    m_verlagId = id;
    RefreshList();
}

void FrmLiteraturInhaltsverzeichnis::setOptRezDetails(bool on)
{
    ui->OptRezDetails->setChecked(on);
}

void FrmLiteraturInhaltsverzeichnis::setFrame(bool enabled, bool locked)
{
    ui->FrameRezept->setEnabled(enabled && !m_readOnly);
    for (QLineEdit *box : ui->FrameRezept->findChildren<QLineEdit *>())
        box->setReadOnly(locked || m_readOnly);
    ui->tbNotizen->setReadOnly(locked || m_readOnly);
}

void FrmLiteraturInhaltsverzeichnis::RefreshList()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    WaitCursor wait;
    ShowStatus(100, 0, QString());
    setFrame(false, true);
    m_selecting = true;
    ui->lbLiteratur->clear();
    try {
        fill::TreeWidgetSink sink(ui->lbLiteratur);
        clLiteratur catalogue;
        qint32 verlag = m_verlagId;
        qint32 quelle = QuelleID;
        catalogue.FillLiteraturInhalt(sink, verlag, quelle);
        fillCaptureLists();
    } catch (const dao::Error &e) {
        MsgBox(QStringLiteral("Das Inhaltsverzeichnis konnte nicht gelesen werden:\n")
                + e.description(),
            vbExclamation);
    }
    m_selecting = false;
    ShowStatus(-1, -1, QString());
}

void FrmLiteraturInhaltsverzeichnis::fillCaptureLists()
{
    ui->tbHerkunft->clear();
    ui->lbCategory_0->clear();
    ui->lbCategory_1->clear();
    ClCategory lister;
    ClCategory::ListFilter ordinary;
    ordinary.country = 0;
    ordinary.type = 1;
    // The own level with the levels filed below it: the template files every category there.
    ordinary.subLevels = true;
    fill::ComboBoxSink main(ui->lbCategory_0);
    fill::ComboBoxSink extra(ui->lbCategory_1);
    lister.FillListbox(main, ordinary);
    lister.FillListbox(extra, ordinary);
    ClCategory::ListFilter countries = ordinary;
    countries.country = -1;
    countries.activatedOnly = true;
    fill::ComboBoxSink origin(ui->tbHerkunft);
    lister.FillListbox(origin, countries);
    for (QComboBox *box : {ui->tbHerkunft, ui->lbCategory_0, ui->lbCategory_1})
        box->setCurrentIndex(-1);

    fill::ComboBoxSink books(ui->lbKochbuch);
    clBook().GetBooklist2List(books, false);

    ui->lbEinheit->clear();
    if (clsRecipeUnit *units = GlobalRecipeUnits())
        for (qint32 i = 1; i <= units->Count(); ++i)
            ui->lbEinheit->addItem(units->UnitNameD(i), units->id(i));
    ui->lbEinheit->setCurrentIndex(-1);
}

void FrmLiteraturInhaltsverzeichnis::ExpandAll()
{
    std::function<void(QTreeWidgetItem *)> expand = [&](QTreeWidgetItem *item) {
        if (item->childCount() > 0)
            item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            expand(item->child(i));
    };
    for (int i = 0; i < ui->lbLiteratur->topLevelItemCount(); ++i)
        expand(ui->lbLiteratur->topLevelItem(i));
}

QTreeWidgetItem *FrmLiteraturInhaltsverzeichnis::SourceNode(qint32 quelleId) const
{
    // The save does not know the publisher id that ends the key: the prefix finds the node.
    const QString prefix = QStringLiteral("T") + QString::number(quelleId) + u',';
    for (int i = 0; i < ui->lbLiteratur->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = ui->lbLiteratur->topLevelItem(i);
        for (int j = 0; j < root->childCount(); ++j)
            if (fill::TreeWidgetSink::keyOf(root->child(j)).startsWith(prefix))
                return root->child(j);
    }
    return nullptr;
}

ContentsTree FrmLiteraturInhaltsverzeichnis::ShownTree() const
{
    ContentsTree tree;
    for (int i = 0; i < ui->lbLiteratur->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = ui->lbLiteratur->topLevelItem(i);
        QList<ContentsSourceNode> sources;
        for (int j = 0; j < root->childCount(); ++j) {
            QTreeWidgetItem *node = root->child(j);
            ContentsSourceNode source;
            source.quelleId = ContentsSourceId(fill::TreeWidgetSink::keyOf(node));
            for (int k = 0; k < node->childCount(); ++k)
                source.recipeTexts << node->child(k)->text(0);
            sources << source;
        }
        tree.roots << sources;
    }
    return tree;
}

void FrmLiteraturInhaltsverzeichnis::clearFields()
{
    ui->lblNotGeneric->setVisible(false);
    ui->tbTitle->clear();
    ui->tbMenge->clear();
    ui->tbQuelleSeite->clear();
    ui->tbNotizen->clear();
    ui->tbHerkunft->setCurrentIndex(-1);
    ui->lbEinheit->setCurrentIndex(-1);
    ui->lbKochbuch->setCurrentIndex(-1);
}

void FrmLiteraturInhaltsverzeichnis::showNotes(const QString &notes)
{
    if (richtext::LooksLikeRtf(notes))
        richtext::ReadRtf(notes, ui->tbNotizen->document());
    else
        ui->tbNotizen->setPlainText(notes);
}

QString FrmLiteraturInhaltsverzeichnis::notesText() const
{
    if (ui->tbNotizen->toPlainText().trimmed().isEmpty())
        return QString();
    return richtext::WriteRtf(ui->tbNotizen->document());
}

void FrmLiteraturInhaltsverzeichnis::lbLiteratur_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    setFrame(false, true);
    ui->cmdNeu->setEnabled(false);
    const QString key = fill::TreeWidgetSink::keyOf(node);
    // A stub is a new recipe: the right to enter recipes (or to change them) is needed.
    const bool mayEnter = !m_readOnly && hasRight(kEnterRights);
    if (key.startsWith(u'T')) {
        QuelleID = ContentsSourceId(key);
        ui->cmdNeu->setEnabled(mayEnter);
        m_recipeId = 0;
        return;
    }
    if (!key.startsWith(u'R'))
        return;
    ui->cmdNeu->setEnabled(mayEnter);
    clearFields();
    m_recipeId = key.mid(1).toInt();
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    CaptureStub stub;
    try {
        if (!LoadCaptureStub(*db, m_recipeId, stub))
            return;
    } catch (const dao::Error &e) {
        MsgBox(QStringLiteral("Das Rezept konnte nicht gelesen werden:\n") + e.description(),
            vbExclamation);
        return;
    }
    setFrame(true, false);
    QuelleID = stub.quelleId;
    ui->tbTitle->setText(stub.title);
    ui->tbMenge->setText(QString::number(stub.yield));
    ui->tbQuelleSeite->setText(stub.page);
    selectData(ui->tbHerkunft, stub.origin);
    selectData(ui->lbEinheit, stub.yieldUnit);
    ui->lbKochbuch->setCurrentIndex(ui->lbKochbuch->count() > 0 ? 0 : -1);
    if (stub.cookbook != 0)
        SelectComboByItemData(ui->lbKochbuch, stub.cookbook);
    showNotes(stub.notes);
    selectData(ui->lbCategory_0, stub.mainCategory);
    selectData(ui->lbCategory_1, stub.extraCategory);
    if (CaptureLocked(stub)) {
        ui->lblNotGeneric->setVisible(true);
        setFrame(false, false);
    } else if (!hasRight(rights::ChangeRecipes)) {
        // Shown, but a recipe stored already is changed only with the right to change recipes.
        setFrame(false, false);
    }
}

void FrmLiteraturInhaltsverzeichnis::cmdNeu_Click()
{
    if (m_readOnly || !CheckRight(kEnterRights))
        return;
    setFrame(true, false);
    m_recipeId = 0;
    // A full recipe's notice belongs to that recipe, not to the new stub.
    ui->lblNotGeneric->setVisible(false);
    ui->tbTitle->clear();
    ui->lbCategory_1->setCurrentIndex(-1);
    ui->tbTitle->setFocus();
}

bool FrmLiteraturInhaltsverzeichnis::cmdOK_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db || m_readOnly || !ui->FrameRezept->isEnabled())
        return false;
    // Every path that writes a recipe asks for the right the recipe window asks for.
    if (!CheckRight(m_recipeId == 0 ? kEnterRights : rights::ChangeRecipes))
        return false;
    if (ui->lbCategory_0->currentIndex() < 0) {
        MsgBox(LoadResText(1401), vbExclamation);
        ui->lbCategory_0->setFocus();
        return false;
    }
    if (CaptureTitleTooShort(ui->tbTitle->text())) {
        MsgBox(
            QStringLiteral("Der Rezepttitel muss mindestens 3 Zeichen lang sein."), vbExclamation);
        ui->tbTitle->setFocus();
        return false;
    }
    bool yieldOk = false;
    QString problem;
    const qint32 yield = ReadCaptureYield(ui->tbMenge->text(), &yieldOk, &problem);
    if (!yieldOk) {
        MsgBox(problem, vbExclamation);
        ui->tbMenge->setFocus();
        return false;
    }
    WaitCursor wait(true);
    CaptureStub stub;
    stub.id = m_recipeId;
    stub.title = ui->tbTitle->text();
    stub.page = ui->tbQuelleSeite->text();
    stub.yield = yield;
    stub.yieldUnit = comboData(ui->lbEinheit);
    stub.origin = comboData(ui->tbHerkunft);
    stub.mainCategory = comboData(ui->lbCategory_0);
    stub.extraCategory = comboData(ui->lbCategory_1);
    // The first entry is the base cookbook: no cookbook link.
    stub.cookbook = ui->lbKochbuch->currentIndex() > 0 ? comboData(ui->lbKochbuch) : 0;
    stub.notes = notesText();
    stub.quelleId = QuelleID;
    const bool isNew = stub.id == 0;
    QString error;
    if (!SaveCaptureStub(*db, stub, &error)) {
        MsgBox(error, vbCritical);
        return false;
    }
    m_recipeId = stub.id;
    ui->tbQuelleSeite->setText(stub.page);
    const QString key = QStringLiteral("R") + QString::number(stub.id);
    const QString text = CaptureNodeText(stub.page, stub.title);
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbLiteratur, key);
    if (!node && isNew) {
        if (QTreeWidgetItem *source = SourceNode(QuelleID)) {
            // Through the sink, so a sorted source keeps its order.
            fill::TreeWidgetSink sink(ui->lbLiteratur);
            sink.addNode(fill::TreeWidgetSink::keyOf(source), key, text);
            node = sink.item(key);
        }
    }
    if (node) {
        node->setText(0, text);
        m_selecting = true;
        ui->lbLiteratur->scrollToItem(node);
        ui->lbLiteratur->setCurrentItem(node);
        m_selecting = false;
    }
    return true;
}

void FrmLiteraturInhaltsverzeichnis::lbLiteratur_DblClick()
{
    if (m_recipeId == 0)
        return;
    const qint32 id = m_recipeId;
    hide();
    DoEvents();
    OpenRecipeEditor(id, 0, 0);
    if (isModal())
        done(QDialog::Accepted);
    else
        close();
}

void FrmLiteraturInhaltsverzeichnis::cmdExport_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const ContentsTree tree = ShownTree();
    if (tree.isEmpty()) {
        MsgBox(kEmptyListText, vbInformation);
        return;
    }
    QString text;
    {
        WaitCursor wait(true);
        setEnabled(false);
        try {
            text = ContentsExportText(*db, tree, ui->OptRezDetails->isChecked(), DoEventsSometimes);
        } catch (const dao::Error &e) {
            setEnabled(true);
            MsgBox(QStringLiteral("Die Liste konnte nicht erstellt werden:\n") + e.description(),
                vbCritical);
            return;
        }
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        setEnabled(true);
    }
    clExcel excel;
    QString failure;
    if (!excel.IsExcelPresent()) {
        MsgBox(QStringLiteral("Es steht kein Tabellenprogramm zur Verfügung. Die Liste liegt in "
                              "der Zwischenablage und kann in ein anderes Programm eingefügt "
                              "werden."),
            vbInformation);
        return;
    }
    try {
        excel.NewSheetFromClipboard(windowTitle(), false, false, QString(), text);
        excel.Show();
        failure = excel.LastError();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        MsgBox(QStringLiteral("Die Tabelle konnte nicht geöffnet werden:\n") + failure
                + QStringLiteral("\n\nDie Liste liegt in der Zwischenablage."),
            vbExclamation);
}

void FrmLiteraturInhaltsverzeichnis::cmdPrint_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const ContentsTree tree = ShownTree();
    if (tree.isEmpty()) {
        MsgBox(kEmptyListText, vbInformation);
        return;
    }
    common::ui::PrintTexts texts;
    texts.pdfName = windowTitle();
    texts.pdfFallback = QStringLiteral("Literaturliste");
    texts.notReady = QStringLiteral("Der Drucker ist nicht erreichbar; es wurde nichts gedruckt.");
    texts.failed = QStringLiteral("Die Literaturliste konnte nicht gedruckt werden.");
    common::ui::PrintPages(texts, [&](printing::PrintCanvas &canvas, QString &) {
        WaitCursor wait(true);
        setEnabled(false);
        const auto enable = qScopeGuard([this] { setEnabled(true); });
        PrintContentsList(
            canvas, *db, tree, ui->OptRezDetails->isChecked(), windowTitle(), DoEventsSometimes);
        return true;
    });
}

void ShowContents(QWidget *parent, qint32 quelleId, qint32 verlagId)
{
    FrmLiteraturInhaltsverzeichnis window(parent);
    window.setOptRezDetails(true);
    window.QuelleID = quelleId;
    window.setVerlagID(verlagId);
    window.ExpandAll();
    window.exec();
}

FrmLiteraturInhaltsverzeichnis *ShowLiteratureList()
{
    QPointer<FrmLiteraturInhaltsverzeichnis> &window = listWindow();
    if (window) {
        BringToFront(window);
        return window;
    }
    window = new FrmLiteraturInhaltsverzeichnis(MainForm());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->setOptRezDetails(false);
    window->show();
    return window;
}

} // namespace literature::ui
