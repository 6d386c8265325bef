/*
 * Holds the state behind the lexicon window: the chosen area, its tree, the entry on display, the
 * button flags and the pending edit. A click enters through TrClass_NodeClick, which settles an
 * open edit; lexikonNodeclick then finds the entry's id, loads missing children and hands over to
 * dispEntry, dispWine, dispBLSValues or dispRecipe, which fill Shown. Jumps from a search or
 * another window choose the area first and then click their way down the tree in walkTo. Load has
 * to run first, and CurrentNode must be set before dispEntry or dispWine, as both read it.
 * Listeners learn of new state through emitChanged.
 */
#include "lexicon/LexiconController.h"

#include "common/AppContext.h"
#include "common/DecimalText.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/RichText.h"
#include "common/Status.h"
#include "common/UserRights.h"
#include "database/ClFingerprint.h"
#include "database/WorkDatabase.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPlainText.h"
#include "lexicon/LexTextHelpers.h"
#include "lexicon/LexTrees.h"
#include "lexicon/WineFields.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/GlobalData.h"

namespace lexicon {

using namespace interaction;

namespace {

// Writes every change into the logic's tree and, when there is one, the window's tree.
class TeeTreeSink final : public fill::TreeSink {
public:
    // The first tree is required, the second may be null. The first one decides: its answer is
    // returned, and the window's tree is not asked.
    TeeTreeSink(fill::TreeSink &a, fill::TreeSink *b)
        : m_a(a)
        , m_b(b)
    {
    }
    void clear() override
    {
        m_a.clear();
        if (m_b)
            m_b->clear();
    }
    bool addNode(const QString &parentKey, const QString &key, const QString &text) override
    {
        // A node the first tree refuses is kept from the second as well, so the two do not drift
        // apart.
        if (!m_a.addNode(parentKey, key, text))
            return false;
        if (m_b)
            m_b->addNode(parentKey, key, text);
        return true;
    }
    // Questions go to the first tree alone, so the logic works the same with no window attached.
    bool hasNode(const QString &key) const override { return m_a.hasNode(key); }
    bool insertBefore(const QString &siblingKey, const QString &key, const QString &text) override
    {
        if (!m_a.insertBefore(siblingKey, key, text))
            return false;
        if (m_b)
            m_b->insertBefore(siblingKey, key, text);
        return true;
    }
    int childCount(const QString &key) const override { return m_a.childCount(key); }
    QStringList childKeys(const QString &key) const override { return m_a.childKeys(key); }
    QString parentKey(const QString &key) const override { return m_a.parentKey(key); }
    bool removeNode(const QString &key) override
    {
        if (!m_a.removeNode(key))
            return false;
        if (m_b)
            m_b->removeNode(key);
        return true;
    }
    QString text(const QString &key) const override { return m_a.text(key); }
    void setText(const QString &key, const QString &text) override
    {
        m_a.setText(key, text);
        if (m_b)
            m_b->setText(key, text);
    }
    void setImage(const QString &key, const QString &image, const QString &selected) override
    {
        m_a.setImage(key, image, selected);
        if (m_b)
            m_b->setImage(key, image, selected);
    }
    void setSorted(const QString &key) override
    {
        m_a.setSorted(key);
        if (m_b)
            m_b->setSorted(key);
    }
    void setExpanded(const QString &key, bool expanded) override
    {
        m_a.setExpanded(key, expanded);
        if (m_b)
            m_b->setExpanded(key, expanded);
    }
    void reveal(const QString &key, bool select) override
    {
        m_a.reveal(key, select);
        if (m_b)
            m_b->reveal(key, select);
    }

private:
    // Neither tree is owned; both must outlive this object.
    fill::TreeSink &m_a;
    fill::TreeSink *m_b;
};

QString textOf(dao::Recordset &rs, const QString &field)
{
    const QVariant v = rs.Fields(field).Value();
    return v.isNull() ? QString() : v.toString();
}

// Null and text that is no number both come out as 0, which callers treat as "no id" or "not set".
qint32 intOf(dao::Recordset &rs, const QString &field)
{
    return rs.Fields(field).Value().toInt();
}

// Leading decimal digits (blanks skipped), 0 without any.
qint32 numericValue(const QString &text)
{
    // The wider type lets the limit be tested after the multiplication: 2147483647 is returned as
    // it is, 2147483648 gives 0 instead of wrapping round.
    qint64 value = 0;
    bool any = false;
    for (QChar c : text) {
        // Blanks are skipped in front of the number and end it afterwards: "  12 3" gives 12.
        if (c == u' ' && !any)
            continue;
        // isDigit also accepts digits of other scripts, so the second test narrows it to 0 to 9.
        if (!c.isDigit() || c.unicode() > 127)
            break;
        any = true;
        value = value * 10 + c.digitValue();
        if (value > 0x7fffffff)
            return 0;
    }
    return qint32(value);
}

// Areas whose entries are texts shown by dispEntry. The answer decides whether SetSaveButtons
// touches the save and cancel buttons, whether a level node shows its explanation, and whether a
// language change redisplays the entry.
bool isTextDisplayArea(qint32 area)
{
    return area == 0 || area == 1 || area == 2 || area == 5 || area == 6 || area == 10
        || area == 11;
}

// Areas without a case of their own, area 0 among them, share the general topic 763.
int helpTopicOf(qint32 area)
{
    switch (area) {
    case 1:
        return 574;
    case 2:
        return 575;
    case 3:
        return 584;
    case 4:
        return 577;
    case 5:
        return 578;
    case 6:
        return 579;
    case 10:
        return 4;
    case 11:
        return 5;
    default:
        return 763;
    }
}

const QString kChangedText = QStringLiteral("Der angezeigte Eintrag wurde geändert.");

} // namespace

LexiconController::LexiconController(dao::Database *db)
    : m_db(db)
{
    // Tree is written through the tee from the start, so the controller can work before a window
    // exists.
    m_tee = std::make_unique<TeeTreeSink>(Tree, nullptr);
}

LexiconController::~LexiconController() = default;

// The database given at construction wins; otherwise the work database is asked for at each call,
// so a change of it takes effect at once. Throws when there is neither, which is why callers here
// reach it inside a try block.
dao::Database &LexiconController::db() const
{
    if (m_db)
        return *m_db;
    dao::Database *work = database::WorkDatabase();
    if (!work)
        throw std::runtime_error("Keine Datenbank geöffnet.");
    return *work;
}

// Replaces the tee, so changes from now on reach the new view. Nodes already in Tree are not
// copied to it; null detaches the view.
void LexiconController::setViewTree(fill::TreeSink *view)
{
    m_view = view;
    m_tee = std::make_unique<TeeTreeSink>(Tree, view);
}

void LexiconController::emitChanged()
{
    // Calling an empty std::function throws, hence the test.
    if (changed)
        changed();
}

// A button counts as available when it is enabled and, for actions done outside this class, a step
// has been supplied. Without its step the button would do nothing.
bool LexiconController::Available(LexButton button) const
{
    if (!Enabled(button))
        return false;
    switch (button) {
    case LexButton::cmdSave:
        return bool(steps.save);
    case LexButton::cmdHierarchie:
        return bool(steps.moveLevel);
    case LexButton::cmdPrintLexika:
        return bool(steps.print);
    case LexButton::cmdVerbinden:
        return bool(steps.editNames);
    case LexButton::cmdNeu:
        return bool(steps.newEntry);
    case LexButton::cmdDelete:
        return bool(steps.deleteEntry);
    case LexButton::cmdWeinDetail:
        return bool(steps.wineDetail);
    case LexButton::cmdLoadPicture:
        return bool(steps.loadPicture);
    default:
        return true;
    }
}

// Probes the numbers 0 to 99 and keeps those that have a name, in ascending order; gaps in the
// numbering are fine.
QList<qint32> LexiconController::Areas()
{
    QList<qint32> out;
    for (qint32 area = 0; area <= 99; ++area)
        if (!GetLexAreaName(area).isEmpty())
            out << area;
    return out;
}

void LexiconController::Load()
{
    // Cleared first, so that SelectArea below finds no pending edit and asks no question.
    Changed = false;
    ShownRecipe = std::make_unique<ClRecipe>();
    TextLanguage = 1;
    TextLanguageKey = QStringLiteral("D");
    const QString letter = appContext().LanguageLetter;
    // Tabs count from 1: a match at index 1 gives TextLanguage 2. A letter that is not in the list
    // leaves the German default set above.
    for (size_t i = 0; i < kLanguageKeys.size(); ++i)
        if (letter.size() == 1 && letter.at(0) == QChar(kLanguageKeys[i])) {
            TextLanguage = qint32(i) + 1;
            TextLanguageKey = letter;
        }
    ShownTextLanguage = 0;
    Page = DetailPage::Term;
    m_loaded = true;
    // The area comes before the mode, because SetROMode reads CurrentArea and CurrentNode to
    // decide on the buttons. An empty list of areas yields 0.
    SelectArea(Areas().value(0));
    SetROMode(false);
}

// Needs both the user's right and a writable database. Without the right the database is not
// touched, and a failure to reach it counts as not editable.
bool LexiconController::EditAllowed() const
{
    if (!hasRight(rights::Lexicon))
        return false;
    try {
        return db().Updatable();
    } catch (const std::exception &) {
        return false;
    }
}

void LexiconController::SetROMode(bool readOnly)
{
    // Whoever asks for the editor: without the right or on a read-only database it is the viewer.
    ROMode = readOnly || !EditAllowed();
    setButton(LexButton::cmdNeu, !ROMode && CurrentArea != areaFoods && CurrentArea != areaRecipes);
    setButton(LexButton::cmdDelete, !ROMode && !CurrentNode.isEmpty());
    setButton(LexButton::cmdVerbinden, !ROMode && !CurrentNode.isEmpty());
    // Leaving the viewer does not bring these two back; the next node click does.
    // SetSaveButtons(false) also resets Changed and a waiting level move.
    if (ROMode) {
        setButton(LexButton::cmdHierarchie, false);
        setButton(LexButton::cmdLoadPicture, false);
        SetSaveButtons(false);
    }
    emitChanged();
}

// Sets the pending-edit flag and, where it applies, the two buttons that go with it. The flag and
// the waiting move are updated even when the buttons are left alone below.
void LexiconController::SetSaveButtons(bool changedNow)
{
    Changed = changedNow;
    // A move to another level waits for the save; a dropped edit drops it too.
    if (!changedNow)
        m_movedKey.clear();
    // During a node click the display methods call this repeatedly; the buttons wait for the final
    // call in TrClass_NodeClick, made after NodeClickActive is off again.
    if (!isTextDisplayArea(CurrentArea) || NodeClickActive)
        return;
    setButton(LexButton::cmdSave, changedNow);
    setButton(LexButton::cmdAbbruch, changedNow);
}

// Takes a line number counted from 1, so index 1 is the first element; numbers outside the list
// are ignored. The value goes to Value for which 1 and to Value2 for which 2, and the line is
// marked as known.
void LexiconController::SetNaehrdata(qint16 index, qint16 which, Currency value)
{
    if (index < 1 || size_t(index) > NutrientValues.size())
        return;
    NutrientLine &line = NutrientValues[size_t(index) - 1];
    line.Known = true;
    if (which == 1)
        line.Value = value;
    else if (which == 2)
        line.Value2 = value;
}

// Returns true when the caller may go on. With a save step the user can save, drop or cancel;
// without one, only drop or stay.
bool LexiconController::ConfirmLeave()
{
    if (!Changed)
        return true;
    if (steps.save) {
        const MsgBoxResult answer
            = MsgBox(kChangedText + QStringLiteral(" Sollen die Änderungen gespeichert werden?"),
                vbYesNoCancel | vbQuestion);
        if (answer == vbCancel)
            return false;
        if (answer == vbYes) {
            // A save that failed keeps the user at the entry with the edit still pending.
            if (!steps.save())
                return false;
        }
        SetSaveButtons(false);
        return true;
    }
    // The second button, No, is preselected, so a hasty Enter keeps the edit.
    if (MsgBox(kChangedText + QStringLiteral(" Sollen die Änderungen verworfen werden?"),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return false;
    SetSaveButtons(false);
    return true;
}

// Differs from ConfirmLeave in trying the save without asking. The question follows when that save
// fails or no save step is set.
bool LexiconController::SaveOrConfirmLeave()
{
    if (!Changed)
        return true;
    // The pending edit of the entry shown before: saved by the save step, else the user says
    // whether to drop it.
    const bool saved = steps.save && steps.save();
    // On refusal Changed stays set, and listeners are told so that the window can return to the
    // entry it left.
    if (!saved && !ConfirmLeave()) {
        emitChanged();
        return false;
    }
    SetSaveButtons(false);
    return true;
}

void LexiconController::cmdAbbruch_Click()
{
    // Must come before the click below: TrClass_NodeClick would otherwise still see Changed and
    // save the edit that is being dropped.
    SetSaveButtons(false);
    // The entry as stored.
    if (!CurrentNode.isEmpty() && Tree.hasNode(CurrentNode))
        TrClass_NodeClick(CurrentNode);
    else
        emitChanged();
}

// The caption survives because it is set separately; SelectArea, which wants it gone, clears it
// itself.
void LexiconController::clearShown()
{
    const QString caption = Shown.caption;
    Shown = ShownEntry();
    Shown.caption = caption;
    ShownFP1 = 0;
    ShownFP2 = 0;
}

// Switches to another area and rebuilds the tree. Returns false only when the user keeps a pending
// edit; a failure while filling is reported, and the area counts as selected with the nodes added
// so far.
bool LexiconController::SelectArea(qint32 area)
{
    if (!ConfirmLeave()) {
        emitChanged();
        return false;
    }
    m_tee->clear();
    // DoEvents lets user input through, so the area list is locked until the switch is complete.
    AreaListEnabled = false;
    interaction::DoEvents();
    CurrentNode.clear();
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i] = false;
    setButton(LexButton::cmdNeu, !ROMode);
    clearShown();
    // Nothing of the area shown before stays, its entry's caption neither.
    Shown.caption.clear();
    // Set before the later SetSaveButtons call, which looks at CurrentArea to decide whether the
    // buttons are its concern.
    CurrentArea = qint16(area);
    try {
        LexFillAreaTree(db(), *m_tee, area, false);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("LexiconController::SelectArea"));
    }
    GiftAngabenVisible = false;
    ImgBildVisible = false;
    Page = DetailPage::Term;
    if (area == areaAdditives)
        GiftAngabenVisible = true;
    else if (area == areaUtensils)
        ImgBildVisible = true;
    else if (area == areaFoods || area == areaRecipes) {
        Page = area == areaFoods ? DetailPage::Food : DetailPage::Recipe;
        setButton(LexButton::cmdNeu, false);
    }
    if (area == areaFoods) {
        // One line per descriptor, in descriptor order. dispBLSValues relies on this: descriptor i
        // fills line i + 1. A changed order would put values beside the wrong names.
        NutrientValues.clear();
        QStringList keys;
        for (const recipes::NutrientDescriptor &d : recipes::NutrientDescriptors()) {
            NutrientValues.push_back({d.DDesc, d.DDim, Currency(), Currency(), false});
            keys << d.DKey;
        }
        NutrientKeyList = keys.join(u',');
    }
    HelpTopic = helpTopicOf(area);
    SetSaveButtons(false);
    AreaListEnabled = true;
    emitChanged();
    return true;
}

// Collects the texts from the node up to its root and joins them with backslashes: node "Red"
// under "Wine" gives "Wine\Red". An unknown key gives an empty string.
QString LexiconController::FullPath(const QString &key) const
{
    QStringList parts;
    QString k = key;
    // The bound ends the walk even if parent links should form a ring.
    for (int guard = 0; guard < 64; ++guard) {
        const fill::MemoryTreeSink::Node *n = Tree.node(k);
        if (!n)
            break;
        parts.prepend(n->text);
        if (n->parentKey.isEmpty())
            break;
        k = n->parentKey;
    }
    return parts.join(u'\\');
}

// The single way to show a node. False means that the node is unknown or the user stayed with a
// pending edit; an error during display is reported and still returns true.
bool LexiconController::TrClass_NodeClick(const QString &key)
{
    if (!Tree.hasNode(key))
        return false;
    if (!SaveOrConfirmLeave())
        return false;
    NodeClickActive = true;
    // Zero marks that nothing of this entry has been shown yet, so dispEntry does not fall back to
    // the language of the entry shown before.
    ShownTextLanguage = 0;
    m_tee->reveal(key, true);
    try {
        lexikonNodeclick(key);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("Lexikon_Nodeclick"));
    }
    // The catch above lets a failed display get here too; left on, the flag would keep the save
    // buttons frozen.
    NodeClickActive = false;
    SetSaveButtons(false);
    const qint32 area = LexKeyArea(key);
    // Decides printing anew after the display methods have set the button. For utensils and foods
    // a key of 12 or more characters is enough even without a text; recipes are ruled out just
    // below.
    bool print = !Shown.explanation.isEmpty()
        || ((area == areaUtensils || area == areaFoods || area == areaRecipes) && key.size() >= 12)
        || (area == areaWines && Shown.wine.stored); // a wine's data print without a text
    if (area == areaRecipes)
        print = false;
    setButton(LexButton::cmdPrintLexika, print);
    emitChanged();
    return true;
}

// Repeats the click on the current node, which reads the entry from the database again and first
// settles a pending edit.
void LexiconController::TrClass_GotFocus()
{
    if (!CurrentNode.isEmpty() && Tree.hasNode(CurrentNode))
        TrClass_NodeClick(CurrentNode);
}

void LexiconController::lexikonNodeclick(const QString &key)
{
    CurrentNode = key;
    Shown.term.clear();
    // Buttons start from the state of a plain level; the display methods further down switch on
    // what the entry allows.
    setButton(LexButton::cmdDelete, false);
    setButton(LexButton::cmdNeu, false);
    setButton(LexButton::cmdPrintLexika, false);
    setButton(LexButton::cmdHierarchie, !ROMode);
    // A blank level code means the area root, which has no names to edit.
    setButton(LexButton::cmdVerbinden, !key.mid(2, 6).trimmed().isEmpty() && !ROMode);
    const qint32 area = LexKeyArea(key);
    // Foods and recipes are not made in the lexicon.
    setButton(LexButton::cmdNeu,
        Enabled(LexButton::cmdVerbinden) && area != areaFoods && area != areaRecipes);
    setButton(LexButton::cmdFPInfo1, true);
    setButton(LexButton::cmdLoadPicture, false);

    dao::Database &d = db();
    // Characters 10 to 19 of a long key hold the entry's id. A short key, or one without a number
    // there, belongs to a level or a food; the id is then sought through the explanation row,
    // named "-AB" for level AB.
    CurrentEntryID = numericValue(key.mid(10, 10));
    if (key.size() < 11 || CurrentEntryID == 0) {
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT ID FROM T_INFO_KEY WHERE Keytype=%1 AND [KEY]=").arg(area)
                + dao::SqlQuote(u'-' + key.mid(2, 7).trimmed()),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            CurrentEntryID = intOf(*rs, QStringLiteral("ID"));
    }
    clearShown();
    GrapeShares.clear();
    Shown.caption = QStringLiteral("Tellaron") + LoadResText(1749) + GetLexAreaName(area)
        + QStringLiteral(" - ") + FullPath(key);

    // Taken before children are loaded, so it is true for an entry and also for a level not opened
    // so far.
    const bool leafless = Tree.childCount(key) <= 0;
    if (key.startsWith(QStringLiteral("T3"))) {
        // The lines are reset rather than rebuilt, because their names and units stay the same
        // within the area.
        for (NutrientLine &line : NutrientValues) {
            line.Value = Currency();
            line.Value2 = Currency();
            line.Known = false;
        }
        // A food is found by its code, which stands in the key from character 10; the id in
        // T_BLS_KEY replaces the one sought above.
        if (leafless) {
            auto rs = d.OpenRecordset(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=")
                    + dao::SqlQuote(key.mid(10).trimmed()),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF()) {
                CurrentEntryID = intOf(*rs, QStringLiteral("ID"));
                // The names editor changes data: in the viewer it stays off.
                setButton(LexButton::cmdVerbinden, !ROMode);
                setButton(LexButton::cmdFPInfo1, true);
            } else {
                // An unknown code must not keep the id of the explanation row.
                CurrentEntryID = 0;
            }
            setButton(LexButton::cmdPrintLexika, true);
        }
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=%2")
                .arg(CurrentEntryID)
                .arg(area),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            Shown.synonyms << textOf(*rs, QStringLiteral("KEY"));
    }
    // Keys of more than 20 characters are entries and have nothing to load. A level with children
    // is skipped, so a second click does not query again.
    if (key.size() < 21 && leafless)
        LexExpandNode(d, *m_tee, key);

    if (key.size() > 20 && area != areaFoods) {
        if (area == areaRecipes) {
            // A recipe's id starts at character 20, behind the key of its letter node, not at
            // character 10 as for the other entries.
            CurrentEntryID = numericValue(key.mid(20));
            dispRecipe(CurrentEntryID);
        } else {
            dispEntry(Tree.text(key), CurrentEntryID, -1);
        }
    } else if (area == areaFoods) {
        // Shorter keys are food groups, which have no nutrient values.
        if (key.size() > 10)
            dispBLSValues(key, CurrentEntryID);
    } else if (isTextDisplayArea(area)) {
        Shown.giftENummerVisible = false;
        const QString code = key.mid(2, 7).trimmed();
        // The area root is stored with TREE "-" and Key "-"; level AB has TREE "AB" and Key "-AB".
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT ID FROM T_INFO_KEY WHERE KeyType=%1 AND TREE=").arg(area)
                + dao::SqlQuote(code.isEmpty() ? QStringLiteral("-") : code)
                + QStringLiteral(" AND [Key]=") + dao::SqlQuote(u'-' + code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        const qint32 id = rs->EOF() ? 0 : intOf(*rs, QStringLiteral("ID"));
        // Closes this recordset before dispEntry opens its own.
        rs.reset();
        // The level's own path, without the dash its explanation row is stored under.
        dispEntry(FullPath(key), id, -1);
        Shown.giftENummerVisible = false;
        // Has to follow dispEntry, which enables both buttons for an entry; a level's explanation
        // can be neither deleted nor renamed from here.
        setButton(LexButton::cmdDelete, false);
        Shown.synonyms.clear();
        setButton(LexButton::cmdVerbinden, false);
    }
}

// Fills Shown for one text entry or level explanation. Language -1 stands for the chosen tab. The
// area and the stored name are taken from CurrentNode, not from the arguments.
void LexiconController::dispEntry(const QString &nameIn, qint32 id, qint32 language)
{
    if (language == -1)
        language = TextLanguage;
    QString name = nameIn;
    // Drops the star together with the character before it: "Malve *" becomes "Malve".
    if (name.endsWith(u'*'))
        name.chop(2);
    const qint32 area = LexKeyArea(CurrentNode);
    setButton(LexButton::cmdPrintLexika, true);
    setButton(LexButton::cmdDelete, !ROMode);
    setButton(LexButton::cmdNeu, !ROMode);
    setButton(LexButton::cmdVerbinden, !ROMode);
    dao::Database &d = db();

    // The language of the name: the name is compared as a value, so "*", "?", "#" and quotes
    // in it are plain characters.
    {
        QString sql = QStringLiteral("SELECT SprachCode FROM T_INFO_KEY WHERE ID=%1 AND KeyType=%2")
                          .arg(id)
                          .arg(area);
        // Wines are looked up by id alone; for the other areas the name in the key, from character
        // 20, selects the right one of several name rows.
        if (area != areaWines)
            sql += QStringLiteral(" AND [Key]=") + dao::SqlQuote(CurrentNode.mid(20).trimmed());
        auto rs = d.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        Shown.nameLanguage = rs->EOF() ? 0 : intOf(*rs, QStringLiteral("SprachCode"));
    }
    ShownFP1 = 0;
    ShownFP2 = 0;
    Shown.synonyms.clear();
    if (CurrentNode.size() > 10) {
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT [KEY],SprachCode FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=%2")
                .arg(id)
                .arg(area),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString other = textOf(*rs, QStringLiteral("KEY"));
            // The name on display is no synonym of itself, whatever its letter case.
            if (other.compare(name, Qt::CaseInsensitive) == 0)
                continue;
            const qint32 code = intOf(*rs, QStringLiteral("SprachCode"));
            // Names with a language code from 1 to 9 get the language's description appended;
            // other codes leave the name bare.
            Shown.synonyms << (code >= 1 && code <= 9
                    ? other + u' ' + GetLanguageDesc(qint16(code), -1)
                    : other);
        }
    }

    // The detail row, falling back to the language shown last when the user wants it.
    std::unique_ptr<dao::Recordset> row;
    // Runs twice at most. With tab 2 chosen, no row for it and language 1 shown before, the second
    // pass asks for language 1.
    for (int pass = 1;; ++pass) {
        QString sql;
        if (area == areaAdditives) {
            sql = QStringLiteral("SELECT * FROM T_GIFT WHERE Language=%1 AND ID=%2")
                      .arg(language)
                      .arg(id);
        } else if (area == areaUtensils) {
            Shown.picture.clear();
            Shown.explanation.clear();
            sql = QStringLiteral("SELECT * FROM T_GERAET WHERE Language=%1 AND ID=%2")
                      .arg(language)
                      .arg(id);
        } else {
            Shown.explanation.clear();
            Shown.productInfo.clear();
            sql = QStringLiteral("SELECT * FROM T_LEXIKON WHERE Language=%1 AND TYPE=%2 AND ID=%3")
                      .arg(language)
                      .arg(area)
                      .arg(id);
        }
        row = d.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!row->EOF()) {
            ShownFP1 = intOf(*row, QStringLiteral("Fingerprint1"));
            ShownFP2 = intOf(*row, QStringLiteral("Fingerprint2"));
            // In the editor the user decides whether to take over the other language's text. On
            // refusal the entry is treated as having no row, and the fingerprints just read are
            // taken back.
            if (pass == 2 && !ROMode && MsgBox(LoadResText(1750), vbYesNo | vbQuestion) != vbYes) {
                row.reset();
                ShownFP1 = 0;
                ShownFP2 = 0;
            }
            break;
        }
        row.reset();
        // A fallback needs a language shown earlier for this entry, so it happens after a tab
        // change, not on a fresh click, and not in the viewer.
        if (language != ShownTextLanguage && ShownTextLanguage != 0 && !ROMode && pass == 1) {
            language = ShownTextLanguage;
            continue;
        }
        break;
    }
    if (row) {
        ShownTextLanguage = language;
        Shown.explanationLanguage = language;
        // Text of another language under this tab: shown as such; it becomes this language's
        // text only through an edit the user saves.
        Shown.explanationIsFallback = language != TextLanguage;
        if (area == areaAdditives) {
            Shown.giftFarbe = textOf(*row, QStringLiteral("Farbe"));
            Shown.giftVorkommen = textOf(*row, QStringLiteral("EnthaltenIn"));
            Shown.gefahr = intOf(*row, QStringLiteral("Gefahr")) != 0;
            Shown.giftENummer = textOf(*row, QStringLiteral("Key"));
            const QVariant adi = row->Fields(QStringLiteral("ADI")).Value();
            // The form the field writes back when it is left, so a look changes nothing.
            Shown.giftADI = FormatADI(adi.isNull() ? 0.0 : adi.toDouble());
            Shown.explanation = GatherRecordsetText(row.get(), QStringLiteral("Info"), true, {});
            // Taken from the key, because the node's caption also contains the bracketed number.
            Shown.term = CurrentNode.mid(20);
            setButton(LexButton::cmdFullEdit, true);
        } else if (area == areaUtensils) {
            Shown.term = name;
            const QVariant picture = row->Fields(QStringLiteral("GerBild")).Value();
            Shown.picture = picture.isNull() ? QByteArray() : picture.toByteArray();
            const QString description = textOf(*row, QStringLiteral("GerMerkmalD"));
            // A description that merely repeats the name is left out, so the explanation stays
            // empty.
            if (description != name)
                Shown.explanation
                    = GatherRecordsetText(row.get(), QStringLiteral("GerMerkmalD"), true, {});
            setButton(LexButton::cmdFullEdit, true);
            setButton(LexButton::cmdLoadPicture, !ROMode);
        } else {
            Shown.term = name;
            Shown.explanation
                = GatherRecordsetText(row.get(), QStringLiteral("LexikonD"), true, {});
            setButton(LexButton::cmdFullEdit, true);
        }
    }
    // Runs even without a T_LEXIKON row, since a wine's data are stored in their own table. The
    // language may be the fallback chosen above.
    if (area == areaWines)
        dispWine(name, id, language);
    // No text has been shown since the click, so no edit can be pending.
    if (ShownTextLanguage == 0)
        SetSaveButtons(false);
}

// Fills the wine part of Shown and chooses the page. Relies on dispEntry having set
// Shown.nameLanguage, which the grape names need.
void LexiconController::dispWine(const QString &name, qint32 id, qint32 language)
{
    ShownWine &w = Shown.wine;
    w = ShownWine();
    // Stands in until the stored row supplies its own label.
    w.label = name;
    setButton(
        LexButton::cmdWeinDetail, Tree.childCount(CurrentNode) <= 0 && CurrentNode.size() > 10);
    GrapeShares.clear();
    dao::Database &d = db();
    {
        // The row with Language 0 holds the figures that do not depend on a language; without it
        // the wine counts as not stored.
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT * FROM T_WEIN WHERE Language=0 AND ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF()) {
            Page = DetailPage::Term;
        } else {
            const auto number = [&](const char *field) {
                const QVariant v = rs->Fields(QString::fromLatin1(field)).Value();
                return v.isNull() ? 0.0 : v.toDouble();
            };
            const auto year = [&](const char *field) {
                const QVariant v = rs->Fields(QString::fromLatin1(field)).Value();
                const QString text = v.isNull() ? QString() : v.toString().trimmed();
                // A stored 0 means no year and shows as blank; "1998" passes unchanged.
                return text == u"0" ? QString() : text;
            };
            w.stored = true;
            w.currency = textOf(*rs, QStringLiteral("Currency"));
            w.price = DecimalCommaText(number("Preis"), 2);
            w.vintage = year("Jahr");
            w.label = textOf(*rs, QStringLiteral("Label"));
            w.rating = textOf(*rs, QStringLiteral("Rating"));
            w.maturity = {year("ReifeVon"), year("ReifeIdeal"), year("ReifeBis")};
            // Stored in tenths: 125 becomes 12.5 and is shown with one decimal.
            w.alcohol = DecimalCommaText(number("Alkohol") / 10.0, 1);
            w.shopId = intOf(*rs, QStringLiteral("ShopID"));
            w.producerId = intOf(*rs, QStringLiteral("ProduzentID"));
            w.cellarMasterId = intOf(*rs, QStringLiteral("KellermeisterID"));
            w.viticulturistId = intOf(*rs, QStringLiteral("ViticulturistID"));
            Page = DetailPage::Wine;
            GrapeShares
                = ReadGrapeShares(d, textOf(*rs, QStringLiteral("Trauben")), Shown.nameLanguage);
        }
    }
    // Texts: the neutral row, then the row of the display language, which wins.
    auto rs = d.OpenRecordset(
        QStringLiteral("SELECT * FROM T_WEIN WHERE ID=%1 ORDER BY Language").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // Older saves left the currency in a language row only: the display language's, else the
    // first one found, stands in for an empty neutral one.
    QString rowCurrency;
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 rowLanguage = intOf(*rs, QStringLiteral("Language"));
        const QString currency = textOf(*rs, QStringLiteral("Currency"));
        // With EUR in row 1 and CHF in row 2, display language 2 ends with CHF, while display
        // language 3 keeps EUR as the first one found.
        if (rowLanguage != 0 && !currency.isEmpty()
            && (rowCurrency.isEmpty() || rowLanguage == language))
            rowCurrency = currency;
        // Comes after the currency test, so that rows of other languages can still lend their
        // currency but not their texts.
        if (rowLanguage != 0 && rowLanguage != language)
            continue;
        w.description = GatherRecordsetText(rs.get(), QStringLiteral("Detail"), false, {});
        w.tasting = GatherRecordsetText(rs.get(), QStringLiteral("Degustation"), false, {});
    }
    if (w.stored && w.currency.isEmpty())
        w.currency = rowCurrency;
    // Tested on the searchable form, not on the raw text. A wine with a description gets the wine
    // page even when its neutral row is missing.
    if (!SearchableText(w.description).trimmed().isEmpty()) {
        Shown.explanation = w.description;
        Page = DetailPage::Wine;
    }
}

// Shows a food's fingerprint, nutrient values and product information. The lines must have been
// prepared by SelectArea and reset by the click, as missing values are not cleared here.
void LexiconController::dispBLSValues(const QString &key, qint32 id)
{
    setButton(LexButton::cmdFullEdit, false);
    setButton(LexButton::cmdWeinDetail, false);
    setButton(LexButton::cmdPrintLexika, true);
    const QString code = key.mid(9).trimmed();
    dao::Database &d = db();
    ShownFP1 = 0;
    ShownFP2 = 0;
    {
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT Fingerprint1,Fingerprint2 FROM T_BLS_KEY WHERE SBLS=")
                + dao::SqlQuote(code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            ShownFP1 = intOf(*rs, QStringLiteral("Fingerprint1"));
            ShownFP2 = intOf(*rs, QStringLiteral("Fingerprint2"));
        }
    }
    {
        auto rs = d.OpenRecordset(
            QStringLiteral("SELECT * FROM T_BLS_DAT WHERE SBLS=") + dao::SqlQuote(code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF()) {
            MsgBox(LoadResText(1751), vbInformation | vbOKOnly);
        } else {
            const QList<recipes::NutrientDescriptor> &descriptors = recipes::NutrientDescriptors();
            for (qsizetype i = 0; i < descriptors.size(); ++i) {
                // The try block sits inside the loop, so one missing column costs one line and not
                // the rest.
                try {
                    const QVariant v = rs->Fields(descriptors[i].DKey).Value();
                    // An empty field leaves the line unknown, which keeps it apart from a stored
                    // 0.
                    if (v.isNull() || v.toString().isEmpty())
                        continue;
                    const Currency value = Currency::fromDouble(v.toDouble());
                    SetNaehrdata(qint16(i + 1), 1, value);
                    SetNaehrdata(qint16(i + 1), 2, value);
                } catch (const std::exception &) {
                    // A descriptor without its column leaves that line at 0.
                }
            }
        }
    }
    setButton(LexButton::cmdFullEdit, true);
    setButton(LexButton::cmdWeinDetail, true);
    Shown.productInfo = GetBLSProductInfo(d, code);
    // The tag carries the food's id only when there is information to go with it.
    Shown.productInfoTag = Shown.productInfo.isEmpty() ? QString() : QString::number(id);
    SetSaveButtons(false);
}

void LexiconController::dispRecipe(qint32 id)
{
    ShowStatus(5, 0, QString());
    // A read-only copy, loaded at every display, so changes made elsewhere show and the view
    // never saves anything.
    ShownRecipe = std::make_unique<ClRecipe>();
    ShownRecipe->SetDB(db());
    ShownRecipe->SetConvtype(3);
    ShownRecipe->LoadByID(id, 1, true);
    ShowStatus(5, 3, QString());
    // An id of 0 or less means that the recipe was not loaded; the instructions are then empty.
    Shown.instructions = ShownRecipe->id() > 0 ? ShownRecipe->Zubereitung() : QString();
    ClFingerprint &fp = ShownRecipe->Fingerprint();
    // Zeros stand for "no fingerprint", the form FingerprintInfo tests for.
    ShownFP1 = fp.isSet() ? fp.FP1() : 0;
    ShownFP2 = fp.isSet() ? fp.FP2() : 0;
    ShowStatus(-1, -1, QString());
    setButton(LexButton::cmdFullEdit, true);
    SetSaveButtons(false);
}

// Positions count from 1. False leaves the old language in place, either because the position does
// not exist or because the user stayed with a pending edit.
bool LexiconController::SelectLanguageTab(int position)
{
    if (position < 1 || position > int(kLanguageKeys.size()))
        return false;
    if (!SaveOrConfirmLeave())
        return false;
    TextLanguage = position;
    TextLanguageKey = QString(QChar(kLanguageKeys[size_t(position) - 1]));
    // Before Load, or with no entry on display, the choice is just remembered for the next click.
    // ShownTextLanguage is not reset here, which is what permits the fallback in dispEntry.
    if (m_loaded && CurrentEntryID >= 1 && !CurrentNode.isEmpty()) {
        try {
            redisplayInLanguage();
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("TabLanguage_Click"));
        }
    }
    emitChanged();
    return true;
}

void LexiconController::redisplayInLanguage()
{
    switch (CurrentArea) {
    case areaRecipes:
        dispRecipe(CurrentEntryID);
        break;
    case areaFoods:
        dispBLSValues(CurrentNode, CurrentEntryID);
        break;
    default:
        // The node's caption serves as the name; -1 makes dispEntry use the tab just chosen.
        if (isTextDisplayArea(CurrentArea))
            dispEntry(Tree.text(CurrentNode), CurrentEntryID, -1);
        break;
    }
}

// Makes the tree of the key's area available for walkTo. Reloading the area already shown would
// throw away its opened levels.
void LexiconController::selectAreaOfKey(const QString &key)
{
    const qint32 area = LexKeyArea(key);
    if (!Areas().contains(area))
        return;
    if (area == CurrentArea && !Tree.nodes.empty())
        return; // the tree of that area stands already
    SelectArea(area);
}

// Opens the levels on the way to a key and returns the node found, or an empty string. Entries
// exist as nodes only after their level was clicked, so the path has to be clicked step by step.
QString LexiconController::walkTo(const QString &keyIn)
{
    QString key = keyIn;
    // Foods hang under their one-letter group in this tree; a key built with a two-character
    // group (search hits, other windows) is moved under it.
    const LexNodeKeyParts parts = ParseLexNodeKey(key);
    // A key for food B123456 built under group B1 is rebuilt under group B.
    if (parts.kind == LexNodeKind::Food && !parts.foodCode.isEmpty())
        key = LexNodeKey::Food(LexNodeKey::FoodGroup(parts.foodCode.left(1)), parts.foodCode);
    if (key.size() < 3)
        return QString();
    const qint32 area = LexKeyArea(key);
    QString level;
    QString previous;
    // Tries ever longer beginnings of the key. Trimming makes padded positions repeat the last
    // part, which previous detects, so a node is not clicked twice.
    for (int i = 3; i <= key.size(); ++i) {
        const QString part = key.left(i).trimmed();
        if (part != previous && Tree.hasNode(part)) {
            previous = part;
            level = part;
            m_tee->reveal(part, false);
            // A refused click means that the user keeps an edit, so the walk gives up.
            if (!TrClass_NodeClick(part))
                return QString();
        } else if (part != previous) {
            continue; // no node for this prefix (category ids run over several characters)
        }
        // The end of the path is a node without children or a blank, where the level code stops.
        const bool stop = Tree.childCount(part) <= 0 || key.at(i - 1) == u' ';
        if (!stop)
            continue;
        // Recipes: the letter node of the category comes at character 11.
        if (area == areaRecipes && i <= 11 && key.trimmed().size() >= i)
            continue;
        break;
    }
    if (level.isEmpty())
        return QString();
    if (Tree.hasNode(key))
        return key;
    // A key may lack its last part, such as the name; the first child that begins with it is then
    // taken.
    for (const QString &child : Tree.children(level))
        if (child.startsWith(key))
            return child;
    return QString();
}

// Jumps to an entry asked for by its key. The area is chosen first because walkTo searches the
// current tree only. Keys under three characters count as not found.
bool LexiconController::LexActivateKey(const QString &key, bool showError)
{
    interaction::DoEvents();
    QString found;
    if (key.size() >= 3) {
        selectAreaOfKey(key);
        try {
            found = walkTo(key);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("LexActivateKey"));
            found.clear();
        }
    }
    if (found.isEmpty()) {
        if (showError)
            MsgBox(LoadResText(1745), vbInformation);
        return false;
    }
    // walkTo stops at the level above an entry, so the entry itself still needs its click.
    return TrClass_NodeClick(found);
}

// An empty key from pick means that nothing was chosen and ends the call without a message.
// Otherwise it takes the same route as LexActivateKey but reports a miss in any case.
void LexiconController::cmdSearch_Click(const std::function<QString()> &pick)
{
    const QString key = pick ? pick() : QString();
    if (key.isEmpty())
        return;
    interaction::DoEvents();
    selectAreaOfKey(key);
    QString found;
    try {
        found = walkTo(key);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("cmdSearch_Click"));
    }
    if (found.isEmpty()) {
        MsgBox(LoadResText(1741), vbInformation);
        return;
    }
    TrClass_NodeClick(found);
}

QString LexiconController::FingerprintInfo() const
{
    // Both halves must be set; a single 0 already counts as no fingerprint.
    if (ShownFP1 == 0 || ShownFP2 == 0)
        return QStringLiteral(
            "Dieser Eintrag hat noch keinen Fingerprint. Er erhält ihn, wenn er gespeichert wird.");
    ClFingerprint fp;
    fp.SetFPBin(ShownFP1, ShownFP2);
    return fp.FingerprintInfoText();
}

// Remembers whom to notify later; a second call replaces the first.
void LexiconController::UnloadMel(QObject *opener, std::function<void()> notify)
{
    m_opener = opener;
    m_notify = std::move(notify);
}

void LexiconController::ClearOpener()
{
    m_opener.clear();
    m_notify = nullptr;
}

void LexiconController::NotifyOpener()
{
    // A QPointer turns null when its object is destroyed, so an opener that is gone is not called
    // back.
    const QPointer<QObject> opener = m_opener;
    const std::function<void()> notify = std::move(m_notify);
    // Cleared before the call: the opener is told once, and a new registration made inside the
    // callback is not wiped out.
    ClearOpener();
    if (notify && !opener.isNull())
        notify();
}

} // namespace lexicon
