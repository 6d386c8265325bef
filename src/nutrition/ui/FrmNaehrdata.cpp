#include "nutrition/ui/FrmNaehrdata.h"

#include "common/ResText.h"
#include "common/ui/PrintJob.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/PrintCanvas.h"
#include "ui_FrmNaehrdata.h"

#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>

namespace nutrition::ui {

FrmNaehrdata::FrmNaehrdata(dao::Database &db, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmNaehrdata>())
    , m_table(db, GlobalNutrientColumns())
{
    ui->setupUi(this);
    TranslateForm(this);
    ui->GridValue->setHorizontalHeaderLabels(
        {LoadResText(2064), LoadResText(2065), LoadResText(2066)});
    ui->GridValue->verticalHeader()->hide();
    ui->GridValue->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->GridValue->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui->GridValue->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    ui->lblLeftOut->hide();
    ui->lblMissing->hide();
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmNaehrdata::cmdOK_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &FrmNaehrdata::cmdPrint_Click);
}

FrmNaehrdata::~FrmNaehrdata() = default;

bool FrmNaehrdata::AddItems(const QString &key, Currency grams)
{
    return m_table.AddItems(key, grams);
}

bool FrmNaehrdata::ShowItems()
{
    if (!m_table.ShowItems()) {
        // Say why when lines were left out: a recipe whose lines have no food or no grams.
        QString text = LoadResText(2062);
        if (const QString leftOut = m_table.LeftOutText(); !leftOut.isEmpty())
            text += QStringLiteral("\n\n") + leftOut + u'.';
        interaction::MsgBox(text, interaction::vbInformation);
        return false;
    }
    const auto &rows = m_table.Rows();
    QTableWidget *grid = ui->GridValue;
    grid->horizontalHeaderItem(2)->setText(m_table.ValueCaption());
    grid->clearSpans();
    grid->setRowCount(0);
    // Each group of components under its name: a heading row across the columns.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i].Group != rows[i - 1].Group) {
            const int r = grid->rowCount();
            grid->insertRow(r);
            auto *heading = new QTableWidgetItem(rows[i].Group);
            heading->setFlags(Qt::ItemIsEnabled);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            grid->setItem(r, 0, heading);
            grid->setSpan(r, 0, 1, grid->columnCount());
        }
        const int r = grid->rowCount();
        grid->insertRow(r);
        grid->setItem(r, 0, new QTableWidgetItem(rows[i].Name));
        grid->setItem(r, 1, new QTableWidgetItem(rows[i].Unit));
        // A sum some foods have no value for carries its mark, explained under the grid.
        const QString mark = NutrientTable::MissingMark(rows[i]);
        auto *value = new QTableWidgetItem(
            m_table.ValueText(rows[i]) + (mark.isEmpty() ? QString() : u' ' + mark));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!mark.isEmpty())
            value->setToolTip(m_table.MissingText(rows[i].Missing) + u'.');
        grid->setItem(r, 2, value);
    }
    // The grid's first cell is a group's name: the focus starts on the first nutrient.
    if (grid->rowCount() > 1)
        grid->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
    ui->lblGewicht->setText(m_table.WeightText());
    const QStringList missing = m_table.MissingNotes();
    ui->lblMissing->setText(missing.join(u'\n'));
    ui->lblMissing->setVisible(!missing.isEmpty());
    const QString leftOut = m_table.LeftOutText();
    ui->lblLeftOut->setText(leftOut);
    ui->lblLeftOut->setVisible(!leftOut.isEmpty());
    fitToRows();
    return true;
}

void FrmNaehrdata::fitToRows()
{
    // A hundred and more components: the window opens as tall as they need, as far as the
    // screen has room, and wide enough for the longest name beside its value.
    QTableWidget *grid = ui->GridValue;
    const QAbstractItemView *view = grid; // the table view hides the width of a column's cells
    const int columns = view->sizeHintForColumn(0) + view->sizeHintForColumn(1)
        + view->sizeHintForColumn(2) + grid->verticalScrollBar()->sizeHint().width()
        + 2 * grid->frameWidth();
    const int rows = grid->horizontalHeader()->sizeHint().height()
        + grid->verticalHeader()->length() + 2 * grid->frameWidth();
    const QSize around = sizeHint() - grid->sizeHint();
    QSize wanted(around.width() + columns, around.height() + rows);
    if (const QScreen *screen = this->screen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        wanted = wanted.boundedTo(room);
    }
    resize(wanted.expandedTo(minimumSizeHint()));
}

void FrmNaehrdata::cmdOK_Click()
{
    accept();
}

void FrmNaehrdata::cmdPrint_Click()
{
    // The program's current printer, as every printout: without a printer that is the PDF
    // file printer, which asks for its file.
    common::ui::PrintTexts texts;
    texts.pdfName = windowTitle();
    texts.failed = QStringLiteral("Die Nährwerttabelle konnte nicht gedruckt werden.");
    common::ui::PrintPages(texts, [this](printing::PrintCanvas &canvas, QString &error) {
        WaitCursor wait(true);
        return m_table.PrintJob(canvas, windowTitle(), &error);
    });
}

} // namespace nutrition::ui
