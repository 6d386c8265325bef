// The address window: showing the held address in the address frame.
#include "addresses/ClAddress.h"
#include "addresses/ui/FrmShops.h"
#include "common/ui/FillSinkWidgets.h"
#include "ui_FrmShops.h"

#include <QImage>
#include <QLocale>
#include <QPixmap>

namespace addresses::ui {

namespace {

// The stored postal-code text split into country code and postal code. Without a country
// code the text begins with "-": everything after it is the code, even one holding a "-".
void splitPostalCode(const ClAddress &a, QString &country, QString &code)
{
    const QString stored = a.StoredPlz();
    country.clear();
    if (stored.startsWith(u'-')) {
        code = a.Plz();
        return;
    }
    const qsizetype p = stored.indexOf(u'-');
    if (p < 0) {
        code = stored;
        return;
    }
    country = stored.left(p);
    code = stored.mid(p + 1);
}

} // namespace

QString FrmShops::AmountText(Currency amount)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(amount.toDouble(), 'f', 2);
}

void FrmShops::setMultiLine(QPlainTextEdit *box, const QString &text)
{
    // Stored lines end in CR LF; the box works with LF alone.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(shown);
}

void FrmShops::ShowAddress()
{
    Loading = true;
    ClAddress &a = *m_address;
    ui->tb1Name->setText(a.NameClassic());
    setMultiLine(ui->tb1Adresse, a.Address());
    QString country;
    QString code;
    splitPostalCode(a, country, code);
    ui->tb1Land->setText(country);
    ui->tb1PLZ->setText(code);
    ui->tb1Ort->setText(a.City());
    ui->tb1TelFax_0->setText(a.Telefon());
    ui->tb1TelFax_1->setText(a.Telefax());
    ui->tb1Kundnum->setText(a.Kundennummer());
    ui->tb1EMail->setText(a.email());
    setMultiLine(ui->tb4Notizen, a.Notices());
    ui->tb1Web->setText(a.WebSite());
    ui->tb1MinBestell->setText(AmountText(a.MinBestellwert()));
    ui->tb1Currency->setText(a.Waehrung());
    ui->tbAnsprechperson1->setText(a.Ansprechpartner1());
    ui->tbAnsprechperson2->setText(a.Ansprechpartner2());

    ui->lbParentlist->setCurrentIndex(-1);
    for (int i = 0; i < ui->lbParentlist->count(); ++i) {
        if (ui->lbParentlist->itemData(i).toInt() == a.ParentID()) {
            ui->lbParentlist->setCurrentIndex(i);
            break;
        }
    }

    QImage image;
    QString tag;
    if (a.GetImage2Control(image, tag)) {
        ui->PictureAdresse->setPixmap(QPixmap::fromImage(image));
        ui->PictureAdresse->setProperty("tag", tag);
    } else {
        ui->PictureAdresse->setPixmap(QPixmap());
        ui->PictureAdresse->setProperty("tag", QString());
    }

    if (isVisible() && ui->FrameAdresse->isEnabled())
        ui->tb1Name->setFocus();
    ui->TabStrip->setEnabled(true);
    if (ui->TabStrip->currentIndex() != 0)
        ui->TabStrip->setCurrentIndex(0);
    else
        TabStrip_Click();
    ui->cmdAliasAdd->setEnabled(false);
    ui->cmdAliasRemove->setEnabled(false);

    // The alias tree lists every address; it is built when its page is first shown.
    m_aliasTreeStale = true;

    AliasText = a.AliasList();
    ui->lbAlias->clear();
    for (const qint32 id : a.Aliases()) {
        ClAddress target;
        if (!target.GetID(id))
            continue;
        auto *line = new QListWidgetItem(target.NameClassic(), ui->lbAlias);
        line->setData(Qt::UserRole, id);
    }

    ui->chkInactive->setChecked(a.IsInactive());
    chkInactive_Click();
    UpdateSaveButton();
}

void FrmShops::fillAliasTree()
{
    m_aliasTreeStale = false;
    ui->AliasTree->clear();
    fill::TreeWidgetSink sink(ui->AliasTree);
    qint32 allTypes = 0;
    for (int bit = 0; bit <= kLastBit; ++bit) {
        QCheckBox *box = chkFilter[size_t(bit)];
        if (!box || box->text().isEmpty())
            continue;
        allTypes |= qint32(1) << bit;
        sink.addNode(
            QString(), QStringLiteral("T%1").arg(bit, 2, 10, QLatin1Char('0')), box->text());
    }
    ClAddress lister;
    lister.FillAdressTree(allTypes, sink, !ui->chkNamensdarstellung->isChecked(), true);
}

} // namespace addresses::ui
