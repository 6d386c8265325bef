#include "import/ui/frmGenericImportWizard.h"

#include "common/DataChanges.h"
#include "common/MainStatus.h"
#include "common/Status.h"
#include "common/ui/RecipeWindows.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_frmGenericImportWizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>

namespace import::ui {

namespace {

const QString kColumns = QStringLiteral(
    "Rezept-Titel, Rezepttitel-Menükarte, Rezept-Eltern, Rezept-Quelle (Text), Hauptkategorie, "
    "Unterkategorie, \"Tellaron-Kochbücher\", Literaturtitel (Kochbuch in Papierform), Seite, "
    "\"Literatur-Kategorien\", Ausgabe, Verlag, ISBN-10, ISBN-13, Autor, Ablageort");

void selectAll(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(true);
    list->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
}

} // namespace

frmGenericImportWizard::frmGenericImportWizard(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::frmGenericImportWizard>())
    , m_db(db ? db : database::WorkDatabase())
{
    ui->setupUi(this);
    ui->Label6->setText(kColumns);
    // The end report scrolls on the page's own background.
    ui->scrollLastInfo->viewport()->setAutoFillBackground(false);
    ui->scrollLastInfoContents->setAutoFillBackground(false);
    connect(ui->cmdForward, &QPushButton::clicked, this, &frmGenericImportWizard::cmdForward_Click);
    connect(ui->cmdBack, &QPushButton::clicked, this, &frmGenericImportWizard::cmdBack_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &frmGenericImportWizard::cmdBrowse_Click);
    connect(
        ui->tbFilename, &QLineEdit::textChanged, this, &frmGenericImportWizard::tbFilename_Change);
    connect(ui->tbFilename, &QLineEdit::editingFinished, this,
        &frmGenericImportWizard::tbFilename_Lostfocus);
    connect(ui->lbBook, &QListWidget::itemSelectionChanged, this,
        &frmGenericImportWizard::lbBook_Click);
    connect(ui->lbrecipe, &QListWidget::itemSelectionChanged, this,
        &frmGenericImportWizard::lbrecipe_Click);
    connect(ui->tbsOptions, &QTabWidget::currentChanged, this,
        &frmGenericImportWizard::tbsOptions_Click);
    // Ctrl+Tab anywhere in the window goes to the next page.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    m_file.Clear();
    tbsOptions_Click();
}

frmGenericImportWizard::~frmGenericImportWizard() = default;

void frmGenericImportWizard::selectTab(int index)
{
    if (ui->tbsOptions->currentIndex() == index)
        tbsOptions_Click();
    else
        ui->tbsOptions->setCurrentIndex(index);
}

void frmGenericImportWizard::tbsOptions_Click()
{
    const int page = ui->tbsOptions->currentIndex();
    m_shownTab = page;
    switch (page) {
    case 0:
        ui->cmdBack->setEnabled(false);
        tbFilename_Lostfocus();
        ui->tbFilename->setFocus();
        break;
    case 1:
        if (noRows())
            return selectTab(0);
        ui->cmdBack->setEnabled(true);
        lbBook_Click();
        break;
    case 2:
        if (noRows())
            return selectTab(0);
        ui->cmdBack->setEnabled(true);
        lbrecipe_Click();
        break;
    default:
        if (noRows() && !m_done)
            return selectTab(0);
        ui->cmdBack->setEnabled(!m_done);
        ui->cmdForward->setEnabled(!m_done);
        break;
    }
}

void frmGenericImportWizard::tbFilename_Change()
{
    m_file.Clear();
}

void frmGenericImportWizard::tbFilename_Lostfocus()
{
    if (ui->tbsOptions->currentIndex() != 0)
        return;
    const QFileInfo info(ui->tbFilename->text());
    ui->cmdForward->setEnabled(!ui->tbFilename->text().isEmpty() && info.isFile());
}

void frmGenericImportWizard::lbBook_Click()
{
    if (ui->tbsOptions->currentIndex() == 1)
        ui->cmdForward->setEnabled(!ui->lbBook->selectedItems().isEmpty());
}

void frmGenericImportWizard::lbrecipe_Click()
{
    if (ui->tbsOptions->currentIndex() == 2)
        ui->cmdForward->setEnabled(!ui->lbrecipe->selectedItems().isEmpty());
}

void frmGenericImportWizard::cmdBrowse_Click()
{
    const std::optional<QString> file
        = interaction::AskOpenFile(QString(), QFileInfo(ui->tbFilename->text()).absolutePath(),
            QStringLiteral(".csv, Komma/Semikolon getrennt|*.csv|.txt, Textdatei|*.txt|Alle|*.*"));
    if (file) {
        ui->tbFilename->setText(QFileInfo(*file).absoluteFilePath());
        ui->cmdForward->setDefault(true);
    }
    tbFilename_Lostfocus();
}

void frmGenericImportWizard::cmdBack_Click()
{
    if (m_running)
        return;
    const int page = ui->tbsOptions->currentIndex();
    if (page > 0)
        selectTab(page - 1);
}

void frmGenericImportWizard::cmdForward_Click()
{
    if (m_running)
        return;
    switch (ui->tbsOptions->currentIndex()) {
    case 0:
        if (noRows())
            Wizard_1();
        selectTab(1);
        break;
    case 1:
        Wizard_2();
        selectTab(2);
        break;
    case 2: {
        const qsizetype n = ui->lbrecipe->selectedItems().size();
        ui->lblLastInfo->setText(QString::number(n)
            + QStringLiteral(" Rezepte können nun importiert werden. Hierzu bitte die "
                             "Schaltfläche \"Weiter\" anklicken."));
        selectTab(3);
        break;
    }
    default:
        if (!m_done)
            Wizard_3();
        break;
    }
}

void frmGenericImportWizard::Wizard_1()
{
    const QString path = ui->tbFilename->text();
    ui->cmdForward->setEnabled(false);
    ui->cmdBack->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowStatus(100, 0, QStringLiteral("Datei \"%1\" wird eingelesen.").arg(path));
    QString error;
    const GenericReadResult result
        = ReadGenericImportFile(path, ui->tbQuelle->text(), m_file, &error);
    if (result == GenericReadResult::Ok && m_db) {
        try {
            ResolveGenericBooks(*m_db, m_file);
        } catch (const dao::Error &e) {
            error = e.description();
            m_file.Clear();
        }
    }
    QApplication::restoreOverrideCursor();
    ShowStatus(-1, -1, QString());
    if (result == GenericReadResult::WrongFormat) {
        m_file.Clear();
        interaction::MsgBox(
            QStringLiteral("Die Datei scheint nicht das erwartete Format zu haben!"),
            interaction::vbCritical);
    } else if (result == GenericReadResult::Unreadable || !error.isEmpty()) {
        m_file.Clear();
        interaction::MsgBox(
            QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden:\n%2").arg(path, error),
            interaction::vbExclamation);
    }
    fillBookList();
    tbFilename_Lostfocus();
}

void frmGenericImportWizard::fillBookList()
{
    ui->lbBook->clear();
    for (size_t i = 0; i < m_file.Books.size(); ++i) {
        const GenericImportBook &b = m_file.Books[i];
        if (b.RefCount <= 0)
            continue;
        const QString state
            = i >= 1 && b.BookID == 0 ? QStringLiteral(" [neu]") : QStringLiteral(" [bestehend]");
        auto *item = new QListWidgetItem(b.Name + state + QStringLiteral(" (%1)").arg(b.RefCount));
        item->setData(Qt::UserRole, qint32(i));
        ui->lbBook->addItem(item);
    }
    selectAll(ui->lbBook);
}

void frmGenericImportWizard::Wizard_2()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qint32 n = m_file.RowCount();
    ShowStatus(n, 0, QStringLiteral("Rezepte werden gefiltert"));
    ui->lbrecipe->clear();
    QSet<qint32> chosen;
    for (QListWidgetItem *item : ui->lbBook->selectedItems())
        chosen.insert(item->data(Qt::UserRole).toInt());
    qint32 removed = 0;
    for (qint32 r = 1; r <= n; ++r) {
        ShowStatus(n, r, QString());
        const GenericImportRow &row = m_file.Rows[size_t(r)];
        bool pass = row.BookRefs[1] == 0 && chosen.contains(0);
        for (size_t i = 1; !pass && i < row.BookRefs.size(); ++i)
            pass = row.BookRefs[i] != 0 && chosen.contains(row.BookRefs[i]);
        if (!pass) {
            ++removed;
            continue;
        }
        auto *item = new QListWidgetItem(row.Title);
        item->setData(Qt::UserRole, r);
        ui->lbrecipe->addItem(item);
    }
    selectAll(ui->lbrecipe);
    ui->lblBookStatus->setText(
        QString::number(removed) + QStringLiteral(" Rezepte durch Schritt 2 entfernt"));
    ShowStatus(-1, -1, QString());
    QApplication::restoreOverrideCursor();
}

void frmGenericImportWizard::setRunning(bool running)
{
    m_running = running;
    ui->cmdForward->setEnabled(!running);
    ui->cmdBack->setEnabled(!running);
    ui->cmdCancel->setEnabled(!running);
    ui->tbsOptions->tabBar()->setEnabled(!running);
}

void frmGenericImportWizard::Wizard_3()
{
    if (!m_db)
        return;
    QList<qint32> rows;
    for (int i = 0; i < ui->lbrecipe->count(); ++i)
        if (ui->lbrecipe->item(i)->isSelected())
            rows << ui->lbrecipe->item(i)->data(Qt::UserRole).toInt();
    setRunning(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->lblLastInfo->setText(QStringLiteral("Rezepte werden importiert"));
    interaction::DoEvents();
    try {
        m_report = RunGenericImport(*m_db, m_file, rows, [](qint32 done, qint32 total) {
            ShowStatus(total, done, QString());
            interaction::DoEventsSometimes();
        });
    } catch (const dao::Error &e) {
        m_report = GenericImportReport {};
        m_report.Failed << e.description();
    }
    QApplication::restoreOverrideCursor();
    ShowStatus(-1, -1, QString());
    m_done = true;
    setRunning(false);
    ui->cmdForward->setEnabled(false);
    ui->cmdBack->setEnabled(false);
    ui->cmdCancel->setText(QStringLiteral("Schließen"));
    ui->lblLastInfo->setText(m_report.Summary());
    RefreshMainStatus();
    NoteAllListedDataChanged();
}

bool frmGenericImportWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            if (!m_running)
                selectTab((ui->tbsOptions->currentIndex() + 1) % ui->tbsOptions->count());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmGenericImportWizard::closeEvent(QCloseEvent *event)
{
    // The run holds the window's rows: it must not go while the run works.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmGenericImportWizard::reject()
{
    if (m_running)
        return;
    QDialog::reject();
}

void ShowGenericImportWizard(QWidget *parent)
{
    frmGenericImportWizard wizard(parent);
    wizard.setWindowTitle(QStringLiteral("Generische Rezepte (via CSV-Datei/Excel)"));
    wizard.exec();
    if (!wizard.Imported() || wizard.Report().Imported <= 0)
        return;
    const QDateTime time = wizard.Report().ImportTime;
    bool newWindow = true;
    QWidget *window = nullptr;
    ShowRecipeList(QString(), 0,
        QStringLiteral("Ergebnis des Imports vom ")
            + QLocale().toString(time, QLocale::ShortFormat),
        GenericImportSearchDefinition(time), newWindow, window);
}

} // namespace import::ui
