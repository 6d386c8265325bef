/*
 * Drives the fingerprint window as a user would, by finding its controls by object name, typing,
 * and clicking, then checks the controls, the message shown and the database rows. Answers to
 * message boxes are queued in the scripted answerer before the click that opens them, because the
 * box is answered while click() is still running. Areas are chosen with the chkLexType boxes,
 * whose number is the area, and the OptRange buttons choose which records are meant.
 */
#include "database/ui/FrmSetFingerprint.h"
#include "common/ScriptedAnswerer.h"
#include "database/ClFingerprint.h"
#include "fingerprint/FingerprintTestDb.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using interaction::vbNo;
using interaction::vbOK;
using interaction::vbYes;

namespace {

class FingerprintWindow : public FingerprintDb {
protected:
    // findChild matches both the object name and the widget type, so renaming a control or
    // changing its class in the form makes the lookup fail here, with the name in the message.
    template<typename T> T *control(FrmSetFingerprint &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Index 0 holds Fingerprint1, 1 holds Fingerprint2, 2 the user name and 3 the date with time;
    // the first two are calculated from the others.
    QLineEdit *box(FrmSetFingerprint &w, int index)
    {
        return control<QLineEdit>(w, QStringLiteral("tbFingerprint_%1").arg(index).toLatin1());
    }
    testing_support::ScriptedAnswerer user;
};

TEST_F(FingerprintWindow, OpensWithAFreshFingerprintOfTheCurrentUser)
{
    FrmSetFingerprint w(*db);
    EXPECT_EQ(control<QLineEdit>(w, "tbFPUserRange")->text(), "tester");
    EXPECT_EQ(box(w, 2)->text(), "TESTER");
    const qint32 fp2 = box(w, 1)->text().toInt();
    EXPECT_EQ(ClFingerprint::CreatorOf(fp2), ClFingerprint::CreatorIdOfName("TESTER", false));
    // The fixture sets the serial counter to 100, so opening the window takes 101.
    EXPECT_EQ(ClFingerprint::SerialOf(fp2), 101);
    const QString info = control<QLabel>(w, "lblFPInfo")->text();
    EXPECT_TRUE(info.endsWith("Der Ersteller ist der aktuelle Anwender.")) << info.toStdString();
    EXPECT_EQ(control<QLineEdit>(w, "tbfpDateRange")->text(),
        QDate::currentDate().toString("dd.MM.yyyy"));
    EXPECT_TRUE(control<QRadioButton>(w, "OptRange_1")->isChecked());
    EXPECT_FALSE(control<QPushButton>(w, "cmdDupeKill")->isEnabled());
}

TEST_F(FingerprintWindow, CalculatorFollowsUserAndDate)
{
    FrmSetFingerprint w(*db);
    // The serial is read before the name changes: a new name may replace only the creator part.
    const qint32 serial = ClFingerprint::SerialOf(box(w, 1)->text().toInt());
    box(w, 2)->setText("abc");
    EXPECT_EQ(box(w, 1)->text().toInt(), ClFingerprint::PackFingerprint2(398, serial));

    box(w, 3)->setText("12.03.2005 14:33");
    EXPECT_EQ(box(w, 0)->text(), "26436513");
    box(w, 3)->setText("kein Datum");
    // Text that is no date leaves the last valid result standing, in the box and in the info line
    // below.
    EXPECT_EQ(box(w, 0)->text(), "26436513");
    EXPECT_TRUE(control<QLabel>(w, "lblFPInfo")
                    ->text()
                    .startsWith("Fingerprint: 12.03.2005 14:33:00 (Serial "));
}

TEST_F(FingerprintWindow, RangeOptionsAndOldFormatBox)
{
    FrmSetFingerprint w(*db);
    auto *dupeKill = control<QPushButton>(w, "cmdDupeKill");
    control<QRadioButton>(w, "OptRange_3")->click();
    EXPECT_TRUE(dupeKill->isEnabled());
    control<QRadioButton>(w, "OptRange_0")->click();
    EXPECT_FALSE(dupeKill->isEnabled());

    auto *serialUpdate = control<QCheckBox>(w, "chkSerialUpdate");
    serialUpdate->click();
    // Ticking the old format box selects the date range and fills in its own date.
    EXPECT_TRUE(control<QRadioButton>(w, "OptRange_2")->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, "tbfpDateRange")->text(), "01.05.2001");
    // A date typed by hand tells whether clearing the box would overwrite it; neither the date nor
    // the range goes back.
    control<QLineEdit>(w, "tbfpDateRange")->setText("02.02.2002");
    serialUpdate->click();
    EXPECT_TRUE(control<QRadioButton>(w, "OptRange_2")->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, "tbfpDateRange")->text(), "02.02.2002");
}

TEST_F(FingerprintWindow, StartStampsTheCheckedAreasAndReports)
{
    addRecipe(1, 0, 0);
    addRecipe(2, 0, 0);
    addRecipe(3, 26436513, 417333253);
    db->TableDefs().Delete(QStringLiteral("T_GERAET"));
    FrmSetFingerprint w(*db);
    w.show();
    auto *recipes = control<QCheckBox>(w, "chkLexType_4");
    recipes->setChecked(true);
    auto *utensils = control<QCheckBox>(w, "chkLexType_2"); // its table is gone
    EXPECT_EQ(utensils->text(), "Utensilien");
    utensils->setChecked(true);
    user.answer(vbOK);
    control<QPushButton>(w, "cmdOK")->click();

    // Recipe 3 already has a fingerprint, so only two are counted. The area that failed is named
    // by the text of its check box.
    EXPECT_EQ(user.last().text,
        "2 Fingerprints wurden generiert/verändert.\n\n"
        "Nicht bearbeitet (Fehler beim Zugriff): Utensilien");
    EXPECT_EQ(user.last().icon(), interaction::vbInformation);
    // Success hides the window and clears the area boxes; the object still exists, so its controls
    // can be read.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(recipes->isChecked());
    EXPECT_FALSE(utensils->isChecked());
    EXPECT_NE(fp2Of(1), 0);
    EXPECT_NE(fp2Of(1), fp2Of(2));
    EXPECT_EQ(fp2Of(3), 417333253);
}

TEST_F(FingerprintWindow, AnInvalidDateStopsBeforeAnyChange)
{
    addRecipe(1, 0, 0);
    FrmSetFingerprint w(*db);
    w.show();
    control<QCheckBox>(w, "chkLexType_4")->setChecked(true);
    control<QRadioButton>(w, "OptRange_2")->click();
    // February has no 31st day, so the text looks like a date but cannot be read as one.
    control<QLineEdit>(w, "tbfpDateRange")->setText("31.02.2005");
    user.answer(vbOK);
    control<QPushButton>(w, "cmdOK")->click();
    EXPECT_EQ(user.last().text, "Ungültiges Datum...");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(control<QCheckBox>(w, "chkLexType_4")->isChecked());
    EXPECT_EQ(fp2Of(1), 0);

    // cmdDupeKill is enabled only with a suitable range, and click() does nothing on a disabled
    // button, so the range must be chosen first.
    control<QRadioButton>(w, "OptRange_3")->click();
    // A single answer is enough: the date is checked before the question whether to continue is
    // asked.
    user.answer(vbOK);
    control<QPushButton>(w, "cmdDupeKill")->click();
    EXPECT_EQ(user.last().text, "Ungültiges Datum...");
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FingerprintWindow, DupeKillAsksAndCleansTheCheckedAreas)
{
    const qint32 older = ClFingerprint::PackFingerprint1(QDate(2004, 6, 1), QTime(0, 0));
    // Recipe 1 dates from before the limit of 1 January 2005 and recipe 2 from after it, so only
    // recipe 2 may get a new serial.
    addRecipe(1, older, 417333253);
    addRecipe(2, 26436513, 417333253);
    FrmSetFingerprint w(*db);
    w.show();
    control<QCheckBox>(w, "chkLexType_4")->setChecked(true);
    control<QRadioButton>(w, "OptRange_3")->click();
    control<QLineEdit>(w, "tbfpDateRange")->setText("01.01.2005");

    user.answer(vbNo);
    control<QPushButton>(w, "cmdDupeKill")->click();
    EXPECT_EQ(user.last().text,
        "Dieser Vorgang wird alle Rezepte, die neuer als 01.01.2005, 00:00 Uhr sind, eine neuere "
        "Serial zuweisen, wenn diese in älteren Daten gefunden wird. Dieser Vorgang ist aufwändig "
        "und wird eine Weile dauern.\r\n\r\nFortfahren?");
    // The second button, No, is the default, so pressing Enter by mistake starts nothing.
    EXPECT_EQ(user.last().style,
        interaction::vbYesNo | interaction::vbQuestion | interaction::vbDefaultButton2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(fp2Of(2), 417333253);

    // Two boxes follow each other here: the question, then the report.
    user.answer(vbYes).answer(vbOK);
    control<QPushButton>(w, "cmdDupeKill")->click();
    EXPECT_EQ(user.last().text, "1 Fingerprints wurden generiert/verändert.");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(fp2Of(1), 417333253);
    EXPECT_EQ(ClFingerprint::CreatorOf(fp2Of(2)), 398);
    EXPECT_NE(fp2Of(2), 417333253);
}

TEST_F(FingerprintWindow, NoAreaCheckedStampsNothing)
{
    FrmSetFingerprint w(*db);
    w.show();
    user.answer(vbOK);
    control<QPushButton>(w, "cmdOK")->click();
    // An empty selection is not an error: the report shows 0 and the window closes as after any
    // finished run.
    EXPECT_EQ(user.last().text, "0 Fingerprints wurden generiert/verändert.");
    EXPECT_FALSE(w.isVisible());
}

} // namespace
