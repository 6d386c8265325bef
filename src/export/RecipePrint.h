// The recipe print engine: prints recipes onto a print canvas in one of two layouts, the
// standard printout (header block on every page, ingredients, preparation, notes, guests,
// pictures) and the one-sheet working recipe. The print dialog owns one engine and drives a
// job with PrintInit, PrintRecipe per recipe and PrintFinalize; PrintRecipes does the same
// for a list of recipe ids.
#pragma once

#include "platform/printing/PrintCanvas.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <functional>

class ClRecipe;

// Print modes of a job (stored numbers).
enum class RecipePrintMode : qint32 { Standard = 0, WorkRecipe = 1, RecipeList = 10 };

// Option bits of the standard printout (setting PrintSimple).
namespace recipeprint {
constexpr qint32 kSource = 0x1;
constexpr qint32 kOrigin = 0x2;
constexpr qint32 kKeepingTimes = 0x4;
constexpr qint32 kUtensils = 0x8;
constexpr qint32 kCategories = 0x10;
constexpr qint32 kNutrition = 0x20;
constexpr qint32 kTimes = 0x40;
constexpr qint32 kNotes = 0x80;
constexpr qint32 kLargePicture = 0x100;
constexpr qint32 kSmallPicture = 0x200;
constexpr qint32 kMenuCardTitle = 0x400;
constexpr qint32 kGuests = 0x800;
constexpr qint32 kWine = 0x1000;
constexpr qint32 kIngredientRecipes = 0x2000;

// Bits of the working-recipe setting PrintArbeit.
constexpr qint32 kWorkNotes = 1;
constexpr qint32 kWorkSplit = 2;

// The printer error number of a printer that is not ready.
constexpr qint32 kPrinterNotReady = 482;

// Fills doc with a stored text: RTF as rich text, anything else as plain text in the boxes'
// default font (lines beginning with ":" in a fixed-width font).
void LoadTextIntoDocument(QTextDocument &doc, const QString &text, bool plainOnly = false);
// The text broken at blanks into lines no wider than width on the canvas (a word wider than
// that is broken where it must); never empty.
QStringList WrapToWidth(printing::PrintCanvas &p, const QString &text, double width);
// Appends the formatted content of from (pictures included) at the end of to.
void AppendDocument(QTextDocument &to, const QTextDocument &from);
// A number, a blank, the singular word (n <= 1) or the plural (singular + "e" when empty),
// a blank and the trailer, trimmed: "3 Tage gelagert".
QString CountPhrase(
    qint32 n, const QString &singular, const QString &trailer, const QString &plural);
// A duration counted in days: under one day the time of day ("12:00"), else the number of
// days followed by "Tag" or "Tage" without a blank.
QString DurationText(const QDateTime &value);
// A twips position rounded to a whole number.
qint32 whole(double v);
// Runs one step of a layout; a step that fails is passed over and printing goes on.
void passOver(const std::function<void()> &step);
} // namespace recipeprint

class clsRecipePrint {
public:
    clsRecipePrint();
    ~clsRecipePrint();
    clsRecipePrint(const clsRecipePrint &) = delete;
    clsRecipePrint &operator=(const clsRecipePrint &) = delete;

    // The name the print dialog lists for a mode; empty for modes not offered.
    static QString ModeTypeName(qint32 mode);

    // Starts a job on printer (which must outlive the job). applyCopies sets the number of
    // copies on the device and returns false when the device cannot; without it a device
    // prints one copy. A printer that is not ready is asked about again and again while the
    // user says Yes; afterwards ErrNumber() tells whether the job may go on.
    void PrintInit(printing::PrintCanvas &printer, qint32 mode, qint32 options, bool simple,
        qint16 copies, const std::function<bool(qint16)> &applyCopies = {});
    // Ends the job (discards it when cancelled). False with the printer's description in
    // errorText when the printer did not accept the end or failed during the job.
    bool PrintFinalize(bool cancelled, QString &errorText);
    // Prints one recipe from the top of a page; isLast is true for the last one of the job.
    void PrintRecipe(ClRecipe &recipe, bool isLast);
    // The header block of the standard printout at the top of the current page.
    void RecipeHeader(bool firstPage);
    // The page foot; then a new page unless isLast.
    void RecipeFooter(bool isLast);

    // The error state of the job: 0 and empty when none.
    qint32 ErrNumber() const { return errNumber_; }
    QString ErrDescription() const { return errDescription_; }

    // Work areas (as the dialog's rich-text boxes and picture box), overwritten per recipe.
    QTextDocument &PreparationBox() { return preparation_; }
    QTextDocument &ValueBox() { return value_; }
    QTextDocument &NotesBox() { return notes_; }
    const QImage &Picture() const { return picture_; }
    QString PictureTag() const { return pictureTag_; }

private:
    ClRecipe *recipe_ = nullptr;
    QTextDocument preparation_;
    QTextDocument value_;
    QTextDocument notes_;
    QImage picture_;
    QString pictureTag_;
    bool structured_ = true;
    bool preparedLines_ = false;
    qint32 options_ = 16;
    qint32 mode_ = 0;
    int firstPage_ = 1;
    qint32 rightEdge_ = 0;
    qint32 pictureBottom_ = 0;
    // While the header block prints, its values stay on the page: a value longer than a page
    // would otherwise start a new page with the same header again and again.
    bool inHeader_ = false;
    printing::PrintCanvas *printer_ = nullptr;
    qint32 errNumber_ = 0;
    QString errDescription_;

    printing::PrintCanvas &printer() { return *printer_; }
    void setError(qint32 number, const QString &description);
    void clearError();

    // Standard printout.
    void PrintStandard();
    void PrintLabelValue(const QString &label, const QString &value, qint32 right, qint32 bottom);
    bool pageBreakDue();
    void pageBreak();
    void widenColumn();
    QString sourceText();
    QString guestText();
    void loadRecipePicture(bool withSourcebookCover);
    // Working recipe.
    void PrintWorkRecipe();
    // Prints doc into the rectangle on this page only; when the text is longer, the last line
    // of the rectangle says so instead of dropping the rest unnoticed.
    void printCutText(QTextDocument &doc, qint32 left, qint32 top, qint32 right, qint32 bottom);
    // Rich text.
    // Prints doc from firstChar into the rectangle (right and bottom as distances from the
    // printable width and height), page after page unless onePageOnly; top becomes the top on
    // the last page. Returns the first character not printed; height receives the height the
    // text took on the last page.
    qsizetype PrintRTF(QTextDocument &doc, qint32 left, qint32 &top, qint32 rightDistance,
        qint32 bottomMargin, qsizetype firstChar, bool onePageOnly, double *height = nullptr);
    void PrintRichText(QTextDocument &doc, qint32 left, qint32 right);
    static void SetFont(QTextDocument &doc, qint16 size, bool bold);
};

// What the print dialog asks of a job over a list of recipes.
struct RecipePrintJob {
    qint32 mode = 0;
    qint32 options = 16;
    bool simple = false;
    qint16 copies = 1;
    std::function<bool(qint16)> applyCopies;
    // Called with each loaded recipe before it is printed (scaling, showing its title).
    std::function<void(ClRecipe &)> beforeRecipe;
    // Asked after each recipe; true ends the job and discards it.
    std::function<bool()> cancelled;
};

// Prints the recipes of ids (work database) in the job's layout onto printer and ends the
// document. False with errorText when the printer failed, the job was cancelled or a recipe
// could not be loaded (its id is named; the others are printed).
bool PrintRecipes(printing::PrintCanvas &printer, const QList<qint32> &ids,
    const RecipePrintJob &job, QString &errorText);
