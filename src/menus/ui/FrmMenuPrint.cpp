/*
 * Turns one menu from the database into a folded card of four text areas, which the user can edit
 * and then print on both sides of the paper or save as RTF. SetMenu loads the stored margins, sets
 * the line widths and lets compose fill the four boxes. From then on the boxes and the margin
 * table m_margins are the shared state: the margin fields write into the table, and printing and
 * export read the texts through documents(). Margins are kept in twips and shown in centimetres. A
 * printer gets the two sides as separate jobs with a pause to turn the paper, while a PDF takes
 * both in one run.
 */
#include "menus/ui/FrmMenuPrint.h"

#include "categories/CategoryDb.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/ui/PrintJob.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "editor/ui/EditFullText.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/interaction/SaveProposal.h"
#include "platform/printing/PrintCanvas.h"
#include "platform/printing/ui/Printers.h"
#include "platform/richtext/Rtf.h"
#include "ui_FrmMenuPrint.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QPrinter>
#include <QShortcut>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>

using namespace interaction;

namespace menus::ui {

namespace {

// A canvas on the printer that only measures: it never begins a print job.
class MeasuringCanvas {
public:
    explicit MeasuringCanvas(QPrinter &printer)
        : canvas(&printer)
    {
        canvas.SetDiscard([] { return true; });
    }
    // KillDoc runs however the scope is left, by return or by exception, so measuring never ends
    // in a finished document.
    ~MeasuringCanvas() { canvas.KillDoc(); }
    printing::PrintCanvas canvas;
};

// Appends a document at the end of the box, in a paragraph of its own.
void appendDocument(QTextEdit *box, const QTextDocument *added)
{
    QTextCursor c(box->document());
    c.movePosition(QTextCursor::End);
    // The first document goes straight into the empty box; a new paragraph here would leave a
    // blank line at the top of the page.
    if (!box->document()->isEmpty())
        c.insertBlock();
    c.insertFragment(QTextDocumentFragment(added));
}

QString offeredFile(const QString &name, const QString &suffix)
{
    return interaction::ProposedPath(
        interaction::FileNameFromTitle(name, QStringLiteral("Menükarte")) + suffix);
}

// Returns an empty string when the user cancels or gives a blank name. The suffix is compared
// without regard to case, so "Karte.RTF" stays as it is, while "Karte" becomes "Karte.rtf".
QString askFile(
    const QString &title, const QString &offered, const QString &filter, const QString &suffix)
{
    const auto file = AskSaveFile(title, offered, filter);
    if (!file || file->trimmed().isEmpty())
        return QString();
    QString path = *file;
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    return path;
}

} // namespace

FrmMenuPrint::FrmMenuPrint(QWidget *parent, dao::Database *database)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmMenuPrint>())
    , m_db(database)
{
    ui->setupUi(this);
    m_pages = {ui->tbPage_0, ui->tbPage_1, ui->tbPage_2, ui->tbPage_3};
    m_sides = {ui->tbRand_1, ui->tbRand_2, ui->tbRand_3, ui->tbRand_4};
    MeTranslate();
    // Taken after translation, because compose builds the title from it as caption, " - " and menu
    // title.
    m_caption = windowTitle();
    RestoreFormPosition(this, m_placeKey);
    m_area = -1;
    {
        const QSignalBlocker block(ui->lbRand);
        for (int a = 0; a < kCardAreas; ++a)
            ui->lbRand->addItem(LoadResText(4080 + a), a);
        ui->lbRand->setCurrentIndex(0);
    }
    lbRand_Click();

    connect(ui->lbRand, &QComboBox::currentIndexChanged, this, [this] { lbRand_Click(); });
    for (int s = 0; s < 4; ++s) {
        QLineEdit *box = m_sides[s];
        // textEdited comes only from typing, not from setText, so filling the boxes in
        // lbRand_Click does not count as input. Typing stores the margin at once; leaving the box
        // or pressing Return also tidies the text and wraps the pages anew.
        connect(box, &QLineEdit::textEdited, this, [this, s] { marginTyped(s); });
        connect(box, &QLineEdit::editingFinished, this, [this, s] { marginLeft(s); });
        box->installEventFilter(this);
    }
    const QPushButton *edits[kCardAreas]
        = {ui->cmdEdit_0, ui->cmdEdit_1, ui->cmdEdit_2, ui->cmdEdit_3};
    for (int a = 0; a < kCardAreas; ++a)
        connect(edits[a], &QPushButton::clicked, this, [this, a] { cmdEdit_Click(a); });
    connect(ui->cmdOK_0, &QPushButton::clicked, this, [this] { cmdOK_Click(0); });
    connect(ui->cmdOK_1, &QPushButton::clicked, this, [this] { cmdOK_Click(1); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, [this] {
        // The modulo leads from the last tab back to the first: with two tabs, (1 + 1) % 2 is 0.
        ui->tbsOptions->setCurrentIndex(
            (ui->tbsOptions->currentIndex() + 1) % ui->tbsOptions->count());
    });
}

FrmMenuPrint::~FrmMenuPrint()
{
    // The child widgets are deleted by the base class, after this class's own members are gone. A
    // box losing focus at that point could still send editingFinished into marginLeft, so every
    // connection to this object is cut first.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

dao::Database &FrmMenuPrint::db() const
{
    return categories::DatabaseOrWork(m_db);
}

void FrmMenuPrint::MeTranslate()
{
    TranslateForm(this);
}

void FrmMenuPrint::SetMenu(qint32 menuId)
{
    WaitCursor wait(true);
    qint32 courses = 0;
    try {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(menuId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF() && !rs->Fields(0).IsNull())
            courses = rs->Fields(0).Value().toInt();
    } catch (const std::exception &) {
        courses = 0; // the count only drives the progress display
    }
    // The three extra steps leave room for the work around the courses. With 5 courses the total
    // is 8: step 1 follows the layout and the courses report steps 2 to 6.
    const qint32 total = courses + 3;
    ShowStatus(total, 0, LoadResText(4084));
    const printing::PrinterEntry target = printing::CurrentPrinter();
    ui->lblPrinter->setText(LoadResText(4085) + target.DeviceName);
    printing::PrinterObject(target).setPageOrientation(QPageLayout::Landscape);

    {
        // The selection is parked at -1 while the margins are replaced. With m_area at -1 the
        // margin handlers do nothing, so a late edit cannot overwrite the values just loaded.
        const QSignalBlocker block(ui->lbRand);
        ui->lbRand->setCurrentIndex(-1);
    }
    m_area = -1;
    m_margins = LoadMenuCardMargins();
    ui->lbRand->setCurrentIndex(0);
    // Called directly as well, so that the boxes show the new margins whether or not the index
    // change was signalled.
    lbRand_Click();
    applyTextWidths();
    ShowStatus(total, 1, LoadResText(4084));
    compose(menuId, total);
    ui->tbsOptions->setCurrentIndex(0);
    ShowStatus(-1, -1, QString());
}

// Fills the pages by position: 0 is the front text, 1 the drinks, 2 the courses in GangNr order, 3
// the notes for the back. An exception is reported here and not passed on, so SetMenu still
// finishes its progress display and the pages keep what was added before the failure.
void FrmMenuPrint::compose(qint32 menuId, qint32 statusTotal)
{
    for (QTextEdit *page : m_pages)
        page->clear();
    // Each course or drink text is loaded into this unseen box first, so that it can be tested and
    // formatted before it joins a page.
    QTextEdit scratch;
    try {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr").arg(menuId),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        qint32 step = 2;
        for (; !rs->EOF(); rs->MoveNext()) {
            const auto text = [&rs](const char *field) {
                const dao::Field &f = rs->Fields(QString::fromLatin1(field));
                return f.IsNull() ? QString() : f.Value().toString();
            };
            const QString desc = text("GangDesc");
            LoadTextFromRecordset(nullptr, desc, &scratch, false, desc);
            // NULL and 0 in RezID both mark a row without a recipe.
            const bool recipe = !rs->Fields(QStringLiteral("RezID")).IsNull()
                && rs->Fields(QStringLiteral("RezID")).Value().toInt() != 0;
            // Text of nothing but spaces counts as empty. A row without a recipe shows its title
            // even if GangDesc is filled.
            if (!recipe || scratch.toPlainText().trimmed().isEmpty()) {
                // A separator, or a course without its own text, shows its title.
                const QString title = text("TitelAlternativ");
                LoadTextFromRecordset(nullptr, title, &scratch, false, title);
                QTextCursor c(scratch.document());
                c.select(QTextCursor::Document);
                QTextCharFormat plain;
                plain.setFontWeight(QFont::Normal);
                plain.setFontUnderline(false);
                // Merging changes only weight and underline; other formatting of the title, such
                // as italics or size, stays.
                c.mergeCharFormat(plain);
                // The title gets an empty paragraph before and after it, which sets it apart from
                // its neighbours.
                c.movePosition(QTextCursor::Start);
                c.insertBlock();
                c.movePosition(QTextCursor::End);
                c.insertBlock();
            }
            appendDocument(m_pages[2], scratch.document());
            const QString drink = text("DrinkDesc");
            LoadTextFromRecordset(nullptr, drink, &scratch, false, drink);
            // Courses without a drink add nothing; otherwise each would leave an empty paragraph
            // among the drinks.
            if (!scratch.toPlainText().isEmpty())
                appendDocument(m_pages[1], scratch.document());
            // If counting the courses failed, the total is only 3 while the steps go on, so they
            // are capped: 2, 3, 3, 3.
            ShowStatus(statusTotal, std::min(step, statusTotal), LoadResText(4084));
            ++step;
        }
        auto head = db().OpenRecordset(
            QStringLiteral("SELECT * FROM T_MENU_KOPF WHERE MenuID=%1").arg(menuId),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        if (!head->EOF()) {
            const auto text = [&head](const char *field) {
                const dao::Field &f = head->Fields(QString::fromLatin1(field));
                return f.IsNull() ? QString() : f.Value().toString();
            };
            const QString front = text("MenuDesc");
            const QString back = text("MenuNotizen");
            LoadTextFromRecordset(nullptr, front, m_pages[0], false, front);
            LoadTextFromRecordset(nullptr, back, m_pages[3], false, back);
            // printCards and exportRtf cut the menu title back out of the window title to offer a
            // file name, so the " - " separator has to match theirs.
            setWindowTitle(m_caption + QStringLiteral(" - ") + text("MenuTitle"));
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmMenuPrint.SetMenu"));
    }
    for (QTextEdit *page : m_pages)
        page->moveCursor(QTextCursor::Start);
}

// ---- margins -------------------------------------------------------------------------------

void FrmMenuPrint::lbRand_Click()
{
    // Shows the four margins of the chosen area in centimetres, in the number format of the
    // locale. Without a selection m_area becomes -1, which marginTyped and marginLeft take as
    // "store nothing".
    const int index = ui->lbRand->currentIndex();
    if (index < 0) {
        m_area = -1;
        return;
    }
    m_area = ui->lbRand->itemData(index).toInt();
    const QLocale locale;
    for (int s = 0; s < 4; ++s) {
        const QSignalBlocker block(m_sides[s]);
        m_sides[s]->setText(locale.toString(TwipToCM(m_margins[m_area][s])));
    }
}

void FrmMenuPrint::marginTyped(int side)
{
    if (m_area < 0)
        return;
    m_margins[m_area][side] = CmTextToTwips(m_sides[side]->text());
}

void FrmMenuPrint::marginLeft(int side)
{
    if (m_area < 0)
        return;
    // The entry is stored and then written back from the stored value, so the box shows the margin
    // that will really be used, whatever was typed.
    marginTyped(side);
    const QSignalBlocker block(m_sides[side]);
    m_sides[side]->setText(QLocale().toString(TwipToCM(m_margins[m_area][side])));
    applyTextWidths();
}

void FrmMenuPrint::applyTextWidths()
{
    // The boxes wrap their lines as the printer will.
    QPrinter &printer = printing::PrinterObject(printing::CurrentPrinter());
    // The orientation has to be set before the canvas measures the paper, since the width of each
    // area follows from it.
    printer.setPageOrientation(QPageLayout::Landscape);
    MeasuringCanvas measure(printer);
    const QRectF paper = measure.canvas.PaperRect();
    for (int a = 0; a < kCardAreas; ++a) {
        const double width = CardAreaWidth(paper, m_margins, a);
        m_pages[a]->setLineWrapMode(QTextEdit::FixedPixelWidth);
        // Large margins can leave a width of zero or less; 20 pixels is the least a box gets, so
        // it can still wrap text.
        m_pages[a]->setLineWrapColumnOrWidth(std::max(20, TwipsToPixels(int(width))));
    }
}

// ---- editing and printing ------------------------------------------------------------------

void FrmMenuPrint::cmdEdit_Click(int area)
{
    if (area < 0 || area >= kCardAreas)
        return;
    // The editor works on the page box itself, so what it leaves there is what gets printed or
    // exported. The wrap width goes along in twips at 15 to the pixel: 400 pixels give 6000.
    EditFullText(m_pages[area], LoadResText(4072) + QString::number(area + 1), true,
        m_pages[area]->lineWrapColumnOrWidth() * 15);
}

// The documents still belong to the boxes and are not copied. Their order is that of the areas in
// m_margins, so text and margins match by index.
std::array<const QTextDocument *, kCardAreas> FrmMenuPrint::documents() const
{
    return {m_pages[0]->document(), m_pages[1]->document(), m_pages[2]->document(),
        m_pages[3]->document()};
}

void FrmMenuPrint::cmdOK_Click(int index)
{
    if (index == 1)
        exportRtf();
    else
        printCards();
}

// True when every text fits or the user agrees to print regardless. "No" is the default button, so
// pressing Enter does not print a cut-off card.
bool FrmMenuPrint::overflowAccepted()
{
    QPrinter &printer = printing::PrinterObject(printing::CurrentPrinter());
    printer.setPageOrientation(QPageLayout::Landscape);
    QList<int> over;
    {
        // The measuring canvas is gone before the message box opens.
        MeasuringCanvas measure(printer);
        over = OverflowingCardAreas(measure.canvas, documents(), m_margins);
    }
    if (over.isEmpty())
        return true;
    QStringList names;
    for (const int a : over)
        names << QStringLiteral("\"") + LoadResText(4080 + a) + QStringLiteral("\"");
    const MsgBoxResult answer = MsgBox(
        QStringLiteral("Der Text passt nicht vollständig in seinen Bereich der Menükarte: ")
            + names.join(QStringLiteral(", "))
            + QStringLiteral(".\n\nWas nicht passt, fehlt auf dem Ausdruck. Verkleinern Sie die "
                             "Ränder unter \"Druck-Layout\" oder kürzen Sie den Text.\n\n"
                             "Trotzdem drucken?"),
        vbYesNo | vbExclamation | vbDefaultButton2);
    return answer == vbYes;
}

// Asks for the number of copies, then goes through the checks and questions, each of which can end
// the command before anything is printed or the margins are stored. After that come all copies of
// one side, then all copies of the other.
void FrmMenuPrint::printCards()
{
    const std::optional<QString> answer
        = AskInput(LoadResText(4073), LoadResText(4074), QStringLiteral("1"));
    bool ok = false;
    // The answer counts by its leading digits, as "0" followed by it reads.
    QString digits = QStringLiteral("0");
    for (const QChar c : answer.value_or(QString()).trimmed()) {
        // isDigit also accepts digits of other scripts, so the range is limited to ASCII. "12
        // Stück" gives "012" and so 12; "abc", "-3" and a cancelled question all give "0", which
        // is refused below.
        if (!c.isDigit() || c.unicode() > 127)
            break;
        digits += c;
    }
    // Cutting to 12 characters keeps a very long number within qint64; the range check then turns
    // it away.
    const qint64 n = digits.left(12).toLongLong(&ok);
    if (!ok || n < 1 || n > 999)
        return;
    if (!overflowAccepted())
        return;
    // Paper is put in and turned only for a printer; a PDF file takes both sides at once.
    common::ui::PrintJob job;
    if (!job.IsPdf() && MsgBox(QString::number(n) + LoadResText(4075), vbOKCancel) != vbOK)
        return;
    if (!job.ChooseFile(windowTitle().section(QStringLiteral(" - "), 1),
            QStringLiteral("Menükarte"), QStringLiteral("Menükarte als PDF-Datei speichern")))
        return;
    // The card is printed now: the margins it used are kept.
    StoreMenuCardMargins(m_margins);
    DoEvents();
    const auto areas = documents();
    // Both sides count towards the progress: with 3 copies the first pass reports 1 to 3 and the
    // second 4 to 6.
    const qint32 total = qint32(2 * n);
    QPagedPaintDevice *device = job.Device();
    bool failed = device == nullptr;
    QString error;
    if (device) {
        // A file takes both passes, one after the other; a printer gets two jobs.
        auto canvas = std::make_unique<printing::PrintCanvas>(device);
        // Needed for each canvas, since a printer gets a second one for the other side.
        const auto begin = [&](printing::PrintCanvas &c) {
            job.Attach(c);
            c.SetOrientation(printing::vbPRORLandscape);
        };
        begin(*canvas);
        {
            WaitCursor wait;
            ShowStatus(total, 0, LoadResText(4076));
            for (qint64 i = 1; i <= n && !failed; ++i) {
                ShowStatus(total, qint32(i), LoadResText(4076));
                PrintCardSide(*canvas, areas, m_margins, false);
                // Pages are started only between copies, so no blank page follows the last one. In
                // a PDF the break between the two passes is made separately below.
                if (i < n)
                    canvas->NewPage();
                failed = !canvas->ok();
            }
            // Ending the job here sends the first sides to the printer, so the user has sheets to
            // turn when the question appears.
            if (!job.IsPdf() && !failed)
                failed = !canvas->EndDoc();
            if (failed)
                error = canvas->ErrorText();
        }
        // A PDF goes on without asking. At a printer, Cancel skips the second side but does not
        // set failed, because the first side has already been sent.
        const bool inside = !failed
            && (job.IsPdf()
                || MsgBox(LoadResText(4077) + QString::number(n) + LoadResText(4078), vbOKCancel)
                    == vbOK);
        if (inside) {
            WaitCursor wait;
            ShowStatus(total, qint32(n), LoadResText(4079));
            if (job.IsPdf()) {
                // The PDF goes on in the same document, so only a new page is needed; for a
                // printer the first document has ended and a new canvas starts the second job.
                canvas->NewPage();
            } else {
                canvas = std::make_unique<printing::PrintCanvas>(device);
                begin(*canvas);
            }
            for (qint64 i = 1; i <= n && !failed; ++i) {
                ShowStatus(total, qint32(n + i), LoadResText(4079));
                PrintCardSide(*canvas, areas, m_margins, true);
                if (i < n)
                    canvas->NewPage();
                failed = !canvas->ok();
            }
        }
        if (!failed)
            failed = !canvas->EndDoc();
        // An error text already taken from the first pass is kept.
        if (failed && error.isEmpty())
            error = canvas->ErrorText();
        if (failed)
            canvas->KillDoc();
    }
    // A PDF file takes its place only with every page it was given.
    if (!job.Finish(!failed))
        failed = true;
    ShowStatus(-1, -1, QString());
    if (failed)
        MsgBox(QStringLiteral("Die Menükarte konnte nicht gedruckt werden.\n\n")
                + job.FailureText(error),
            vbCritical);
}

void FrmMenuPrint::exportRtf()
{
    const QString path = askFile(QStringLiteral("Menükarte als RTF-Datei speichern"),
        offeredFile(windowTitle().section(QStringLiteral(" - "), 1), QStringLiteral(".rtf")),
        QStringLiteral("RTF-Dateien (*.rtf)"), QStringLiteral(".rtf"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // toLatin1 replaces characters outside Latin-1 with question marks, so MenuCardRtf must
    // deliver those as RTF escapes. Margins play no part in the export.
    const QByteArray bytes = MenuCardRtf(documents()).toLatin1();
    // QFile buffers its output, so a full disk may show only at flush; opening, the byte count and
    // flush must all succeed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        MsgBox(QStringLiteral("Die Datei \"") + QDir::toNativeSeparators(path)
                + QStringLiteral("\" konnte nicht geschrieben werden.\n\n") + file.errorString(),
            vbCritical);
    }
}

// ---- closing -------------------------------------------------------------------------------

bool FrmMenuPrint::eventFilter(QObject *watched, QEvent *event)
{
    // A margin box entered shows its whole text selected, ready to be typed over.
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the next turn of the event loop, because the mouse click that
        // brought the focus would otherwise clear it again. With the box as context, the call is
        // dropped if the box is deleted first.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void FrmMenuPrint::closeEvent(QCloseEvent *event)
{
    // The Cancel button calls close(), so it comes through here and the position is saved.
    SaveFormPosition(this, m_placeKey);
    QDialog::closeEvent(event);
}

void ShowMenuCardPrint(QWidget *parent, qint32 menuId, dao::Database *database)
{
    // The dialog lives only for this call: it is filled before it is shown, and exec returns once
    // it is closed.
    FrmMenuPrint window(parent, database);
    window.SetMenu(menuId);
    window.exec();
}

} // namespace menus::ui
