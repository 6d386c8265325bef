#include "lexicon/ui/LexiconAreaDelete.h"

#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "lexicon/LexEntryEditing.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexiconController.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_LexiconAreaDelete.h"

#include <QComboBox>
#include <QPushButton>

namespace lexicon::ui {

using namespace interaction;

FrmSpecialLexDel::FrmSpecialLexDel(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmSpecialLexDel>())
    , m_db(db)
{
    ui->setupUi(this);
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());
    for (const qint32 area : LexiconController::Areas())
        ui->lbLexikonArea->addItem(GetLexAreaName(area), area);
    ui->lbLexikonArea->setCurrentIndex(-1);
    ui->cmdOK->setEnabled(false);
    connect(ui->lbLexikonArea, qOverload<int>(&QComboBox::activated), this,
        [this] { lbLexikonArea_Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    resize(width(), sizeHint().height());
}

FrmSpecialLexDel::~FrmSpecialLexDel() = default;

dao::Database *FrmSpecialLexDel::database() const
{
    return m_db ? m_db : database::WorkDatabase();
}

void FrmSpecialLexDel::lbLexikonArea_Click()
{
    ui->cmdOK->setEnabled(ui->lbLexikonArea->currentIndex() >= 0);
}

void FrmSpecialLexDel::cmdOK_Click()
{
    const int index = ui->lbLexikonArea->currentIndex();
    dao::Database *db = database();
    if (index < 0 || !db)
        return;
    const qint32 area = ui->lbLexikonArea->itemData(index).toInt();
    const QString name = ui->lbLexikonArea->itemText(index);
    if (const QString refusal = LexEditRefusal(*db); !refusal.isEmpty()) {
        MsgBox(refusal, vbExclamation);
        return;
    }
    if (!LexAreaDeletable(area)) {
        MsgBox(LexDeleteRefusal(area), vbCritical);
        return;
    }
    QString question = QStringLiteral("Wirklich *ALLE* Lexikoneinträge des Typs \"") + name
        + QStringLiteral("\" aus der aktuellen Datenbank \"") + db->Name()
        + QStringLiteral("\" löschen ? (Der Vorgang kann nicht umgekehrt werden)");
    const LexReferences refs = CountLexAreaReferences(*db, area);
    if (refs.Any())
        question += QStringLiteral("\n\n") + refs.Text();
    if (MsgBox(question, vbOKCancel | vbQuestion) != vbOK)
        return;
    ui->cmdOK->setEnabled(false);
    LexDeleteResult result;
    {
        WaitCursor wait(true);
        result = DeleteLexArea(*db, area);
    }
    if (!result.deleted) {
        ui->cmdOK->setEnabled(true);
        MsgBox(QStringLiteral("Die Lexikoneinträge des Typs \"%1\" wurden nicht gelöscht.\n\n%2")
                   .arg(name, result.error),
            vbExclamation);
        return;
    }
    // An open lexicon stops showing what is gone.
    if (FrmLexikonEdit *lexicon = FrmLexikonEdit::Instance(false))
        lexicon->logic().AreaDeleted(area);
    MsgBox(QStringLiteral("Die Lexikoneinträge des Typs \"%1\" wurden gelöscht (%2 Namen).")
               .arg(name)
               .arg(result.names),
        vbInformation);
}

} // namespace lexicon::ui
