#include "update/UpdateIndex.h"

#include "common/IdLists.h"
#include "common/ProgramVersions.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>

namespace update {

bool IsProgramRow(int row)
{
    return row >= int(Row::Preview) && row <= int(Row::Production);
}

bool IsContentRow(int row)
{
    return row >= int(Row::Manual) && row <= int(Row::LexiconData);
}

ChannelTable MakeChannelTable(bool internalBuild)
{
    static const char *const codes[kRowCount]
        = {"", "PREVIEW", "BETA", "INTERNAL", "PRODUCTION", "DOC", "HLP", "INIT", "LEX"};
    static const char *const names[kRowCount]
        = {"", "Preview", "Beta", "Intern", "Stabil", "Handbuch", "Hilfe", "INIT.ZIP", "Lexikon"};
    ChannelTable table;
    for (int row = 1; row < kRowCount; ++row) {
        UpdateChannel &c = table[row];
        c.Code = QString::fromLatin1(codes[row]);
        c.Name = QString::fromLatin1(names[row]);
        c.Index = row;
        c.Offered = row != int(Row::Internal) || internalBuild;
    }
    return table;
}

QString ContentFileName(int row)
{
    switch (Row(row)) {
    case Row::Manual:
        return QStringLiteral("Tellaron.pdf");
    case Row::Help:
        return QStringLiteral("help/Tellaron.html");
    case Row::TemplateArchive:
        return QStringLiteral("INIT.ZIP");
    case Row::LexiconData:
        return QStringLiteral("LEXIKON.CSV");
    default:
        return QString();
    }
}

QString JoinVersionFile(const QByteArray &bytes)
{
    // Written on Windows: its typographic quotes, dashes and the euro sign are Windows-1252.
    QString text = codepage::fromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n').join(u',');
}

bool StartsWithValidDate(const QString &text)
{
    if (text.size() < 8 || text[4] != u'-' || text[7] != u'-')
        return false;
    bool yearOk = false;
    bool monthOk = false;
    const int year = text.left(4).toInt(&yearOk);
    const int month = text.mid(5, 2).toInt(&monthOk);
    return yearOk && monthOk && year > 2016 && month > 0;
}

bool IsProgramVersion(const QString &version)
{
    const QStringList fields = version.split(u'.');
    if (fields.size() < 2)
        return false;
    for (const QString &field : fields) {
        if (field.isEmpty())
            return false;
        for (QChar c : field)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
    }
    return true;
}

namespace {

bool isProgramUpdate(const UpdateRecord &record, const InstalledState &installed)
{
    return record.Target == installed.TargetWord && record.Type == u"UPDATE";
}

bool knownTarget(const QString &target, const InstalledState &installed)
{
    static const QStringList content = {QStringLiteral("DOC"), QStringLiteral("HLP"),
        QStringLiteral("INIT"), QStringLiteral("LEX")};
    return installed.KnownTargets.contains(target) || content.contains(target);
}

QString fileDate(const InstalledState &installed, Row row)
{
    return installed.ContentFileDate ? installed.ContentFileDate(int(row)) : QString();
}

} // namespace

QList<UpdateRecord> ReadUpdateRecords(const QString &data, const InstalledState &installed)
{
    QList<UpdateRecord> records;
    QString rest = data;
    const QString comma = QStringLiteral(",");
    while (!rest.isEmpty()) {
        if (!StartsWithValidDate(rest))
            break;
        UpdateRecord r;
        r.Date = GetToken(rest, comma, true).toString();
        r.Version = GetToken(rest, comma, true).toString();
        r.Target = GetToken(rest, comma, true).toString().toUpper();
        r.Channel = GetToken(rest, comma, true).toString().toUpper();
        r.Type = GetToken(rest, comma, true).toString().toUpper();
        r.File = GetToken(rest, comma, true).toString();
        if (!knownTarget(r.Target, installed))
            continue;
        if (isProgramUpdate(r, installed) && !IsProgramVersion(r.Version))
            break;
        records << r;
    }
    return records;
}

bool AnalyseUpdateData(const QString &data, const InstalledState &installed, ChannelTable &table)
{
    for (int row = 1; row < kRowCount; ++row) {
        UpdateChannel &c = table[row];
        c.Date.clear();
        c.Version.clear();
        c.File.clear();
        c.HasEntry = false;
        c.IsNewer = false;
    }
    for (UpdateRecord r : ReadUpdateRecords(data, installed)) {
        bool relevant = false;
        bool newer = false;
        const QString date = r.Date.left(10);
        if (isProgramUpdate(r, installed)) {
            relevant = true;
            // Versions compare by their numbers: 2.10.9 is older than 2.10.134.
            newer = date > installed.BuildDate
                || CompareProgramVersions(r.Version, installed.ProgramVersion) > 0;
        } else if (r.Channel == u"DOC" || r.Channel == u"INIT") {
            relevant = true;
            const QString installedDate
                = fileDate(installed, r.Channel == u"DOC" ? Row::Manual : Row::TemplateArchive);
            if (installedDate.isEmpty()) {
                newer = true;
            } else {
                newer = date > installedDate;
                if (newer)
                    r.Version = QStringLiteral("--");
            }
        } else if (r.Channel == u"HLP") {
            relevant = true;
            const QString installedDate = fileDate(installed, Row::Help);
            newer = installedDate.isEmpty() || installedDate < date;
            if (newer)
                r.Version = QStringLiteral("--");
        } else if (r.Channel == u"LEX") {
            relevant = true;
            // The lexicon data of the installation is the newer of the template archive and a
            // separately installed LEXIKON.CSV, so an installed lexicon update is not offered
            // again while the archive is older.
            const QString archiveDate = fileDate(installed, Row::TemplateArchive);
            const QString lexiconDate = fileDate(installed, Row::LexiconData);
            if (archiveDate.isEmpty()) {
                newer = true;
            } else if (date > std::max(archiveDate, lexiconDate)) {
                newer = true;
                r.Version = QStringLiteral("--");
            }
        }
        if (!relevant)
            continue;
        for (int row = 1; row < kRowCount; ++row) {
            UpdateChannel &c = table[row];
            if (c.Code == r.Channel && c.Offered) {
                c.Date = r.Date;
                c.Version = r.Version;
                c.File = r.File;
                c.HasEntry = true;
                c.IsNewer = newer;
                break;
            }
        }
    }
    bool any = false;
    for (int row = 1; row < kRowCount; ++row)
        any = any || (table[row].Offered && table[row].HasEntry && table[row].IsNewer);
    return any;
}

QString StatusComment(const UpdateChannel &row)
{
    return row.IsNewer ? QStringLiteral("Update verfügbar!")
                       : QStringLiteral("keine neuere Version");
}

} // namespace update
