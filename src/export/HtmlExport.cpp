// HTML pages and fragments: one hRecipe block per recipe with Schema.org microdata, menu
// blocks linking to the recipes, a download block, and the pictures saved beside the page.
// Every user text that reaches the page is escaped for both element text and attribute
// values, so a quote or "<" in a title cannot break the markup.
#include "common/TextHelpers.h"
#include "export/DocumentExport.h"
#include "export/ExportModes.h"
#include "export/clsRecipeExport.h"
#include "platform/dao/Dao.h"
#include "recipes/ClRecipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace exporting {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRecipeType = QStringLiteral("http://schema.org/Recipe");

// An unreadable file and an empty one both give an empty array, so callers cannot tell the two
// apart.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The user's TELLARON.CSS of the program folder, else the stylesheet that ships.
QByteArray stylesheet(clsRecipeExport &e)
{
    const QString own = QDir(e.Settings().ProgramFolder).filePath(QStringLiteral("TELLARON.CSS"));
    // The ":/" path is a Qt resource built into the program, so the fallback needs no file on
    // disk.
    return fileBytes(QFileInfo::exists(own) ? own : QStringLiteral(":/styles/tellaron.css"));
}

// A page that links its stylesheet finds one beside it; one already there (perhaps the
// user's own) is kept as it is.
void provideLinkedStylesheet(clsRecipeExport &e)
{
    // Without a page file there is no folder to put it in (not the current one either).
    if (e.ExportFile().isEmpty())
        return;
    const QString target = QDir(e.ExportFolder()).filePath(QStringLiteral("tellaron.css"));
    if (QFileInfo::exists(target))
        return;
    QFile f(target);
    const QByteArray text = stylesheet(e);
    // NewOnly makes the open fail when the file has appeared since the check above, so an existing
    // stylesheet is not overwritten. A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(text) != text.size()) {
        e.AddWarning(QStringLiteral("Die Stilvorlage %1 konnte nicht angelegt werden: %2")
                         .arg(QDir::toNativeSeparators(target), f.errorString()));
        // Still open means the write failed, not the open, so the file is ours. The partial file
        // is removed, or the next export would find it and keep it. After a failed open nothing is
        // deleted, since the file may belong to someone else.
        if (f.isOpen()) {
            f.close();
            f.remove();
        }
    }
}

// A link target inside an attribute: percent-encoded (blanks, "#", "%" in file names), then
// escaped for the attribute.
QString linkValue(const QString &prefix, const QString &fileName)
{
    // Only the file name is percent-encoded, apart from the characters listed; the prefix is taken
    // as a finished URL part. "Bild 1#2.jpg" becomes "Bild%201%232.jpg". The apostrophe and the
    // other listed characters pass through unencoded, which is why the attribute escaping still
    // has to follow.
    return clsRecipeExport::XMLEscape(
        prefix + QString::fromUtf8(QUrl::toPercentEncoding(fileName, "/[]()-_.~!$'*+,;=@:")),
        false);
}

// The title of a course's recipe; empty when it cannot be read (the course title is used).
QString recipeTitle(clsRecipeExport &e, qint32 id)
{
    // A failed query costs only this title: the exception stops here, so the menu list around it
    // is still written.
    try {
        auto rs = e.DB().OpenRecordset(
            QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        return rs->EOF() ? QString() : rs->Fields(0).Value().toString();
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace

QString HtmlWriter::ConvertText(const QString &text)
{
    return clsRecipeExport::HTMLConvert(text);
}

QString HtmlWriter::Prolog(clsRecipeExport &e)
{
    const qint32 options = e.HTMLOptions();
    // The low four bits choose the page type: 0 links a stylesheet, 1 embeds it, 2 and above write
    // a fragment without a page frame. Higher bits are separate switches: 16 for UTF-8, 32 for the
    // download block, 64 for a picture folder. Options 17, for example, mean an embedded
    // stylesheet in a UTF-8 page. WriteClosing repeats this type test, and the two must agree or
    // the page loses its opening or closing tags.
    const qint32 type = options & 15;
    if (type >= 2)
        return QString();
    // This only names the charset in the page; the text returned is still unencoded characters.
    const QString charset = (options & 16) ? QStringLiteral("UTF-8") : QStringLiteral("ISO-8859-1");
    const QString link = QStringLiteral("  <link rel='stylesheet' id='tellaron-style-css'  "
                                        "href='tellaron.css' type='text/css' media='all' />");
    QString style = link;
    // Only mode 31 gets the stylesheet file put beside the page; other modes with type 0 write the
    // link alone.
    if (type == 0 && e.Mode() == 31)
        provideLinkedStylesheet(e);
    if (type == 1) {
        QString text = QString::fromUtf8(stylesheet(e));
        // A closing style tag inside the file would end the style element early.
        text.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
        style = QStringLiteral("  <style>") + kCrLf + text + kCrLf + QStringLiteral("  </style>");
    }
    return QStringLiteral("<html>") + kCrLf + QStringLiteral("<head>") + kCrLf
        + QStringLiteral("  <meta charset=\"") + charset + QStringLiteral("\">") + kCrLf + style
        + kCrLf + QStringLiteral("  <meta name=\"GENERATOR\" content=\"Tellaron v")
        + clsRecipeExport::XMLEscape(clsRecipeExport::VersionNumberText(), false)
        + QStringLiteral("\">") + kCrLf + QStringLiteral("  <title>Tellaron Export</title>") + kCrLf
        + QStringLiteral("</head>") + kCrLf + QStringLiteral("<body>") + kCrLf;
}

void HtmlWriter::WriteHead(clsRecipeExport &e, qint32 yield)
{
    ClRecipe &r = e.Recipe();
    // Row template for the property block: $1 takes the label, $2 the value.
    const QString property
        = QStringLiteral("    <div class=\"tellaron-recipe-properties-line\"><div "
                         "class=\"tellaron-recipe-properties-txt-1\">$1</div><div "
                         "class=\"tellaron-recipe-properties-txt-2\">$2</div></div>");
    // Opens two divisions: the recipe's own, which stays open until WriteFooter, and the property
    // block, closed further down in this method. The title fills both places of $1, so the anchor
    // name is the converted title, and WriteMenuList has to build its "#" links from the same
    // text.
    QString head = QStringLiteral("<div class=\"hrecipe tellaron-recipe\" itemscope itemtype=\"")
        + kRecipeType + QStringLiteral("\"> <!-- Tellaron ") + clsRecipeExport::VersionNumberText()
        + QStringLiteral(" -->") + kCrLf
        + clsRecipeExport::HTMLReplace(QStringLiteral("  <a name=\"$1\"><h3 class=\"fn "
                                                      "tellaron-recipe-title\" "
                                                      "itemprop=\"name\">$1</h3></a>"),
            true, r.Title())
        + kCrLf + QStringLiteral("  <div class=\"tellaron-recipe-properties\">");
    e.AddLine(head, true);

    QString primary, list, origin;
    r.GetRecipeCategories(3, primary, list, origin, 99, false);
    if (!VbTrim(origin).isEmpty())
        e.AddLine(clsRecipeExport::HTMLReplace(
                      property, true, QStringLiteral("Herkunft:"), VbTrim(origin)),
            true);
    const QString source = e.SourceCitation();
    if (!source.isEmpty())
        e.AddLine(
            clsRecipeExport::HTMLReplace(property, true, QStringLiteral("Quellenangaben:"), source),
            true);
    // Unlike origin, source and keeping time, this row is written even when its value is empty.
    e.AddLine(
        clsRecipeExport::HTMLReplace(property, true, QStringLiteral("Kategorien:"), VbTrim(list)),
        true);
    const QString keeping = e.KopfHaltbarkeit();
    if (!keeping.isEmpty())
        e.AddLine(
            clsRecipeExport::HTMLReplace(property, true, QStringLiteral("Haltbarkeit:"), keeping),
            true);
    // The unit text is converted here, on its own, because the value around it is markup.
    const QString yieldValue = QStringLiteral("<div class=\"yield\" itemprop=\"recipeYield\">")
        + QString::number(yield) + u' ' + clsRecipeExport::HTMLConvert(r.YieldUnitText())
        + QStringLiteral("</div>");
    // The values go in unconverted (false): yieldValue already holds tags, which would otherwise
    // show up as text on the page.
    e.AddLine(clsRecipeExport::HTMLReplace(
                  property, false, QStringLiteral("Mengenangaben für:"), yieldValue),
        true);
    // Closed before the picture part, whose early returns would otherwise leave the property block
    // open.
    e.AddLine(QStringLiteral("  </div>"), true);

    // The picture goes beside the page only: a clipboard fragment has no folder to point to.
    if (e.Mode() != 31 || e.Settings().NoHtmlPictures || r.PictureCount() < 1)
        return;
    QString folder = e.ExportFolder();
    // With bit 64 the picture goes into a subfolder of the export folder. The link below uses
    // PictureURLPath instead of this path, so the two settings have to describe the same place.
    if (e.HTMLOptions() & 64) {
        folder = AddBackslash(folder) + e.PictureFilePath();
        // fromNativeSeparators changes backslashes on Windows only; the replace covers a path
        // entered with backslashes on other systems.
        folder = QDir::fromNativeSeparators(folder).replace(u'\\', u'/');
        // mkpath also succeeds when the folder is already there. On failure the recipe goes on
        // without its picture, and the markup stays balanced.
        if (!QDir().mkpath(folder)) {
            e.AddWarning(QStringLiteral("Der Bilderordner %1 kann nicht angelegt werden.")
                             .arg(QDir::toNativeSeparators(folder)));
            return;
        }
    }
    QString name;
    // Only the first picture is exported. The call supplies the file name through name, which the
    // link needs, so the picture has to be saved before the link is built.
    if (r.SaveRezPicture(1, folder, name) != 1) {
        e.AddWarning(
            QStringLiteral("Das Bild des Rezepts \"%1\" wurde nicht gespeichert.").arg(r.Title()));
        return;
    }
    const QString src = linkValue(e.PictureURLPath(), name);
    const QString title = clsRecipeExport::XMLEscape(r.Title(), false);
    e.AddLine(QStringLiteral("  <div class=\"tellaron-recipe-img\"><a href=\"") + src
            + QStringLiteral("\" title=\"Rezeptbild ") + title
            + QStringLiteral("\" target=\"_blank\"><img src=\"") + src + QStringLiteral("\" alt=\"")
            + title + QStringLiteral("\" itemprop=\"image\" /></a></div>"),
        true);
}

void HtmlWriter::WriteIngredients(clsRecipeExport &e)
{
    ClRecipe &r = e.Recipe();
    const qint32 count = r.IngredCount();
    // Without ingredient rows the whole block is left out, heading included.
    if (count < 1)
        return;
    e.AddLine(QStringLiteral("  <div class=\"tellaron-recipe-ingredient\">") + kCrLf
            + QStringLiteral("    <h4 class=\"tellaron-recipe-ingredient-title\">Zutaten</h4>"),
        true);
    const QString templ
        = QStringLiteral("    <div class=\"ingredient tellaron-recipe-ingredients-line\" "
                         "itemprop=\"ingredients\">")
        + kCrLf
        + QStringLiteral("      <div class=\"amount tellaron-recipe-ingredient-txt-1\">$1</div>")
        + kCrLf
        + QStringLiteral("      <div class=\"type tellaron-recipe-ingredient-txt-2\">$2</div>")
        + kCrLf
        + QStringLiteral("      <div class=\"name tellaron-recipe-ingredient-txt-3\">$3</div>")
        + kCrLf + QStringLiteral("    </div>");
    // Ingredient rows are numbered from 1; a missing row is skipped.
    for (qint32 i = 1; i <= count; ++i) {
        ClIngredient *line = r.Ingredient(i);
        if (!line)
            continue;
        // A heading row keeps the three columns, with blanks for amount and unit and its text in
        // the name column.
        if (line->IsTrenner())
            e.AddLine(clsRecipeExport::HTMLReplace(templ, true, QStringLiteral(" "),
                          QStringLiteral(" "), line->Trennzeile()),
                true);
        else
            e.AddLine(clsRecipeExport::HTMLReplace(templ, true, line->MengeTxt(),
                          line->EinheitTxt(), line->ZutatVerarbeitung()),
                true);
    }
    e.AddLine(QStringLiteral("  </div>"), true);
}

void HtmlWriter::WritePreparation(clsRecipeExport &e)
{
    // Opens two divisions and a list, which the last AddLine of this method closes in reverse
    // order.
    e.AddLine(
        clsRecipeExport::HTMLReplace(QStringLiteral("  <div class=\"tellaron-recipe-instruction\">")
                + kCrLf
                + QStringLiteral("    <h4 class=\"tellaron-recipe-instruction-title\">$1</h4>")
                + kCrLf
                + QStringLiteral("    <div class=\"instructions "
                                 "tellaron-recipe-instruction-txt\" "
                                 "itemprop=\"recipeInstructions\">")
                + kCrLf + QStringLiteral("    <ul>"),
            true, QStringLiteral("Zubereitungsanweisungen")),
        true);
    const QString text = clsRecipeExport::PlainText(e.Recipe().Zubereitung());
    // Splitting an empty string gives one empty line, which would write a lone break; the empty
    // list avoids that. "A", a blank line and "B" become an item, a break and an item.
    for (const QString &line : text.isEmpty() ? QStringList() : text.split(kCrLf)) {
        const QString trimmed = VbTrim(line);
        if (trimmed.isEmpty())
            e.AddLine(QStringLiteral("    <br />"), true);
        else
            e.AddLine(
                clsRecipeExport::HTMLReplace(QStringLiteral("    <li>$1</li>"), true, trimmed),
                true);
    }
    e.AddLine(QStringLiteral("    </ul>") + kCrLf + QStringLiteral("    </div>") + kCrLf
            + QStringLiteral("  </div>"),
        true);
}

void HtmlWriter::WriteFooter(clsRecipeExport &e)
{
    // The title inside a comment: "--" would end the comment early.
    QString title = clsRecipeExport::HTMLConvert(e.Recipe().Title());
    // Done after HTMLConvert, which would otherwise escape the "&" of the new entities. Matches do
    // not overlap: "---" becomes "&#45;&#45;-", so no two dashes stay side by side.
    title.replace(QStringLiteral("--"), QStringLiteral("&#45;&#45;"));
    e.AddLine(
        QStringLiteral("<!-- <a href=\"#") + title + QStringLiteral("\">Zum Rezeptanfang</a> -->"),
        true);
    // Closes the recipe division that WriteHead opened.
    e.AddLine(QStringLiteral("</div>"), true);
}

void HtmlWriter::writeDownloadBlock(clsRecipeExport &e)
{
    if (!(e.HTMLOptions() & 32))
        return;
    // Stands for the file name in the links when the output goes to the clipboard and there is no
    // file to name.
    QString base = QStringLiteral("###dateiname###");
    if (e.isFileBasedExport()) {
        QString name, folder;
        SplitPath(e.ExportFile(), name, folder);
        // Only the last extension goes: "menu.2.html" gives "menu.2", and a name without a dot is
        // kept whole.
        const qsizetype dot = name.lastIndexOf(u'.');
        base = dot >= 0 ? name.left(dot) : name;
    }
    const QString prefix = e.PictureURLPath();
    // The placeholder skips percent-encoding, which would turn each "#" into "%23" and make it
    // unrecognizable in the page.
    const auto link = [&](const QString &ext) {
        return base == QStringLiteral("###dateiname###")
            ? clsRecipeExport::XMLEscape(prefix + base + ext, false)
            : linkValue(prefix, base + ext);
    };
    // Writes links only; the .mm, .cml and .zip files they point to are not created here.
    e.AddLine(QStringLiteral("<div class=\"tellaron-download\">") + kCrLf
            + QStringLiteral("  <div><a title=\"Meal-Master\" href=\"")
            + link(QStringLiteral(".mm"))
            + QStringLiteral("\" target=\"_blank\">Mealmaster</a></div>") + kCrLf
            + QStringLiteral("  <div style=\"text-align:center;\"><a title=\"CookML\" href=\"")
            + link(QStringLiteral(".cml"))
            + QStringLiteral("\" target=\"_blank\" download>CookML</a></div>") + kCrLf
            + QStringLiteral("  <div style=\"text-align:right;\"><a title=\"Tellaron Kochbuch\" "
                             "href=\"")
            + link(QStringLiteral(".zip"))
            + QStringLiteral("\" target=\"_blank\" download>Tellaron Kochbuch</a></div>") + kCrLf
            + QStringLiteral("</div>"),
        true);
}

void HtmlWriter::WriteMenuList(clsRecipeExport &e, const ExportMenu &menu)
{
    e.AddLine(QStringLiteral("<div class=\"tellaron-menu\">"), true);
    // The menu division stays open so that the recipes written next stand inside it; the count
    // tells WriteMenuListEnd how many to close.
    ++m_openMenus;
    writeDownloadBlock(e);
    QString title = VbTrim(menu.Title);
    // The anchor gets the title before the date is added, so its name does not depend on the date.
    // The element is closed after the heading below.
    e.AddLine(QStringLiteral("<a name=\"Menu:") + clsRecipeExport::HTMLConvert(title)
            + QStringLiteral("\">"),
        true);
    // Earlier dates count as not set and are left out; 9 January 1900 itself is shown.
    if (menu.MenuDate.isValid() && menu.MenuDate >= QDate(1900, 1, 9))
        title += QStringLiteral(" (") + ShortDateText(menu.MenuDate) + u')';
    e.AddLine(QStringLiteral("<h2 class=\"tellaron-menu-title\">")
            + clsRecipeExport::HTMLConvert(title) + QStringLiteral("</h2></a>"),
        true);
    const QString description = clsRecipeExport::PlainText(menu.Description);
    // A description consisting only of this word is treated like an empty one.
    if (!description.isEmpty() && description != QStringLiteral("MenuDesc"))
        e.AddLine(QStringLiteral("<p>") + clsRecipeExport::HTMLConvert(description)
                + QStringLiteral("</p>"),
            true);
    e.AddLine(QStringLiteral("<ul class=\"tellaron-menu-list\">"), true);
    for (const ExportMenuCourse &c : menu.Courses) {
        // Separator lines have no recipe to link to, so they are dropped from the list.
        if (c.RecipeID < 1)
            continue;
        // The link must carry the recipe's own title, because WriteHead names the anchor after it.
        // A course may be called something else: "Sunday roast" can link to "#Roast beef" and
        // still show its own name.
        QString target = recipeTitle(e, c.RecipeID);
        if (target.isEmpty())
            target = c.Title;
        e.AddLine(QStringLiteral("<li><a class=\"tellaron-menu-list\" href=\"#")
                + clsRecipeExport::HTMLConvert(target) + QStringLiteral("\">")
                + clsRecipeExport::HTMLConvert(c.Title) + QStringLiteral("</a></li>"),
            true);
    }
    e.AddLine(QStringLiteral("</ul>"), true);
}

void HtmlWriter::WriteMenuListEnd(clsRecipeExport &e)
{
    // Without an open menu there is neither a second download block nor a stray end tag. The loop
    // below brings the count back to 0, so a repeated call also writes nothing.
    if (m_openMenus < 1)
        return;
    // Written once for the whole list, however many menus are open, and still inside the innermost
    // menu division.
    writeDownloadBlock(e);
    // One end per menu division opened, so several menus leave the page balanced.
    for (; m_openMenus > 0; --m_openMenus)
        e.AddLine(QStringLiteral("</div>"), true);
}

void HtmlWriter::WriteClosing(clsRecipeExport &e, const QString &)
{
    // The same test as in Prolog: a fragment that got no opening tags gets no closing ones.
    if ((e.HTMLOptions() & 15) >= 2)
        return;
    e.AddLine(QStringLiteral("</body>") + kCrLf + QStringLiteral("</html>"), true);
}

} // namespace exporting
