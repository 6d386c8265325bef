// The shopping-list window's outputs: the exchange text on the clipboard (both ways), the
// spreadsheet and the printout.
#include "common/ClipboardText.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/PrintJob.h"
#include "common/ui/WindowHelpers.h"
#include "database/SchemaVersion.h"
#include "export/clExcel.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/GlobalData.h"
#include "shopping/ClShoppingList.h"
#include "shopping/ShoppingExchange.h"
#include "shopping/ShoppingPrint.h"
#include "shopping/ShoppingSpreadsheet.h"
#include "shopping/ui/FrmEinkaufsliste.h"
#include "ui_FrmEinkaufsliste.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace interaction;

namespace shopping::ui {

namespace {

void putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

void FrmEinkaufsliste::cmdExport_Click()
{
    if (ui->chkGruppierung_0->isChecked()
        && MsgBox(LoadResText(3184), vbYesNo | vbDefaultButton2) != vbYes)
        return;
    QString text;
    {
        WaitCursor wait;
        ShowStatus(qint32(m_rows.size()), 1, LoadResText(3185));
        text = ExchangeTextWriter(database::ProgramVersionText()).Write(*m_list, m_rows);
        ShowStatus(-1, -1, QString());
    }
    putOnClipboard(text);
    MsgBox(LoadResText(3186), vbInformation, LoadResText(3187));
}

void FrmEinkaufsliste::cmdImport_Click()
{
    const ExchangeTextReader reader;
    ExchangeBody body;
    while (true) {
        body = reader.Locate(ClipboardText());
        if (body.status != ExchangeBody::Status::NoHeader)
            break;
        const QString prompt = LoadResText(3200) + u'\n' + LoadResText(3201) + ExchangeHeader()
            + LoadResText(3202) + QStringLiteral("\n\n") + LoadResText(3203);
        if (MsgBox(prompt, vbOKCancel) != vbOK)
            return;
    }
    if (body.status == ExchangeBody::Status::NoEnd) {
        MsgBox(LoadResText(3204), vbCritical);
        return;
    }
    // The imported list replaces the open one: its changes are saved first or given up.
    if (m_list->IsChanged()) {
        const MsgBoxResult answer
            = MsgBox(QStringLiteral("Die Einkaufsliste wurde geändert. Sollen die Änderungen vor "
                                    "dem Import gespeichert werden?"),
                vbYesNoCancel | vbQuestion);
        if (answer == vbCancel || (answer == vbYes && !cmdApply_Click()))
            return;
    }
    selectListEntry(0);
    ui->cmdDelSavedList->setEnabled(false);
    ExchangeReport report;
    {
        WaitCursor wait;
        report = reader.Read(body.records, *m_list);
    }
    fillParts(-1, -1);
    {
        // Both options set first, so the grid is built once.
        const QSignalBlocker perRecipe(ui->chkGruppierung_0);
        const QSignalBlocker whole(ui->chkGruppierung_1);
        const QSignalBlocker recipeOrder(ui->optSort_2);
        ui->chkGruppierung_0->setChecked(true);
        ui->optSort_2->setChecked(true);
    }
    if (ui->lbRezept->currentIndex() >= 0)
        lbRezept_Click();
    else
        BuildGridIndex();
    ui->cmdApply->setEnabled(true);
    QString done = LoadResText(3205);
    if (!report.refused.isEmpty())
        done += QStringLiteral("\n\nDiese Zeilen konnten nicht gelesen werden und fehlen:\n")
            + report.refused.join(u'\n');
    if (report.linesLeftOut > 0)
        done += QStringLiteral("\n\nDie Einkaufsliste ist voll; %1 Zeilen wurden nicht "
                               "aufgenommen.")
                    .arg(report.linesLeftOut);
    MsgBox(done, report.empty() ? vbInformation : vbExclamation);
}

void FrmEinkaufsliste::cmdExportExcel_Click()
{
    QString failure;
    QString text;
    clExcel excel;
    {
        WaitCursor wait;
        ShowStatus(100, 0, LoadResText(3196));
        ShowStatus(qint32(m_rows.size()), 1, LoadResText(3188));
        const ShoppingTable table
            = BuildShoppingTable(*m_list, m_rows, m_shopOrder, recipes::FoodTreeList());
        text = table.ClipboardText();
        putOnClipboard(text);
        // A saved list names the sheet (with its date).
        const QString sheetName
            = ui->lbListname->currentIndex() > 0 ? ui->lbListname->currentText() : QString();
        try {
            FillShoppingSheet(excel, table, sheetName, LoadResText(3197));
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        ShowStatus(-1, -1, QString());
    }
    // Shown without the hourglass: without a program for workbooks the user is asked where to
    // keep it.
    if (failure.isEmpty()) {
        try {
            excel.Show();
            failure = excel.LastError();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (failure.isEmpty())
        return;
    putOnClipboard(text);
    MsgBox(failure + QStringLiteral("\n\n") + LoadResText(3198) + QStringLiteral("\n\n")
            + LoadResText(3199),
        vbInformation);
}

void FrmEinkaufsliste::cmdPrint_Click()
{
    const QString text = LoadResText(3206);
    const qint32 rows = qint32(m_rows.size());
    const bool saved
        = ui->lbListname->currentIndex() >= 0 && ui->lbListname->currentData().toInt() != 0;
    QString listName;
    if (saved) {
        listName = ui->lbListname->currentText();
        const qsizetype bracket = listName.indexOf(QStringLiteral(" ["));
        if (bracket >= 0)
            listName.truncate(bracket);
    }
    // The program's current printer; without any printer that is the PDF file printer.
    common::ui::PrintTexts texts;
    texts.pdfName = listName;
    texts.pdfFallback = QStringLiteral("Einkaufsliste");
    texts.notReady = LoadResText(3207);
    texts.failed = QStringLiteral("Die Einkaufsliste konnte nicht gedruckt werden.");
    texts.orientation = printing::vbPRORLandscape;
    common::ui::PrintPages(texts, [&](printing::PrintCanvas &canvas, QString &) {
        WaitCursor wait;
        ShowStatus(rows, 1, text);
        ShoppingPrintSetup setup;
        setup.order = sortOrder();
        setup.showCategory = ui->chkBLS->isChecked();
        setup.listName = listName;
        setup.shopOrder = m_shopOrder;
        setup.foodTree = recipes::FoodTreeList();
        setup.progress
            = [&text](qint32 total, qint32 current) { ShowStatus(total, current, text); };
        ShoppingListPrint(canvas, *m_list, setup).Print(m_rows);
        return true;
    });
    ShowStatus(-1, -1, QString());
}

} // namespace shopping::ui
