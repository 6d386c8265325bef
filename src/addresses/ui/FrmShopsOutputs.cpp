// The address window's outputs: addresses as vCard files (both ways) and the printouts of
// addresses and of a shop's product order.
#include "addresses/AddressPrint.h"
#include "addresses/ClAddress.h"
#include "addresses/VCard.h"
#include "addresses/ui/FrmShops.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/PrintJob.h"
#include "common/ui/WindowHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/interaction/SaveProposal.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/GlobalData.h"
#include "ui_FrmShops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace interaction;

namespace addresses::ui {

namespace {

const QString kVCardFilter = QStringLiteral("vCard (*.vcf);;Alle Dateien (*)");
const QString kContactGroup = QStringLiteral("T30");

// One print job on the current printer: draw fills it. A printer that cannot start, or a job
// that cannot be finished, is reported; false then (and when the PDF file choice was
// cancelled).
bool runPrintJob(const QString &pdfName, const std::function<void(printing::PrintCanvas &)> &draw)
{
    common::ui::PrintTexts texts;
    texts.pdfName = pdfName;
    texts.pdfFallback = QStringLiteral("Adressen");
    texts.notReady = LoadResText(3272);
    texts.failed = QStringLiteral("Der Ausdruck konnte nicht beendet werden.");
    texts.orientation = printing::vbPRORPortrait;
    const common::ui::PrintResult result
        = common::ui::PrintPages(texts, [&draw](printing::PrintCanvas &canvas, QString &) {
              draw(canvas);
              return true;
          });
    ShowStatus(-1, -1, QString());
    return result == common::ui::PrintResult::Printed;
}

// A list of names for a message, at most 20 of them.
QString nameList(const QStringList &names)
{
    QStringList shown = names.mid(0, 20);
    if (names.size() > 20)
        shown << QStringLiteral("... (%1 weitere)").arg(names.size() - 20);
    return shown.join(u'\n');
}

} // namespace

void FrmShops::cmdExport_Click()
{
    const auto chosen
        = AskSaveFile(LoadResText(4648), QStringLiteral("Adressen.vcf"), kVCardFilter);
    if (!chosen || chosen->isEmpty())
        return;
    QString base;
    QString extension;
    SplitExportName(*chosen, base, extension);

    // Every address entry counts for the file number, written or not; an address shown in
    // several groups is written once, at its first entry.
    struct Job {
        qint32 number;
        qint32 id;
        QString text;
    };
    QList<Job> jobs;
    qint32 k = 0;
    for (QTreeWidgetItemIterator it(ui->lbShops); *it; ++it) {
        if (!(*it)->parent())
            continue;
        jobs.append({k++, fill::TreeWidgetSink::keyOf(*it).mid(4).toInt(), (*it)->text(0)});
    }
    if (jobs.isEmpty()) {
        MsgBox(QStringLiteral("Die Liste zeigt keine Adressen, die exportiert werden könnten."),
            vbInformation);
        return;
    }
    QStringList existing;
    for (const Job &job : jobs)
        if (QFileInfo::exists(VCardFileName(base, extension, job.number)))
            existing << QDir::toNativeSeparators(VCardFileName(base, extension, job.number));
    if (!existing.isEmpty()
        && MsgBox(QStringLiteral("Diese Dateien gibt es bereits:\n") + nameList(existing)
                   + QStringLiteral("\n\nSollen sie überschrieben werden?"),
               vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes)
        return;

    QSet<qint32> written;
    QStringList problems;
    const VCardWriter writer;
    {
        WaitCursor wait;
        for (const Job &job : jobs) {
            ShowStatus(qint32(jobs.size()), job.number, LoadResText(4648));
            ClAddress address;
            try {
                if (!address.GetID(job.id)) {
                    problems << job.text + QStringLiteral(": nicht gefunden");
                    continue;
                }
            } catch (const dao::Error &e) {
                problems << job.text + QStringLiteral(": ") + e.description();
                continue;
            }
            // Alias entries load their real address: that one is written once too.
            if (written.contains(address.id()))
                continue;
            written.insert(address.id());
            QString error;
            const QString file = VCardFileName(base, extension, job.number);
            if (!WriteVCardFile(file, writer.Write(ContactOf(address)), error))
                problems << QDir::toNativeSeparators(file) + QStringLiteral(": ") + error;
        }
        ShowStatus(-1, -1, QString());
    }
    if (!problems.isEmpty())
        MsgBox(QStringLiteral("Diese Adressen wurden nicht exportiert:\n") + nameList(problems),
            vbExclamation);
}

void FrmShops::cmdImport_Click()
{
    const auto chosen = AskOpenFile(LoadResText(4649), UserFilesFolder(), kVCardFilter);
    if (!chosen || chosen->isEmpty())
        return;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgBox(QStringLiteral("Die Datei kann nicht gelesen werden:\n") + *chosen
                + QStringLiteral("\n\n") + file.errorString(),
            vbExclamation);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (!writableDatabase()) {
        MsgBox(QStringLiteral("Die Datenbank ist schreibgeschützt; es kann nichts importiert "
                              "werden."),
            vbExclamation);
        return;
    }
    VCardReader reader;
    reader.replaceAddress = [](const VCardContact &current, const QString &value) {
        const QString prompt = LoadResText(4650) + QStringLiteral("\r\n") + current.street
            + QStringLiteral("\r\n") + ClAddress::DisplayPlz(current.postalCode) + u' '
            + current.city + QStringLiteral("\r\n\r\n") + LoadResText(4651) + QStringLiteral("\r\n")
            + value;
        return MsgBox(prompt, vbYesNo | vbQuestion) == vbYes;
    };
    VCardImportResult result;
    try {
        WaitCursor wait;
        result = ImportVCards(bytes, reader);
    } catch (const dao::Error &e) {
        MsgBox(QStringLiteral("Die Adressen konnten nicht gespeichert werden:\n") + e.description(),
            vbExclamation);
        return;
    }
    if (result.cards == 0) {
        MsgBox(QStringLiteral("Die Datei enthält keine Adresse im vCard-Format (keine Zeile "
                              "\"BEGIN:VCARD\"). Es wurde nichts gespeichert."),
            vbExclamation);
        return;
    }
    // The tree first, the summary after: a message box runs the event loop, where the notice
    // of the new addresses rebuilds the whole tree, so no node may be held across one.
    QString lastKey;
    {
        fill::TreeWidgetSink sink(ui->lbShops);
        const bool friendly = ui->chkNamensdarstellung->isChecked();
        if (sink.hasNode(kContactGroup)) {
            for (qsizetype i = 0; i < result.ids.size(); ++i) {
                const QString key = kContactGroup + u'N' + QString::number(result.ids.at(i));
                if (sink.addNode(kContactGroup, key,
                        friendly ? result.friendlyNames.at(i) : result.classicNames.at(i)))
                    lastKey = key;
            }
            if (QTreeWidgetItem *group = sink.item(kContactGroup))
                group->sortChildren(0, Qt::AscendingOrder);
        }
    }
    if (!lastKey.isEmpty()) {
        selectNodeByKey(lastKey);
        if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbShops, lastKey)) {
            ui->lbShops->scrollToItem(node);
            lbShops_NodeClick(node);
        }
    }
    if (result.ids.size() != 1 || !result.failures.isEmpty()) {
        QString text = QStringLiteral("Es wurden %1 von %2 Adressen importiert (als "
                                      "Kontaktpersonen).")
                           .arg(result.ids.size())
                           .arg(result.cards);
        if (!result.failures.isEmpty())
            text += QStringLiteral("\n\nNicht gespeichert:\n") + nameList(result.failures);
        MsgBox(text, result.failures.isEmpty() ? vbInformation : vbExclamation);
    }
    // Saved, but the tree does not show contact persons: the user is told where they are.
    if (lastKey.isEmpty() && !result.ids.isEmpty())
        MsgBox(QStringLiteral("Die importierten Adressen wurden als \"%1\" gespeichert; "
                              "die Liste zeigt diese Art zurzeit nicht an.")
                   .arg(chkFilter[size_t(kLastBit)]->text()),
            vbInformation);
}

void FrmShops::cmdOrderPrint_Click()
{
    QStringList lines;
    for (int i = 0; i < ui->lb2Order->count(); ++i)
        lines << ui->lb2Order->item(i)->text();
    const QString name = ui->tb1Name->text();
    const QString city = ui->tb1Ort->text();
    WaitCursor wait;
    runPrintJob(name, [&](printing::PrintCanvas &printer) {
        PrintOrderList(printer, windowTitle(), name, city, lines);
    });
}

void FrmShops::cmdPrintShops_Click(qint16 index)
{
    AddressPrintSetup setup;
    setup.caption = windowTitle();
    for (int bit = 0; bit <= kLastBit; ++bit) {
        if (QCheckBox *box = chkFilter[size_t(bit)]) {
            setup.typeNames[size_t(bit)] = box->text();
            setup.typeShown[size_t(bit)] = box->isChecked();
        }
    }
    setup.foodTree = recipes::FoodTreeList();
    const QString status = LoadResText(3271) + windowTitle();

    if (index == 1) {
        // The shown address is printed as it stands; unsaved edits may be saved first.
        if (!ui->FrameAdresse->isEnabled()) {
            MsgBox(QStringLiteral("Bitte zuerst eine Adresse wählen."), vbInformation);
            return;
        }
        if (CanSave()) {
            const MsgBoxResult answer
                = MsgBox(QStringLiteral("Die angezeigte Adresse hat ungespeicherte Änderungen. "
                                        "Sollen sie vor dem Drucken gespeichert werden?"),
                    vbYesNoCancel | vbQuestion);
            if (answer == vbCancel)
                return;
            if (answer == vbYes && !ShopSave()) {
                MsgBox(m_saveProblem, vbExclamation);
                return;
            }
        }
        WaitCursor wait(true);
        ShowStatus(1, 0, status);
        const ClAddress &shown = *m_address;
        runPrintJob(shown.NameClassic(), [&](printing::PrintCanvas &printer) {
            AddressPrint print(printer, setup);
            print.PrintAddress(shown, -1);
            print.Finish();
        });
        ShowStatus(-1, -1, QString());
        return;
    }

    // The list: the addresses of the current kind, or else all shown ones.
    struct Entry {
        QString key;
        QString text;
    };
    QList<Entry> entries;
    qint32 type = -1;
    if (CurrentTypeIndex >= 0 && CurrentTypeIndex <= kLastBit
        && chkFilter[size_t(CurrentTypeIndex)]) {
        const MsgBoxResult answer = MsgBox(
            LoadResText(4652) + chkFilter[size_t(CurrentTypeIndex)]->text() + LoadResText(4653),
            vbYesNoCancel | vbQuestion);
        if (answer == vbCancel)
            return;
        if (answer == vbYes)
            type = CurrentTypeIndex;
    }
    QSet<QString> listed;
    const auto collect = [&](qint32 onlyType) {
        for (QTreeWidgetItemIterator it(ui->lbShops); *it; ++it) {
            if (!(*it)->parent())
                continue;
            const QString key = fill::TreeWidgetSink::keyOf(*it);
            if (onlyType >= 0 && key.mid(1, 2).toInt() != onlyType)
                continue;
            // The same address under two kinds differs only in the kind digits.
            if (listed.contains(key.mid(3)))
                continue;
            listed.insert(key.mid(3));
            entries.append({key, (*it)->text(0)});
        }
    };
    if (type >= 0)
        collect(type);
    if (entries.isEmpty()) {
        if (MsgBox(LoadResText(4654), vbYesNo | vbQuestion) != vbYes)
            return;
        type = -1;
        collect(-1);
    }
    if (entries.isEmpty())
        return;
    QStringList skipped;
    bool printed = false;
    {
        WaitCursor wait(true);
        printed = runPrintJob(windowTitle(), [&](printing::PrintCanvas &printer) {
            AddressPrint print(printer, setup);
            for (qsizetype i = 0; i < entries.size(); ++i) {
                ShowStatus(qint32(entries.size()), qint32(i), status);
                ClAddress address;
                bool loaded = false;
                try {
                    loaded = address.GetID(entries.at(i).key.mid(4).toInt());
                } catch (const dao::Error &) {
                    loaded = false;
                }
                if (!loaded) {
                    skipped << entries.at(i).text;
                    continue;
                }
                print.PrintAddress(address, type);
            }
            print.Finish();
        });
        ShowStatus(-1, -1, QString());
    }
    if (printed && !skipped.isEmpty())
        MsgBox(QStringLiteral("Diese Adressen konnten nicht gelesen werden und fehlen im "
                              "Ausdruck:\n")
                + nameList(skipped),
            vbExclamation);
}

} // namespace addresses::ui
