// The menu card as a user makes it: course texts, drinks and lexicon wines in the menu editor,
// the front and back texts, and the card window with its margins, its overflow warning and the
// two-pass print to a PDF file, read back with pdftotext.
#include "menus/MenuTestDb.h"

#include "common/ErrorHandler.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "menus/ClMenu.h"
#include "menus/MenuCard.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuPrint.h"
#include "platform/printing/ui/Printers.h"
#include "platform/richtext/Rtf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>

#include "ui_FrmMenuDetail.h"
#include "ui_FrmMenuPrint.h"

using namespace testing_support;
using interaction::vbCancel;
using interaction::vbNo;
using interaction::vbOK;
using interaction::vbYes;
using menus::ui::FrmMenuDetail;
using menus::ui::FrmMenuPrint;

namespace {

// A printer of the system while the object lives, the current one; what it prints lands in
// file (a PDF), so a test can read the pages a printer got.
class PaperPrinter {
public:
    // Replaces the printer source first and then resets the current printer, so that the next
    // lookup finds this entry. The file name is set last, on the printer object that belongs to
    // the entry.
    explicit PaperPrinter(const QString &file)
    {
        printing::printerSource().systemPrinters
            = [] { return QList<printing::PrinterEntry> {kEntry}; };
        printing::printerSource().defaultName = [] { return kEntry.DeviceName; };
        printing::ResetCurrentPrinter();
        printing::PrinterObject(kEntry).setOutputFileName(file);
    }
    // Goes back to the state SetUp leaves, with no printer at all, so the windows fall back to the
    // PDF file. The printer object is reached through its entry and loses its file name first.
    ~PaperPrinter()
    {
        printing::PrinterObject(kEntry).setOutputFileName(QString());
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
    }
    // A copy would run the destructor a second time and take the printer away while the other
    // object still needs it.
    PaperPrinter(const PaperPrinter &) = delete;
    PaperPrinter &operator=(const PaperPrinter &) = delete;

private:
    // Static, so the two lambdas can use it without a capture and stay valid after the constructor
    // returns.
    inline static const printing::PrinterEntry kEntry {QStringLiteral("Kartendrucker"),
        QStringLiteral("USB1:"), QStringLiteral("Kartendrucker"), false};
};

// Works with real windows on the test database. Printers, lexicon and dialogs are replaced through
// process-wide hooks, which TearDown has to put back for the tests that follow.
class MenuCardWindow : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // The base may have skipped the test; its return does not end this function.
        if (IsSkipped())
            return;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        setErrorLogFolder(dir.path());
        // Starts without any hook, so a test sees the wine buttons disabled unless it installs its
        // own chooser.
        menus::ui::menuEditorHooks() = menus::ui::MenuEditorHooks {};
        // Remembered for TearDown, since the language number is global.
        m_language = programGlobals().LanguageNo;
        // A language other than 0, so the two label rows of the lexicon wine can be told apart.
        programGlobals().LanguageNo = 1;
        // No printer on the machine: the card goes to a PDF file.
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        // Drops a current printer left from earlier, so the emptied source above takes effect.
        printing::ResetCurrentPrinter();
        addRecipe(7, QStringLiteral("Kürbissuppe"));
        addRecipe(9, QStringLiteral("Rehrücken"));
        addRecipe(11, QStringLiteral("Mousse au Chocolat"));
        exec(QStringLiteral("INSERT INTO T_MENU_TREE (ID,Parent,Beschreibung) VALUES "
                            "(1,0,'Feste')"));
    }
    void TearDown() override
    {
        // The hooks may hold lambdas that refer to locals of the finished test, so they must go
        // before anything can call them.
        menus::ui::menuEditorHooks() = menus::ui::MenuEditorHooks {};
        programGlobals().LanguageNo = m_language;
        // The source is restored before the reset, so the next lookup of the current printer uses
        // it.
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        setErrorLogFolder(QString());
        QLocale::setDefault(QLocale::c());
        MenuDb::TearDown();
    }
    // The wine area of a small lexicon: Riesling (123) in level "AB" (Mosel) with a label in
    // language 0 and one in the current language, a producer; Spätburgunder (124) without
    // any wine row.
    void fixtureLexicon()
    {
        exec(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                            "('AB',6,'Mosel')"));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(123,6,'Riesling',0,'AB')"));
        // This wine has no T_WEIN row; the test only offers it and then declines it.
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(124,6,'Spätburgunder',0,'C')"));
        // The name contains a comma, which must come through unchanged in the wine description.
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                            "(517,'Müller, Hans',2,0,0)"));
        // The row for language 0 has a different label and year and no producer, so it shows at
        // once if the wrong row is read.
        exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Label,Jahr,ProduzentID) VALUES "
                            "(123,0,'Riesling Kabinett',2012,0)"));
        exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Label,Jahr,ProduzentID) VALUES "
                            "(123,%1,'Riesling Spätlese',2015,517)")
                 .arg(programGlobals().LanguageNo));
    }
    // A course number of 0 stands for a separator line: {7, 0, 9} gives a recipe, "Zwischengang"
    // and another recipe. The menu is filed in folder 1, which SetUp created.
    qint32 storedMenu(const QList<qint32> &courses)
    {
        ClMenu m;
        m.SetDB(*db);
        m.setTitle(QStringLiteral("Herbstmenü"));
        m.setTree(1);
        m.setMenuDate(QDateTime(QDate(2026, 10, 3), QTime(0, 0)));
        for (const qint32 r : courses)
            m.CourseAdd(r, r == 0, QStringLiteral("Zwischengang"));
        EXPECT_TRUE(m.Save()) << m.LastErrorText().toStdString();
        return m.id();
    }
    std::unique_ptr<FrmMenuDetail> openEditor(qint32 menuId)
    {
        auto w = std::make_unique<FrmMenuDetail>(nullptr, db.get());
        // The unique_ptr owns the window; with this attribute left on, closing it would delete it
        // a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetMenu(menuId);
        w->resize(700, 600);
        // The visibility checks in the tests only make sense for a window that is shown.
        w->show();
        return w;
    }
    // Inserting over a full selection replaces the text and raises the box's change signal, as
    // typing does.
    static void typeInto(QTextEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        box->insertPlainText(text);
    }
    // Builds the 20-character lexicon key: "T6", the level "AB" filled to 8 characters, and the
    // wine number left-aligned in 10. Wine 123 gives "T6AB      123       ".
    static QString entryKey(qint32 wine) { return QStringLiteral("T6AB      %1").arg(wine, -10); }
    QString path(const QString &name) const { return dir.filePath(name); }

    SettingsSandbox settings;
    qint32 m_language = 0;
};

TEST_P(MenuCardWindow, DrinksAndLexiconWinesGoIntoTheCourse)
{
    fixtureLexicon();
    const qint32 id = storedMenu({7, 0, 9});
    // The chooser hook captures this by reference, so the test changes the next choice by
    // assigning to it before a click.
    QString chosen;
    QStringList shown;
    bool lexiconShows = true;
    // Installed before the editor opens; the window takes it as the sign that a lexicon can be
    // used.
    menus::ui::menuEditorHooks().chooseWine = [&chosen](QWidget *) { return chosen; };
    menus::ui::menuEditorHooks().showLexiconEntry = [&](const QString &key) {
        shown << key;
        return lexiconShows;
    };
    ScriptedAnswerer user;
    auto w = openEditor(id);
    w->ui->tbsOptions->setCurrentIndex(1);
    // Selecting a row loads that course's texts; row 0 is course 1, as courses count from 1.
    w->ui->lbrez->setCurrentCell(0, 2);
    EXPECT_TRUE(w->ui->TabTexte->isEnabled());
    EXPECT_EQ(w->ui->tbDesc_0->toPlainText(), QStringLiteral("Kürbissuppe"));
    // Filling the boxes from the database must not count as an edit.
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    w->ui->TabTexte->setCurrentIndex(1);

    // A free drink text: the wine row is hidden, the text goes into the course.
    EXPECT_FALSE(w->ui->chkWeinStruktur->isChecked());
    EXPECT_FALSE(w->ui->tbWeinName->isVisible());
    typeInto(w->ui->tbDesc_1, QStringLiteral("Sekt"));
    // The text reaches the menu object at once, before anything is saved.
    EXPECT_EQ(w->Menu().CourseDrink(1), QStringLiteral("Sekt"));
    EXPECT_TRUE(w->ui->cmdSpeichern->isEnabled());

    // A wine from the lexicon replaces the free text without a question.
    w->ui->chkWeinStruktur->setChecked(true);
    EXPECT_TRUE(w->ui->tbWeinName->isVisible());
    EXPECT_TRUE(w->ui->tbWeinName->isReadOnly());
    EXPECT_TRUE(w->ui->tbJahrgang->isReadOnly());
    // There is no wine yet whose lexicon entry could be opened.
    EXPECT_FALSE(w->ui->cmdWeinLex->isEnabled());
    // The chooser's answer is the key followed by the caption of the entry.
    chosen = entryKey(123) + QStringLiteral("Riesling");
    w->ui->cmdWeinselect->click();
    // Only a wine that is already chosen calls for a question; the free text "Sekt" does not.
    EXPECT_TRUE(user.asked().isEmpty());
    EXPECT_EQ(w->ShownWineID(), 123);
    // Label and year come from the row of the current language (2015) and not from the language 0
    // row (2012).
    EXPECT_EQ(w->ui->tbWeinName->text(), QStringLiteral("Riesling Spätlese"));
    EXPECT_EQ(w->ui->tbJahrgang->text(), QStringLiteral("2015"));
    // Label and year, then the producer, then the caption of the wine's level in the lexicon tree.
    const QString description = QStringLiteral("Riesling Spätlese, 2015\nMüller, Hans\nMosel");
    EXPECT_EQ(w->ui->tbDesc_1->toPlainText(), description);
    EXPECT_EQ(w->Menu().CourseWineID(1), 123);
    EXPECT_TRUE(w->ui->tbWeinName->isReadOnly());
    EXPECT_TRUE(w->ui->cmdWeinLex->isEnabled());

    // A second wine asks first; No keeps the first wine and its text.
    chosen = entryKey(124) + QStringLiteral("Spätburgunder");
    // The answer is queued before the click, because the question is asked and answered inside it.
    user.answer(vbNo);
    w->ui->cmdWeinselect->click();
    EXPECT_EQ(user.last().text,
        QStringLiteral(
            "Die bisherige Weinauswahl wird mit der neuen Auswahl ersetzt. Fortfahren?"));
    EXPECT_EQ(w->Menu().CourseWineID(1), 123);
    EXPECT_EQ(w->ui->tbDesc_1->toPlainText(), description);

    // The lexicon window opens on the wine's key; when it cannot, the user is told.
    w->ui->cmdWeinLex->click();
    // Stops here on a mismatch, as the next line reads the first element.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("T6AB      123       "));
    // From now on the hook reports that the entry could not be shown.
    lexiconShows = false;
    user.answer(vbOK);
    w->ui->cmdWeinLex->click();
    EXPECT_EQ(user.last().text,
        QStringLiteral("Es gab ein Problem, den Lexikonschlüssel \"T6AB      123       \" "
                       "anzuzeigen. Dieser Fehler sollte eigentlich nicht auftreten !"));

    // The separator has no texts; coming back shows the wine again.
    w->ui->lbrez->setCurrentCell(1, 2);
    EXPECT_FALSE(w->ui->TabTexte->isEnabled());
    EXPECT_TRUE(w->ui->tbDesc_1->toPlainText().isEmpty());
    // The wine of the previous course must not stay behind on a separator.
    EXPECT_EQ(w->ShownWineID(), 0);
    w->ui->lbrez->setCurrentCell(0, 2);
    // The box follows the course: a stored wine number ticks it again.
    EXPECT_TRUE(w->ui->chkWeinStruktur->isChecked());
    EXPECT_EQ(w->ui->tbDesc_1->toPlainText(), description);

    // Unchecking keeps the wine until the drink text is edited.
    w->ui->chkWeinStruktur->setChecked(false);
    EXPECT_EQ(w->Menu().CourseWineID(1), 123);
    w->ui->tbDesc_1->setFocus();
    // Appends rather than replaces, so the edited text still contains the whole wine description.
    w->ui->tbDesc_1->moveCursor(QTextCursor::End);
    w->ui->tbDesc_1->insertPlainText(QStringLiteral("!"));
    // Once edited, the description is free text and the wine number is cleared.
    EXPECT_EQ(w->Menu().CourseWineID(1), 0);

    // The third course gets the wine; its course text is typed.
    w->ui->lbrez->setCurrentCell(2, 2);
    w->ui->TabTexte->setCurrentIndex(1);
    w->ui->chkWeinStruktur->setChecked(true);
    chosen = entryKey(123) + QStringLiteral("Riesling");
    w->ui->cmdWeinselect->click();
    // Back to the course text, so both kinds of text of the third course go into the same save.
    w->ui->TabTexte->setCurrentIndex(0);
    typeInto(w->ui->tbDesc_0, QStringLiteral("Rehrücken mit Preiselbeeren"));
    w->ui->cmdSpeichern->click();
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    // Closes the first editor, so the second one can only show what the database holds.
    w.reset();

    // What was stored is shown again.
    EXPECT_EQ(listOf(QStringLiteral("SELECT WeinID FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY "
                                    "GangNr")
                         .arg(id)),
        QStringLiteral("0,0,123"));
    auto again = openEditor(id);
    again->ui->tbsOptions->setCurrentIndex(1);
    again->ui->lbrez->setCurrentCell(0, 2);
    // The first course kept the edited description, but as free text with wine number 0, hence the
    // unticked box.
    EXPECT_EQ(again->ui->tbDesc_1->toPlainText(), description + QStringLiteral("!"));
    EXPECT_FALSE(again->ui->chkWeinStruktur->isChecked());
    again->ui->lbrez->setCurrentCell(2, 2);
    EXPECT_TRUE(again->ui->chkWeinStruktur->isChecked());
    EXPECT_EQ(again->ShownWineID(), 123);
    EXPECT_EQ(again->ui->tbDesc_1->toPlainText(), description);
    EXPECT_EQ(again->ui->tbDesc_0->toPlainText(), QStringLiteral("Rehrücken mit Preiselbeeren"));
    // Showing stored texts and wines again must not enable saving.
    EXPECT_FALSE(again->ui->cmdSpeichern->isEnabled());
}

TEST_P(MenuCardWindow, WineButtonsWaitForTheLexicon)
{
    // No chooser is installed here, as SetUp clears the hooks.
    auto w = openEditor(storedMenu({7}));
    EXPECT_FALSE(w->ui->cmdWeinselect->isEnabled());
    // Only the wine choice depends on the lexicon; the front text stays editable.
    EXPECT_TRUE(w->ui->cmdEditFrontpage->isEnabled());
    EXPECT_FALSE(w->ui->tbMenuDesc->isReadOnly());
}

TEST_P(MenuCardWindow, MarginsAreKeptOnlyWhenTheCardIsPrinted)
{
    const qint32 id = storedMenu({7});
    ScriptedAnswerer user;
    FrmMenuPrint w(nullptr, db.get());
    w.SetMenu(id);
    w.show();
    // Reads the four boxes, which show the margins of the area selected in lbRand.
    const auto sides = [&w] {
        return QStringList {w.ui->tbRand_1->text(), w.ui->tbRand_2->text(), w.ui->tbRand_3->text(),
            w.ui->tbRand_4->text()};
    };
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Menü Ausdruckselemente - Herbstmenü"));
    EXPECT_EQ(sides(), (QStringList {"2", "2", "3", "2"}));
    w.ui->lbRand->setCurrentIndex(1);
    // Area 1 has its own larger third margin, which shows that the boxes follow the selection.
    EXPECT_EQ(sides(), (QStringList {"2", "2", "12", "2"}));
    w.ui->lbRand->setCurrentIndex(3);
    w.ui->tbRand_4->setText(QStringLiteral("1,5 cm"));
    // setText does not raise textEdited, so both signals of a user's input are sent by hand.
    emit w.ui->tbRand_4->textEdited(w.ui->tbRand_4->text());
    emit w.ui->tbRand_4->editingFinished();
    // The unit is dropped and the German comma kept.
    EXPECT_EQ(w.ui->tbRand_4->text(), QStringLiteral("1,5"));
    // Margins are held in twips at 567 per centimetre: 1.5 times 567 is 850.5, rounded to 851.
    EXPECT_EQ(w.Margins()[3][menus::marginBottom], 851);

    // 0, 1000, an empty answer and a cancelled box print nothing and say nothing.
    for (const char *answer : {"0", "1000", ""}) {
        user.answerText(QString::fromLatin1(answer));
        w.ui->cmdOK_0->click();
    }
    user.cancel();
    w.ui->cmdOK_0->click();
    // One question for each of the four attempts, so no warning and no second prompt followed.
    EXPECT_EQ(user.asked().size(), 4);
    // Cancel at the file dialog of the PDF file printer and at the paper prompt of a printer:
    // still nothing is kept.
    user.answerText(QStringLiteral("1")).cancel();
    w.ui->cmdOK_0->click();
    const QString pdf = path("karte.pdf");
    {
        const PaperPrinter printer(pdf);
        // Three cards, then cancel when asked to put in the paper, which happens before the first
        // page.
        user.answerText(QStringLiteral("3")).answer(vbCancel);
        w.ui->cmdOK_0->click();
        EXPECT_EQ(user.last().text,
            QStringLiteral("3 Seiten in den Drucker legen für den Ausdruck des DECKBLATTES der "
                           "Menükarte"));
    }
    // Still 1134 twips, the stored 2 cm, although the window itself already holds 851.
    EXPECT_EQ(menus::LoadMenuCardMargins()[3][menus::marginBottom], 1134);

    // Printed on the printer, the inside pass cancelled at the turn prompt: the margins are
    // kept.
    {
        const PaperPrinter printer(pdf);
        // One card: OK at the paper prompt prints the outside, cancel at the turn prompt skips the
        // inside.
        user.answerText(QStringLiteral("1")).answer(vbOK).answer(vbCancel);
        w.ui->cmdOK_0->click();
        EXPECT_EQ(user.last().text,
            QStringLiteral("Die ausgedruckten Seiten wenden für den Ausdruck der 1 INNENSEITEN "
                           "der Menükarte"));
    }
    EXPECT_EQ(user.pending(), 0);
    EXPECT_TRUE(QFile::exists(pdf));
    // pdftotext ends each page with a form feed, so the count is the number of pages.
    EXPECT_EQ(PdfText(pdf).count(u'\f'), 1); // the outside page only
    // One printed side is enough for the new margins to be stored.
    EXPECT_EQ(menus::LoadMenuCardMargins()[3][menus::marginBottom], 851);
    // A second window shows that the value comes from the settings and not from the first window.
    FrmMenuPrint reopened(nullptr, db.get());
    reopened.SetMenu(id);
    reopened.ui->lbRand->setCurrentIndex(3);
    EXPECT_EQ(reopened.ui->tbRand_4->text(), QStringLiteral("1,5"));
}

TEST_P(MenuCardWindow, TextThatDoesNotFitIsNamedBeforePrinting)
{
    const qint32 id = storedMenu({7});
    ClMenu m;
    m.SetDB(*db);
    ASSERT_TRUE(m.Loadr(id));
    // Sixty lines are far more than the quarter page holds. The notices supply the text of the
    // back area.
    m.setNotices(QStringList(60, QStringLiteral("Eine lange Zeile der Rückseite")).join(u'\n'));
    ASSERT_TRUE(m.Save());
    ScriptedAnswerer user;
    FrmMenuPrint w(nullptr, db.get());
    w.SetMenu(id);
    // One card, then No at the warning, which ends the attempt without a file dialog.
    user.answerText(QStringLiteral("1")).answer(vbNo);
    w.ui->cmdOK_0->click();
    // Only the start is compared, which ends with the name of the area that overflows.
    EXPECT_TRUE(user.last().text.startsWith(
        QStringLiteral("Der Text passt nicht vollständig in seinen Bereich der Menükarte: "
                       "\"Rückseite\".")))
        << user.last().text.toStdString();
    // Every scripted answer was used, so the warning was really asked.
    EXPECT_EQ(user.pending(), 0);
    // Smaller margins make it fit: no warning any more.
    w.ui->lbRand->setCurrentIndex(3);
    for (QLineEdit *box : {w.ui->tbRand_3, w.ui->tbRand_4}) {
        box->setText(QStringLiteral("0,5"));
        // setText alone does not raise these signals, so the window would not notice the new
        // margins.
        emit box->textEdited(box->text());
        emit box->editingFinished();
    }
    // The text is cut to one word as well, so the area surely holds it.
    w.Page(3)->setPlainText(QStringLiteral("Kurz"));
    user.answerText(QStringLiteral("1")).cancel();
    w.ui->cmdOK_0->click();
    // After the number of cards the next question is already the file name, so no warning came in
    // between.
    EXPECT_EQ(user.last().kind, interaction::QuestionKind::SaveFile);
}

TEST_P(MenuCardWindow, TwoCardsPrintEveryAreaInItsQuarter)
{
    // Recipe 11 gets no text of its own below, so the card must show its recipe title.
    const qint32 id = storedMenu({7, 0, 9, 11});
    auto w = openEditor(id);
    ScriptedAnswerer user;
    // Front text on the first tab, back text on "Zusatzinfo".
    typeInto(w->ui->tbMenuDesc, QStringLiteral("Herbstmenü zum Erntedank"));
    w->ui->tbsOptions->setCurrentIndex(2);
    typeInto(w->ui->tbRueckseite, QStringLiteral("Küche: Familie Berger"));
    w->ui->tbsOptions->setCurrentIndex(1);
    w->ui->lbrez->setCurrentCell(0, 2);
    typeInto(w->ui->tbDesc_0, QStringLiteral("Kürbissuppe mit Kernöl"));
    w->ui->TabTexte->setCurrentIndex(1);
    typeInto(w->ui->tbDesc_1, QStringLiteral("Grüner Veltliner"));
    w->ui->lbrez->setCurrentCell(2, 2);
    w->ui->TabTexte->setCurrentIndex(0);
    typeInto(w->ui->tbDesc_0, QStringLiteral("Rehrücken an Wacholderrahm"));
    w->ui->cmdSpeichern->click();
    // The card window loads the menu from the database by its id, so everything typed has to be
    // saved first.
    ASSERT_FALSE(w->ui->cmdSpeichern->isEnabled());

    // The print button opens the card window through its hook.
    const QString pdf = path("zwei-karten.pdf");
    bool opened = false;
    // A failed ASSERT in this lambda only leaves the lambda, so the flag opened is checked again
    // outside.
    menus::ui::menuEditorHooks().printMenu = [&](QWidget *parent, qint32 menuId) {
        opened = true;
        FrmMenuPrint card(parent, db.get());
        card.SetMenu(menuId);
        // Courses are separated by a blank line, and the separator's text appears in its place
        // among them.
        EXPECT_EQ(card.Page(2)->toPlainText(),
            QStringLiteral("Kürbissuppe mit Kernöl\n\nZwischengang\n\nRehrücken an "
                           "Wacholderrahm\n\nMousse au Chocolat\n"));
        // Only the first course has a drink, and the others leave no empty lines.
        EXPECT_EQ(card.Page(1)->toPlainText(), QStringLiteral("Grüner Veltliner"));
        // A PDF file needs no paper put in or turned: the number of cards and the file.
        user.answerText(QStringLiteral("2")).answerText(pdf);
        card.ui->cmdOK_0->click();
        // Exactly two questions: a PDF file brings up neither the paper prompt nor the turn
        // prompt.
        ASSERT_EQ(user.asked().size(), 2);
        EXPECT_EQ(user.asked()[0].kind, interaction::QuestionKind::InputBox);
        EXPECT_EQ(user.asked()[1].kind, interaction::QuestionKind::SaveFile);
        // "RTF Export" writes the four areas into one RTF file, front to back, asking nothing
        // but the file's name.
        const QString rtf = path("karte.rtf");
        user.answerText(rtf);
        card.ui->cmdOK_1->click();
        EXPECT_EQ(user.pending(), 0);
        QFile file(rtf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is read back as a document, so the texts are compared and not the RTF code.
        QTextDocument exported;
        ASSERT_TRUE(richtext::ReadRtf(file.readAll(), &exported));
        // The order is front, drinks, courses, back; the blank line before the last text comes
        // from the end of the courses area.
        EXPECT_EQ(exported.toPlainText(),
            QStringLiteral("Herbstmenü zum Erntedank\nGrüner Veltliner\nKürbissuppe mit Kernöl\n\n"
                           "Zwischengang\n\nRehrücken an Wacholderrahm\n\nMousse au Chocolat\n\n"
                           "Küche: Familie Berger"));
    };
    w->cmdPrint_Click();
    // Without this check the test would pass even if the hook had never been called.
    ASSERT_TRUE(opened);
    const QString text = PdfText(pdf, true);
    // Two cards with one outside and one inside page each make four pages.
    EXPECT_EQ(text.count(u'\f'), 4);
    // Compares the extracted text of all four pages with a stored expected file.
    EXPECT_TRUE(matchesGolden(text.toUtf8(), QStringLiteral("menus/menu-card-two-cards.txt")));
}

// The drink panel with a wine and the card window's pages, saved as pictures when
// TELLARON_SCREENSHOT_DIR names a folder.
TEST_P(MenuCardWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    // Without a target folder this case has nothing to do, so normal runs skip it.
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    // The scale goes into the file name, so runs at different scales do not overwrite each other.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    fixtureLexicon();
    const qint32 id = storedMenu({7, 0, 9, 11});
    // Writes the texts straight into the tables, as the pictures need only the stored state and no
    // typing.
    exec(QStringLiteral("UPDATE T_MENU_GANG SET GangDesc='Kürbissuppe mit Kernöl', "
                        "DrinkDesc='Grüner Veltliner' WHERE MenuID=%1 AND GangNr=1")
             .arg(id));
    exec(QStringLiteral("UPDATE T_MENU_KOPF SET MenuDesc='Herbstmenü zum Erntedank', "
                        "MenuNotizen='Küche: Familie Berger' WHERE MenuID=%1")
             .arg(id));
    // A fixed answer in the chooser's form: the 20-character key for wine 123 followed by the
    // caption.
    menus::ui::menuEditorHooks().chooseWine
        = [](QWidget *) { return QStringLiteral("T6AB      123       Riesling"); };
    menus::ui::menuEditorHooks().showLexiconEntry = [](const QString &) { return true; };
    const auto save = [&](QWidget *w, const char *name) {
        // Lets pending layout and paint events run, so the picture shows the window in its final
        // state.
        QCoreApplication::processEvents();
        w->grab().save(
            QDir(folder).filePath(QStringLiteral("75-%1-x%2.png").arg(QLatin1String(name), scale)));
    };
    {
        auto w = openEditor(id);
        w->ui->tbsOptions->setCurrentIndex(1);
        w->ui->lbrez->setCurrentCell(0, 2);
        save(w.get(), "course-text");
        w->ui->TabTexte->setCurrentIndex(1);
        save(w.get(), "drink-free");
        w->ui->lbrez->setCurrentCell(2, 2);
        w->ui->TabTexte->setCurrentIndex(1);
        // Shows the wine row before the choice; the click then fills it from the hook above.
        w->ui->chkWeinStruktur->setChecked(true);
        w->ui->cmdWeinselect->click();
        save(w.get(), "drink-wine");
    }
    FrmMenuPrint card(nullptr, db.get());
    card.SetMenu(id);
    card.resize(640, 480);
    card.show();
    // One name for each tab in tab order, so this list and the loop limit of 5 have to change
    // together.
    const char *const pages[]
        = {"card-front", "card-drinks", "card-courses", "card-back", "card-layout"};
    for (int tab = 0; tab < 5; ++tab) {
        card.ui->tbsOptions->setCurrentIndex(tab);
        save(&card, pages[tab]);
    }
}

// Runs the window tests with the "File" backend alone; without an instantiation the TEST_P cases
// would not run.
INSTANTIATE_TEST_SUITE_P(File, MenuCardWindow, ::testing::Values("File"), backendName);

} // namespace
