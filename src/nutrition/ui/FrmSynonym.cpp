#include "nutrition/ui/FrmSynonym.h"

#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "lexicon/LexNodeKey.h"
#include "nutrition/FoodRecord.h"
#include "nutrition/FoodSynonyms.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmSynonym.h"

#include <QEvent>
#include <QKeyEvent>

using namespace interaction;

namespace nutrition::ui {

SynonymWindowHooks &synonymWindowHooks()
{
    static SynonymWindowHooks hooks;
    return hooks;
}

FrmSynonym::FrmSynonym(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmSynonym>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    for (qint16 code = 0; code < 10; ++code) {
        const QString name = GetLanguageDesc(code, 0);
        if (name.isEmpty())
            break;
        ui->lbHerkunft->addItem(name, int(code));
    }
    ui->lbHerkunft->model()->sort(0);
    selectLanguage(0);
    ui->tbNeuSynonym->installEventFilter(this);
    connect(ui->lbSynonym, &QListWidget::itemClicked, this, [this] { lbSynonym_Click(); });
    // A name is chosen by selecting it (click or arrow keys); the focus alone makes the first
    // line current without choosing it.
    connect(ui->lbSynonym, &QListWidget::itemSelectionChanged, this, [this] {
        if (chosenName())
            lbSynonym_Click();
    });
    connect(ui->cmdNeu, &QPushButton::clicked, this, &FrmSynonym::cmdNeu_Click);
    connect(ui->cmdSave, &QPushButton::clicked, this, &FrmSynonym::cmdSave_Click);
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmSynonym::cmdDel_Click);
    connect(ui->cmdTree, &QPushButton::clicked, this, &FrmSynonym::cmdTree_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmSynonym::cmdOK_Click);
    connect(ui->tbNeuSynonym, &QLineEdit::textChanged, this, &FrmSynonym::tbNeuSynonym_Change);
}

FrmSynonym::~FrmSynonym() = default;

dao::Database &FrmSynonym::db() const
{
    return m_db ? *m_db : *database::WorkDatabase();
}

bool FrmSynonym::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbNeuSynonym && event->type() == QEvent::FocusOut)
        tbNeuSynonym_LostFocus();
    return QDialog::eventFilter(watched, event);
}

void FrmSynonym::keyPressEvent(QKeyEvent *event)
{
    if (!HelpKey(event, 581))
        QDialog::keyPressEvent(event);
}

void FrmSynonym::selectLanguage(qint32 code)
{
    const int index = ui->lbHerkunft->findData(int(code));
    if (index >= 0)
        ui->lbHerkunft->setCurrentIndex(index);
}

void FrmSynonym::fill(const QString &mainName, bool skipMain)
{
    ui->lbSynonym->clear();
    try {
        const auto names = LoadEntryNames(
            db(), EntryType, EntryID, skipMain ? std::optional<QString>(mainName) : std::nullopt);
        for (const EntryName &row : names)
            ui->lbSynonym->addItem(row.name);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmSynonym.fill"));
    }
}

void FrmSynonym::SetProduktID(qint32 id)
{
    EntryID = id;
    EntryType = lexicon::areaFoods;
    EntryKey.clear();
    ui->cmdTree->hide();
    try {
        if (const auto name = FoodNameOfId(db(), id))
            setWindowTitle(windowTitle() + QStringLiteral(" - ") + *name);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmSynonym.SetProduktID"));
    }
    fill(QString(), false);
}

void FrmSynonym::SetMainKey(const QString &key, const QString &text)
{
    EntryKey = key;
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + text);
    EntryID = key.mid(10, 10).trimmed().toInt();
    bool ok = false;
    EntryType = key.mid(1, 1).toInt(&ok, 16);
    if (!ok)
        EntryType = -1;
    QString mainName = text;
    if (EntryType == lexicon::areaAdditives) {
        const qsizetype bracket = text.lastIndexOf(QStringLiteral(" ["));
        if (bracket >= 0)
            mainName = text.left(bracket);
    }
    if (EntryType == lexicon::areaFoods) {
        ui->cmdTree->hide();
        try {
            EntryID = FoodIdOfCode(db(), key.mid(10).trimmed());
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmSynonym.SetMainKey"));
            EntryID = 0;
        }
    }
    fill(mainName, true);
}

QString FrmSynonym::entryLevelKey() const
{
    return EntryKey.left(10).trimmed();
}

QListWidgetItem *FrmSynonym::chosenName() const
{
    QListWidgetItem *item = ui->lbSynonym->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

void FrmSynonym::lbSynonym_Click()
{
    QListWidgetItem *item = chosenName();
    const bool writable = db().Updatable() && item;
    ui->cmdDel->setEnabled(writable);
    ui->cmdTree->setEnabled(writable);
    std::optional<EntryName> row;
    if (item) {
        try {
            row = FindEntryName(db(), EntryType, EntryID, item->text());
        } catch (const std::exception &e) {
            // The window stays open and says why (it used to close without a word).
            MsgBox(LoadResText(2862) + u'\n' + QString::fromUtf8(e.what()), vbCritical);
        }
    }
    if (row && item) {
        ui->tbNeuSynonym->setText(row->name);
        selectLanguage(row->language);
        ui->FrameNeu->setEnabled(writable);
    } else {
        ui->tbNeuSynonym->clear();
        ui->FrameNeu->setEnabled(false);
    }
}

void FrmSynonym::cmdNeu_Click()
{
    ui->lbSynonym->setCurrentRow(-1);
    ui->lbSynonym->clearSelection();
    ui->tbNeuSynonym->clear();
    ui->FrameNeu->setEnabled(true);
    ui->tbNeuSynonym->setFocus();
    ui->lbHerkunft->setCurrentIndex(0);
    selectLanguage(programGlobals().Settings.EditSprache);
}

void FrmSynonym::tbNeuSynonym_Change()
{
    ui->cmdSave->setEnabled(!ui->tbNeuSynonym->text().isEmpty());
}

void FrmSynonym::tbNeuSynonym_LostFocus()
{
    QString text = ui->tbNeuSynonym->text();
    if (text.contains(u'"')) {
        text.replace(u'"', u'\'');
        ui->tbNeuSynonym->setText(text);
    }
}

void FrmSynonym::cmdSave_Click()
{
    tbNeuSynonym_LostFocus();
    const QString name = ui->tbNeuSynonym->text();
    if (name.isEmpty())
        return;
    QListWidgetItem *selected = chosenName();
    const qint32 language = ui->lbHerkunft->currentData().toInt();
    try {
        if (!selected) {
            QString tree = QStringLiteral("?");
            if (EntryType != lexicon::areaFoods) {
                QString levelKey;
                if (const auto &pick = synonymWindowHooks().pickLevel)
                    levelKey = pick(entryLevelKey(), this);
                // The level must lie in the entry's own area.
                if (levelKey.isEmpty() || levelKey.mid(1, 1) != EntryKey.mid(1, 1))
                    levelKey = entryLevelKey();
                tree = levelKey.mid(2, 6).trimmed();
            }
            AddEntryName(db(), EntryType, EntryID, name, language, tree);
        } else {
            UpdateEntryName(db(), EntryType, EntryID, selected->text(), name, language);
        }
    } catch (const std::exception &e) {
        MsgBox(LoadResText(2861) + QStringLiteral("\n\n") + QString::fromUtf8(e.what()), vbOKOnly);
        ui->tbNeuSynonym->setFocus();
        return;
    }
    m_stored = true;
    if (!selected) {
        ui->lbSynonym->addItem(name);
        ui->lbSynonym->setCurrentRow(ui->lbSynonym->count() - 1);
        lbSynonym_Click();
    } else {
        selected->setText(name);
    }
    ui->FrameNeu->setEnabled(false);
}

void FrmSynonym::cmdDel_Click()
{
    QListWidgetItem *item = chosenName();
    if (!item)
        return;
    if (MsgBox(LoadResText(2859) + item->text() + LoadResText(2860),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return;
    try {
        DeleteEntryName(db(), EntryType, EntryID, item->text());
    } catch (const std::exception &e) {
        MsgBox(LoadResText(2863) + u'\n' + QString::fromUtf8(e.what()), vbCritical);
        return;
    }
    m_stored = true;
    delete item;
    ui->lbSynonym->setCurrentRow(-1);
    ui->cmdDel->setEnabled(false);
    ui->cmdTree->setEnabled(false);
    ui->FrameNeu->setEnabled(false);
    ui->tbNeuSynonym->clear();
}

void FrmSynonym::cmdTree_Click()
{
    QListWidgetItem *item = chosenName();
    if (!item || EntryType == lexicon::areaFoods || !synonymWindowHooks().pickLevel)
        return;
    try {
        const auto row = FindEntryName(db(), EntryType, EntryID, item->text());
        if (!row)
            return;
        const QString current = EntryKey.left(2) + row->tree;
        const QString chosen = synonymWindowHooks().pickLevel(current, this);
        if (chosen.isEmpty() || chosen == current || chosen.mid(1, 1) != EntryKey.mid(1, 1))
            return;
        SetEntryNameLevel(db(), EntryType, EntryID, item->text(), chosen.mid(2, 6).trimmed());
        m_stored = true;
    } catch (const std::exception &e) {
        MsgBox(LoadResText(2864) + u'\n' + QString::fromUtf8(e.what()), vbCritical);
    }
}

void FrmSynonym::cmdOK_Click()
{
    accept();
}

bool EditFoodNames(qint32 foodId, QWidget *owner)
{
    FrmSynonym editor(owner);
    editor.SetProduktID(foodId);
    RunModal(editor);
    return editor.Stored();
}

bool EditEntryNames(const QString &key, QWidget *owner)
{
    const lexicon::LexNodeKeyParts parts = lexicon::ParseLexNodeKey(key);
    QString text = parts.name;
    if (parts.kind == lexicon::LexNodeKind::Food) {
        try {
            if (const auto name = FoodNameOfId(*database::WorkDatabase(),
                    FoodIdOfCode(*database::WorkDatabase(), parts.foodCode)))
                text = *name;
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("EditEntryNames"));
        }
    }
    FrmSynonym editor(owner);
    editor.SetMainKey(key, text);
    RunModal(editor);
    return editor.Stored();
}

} // namespace nutrition::ui
