/*
 * Fills a tree with lexicon levels, category levels or menu folders and lets the user pick one
 * node. SetKey, SetCatKey or SetMenuLevel has to run before the dialog is shown: each sets the
 * mode flags, fills the tree with its signals blocked and passes the start key to preselect.
 * Clicks and preselect both ask acceptable, which decides whether m_selectedKey changes and OK is
 * enabled. OK accepts, a rejection clears m_selectedKey, and GetKey reads what is left. FilterKey
 * affects a later SetKey call alone, so it has to come first.
 */
#include "lexicon/ui/FrmLexiHierarchie.h"

#include "categories/CategoryAdmin.h"
#include "categories/CategoryDb.h"
#include "categories/ClCategory.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "lexicon/LexNodeKey.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmLexiHierarchie.h"

#include <QTreeWidget>

namespace lexicon::ui {

FrmLexiHierarchie::FrmLexiHierarchie(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmLexiHierarchie>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    RestoreFormPosition(this, m_placeKey);
    setWindowIcon(ImageListIcon(QStringLiteral("Folders")));
    // Covers the arrow keys as well as the mouse. A click on the node that is already current,
    // such as the preselected one, emits no currentItemChanged, so itemClicked is connected too.
    connect(ui->TrClass, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { TrClass_NodeClick(item); });
    connect(ui->TrClass, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { TrClass_NodeClick(item); });
    // The first press has already made the node current, so the state of OK tells whether this
    // node may be chosen. On other nodes a double click just opens or closes the branch.
    connect(ui->TrClass, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdOK->isEnabled())
            cmdOK_Click();
    });
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmLexiHierarchie::cmdOK_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmLexiHierarchie::cmdExit_Click);
}

FrmLexiHierarchie::~FrmLexiHierarchie()
{
    SaveFormPosition(this, m_placeKey);
}

dao::Database &FrmLexiHierarchie::db() const
{
    return categories::DatabaseOrWork(m_db);
}

void FrmLexiHierarchie::FilterKey(qint32 area)
{
    AreaFilter = area;
}

// The child count alone would accept an area root that has no levels yet; the test for a key
// longer than two characters rules it out. Category and menu mode take a node at any depth.
bool FrmLexiHierarchie::acceptable(const QTreeWidgetItem *node) const
{
    if (!node)
        return false;
    if (CatMode || MenuMode)
        return true;
    // A level without sub-levels; never an area root.
    return node->childCount() == 0 && fill::TreeWidgetSink::keyOf(node).size() > 2;
}

void FrmLexiHierarchie::preselect(const QString &key, bool lexiconCaption)
{
    // Reset first, so a key that is not in the tree leaves no choice from an earlier call and OK
    // stays disabled.
    m_selectedKey.clear();
    ui->cmdOK->setEnabled(false);
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->TrClass, key);
    if (!node)
        return;
    {
        // Blocked so that making the node current does not run TrClass_NodeClick; the rule is
        // applied once, below.
        const QSignalBlocker block(ui->TrClass);
        ui->TrClass->setCurrentItem(node);
    }
    ui->TrClass->scrollToItem(node);
    if (lexiconCaption)
        setWindowTitle(LoadResText(1850) + QStringLiteral(" - ") + node->text(0));
    // The preselected node obeys the same rule as a click.
    if (acceptable(node)) {
        m_selectedKey = key;
        ui->cmdOK->setEnabled(true);
    }
}

void FrmLexiHierarchie::SetKey(const QString &key)
{
    CenterForm(this);
    CatMode = false;
    MenuMode = false;
    setWindowTitle(LoadResText(1850));
    const QSignalBlocker block(ui->TrClass);
    fill::TreeWidgetSink sink(ui->TrClass);
    sink.images = ImageListIcon;
    sink.clear();

    // A key that yields no area is treated as one of area 0.
    qint32 area = LexKeyArea(key);
    if (area < 0)
        area = 0;
    // The entry's own area comes first. With AreaFilter 0 the loop adds the other text areas from
    // 0 to 11; with AreaFilter 5 it adds area 5 at most, and that one if it is a text area other
    // than the entry's own.
    QList<qint32> areas {area};
    if (IsTextArea(area)) {
        for (qint32 other = 0; other <= 11; ++other) {
            if (other == area || !IsTextArea(other) || (AreaFilter != 0 && other != AreaFilter))
                continue;
            areas << other;
            const QString root = LexNodeKey::AreaRoot(other);
            sink.addNode(QString(), root, GetLexAreaName(other));
            sink.setImage(root, QStringLiteral("Folders"), QString());
        }
    }
    const QString ownName = GetLexAreaName(area);
    if (!ownName.isEmpty()) {
        const QString root = LexNodeKey::AreaRoot(area);
        sink.addNode(QString(), root, ownName);
        sink.setImage(root, QStringLiteral("Folders"), QString());
        try {
            QStringList list;
            for (const qint32 a : areas)
                list << QString::number(a);
            // A level's key is its parent's key plus one character, so a key ending in "AB" hangs
            // below the one ending in "A". Sorting by KEY brings the parent first, which addNode
            // needs to find it in the tree.
            auto rs = db().OpenRecordset(QStringLiteral("SELECT * FROM T_INFO_TREE WHERE KEYTYPE "
                                                        "IN (%1) ORDER BY [KEY]")
                                             .arg(list.join(u',')),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext()) {
                const QString code = rs->Fields(QStringLiteral("KEY")).Value().toString();
                const qint32 levelArea = rs->Fields(QStringLiteral("KEYTYPE")).Value().toInt();
                const QString levelKey = LexNodeKey::Level(levelArea, code);
                // A level whose parent is missing cannot be placed and is left out.
                sink.addNode(levelKey.chopped(1), levelKey,
                    rs->Fields(QStringLiteral("KEYDESC")).Value().toString());
            }
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmLexiHierarchie.SetKey"));
        }
    }
    interaction::DoEvents();
    // The tree holds levels but no entries, so a longer entry key is cut to its first ten
    // characters, and the blanks that pad a short level are removed.
    preselect(key.left(10).trimmed(), true);
}

// The mode flags must be set before preselect, because acceptable reads them: here a level with
// sub-levels may be chosen too. The key is looked up uncut, and after a failed fill it is still
// looked up among the nodes that were added.
void FrmLexiHierarchie::SetCatKey(const QString &key)
{
    CatMode = true;
    MenuMode = false;
    setWindowTitle(LoadResText(1853));
    {
        const QSignalBlocker block(ui->TrClass);
        fill::TreeWidgetSink sink(ui->TrClass);
        try {
            ClCategory cat;
            cat.SetDB(db());
            cat.FillCatLevel(sink, true);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmLexiHierarchie.SetCatKey"));
        }
    }
    preselect(key, false);
}

void FrmLexiHierarchie::SetMenuLevel(const QString &key)
{
    CatMode = false;
    MenuMode = true;
    setWindowTitle(LoadResText(1854));
    {
        const QSignalBlocker block(ui->TrClass);
        fill::TreeWidgetSink sink(ui->TrClass);
        try {
            categories::FillMenuLevel(db(), sink, true);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmLexiHierarchie.SetMenuLevel"));
        }
    }
    preselect(key, false);
}

QString FrmLexiHierarchie::GetKey()
{
    hide();
    return m_selectedKey;
}

void FrmLexiHierarchie::TrClass_NodeClick(QTreeWidgetItem *node)
{
    // currentItemChanged passes null when the tree loses its current node.
    if (!node)
        return;
    if (!acceptable(node)) {
        // The earlier choice stays, but OK waits for an acceptable node.
        ui->cmdOK->setEnabled(false);
        return;
    }
    m_selectedKey = fill::TreeWidgetSink::keyOf(node);
    ui->cmdOK->setEnabled(true);
}

void FrmLexiHierarchie::cmdOK_Click()
{
    // The method is public, so it checks for itself that the current node is acceptable.
    if (ui->cmdOK->isEnabled())
        accept();
}

void FrmLexiHierarchie::cmdExit_Click()
{
    reject();
}

void FrmLexiHierarchie::reject()
{
    // Abbruch, Esc and the close box all return "".
    m_selectedKey.clear();
    QDialog::reject();
}

} // namespace lexicon::ui
