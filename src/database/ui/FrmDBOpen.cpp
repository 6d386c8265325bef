#include "database/ui/FrmDBOpen.h"

#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DataFolder.h"
#include "database/DatabaseChoice.h"
#include "database/DatabaseMaintenance.h"
#include "database/DatabaseSearch.h"
#include "database/FoundDatabase.h"
#include "database/OdbcPassword.h"
#include "database/OdbcSources.h"
#include "database/RecentDatabases.h"
#include "database/ReplaceGuard.h"
#include "database/ServerDatabase.h"
#include "database/WorkDatabase.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmDBOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidgetItem>

using namespace interaction;

namespace database::ui {

namespace {

enum Column { colFile, colRecipes, colComment, colCreator, colDate, colFolder };
constexpr int kSortRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

const QString kOdbcSetup = QStringLiteral(
    "Datenquellen werden in der Datei ~/.odbc.ini (eigene) oder /etc/odbc.ini (alle Benutzer) "
    "eingerichtet: ein Abschnitt [Name] mit Driver = PostgreSQL Unicode, Servername, Port, "
    "Database und Username. Das Passwort speichert Tellaron im Schlüsselbund.");

// Counts sort as numbers and dates as dates; the other columns as text.
class FoundItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(column, kSortRole);
        const QVariant b = other.data(column, kSortRole);
        if (a.isValid() && b.isValid()) {
            if (a.typeId() == QMetaType::QDateTime)
                return a.toDateTime() < b.toDateTime();
            return a.toLongLong() < b.toLongLong();
        }
        if (a.isValid() != b.isValid())
            return !a.isValid(); // rows without a value first
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// "Datenbanken|*.mdb|Alles|*.*" as a file-dialog filter for our database files.
QString databaseFilter()
{
    const QStringList parts = LoadResText(823).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(QStringLiteral("*.mdb"), QStringLiteral("*.db"), Qt::CaseInsensitive);
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        filters << parts.at(i) + QStringLiteral(" (") + pattern + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

// The file type this program really uses, in place of the old "Access (.MDB Datei)".
QString databaseFileTypeCaption()
{
    return QStringLiteral("SQLite (.%1 Datei)").arg(QString::fromUtf16(kDatabaseSuffix));
}

QString completePath(const QString &name)
{
    return QDir::isAbsolutePath(name) ? name : QDir::current().absoluteFilePath(name);
}

} // namespace

FrmDBOpen::FrmDBOpen(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmDBOpen>())
{
    ui->setupUi(this);
    OptAlgType = {ui->OptAlgType_0, ui->OptAlgType_1};
    OptDBLogon = {ui->OptDBLogon_0, ui->OptDBLogon_1, ui->OptDBLogon_2};
    for (int i = 0; i < int(OptAlgType.size()); ++i)
        connect(OptAlgType[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptAlgType_Click(i);
        });
    for (QRadioButton *option : OptDBLogon)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                optDBLogon_Click();
        });
    connect(ui->tbAlgDatenbank, &QLineEdit::textChanged, this, [this] { setChanged(); });
    connect(ui->tbUsername, &QLineEdit::textChanged, this, [this] { setChanged(); });
    connect(ui->tbPassword, &QLineEdit::textChanged, this, [this] { setChanged(); });
    connect(ui->lbDSN, &QComboBox::currentIndexChanged, this, [this] { setChanged(); });
    connect(ui->cmdBrowseDB, &QPushButton::clicked, this, &FrmDBOpen::cmdBrowseDB_Click);
    connect(ui->cmdCreate, &QPushButton::clicked, this, &FrmDBOpen::cmdCreate_Click);
    connect(ui->cmdDSNInit, &QPushButton::clicked, this, &FrmDBOpen::cmdDSNInit_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmDBOpen::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmDBOpen::cmdCancel_Click);
    connect(ui->cmdSearch, &QPushButton::clicked, this, &FrmDBOpen::cmdSearch_Click);
    connect(ui->cmdSelectResult, &QPushButton::clicked, this, &FrmDBOpen::cmdSelectResult_Click);
    connect(ui->tbSearchDrive, &QLineEdit::textChanged, this,
        [this](const QString &text) { ui->cmdSearch->setEnabled(!text.isEmpty()); });
    connect(ui->lbResultMDB, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbResultMDB_ItemClick(item); });
    connect(
        ui->lbResultMDB, &QTreeWidget::itemDoubleClicked, this, [this] { lbResultMDB_DblClick(); });
    ui->lbResultMDB->header()->setSectionsClickable(true);
    connect(ui->lbResultMDB->header(), &QHeaderView::sectionClicked, this,
        &FrmDBOpen::lbResultMDB_ColumnClick);
    Form_Load();
}

FrmDBOpen::~FrmDBOpen()
{
    if (m_search)
        m_search->Cancel();
}

void FrmDBOpen::MeTranslate()
{
    TranslateForm(this);
    OptAlgType[0]->setText(databaseFileTypeCaption());
    TranslateColumnHeaders(ui->lbResultMDB);
}

void FrmDBOpen::Form_Load()
{
    // Centred unless a placement was stored.
    CenterForm(this);
    QString key = QStringLiteral("DBOpen");
    RestoreFormPosition(this, key);
    StartupMode = false;
    MeTranslate();
    setCursor(Qt::BusyCursor);
    DoEvents();
    const DatabaseGlobals &g = dbGlobals();
    // The search starts in the user's home folder; on Linux there are no drive letters.
    ui->tbSearchDrive->setText(QDir::toNativeSeparators(QDir::homePath()));
    if (g.DatabaseType == kAccessFile) {
        ui->tbAlgDatenbank->setText(g.WorkDatabasePath);
        if (!g.WorkDatabasePath.isEmpty())
            showInfoOfPathBox();
    }
    // A database server (type 2) is an ODBC source as well.
    OptAlgType[g.DatabaseType == kAccessFile ? 0 : 1]->setChecked(true);
    fillDataSources();
    listRecentDatabases();
    autoSizeColumns();
    // The stored logon is shown whatever the current type, so it need not be typed again.
    const QString user = GetSetting(QString(), QStringLiteral("DBUSER"), QString(), true);
    const QString dataSource = GetSetting(QString(), QStringLiteral("DBDSN"), QString(), true);
    const int logon = int(Val(GetSetting(QString(), QStringLiteral("DBLogonType"), "2", true)));
    OptDBLogon[logon >= 0 && logon <= 2 ? logon : 2]->setChecked(true);
    optDBLogon_Click();
    ui->tbUsername->setText(user);
    if (!dataSource.isEmpty() && logon == 0)
        ui->tbPassword->setText(ReadOdbcPassword(dataSource));
    m_changed = false;
    // Another work database, or a new one over a file, decides over every login and every
    // user's data: once users exist, the supervisor's. Looking and searching stay open.
    if (!hasRight(rights::Supervisor))
        for (QPushButton *button : {ui->cmdOK, ui->cmdCreate, ui->cmdDSNInit}) {
            button->setEnabled(false);
            button->setToolTip(QStringLiteral("Nur ein Systemverwalter darf die "
                                              "Arbeitsdatenbank wechseln oder neu erstellen."));
        }
    unsetCursor();
}

void FrmDBOpen::fillDataSources()
{
    const DatabaseGlobals &g = dbGlobals();
    for (const OdbcDataSource &source : ListOdbcDataSources()) {
        ui->lbDSN->addItem(OdbcListEntry(source));
        if (g.DatabaseType != kAccessFile
            && source.name.compare(g.WorkDatabasePath, Qt::CaseInsensitive) == 0)
            ui->lbDSN->setCurrentIndex(ui->lbDSN->count() - 1);
    }
}

void FrmDBOpen::listRecentDatabases()
{
    for (const QString &path : RecentDatabases()) {
        QString fileName, folder;
        SplitPath(path, fileName, folder);
        AddFoundDatabase(folder, fileName);
    }
}

void FrmDBOpen::AddFoundDatabase(const QString &folder, const QString &fileName)
{
    const std::optional<FoundDatabase> found = ReadFoundDatabase(folder, fileName);
    if (!found)
        return;
    const QString key = found->path();
    for (int i = 0; i < ui->lbResultMDB->topLevelItemCount(); ++i)
        if (ui->lbResultMDB->topLevelItem(i)->data(colFile, kKeyRole).toString() == key)
            return;
    auto *item = new FoundItem(ui->lbResultMDB);
    item->setData(colFile, kKeyRole, key);
    item->setText(colFile, found->fileName);
    item->setText(colRecipes, QString::number(found->recipes) + LoadResText(829));
    item->setData(colRecipes, kSortRole, found->recipes);
    item->setText(colComment, found->workDatabase ? found->description : LoadResText(830));
    item->setText(colCreator, found->exporter);
    if (found->created.isValid()) {
        item->setText(colDate, QLocale().toString(found->created, QLocale::ShortFormat));
        item->setData(colDate, kSortRole, found->created);
    }
    QString folderText = found->folder;
    folderText.chop(1);
    item->setText(colFolder, folderText);
    DoEvents();
}

void FrmDBOpen::autoSizeColumns()
{
    AutoSizeListViewColumns(this, ui->lbResultMDB, false, false);
}

void FrmDBOpen::showInfoOfPathBox()
{
    QString error;
    const QString info = DatabaseInfoText(ui->tbAlgDatenbank->text(), error);
    if (info.isEmpty()) {
        ui->lblInfo->setText(error);
        ui->tbAlgDatenbank->clear();
    } else {
        ui->lblInfo->setText(info);
    }
}

void FrmDBOpen::OptAlgType_Click(int index)
{
    ui->PictureDBType->setCurrentIndex(index);
}

void FrmDBOpen::optDBLogon_Click()
{
    const bool withPassword = OptDBLogon[0]->isChecked();
    ui->tbUsername->setEnabled(withPassword);
    ui->tbPassword->setEnabled(withPassword);
    setChanged();
}

void FrmDBOpen::cmdBrowseDB_Click()
{
    const std::optional<QString> name
        = AskOpenFile(LoadResText(822), DatabaseFolder(), databaseFilter());
    if (!name || name->isEmpty())
        return;
    const QString path = completePath(*name);
    if (!QFileInfo(path).isFile())
        return;
    ui->tbAlgDatenbank->setText(QDir::toNativeSeparators(path));
    ui->lblInfo->clear();
    showInfoOfPathBox();
}

void FrmDBOpen::saveOdbcLogon()
{
    OdbcLogon logon;
    logon.dataSource = OdbcNameFromEntry(ui->lbDSN->currentText());
    for (int i = 0; i < int(OptDBLogon.size()); ++i)
        if (OptDBLogon[i]->isChecked())
            logon.logonType = i;
    if (logon.logonType != 0) {
        ui->tbUsername->clear();
        ui->tbPassword->clear();
    }
    logon.user = ui->tbUsername->text();
    logon.password = ui->tbPassword->text();
    if (!SaveOdbcLogon(logon))
        MsgBox(QStringLiteral("Das Passwort konnte nicht im Schlüsselbund des Desktops "
                              "gespeichert werden. Es gilt bis zum Ende dieser Sitzung; beim "
                              "nächsten Start fragt Tellaron danach."),
            vbOKOnly | vbExclamation);
}

// The logon is kept; the current database is closed only when the data source opens. opened,
// when given, gets the open data source.
bool FrmDBOpen::dataSourceOpens(std::unique_ptr<dao::Database> *opened)
{
    saveOdbcLogon();
    const QString source = OdbcNameFromEntry(ui->lbDSN->currentText());
    int logonType = 2;
    for (int i = 0; i < int(OptDBLogon.size()); ++i)
        if (OptDBLogon[i]->isChecked())
            logonType = i;
    try {
        dao::ServerLogin login
            = ServerLoginForDataSource(source, logonType, ui->tbUsername->text());
        // The password typed is the one tried, whether or not the keyring could keep it.
        if (logonType == 0)
            login.password = ui->tbPassword->text();
        auto db = dao::OpenServerDatabase(login);
        if (opened)
            *opened = std::move(db);
        else
            db->Close();
    } catch (const dao::Error &e) {
        MsgBox(LoadResText(419) + QLatin1Char('"') + e.description() + QLatin1Char('"'),
            vbOKOnly | vbCritical);
        return false;
    }
    return true;
}

void FrmDBOpen::SaveDBSettings()
{
    ui->cmdCancel->setEnabled(false);
    DatabaseChoice choice;
    choice.file = OptAlgType[0]->isChecked();
    choice.name
        = choice.file ? ui->tbAlgDatenbank->text() : OdbcNameFromEntry(ui->lbDSN->currentText());
    SaveDatabaseChoice(choice);
    if (!choice.file)
        saveOdbcLogon();
    m_changed = false;
}

void FrmDBOpen::cmdOK_Click()
{
    if (!CheckRight(rights::Supervisor))
        return;
    if (OptAlgType[1]->isChecked()) {
        if (!dataSourceOpens())
            return;
        m_changed = true;
    }
    // The other windows save what they hold (the user administration its users) while the
    // database they came from is still open; a window whose user cancels keeps its database.
    if (!CloseAllFormsExceptMain(this))
        return;
    if (m_changed)
        SaveDBSettings();
    if (openingHooks().emptyTrash)
        openingHooks().emptyTrash();
    setCursor(Qt::BusyCursor);
    DoEvents();
    CloseWorkDatabase();
    OpenWorkDatabase();
    accept();
    if (!StartupMode && openingHooks().refreshMainWindow)
        openingHooks().refreshMainWindow();
    if (openingHooks().reloadWeeklyPlanLevels)
        openingHooks().reloadWeeklyPlanLevels();
    unsetCursor();
}

void FrmDBOpen::cmdCancel_Click()
{
    reject();
}

void FrmDBOpen::done(int result)
{
    if (m_search)
        m_search->Cancel();
    QString key = QStringLiteral("DBOpen");
    SaveFormPosition(this, key);
    QDialog::done(result);
}

void FrmDBOpen::cmdCreate_Click()
{
    if (!CheckRight(rights::Supervisor))
        return;
    const QString oldPath = ui->tbAlgDatenbank->text();
    const std::optional<QString> chosen
        = AskSaveFile(LoadResText(822) + QStringLiteral(" (") + ui->cmdCreate->text() + u')',
            DatabaseFolder(), databaseFilter());
    if (!chosen || chosen->isEmpty())
        return;
    QString path = completePath(*chosen);
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + QString::fromUtf16(kDatabaseSuffix);
    path = QDir::toNativeSeparators(path);
    if (QFileInfo::exists(path)
        && MsgBox(path + u'\n' + LoadResText(824), vbYesNo | vbDefaultButton2) != vbYes)
        return;
    // A database with users of its own is replaced only by its own supervisor, whatever the
    // open database grants.
    if (!MayReplaceDatabaseFile(path))
        return;
    const ReplaceConfirmed confirmed(path);
    // As for OK: nothing may stay open on the database that is closed now.
    if (!CloseAllFormsExceptMain(this))
        return;
    ui->tbAlgDatenbank->setText(path);
    ui->lblInfo->clear();
    setChanged();
    SaveDBSettings();
    CloseWorkDatabase();
    hide();
    // The database replaced is kept beside the new one, as when the welcome window replaces it.
    QString copyError;
    const bool kept = !QFileInfo::exists(path) || MakeSafetyCopy(path, &copyError);
    if (!kept)
        MsgBox(QStringLiteral("Es ist ein Fehler beim Erstellen der Sicherheitskopie aufgetreten:")
                + u'\n' + copyError,
            vbOKOnly | vbCritical);
    const bool created = kept && CreateNewWorkDatabase();
    if (created
        && MsgBox(QStringLiteral("Soll die neu erstellte Datenbank jetzt aktiviert werden?"),
               vbYesNo | vbQuestion)
            == vbYes) {
        OpenWorkDatabase();
        if (openingHooks().refreshMainWindow)
            openingHooks().refreshMainWindow();
    } else {
        ui->tbAlgDatenbank->setText(oldPath);
        setChanged();
        SaveDBSettings();
    }
    if (openingHooks().activateBaseCookbook)
        openingHooks().activateBaseCookbook();
    done(QDialog::Accepted);
    if (openingHooks().restartProgram)
        openingHooks().restartProgram();
    else if (!WorkDatabase())
        OpenWorkDatabase();
}

// Sets up the tables and base data of a Tellaron database in the chosen data source (an empty
// database on a server) and opens it. Tables the source holds already are replaced only when
// the user says so.
void FrmDBOpen::cmdDSNInit_Click()
{
    if (!CheckRight(rights::Supervisor))
        return;
    if (ui->lbDSN->count() == 0) {
        MsgBox(kOdbcSetup, vbOKOnly | vbInformation); // nothing to set up yet: how to add one
        return;
    }
    std::unique_ptr<dao::Database> source;
    if (!dataSourceOpens(&source))
        return;
    // Tables and data set up anew: the decision of the data source's own supervisor.
    if (!MayReplaceDatabase(*source, OdbcNameFromEntry(ui->lbDSN->currentText())))
        return;
    const ReplaceConfirmed confirmed(*source);
    source->Close();
    // As for OK: nothing may stay open on the database that is closed now.
    if (!CloseAllFormsExceptMain(this))
        return;
    const DatabaseChoice before {
        dbGlobals().DatabaseType == kAccessFile, dbGlobals().WorkDatabasePath};
    setChanged();
    SaveDBSettings();
    CloseWorkDatabase();
    hide();
    if (CreateNewWorkDatabase()) {
        OpenWorkDatabase();
        if (!StartupMode && openingHooks().refreshMainWindow)
            openingHooks().refreshMainWindow();
    } else {
        SaveDatabaseChoice(before); // the database used before stays the work database
    }
    if (openingHooks().activateBaseCookbook)
        openingHooks().activateBaseCookbook();
    done(QDialog::Accepted);
    if (!WorkDatabase())
        OpenWorkDatabase();
    if (openingHooks().restartProgram)
        openingHooks().restartProgram();
}

void FrmDBOpen::FileSearch(const QString &folder)
{
    if (m_search && m_search->Running()) {
        m_search->Cancel();
        return;
    }
    const QString searching = LoadResText(827) + QStringLiteral("Tellaron") + LoadResText(828);
    m_search = std::make_unique<DatabaseSearch>(
        [this](const QString &base, const QString &file) { AddFoundDatabase(base, file); },
        [searching](int total, int current) { ShowStatus(total, current, searching); });
    const QString caption = ui->cmdSearch->text();
    ui->cmdSearch->setText(LoadResText(817));
    m_search->Run(folder);
    ui->cmdSearch->setText(caption);
}

void FrmDBOpen::cmdSearch_Click()
{
    if (m_search && m_search->Running()) {
        m_search->Cancel();
        return;
    }
    ui->lbResultMDB->clear();
    m_selectedKey.clear();
    ui->cmdSelectResult->setEnabled(false);
    setCursor(Qt::BusyCursor);
    ShowStatus(100, 0, QString());
    FileSearch(ui->tbSearchDrive->text());
    ShowStatus(-1, -1, QString());
    autoSizeColumns();
    unsetCursor();
    ui->lbResultMDB->setFocus();
}

void FrmDBOpen::lbResultMDB_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_selectedKey = item->data(colFile, kKeyRole).toString();
    const QString count = item->text(colRecipes);
    const bool usable = !count.isEmpty() && count.at(0).isDigit();
    ui->cmdSelectResult->setEnabled(usable);
    if (usable)
        ui->cmdSelectResult->setDefault(true);
}

void FrmDBOpen::lbResultMDB_DblClick()
{
    if (ui->cmdSelectResult->isEnabled())
        ui->cmdSelectResult->click();
}

void FrmDBOpen::lbResultMDB_ColumnClick(int column)
{
    ui->lbResultMDB->sortItems(column, Qt::AscendingOrder);
}

void FrmDBOpen::cmdSelectResult_Click()
{
    ui->tbAlgDatenbank->setText(m_selectedKey);
    showInfoOfPathBox();
}

} // namespace database::ui
