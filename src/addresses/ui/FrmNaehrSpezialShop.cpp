#include "addresses/ui/FrmNaehrSpezialShop.h"

#include "addresses/ClAddress.h"
#include "addresses/ui/FrmShops.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/TranslateForm.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClUnit.h"
#include "recipes/RecordValues.h"
#include "ui_FrmNaehrSpezialShop.h"

#include <QLocale>
#include <QTimer>

using namespace interaction;

namespace addresses::ui {

namespace {

constexpr qint32 kFoodArea = 3;

dao::Database &work()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        throw dao::Error(3420, QStringLiteral("Es ist keine Datenbank geöffnet."));
    return *db;
}

QString areaName(qint32 area)
{
    const auto &name = addressWindowHooks().lexiconAreaName;
    return name ? name(area) : QString();
}

QString shownAmount(Currency amount)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(amount.toDouble(), 'g', 15);
}

// The currency of the user's country as its ISO code, EUR when the system names none.
QString defaultCurrency()
{
    const QString iso = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    return iso.isEmpty() ? QStringLiteral("EUR") : iso;
}

} // namespace

ProductDialogRunner &productDialogRunner()
{
    static ProductDialogRunner runner = [](FrmNaehrSpezialShop &dialog) { return dialog.exec(); };
    return runner;
}

bool ReadAmountBox(const QString &text, Currency &amount)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        amount = Currency();
        return true;
    }
    // Without group separators: "0.75" in a German locale is not 75.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (ok) {
        amount = Currency::fromDouble(value);
        return true;
    }
    // "2.5" in a German locale, "2,5" in an English one.
    return Currency::parse(trimmed, &amount);
}

FrmNaehrSpezialShop::FrmNaehrSpezialShop(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmNaehrSpezialShop>())
{
    ui->setupUi(this);
    connect(ui->cmdProdukt, &QPushButton::clicked, this, &FrmNaehrSpezialShop::cmdProdukt_Click);
    connect(ui->tbBLS, &QLineEdit::textChanged, this, &FrmNaehrSpezialShop::tbBLS_Change);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmNaehrSpezialShop::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmNaehrSpezialShop::cmdCancel_Click);
    Form_Load();
}

FrmNaehrSpezialShop::~FrmNaehrSpezialShop() = default;

void FrmNaehrSpezialShop::Form_Load()
{
    TranslateForm(this);
    const bool picker = static_cast<bool>(addressWindowHooks().pickLexiconEntry);
    ui->cmdProdukt->setVisible(true);
    ui->cmdProdukt->setEnabled(picker);
    try {
        ClUnit units;
        fill::ComboBoxSink sink(ui->lbUnit);
        units.FillUnitNameD(sink, false);
    } catch (const dao::Error &) {
        // No unit table: OK then asks for a unit.
    }
    if (ui->lbUnit->count() > 0)
        ui->lbUnit->setCurrentIndex(0);
    ui->tbCurrency->setText(defaultCurrency());
}

void FrmNaehrSpezialShop::setValueType(qint32 area)
{
    m_valueType = area;
    if (area != kFoodArea) {
        m_filling = true;
        ui->tbBLS->setText(areaName(area));
        m_filling = false;
    }
}

void FrmNaehrSpezialShop::setValueID(qint32 id)
{
    m_valueID = id;
    if (m_valueType == kFoodArea || id == 0)
        return;
    QStringList keys;
    try {
        auto rs = work().OpenRecordset(
            QStringLiteral("SELECT Key FROM T_INFO_KEY WHERE ID=%1 AND KeyType=%2")
                .arg(id)
                .arg(m_valueType),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            keys << recipes::TextOf(rs->Fields(0).Value());
    } catch (const dao::Error &) {
        // The names stay empty; the entry is still chosen.
    }
    ui->tbST->setText(keys.join(u','));
}

void FrmNaehrSpezialShop::cmdProdukt_Click()
{
    const auto &pick = addressWindowHooks().pickLexiconEntry;
    if (!pick)
        return;
    const AddressWindowHooks::LexiconEntry entry = pick(this);
    if (entry.id <= 0)
        return;
    setValueID(entry.id);
    setValueType(entry.area);
    ui->tbST->setText(entry.name);
    m_filling = true;
    ui->tbBLS->setText(entry.area == kFoodArea ? entry.code : areaName(entry.area));
    m_filling = false;
    if (ui->tbName->text().isEmpty())
        ui->tbName->setText(ui->tbST->text());
}

void FrmNaehrSpezialShop::tbBLS_Change()
{
    if (m_filling)
        return;
    // A food code may be typed: it chooses that food (looked up as a bound value).
    if (m_valueType != kFoodArea && m_valueID > 0)
        return;
    const QString code = ui->tbBLS->text().trimmed();
    if (code.isEmpty())
        return;
    try {
        auto rs = work().OpenRecordset(
            QStringLiteral("SELECT ID, ST FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF()) {
            if (m_valueType == kFoodArea || m_valueType == 0)
                m_valueID = 0;
            return;
        }
        m_valueType = kFoodArea;
        m_valueID = rs->Fields(0).Value().toInt();
        ui->tbST->setText(recipes::TextOf(rs->Fields(1).Value()));
    } catch (const dao::Error &) {
        // An unreadable food table chooses nothing.
    }
}

void FrmNaehrSpezialShop::ShowProduct(const SpezRecord &p)
{
    setValueType(p.Type);
    m_filling = p.Type != kFoodArea;
    ui->tbBLS->setText(p.Type == kFoodArea ? p.BLSCode : areaName(p.Type));
    m_filling = false;
    ui->tbName->setText(p.Name);
    ui->tbPackungsgroesse->setText(shownAmount(p.Menge));
    ui->tbPreis->setText(shownAmount(p.Preis));
    ui->tbCurrency->setText(p.Waehrung);
    ui->lbUnit->setCurrentIndex(ui->lbUnit->findData(p.Unit.ID));
    ui->tbBemerkung->setPlainText(
        QString(p.Bemerkung).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    setValueID(p.FoodID);
}

bool FrmNaehrSpezialShop::ReadProduct(SpezRecord &p)
{
    Currency size;
    Currency price;
    if (!ReadAmountBox(ui->tbPackungsgroesse->text(), size)) {
        MsgBox(QStringLiteral("Die Packungsgröße ist keine Zahl: ") + ui->tbPackungsgroesse->text(),
            vbExclamation);
        ui->tbPackungsgroesse->setFocus();
        return false;
    }
    if (!ReadAmountBox(ui->tbPreis->text(), price)) {
        MsgBox(QStringLiteral("Der Preis ist keine Zahl: ") + ui->tbPreis->text(), vbExclamation);
        ui->tbPreis->setFocus();
        return false;
    }
    if (ui->lbUnit->currentIndex() < 0) {
        MsgBox(QStringLiteral("Bitte eine Einheit für die Packungsgröße wählen."), vbExclamation);
        ui->lbUnit->setFocus();
        return false;
    }
    p.Name = ui->tbName->text();
    p.BLSCode = m_valueType == kFoodArea ? ui->tbBLS->text().trimmed() : QString();
    p.FoodID = m_valueID;
    p.Type = m_valueType;
    p.Menge = size;
    p.Preis = price;
    p.Unit.ID = ui->lbUnit->currentData().toInt();
    p.Unit.UnitNameD = ui->lbUnit->currentText();
    p.Waehrung = ui->tbCurrency->text();
    p.Bemerkung = ui->tbBemerkung->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    return true;
}

void FrmNaehrSpezialShop::cmdOK_Click()
{
    if (m_valueID <= 0) {
        MsgBox(QStringLiteral("Bitte zuerst mit \"Produkt\" einen Eintrag wählen oder einen "
                              "bekannten Lebensmittel-Code eingeben."),
            vbExclamation);
        return;
    }
    SpezRecord check;
    if (!ReadProduct(check))
        return;
    accept();
}

void FrmNaehrSpezialShop::cmdCancel_Click()
{
    m_valueID = 0;
    reject();
}

} // namespace addresses::ui
