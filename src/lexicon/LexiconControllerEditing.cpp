// The editing steps of the lexicon window's logic: save, new entry, delete, move to another
// level, and the rebuild after an area was deleted elsewhere.
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/WriteOutcome.h"
#include "database/ClFingerprint.h"
#include "lexicon/LexEntryEditing.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexiconController.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

namespace lexicon {

using namespace interaction;

namespace {

// Caption of the text-language tab 1..4.
QString tabCaption(int position)
{
    static const int texts[] = {1702, 1704, 1705, 1707};
    return position >= 1 && position <= 4 ? LoadResText(texts[position - 1]) : QString();
}

} // namespace

bool LexiconController::SaveEntry(LexEntryForm form)
{
    if (m_saving)
        return false;
    if (!Changed) {
        cmdAbbruch_Click();
        return true;
    }
    if (ROMode) {
        MsgBox(
            QStringLiteral("Im Lexikon-Betrachter kann nichts gespeichert werden."), vbExclamation);
        return false;
    }
    dao::Database &d = db();
    if (const QString refusal = LexEditRefusal(d); !refusal.isEmpty()) {
        MsgBox(refusal, vbExclamation);
        return false;
    }
    if (CurrentNode.isEmpty() || !Tree.hasNode(CurrentNode)) {
        MsgBox(QStringLiteral("Es ist kein Eintrag ausgewählt."), vbExclamation);
        return false;
    }
    if (programGlobals().Settings.EditFPWarnung
        && MsgBox(QStringLiteral("Achtung: Fingerprint wird verändert. Fortfahren ?"),
               vbYesNo | vbQuestion,
               LoadResText(1739) + tabCaption(TextLanguage) + QStringLiteral("\" Speichern"))
            != vbYes)
        return false;

    // A second click while the save runs (pending events run below) does nothing. The window
    // is not redrawn before the save ends: a failed save leaves the edits in the fields.
    m_saving = true;
    DoEvents();
    form.nodeKey = SaveKey();
    form.nodeText = Tree.text(CurrentNode);
    form.currentArea = CurrentArea;
    form.entryId = CurrentEntryID;
    form.textLanguage = TextLanguage;
    form.textLanguageKey = TextLanguageKey;
    ClFingerprint fingerprint;
    fingerprint.SetFPBin(ShownFP1, ShownFP2);
    // A COMMIT whose answer was lost may have stored the entry: never told as not saved then.
    const WriteOutcome outcome(d);
    const LexSaveResult result = SaveLexEntry(d, form, fingerprint);
    m_saving = false;
    if (!result.saved) {
        MsgBox(outcome.text(result.error,
                   QStringLiteral("Der Eintrag wurde nicht gespeichert; die Änderungen sind noch "
                                  "im Fenster."),
                   QStringLiteral("Ob der Eintrag gespeichert wurde, ist nicht bekannt; die "
                                  "Änderungen sind noch im Fenster.")),
            vbExclamation);
        return false;
    }
    ShownFP1 = fingerprint.FP1();
    ShownFP2 = fingerprint.FP2();
    CurrentEntryID = result.entryId;
    Changed = false;
    m_movedKey.clear();

    const bool entryLeaf = form.nodeKey.size() >= 20 && result.nameRowFound;
    if (entryLeaf) {
        // The node's key carries the name the display looks up, so a renamed or moved entry
        // gets a node with a fresh key.
        const QString levelKey = form.nodeKey.left(10).trimmed();
        QString storedName = form.name;
        storedName.replace(u'"', u'\'');
        const QString newKey = LexNodeKey::Entry(levelKey, result.entryId, storedName);
        const qint32 newArea = LexKeyArea(newKey);
        if (newKey != CurrentNode || result.nodeMoved) {
            {
                // The view's selection moves while nodes go: no click of the user.
                const bool wasActive = NodeClickActive;
                NodeClickActive = true;
                m_tee->removeNode(CurrentNode);
                CurrentNode.clear();
                if (newArea == CurrentArea && Tree.hasNode(levelKey)
                    && Tree.childCount(levelKey) > 0) {
                    m_tee->addNode(levelKey, newKey, result.nodeText);
                    m_tee->reveal(newKey, true);
                }
                NodeClickActive = wasActive;
            }
            if (Tree.hasNode(newKey)) {
                TrClass_NodeClick(newKey);
            } else {
                // Another area or a level not loaded yet: the level is read from the database.
                SetSaveButtons(false);
                if (!LexActivateKey(newKey, false))
                    MsgBox(QStringLiteral("Der Eintrag wurde gespeichert, kann aber hier nicht "
                                          "angezeigt werden."),
                        vbInformation);
            }
            SetSaveButtons(false);
            emitChanged();
            return true;
        }
        m_tee->setText(CurrentNode, result.nodeText);
    }
    // Shown again as stored.
    SetSaveButtons(false);
    const QString shown = CurrentNode;
    if (Tree.hasNode(shown))
        TrClass_NodeClick(shown);
    emitChanged();
    return true;
}

bool LexiconController::NewEntry(const std::function<QString(const QString &key)> &pickLevel)
{
    if (ROMode)
        return false;
    if (const QString refusal = LexEditRefusal(db()); !refusal.isEmpty()) {
        MsgBox(refusal, vbExclamation);
        return false;
    }
    if (MsgBox(LoadResText(1730), vbYesNo | vbQuestion) != vbYes) {
        MsgBox(LoadResText(1731), vbOKOnly);
        return false;
    }
    if (!SaveOrConfirmLeave())
        return false;
    QString start = CurrentNode;
    if (start.isEmpty())
        start = Tree.selectedKey;
    if (start.isEmpty())
        start = Tree.children(QString()).value(0);
    const QString chosen = pickLevel ? pickLevel(start) : QString();
    if (chosen.isEmpty())
        return false;
    const qint32 area = LexKeyArea(chosen);
    if (area < 0 || area == areaFoods || area == areaRecipes)
        return false;
    if (area != CurrentArea) {
        if (!SelectArea(area))
            return false;
        DoEvents();
    }
    const QString code = chosen.mid(2).trimmed();
    NewEntryRequest request;
    request.area = area;
    request.levelCode = code;
    request.nameLanguage = programGlobals().Settings.EditSprache;
    request.textLanguage = TextLanguage;
    if (area == areaAdditives) {
        request.eNumber = InputBox(LoadResText(1732), LoadResText(1733)).trimmed();
        request.eNumber.replace(u'"', u'\'');
        if (request.eNumber.isEmpty())
            return false;
    }
    request.name = InputBox(LoadResText(1735), LoadResText(1736)).trimmed();
    if (request.name.isEmpty())
        return false;
    const NewEntryResult made = CreateLexEntry(db(), request);
    if (!made.created) {
        if (made.duplicateENumber)
            MsgBox(LoadResText(1734), vbInformation);
        else
            MsgBox(LoadResText(1737) + made.error + u'\n' + LoadResText(1738), vbOKOnly);
        return false;
    }
    // A new fingerprint is made when the entry is first saved.
    ShownFP1 = 0;
    ShownFP2 = 0;
    const QString levelKey
        = code.isEmpty() ? LexNodeKey::AreaRoot(area) : LexNodeKey::Level(area, code);
    const QString leaf = LexNodeKey::Entry(levelKey, made.id, made.name);
    if (Tree.hasNode(levelKey))
        TrClass_NodeClick(levelKey);
    if (!Tree.hasNode(leaf) && Tree.hasNode(levelKey)) {
        const QString text = area == areaAdditives
            ? made.name + QStringLiteral(" [") + made.giftKey + u']'
            : made.name;
        m_tee->addNode(levelKey, leaf, text);
    }
    if (Tree.hasNode(leaf)) {
        m_tee->reveal(leaf, true);
        DoEvents();
        TrClass_NodeClick(leaf);
    }
    emitChanged();
    return true;
}

void LexiconController::DeleteEntry()
{
    if (ROMode)
        return;
    dao::Database &d = db();
    if (const QString refusal = LexEditRefusal(d); !refusal.isEmpty()) {
        MsgBox(refusal, vbExclamation);
        return;
    }
    if (CurrentNode.size() < 21) {
        MsgBox(LoadResText(1713), vbOKOnly);
        return;
    }
    const qint32 area = CurrentArea;
    if (!LexEntryDeletable(area)) {
        MsgBox(LexDeleteRefusal(area), vbCritical);
        return;
    }
    const qint32 id = CurrentEntryID;
    QString name = Tree.text(CurrentNode);
    if (name.endsWith(u'*'))
        name.chop(2);
    const LexReferences refs = CountLexReferences(d, area, id);
    QString question
        = LoadResText(1714) + name + LoadResText(1715) + QStringLiteral("\n\n") + LoadResText(1716);
    if (refs.Any()) {
        question += QStringLiteral("\n\n") + refs.Text();
        if (refs.foods > 0)
            question
                += QStringLiteral(" Die Verknüpfungen mit Nahrungsmitteln werden mit gelöscht.");
    }
    if (MsgBox(question, vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    DoEvents();
    const LexDeleteResult result = DeleteLexEntry(d, area, id);
    if (!result.deleted) {
        MsgBox(
            QStringLiteral("Der Begriff wurde nicht gelöscht.\n\n") + result.error, vbExclamation);
        return;
    }
    // Every node of the entry goes: one per name.
    const QString parent = Tree.parentKey(CurrentNode);
    const QString digit = LexNodeKey::AreaDigit(area);
    QStringList gone;
    for (const fill::MemoryTreeSink::Node &n : Tree.nodes)
        if (n.key.size() >= 21 && n.key.mid(1, 1) == digit
            && n.key.mid(10, 10).trimmed().toInt() == id)
            gone << n.key;
    {
        const bool wasActive = NodeClickActive;
        NodeClickActive = true;
        for (const QString &key : gone)
            m_tee->removeNode(key);
        NodeClickActive = wasActive;
    }
    CurrentNode.clear();
    CurrentEntryID = 0;
    clearShown();
    m_movedKey.clear();
    Changed = false;
    SetSaveButtons(false);
    for (LexButton b : {LexButton::cmdVerbinden, LexButton::cmdDelete, LexButton::cmdFPInfo1,
             LexButton::cmdPrintLexika, LexButton::cmdHierarchie, LexButton::cmdLoadPicture})
        setButton(b, false);
    DoEvents();
    if (!parent.isEmpty() && Tree.hasNode(parent))
        TrClass_NodeClick(parent);
    emitChanged();
}

void LexiconController::MoveLevel(const std::function<QString(const QString &key)> &pickLevel)
{
    if (ROMode)
        return;
    dao::Database &d = db();
    if (const QString refusal = LexEditRefusal(d); !refusal.isEmpty()) {
        MsgBox(refusal, vbExclamation);
        return;
    }
    const QString key = SaveKey();
    if (key.size() < 21) {
        MsgBox(QStringLiteral("Es muss zuerst ein Begriff ausgewählt sein, der verschoben werden "
                              "soll."),
            vbOKOnly);
        return;
    }
    const QString chosen = pickLevel ? pickLevel(key) : QString();
    if (chosen.isEmpty())
        return;
    const qint32 newArea = LexKeyArea(chosen);
    if (chosen.left(2) != key.left(2)) {
        if (!IsTextArea(newArea) || !IsTextArea(CurrentArea))
            return;
        if (MsgBox(LoadResText(1725) + u'\n' + LoadResText(1726),
                vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes)
            return;
        if (!LexIdFree(d, newArea, CurrentEntryID)) {
            MsgBox(QStringLiteral("Der Eintrag kann nicht nach \"%1\" verschoben werden: dort gibt "
                                  "es schon einen Eintrag mit der Nummer %2.")
                       .arg(GetLexAreaName(newArea))
                       .arg(CurrentEntryID),
                vbExclamation);
            return;
        }
    }
    m_movedKey = LexNodeKey::Pad(chosen, 10) + key.mid(10);
    SetSaveButtons(true);
    emitChanged();
}

void LexiconController::AreaDeleted(qint32 area)
{
    if (area != CurrentArea || !m_loaded)
        return;
    // The shown entry may be gone: its pending edit has nothing left to go to.
    Changed = false;
    m_movedKey.clear();
    SelectArea(area);
}

} // namespace lexicon
