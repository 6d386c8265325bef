#include "editor/TextTools.h"

#include "common/AppContext.h"
#include "common/Umlauts.h"
#include "platform/richtext/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace editor {

QString DissolveHardLineBreaks(const QString &text)
{
    const QString lineEnd = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n")
        : text.contains(u'\r')                                   ? QStringLiteral("\r")
                                                                 : QStringLiteral("\n");
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype found = text.indexOf(lineEnd, pos);
        if (found < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        out += QStringView(text).mid(pos, found - pos);
        qsizetype end = found;
        int breaks = 0;
        while (QStringView(text).mid(end).startsWith(lineEnd)) {
            end += lineEnd.size();
            ++breaks;
        }
        if (breaks == 1)
            out += u' ';
        else
            out += QStringView(text).mid(found, end - found);
        pos = end;
    }
    return out;
}

QString ReplaceSharpS(const QString &text)
{
    QString out = text;
    out.replace(QChar(0x00DF), QLatin1String("ss"));
    return out;
}

QString ReformatText(const QString &text, const ReformatOptions &options, bool joinLines)
{
    QString out = text;
    if (joinLines && options.reformat)
        out = DissolveHardLineBreaks(out);
    if (!options.umlauts)
        return out;
    if (options.dosToAnsi)
        out = DecodeCharEscapes(out, 0);
    if (options.mode == UmlautMode::Regenerate) {
        out = DigraphsToUmlauts(out, 1, options.sharpS ? 1 : 0);
    } else {
        // The stored text stays in the ANSI view: no conversion to the OEM code page here.
        const quint8 flag = appContext().ExportCodePageFlag;
        appContext().ExportCodePageFlag = 0;
        out = UmlautsToDigraphs(out, 1, false);
        appContext().ExportCodePageFlag = flag;
    }
    if (options.sharpS)
        out = ReplaceSharpS(out);
    return out;
}

DocumentConversion ConvertDocumentText(
    QTextDocument *doc, int start, int end, const std::function<QString(const QString &)> &routine)
{
    DocumentConversion result;
    const int last = doc->characterCount() - 1;
    if (end < 0 || end > last)
        end = last;
    start = std::clamp(start, 0, end);
    // Runs of text (fragments between paragraph ends and pictures), last first, so the
    // positions of the runs not yet done stay valid.
    struct Piece {
        int from, to;
    };
    QList<QList<Piece>> runs;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        QList<Piece> run;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int from = std::max(frag.position(), start);
            const int to = std::min(frag.position() + frag.length(), end);
            if (frag.charFormat().isImageFormat()) {
                if (!run.isEmpty())
                    runs.append(run);
                run.clear();
                continue;
            }
            if (from < to)
                run.append({from, to});
        }
        if (!run.isEmpty())
            runs.append(run);
    }
    QTextCursor c(doc);
    c.beginEditBlock();
    for (auto r = runs.crbegin(); r != runs.crend(); ++r) {
        QStringList before, after;
        for (const Piece &p : *r) {
            c.setPosition(p.from);
            c.setPosition(p.to, QTextCursor::KeepAnchor);
            before.append(c.selectedText());
            after.append(routine(before.last()));
        }
        const QString whole = routine(before.join(QString()));
        if (whole == before.join(QString()))
            continue;
        result.changed = true;
        if (after.join(QString()) == whole) {
            for (qsizetype i = r->size() - 1; i >= 0; --i) {
                if (after[i] == before[i])
                    continue;
                c.setPosition(r->at(i).from);
                c.setPosition(r->at(i).to, QTextCursor::KeepAnchor);
                const QTextCharFormat f = c.charFormat();
                c.insertText(after[i], f);
            }
        } else {
            c.setPosition(r->first().from + 1);
            const QTextCharFormat f = c.charFormat();
            c.setPosition(r->first().from);
            c.setPosition(r->last().to, QTextCursor::KeepAnchor);
            c.insertText(whole, f);
            if (r->size() > 1)
                ++result.flattenedRuns;
        }
    }
    c.endEditBlock();
    return result;
}

int DissolveHardParagraphBreaks(QTextDocument *doc, int start, int end)
{
    const int last = doc->characterCount() - 1;
    if (end < 0 || end > last)
        end = last;
    // Joins are made from the last paragraph up, so earlier positions stay valid.
    QList<int> joins; // positions of the paragraph ends to replace
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        const QTextBlock next = b.next();
        if (!next.isValid() || next.position() > end)
            break;
        if (b.length() > 1 && next.length() > 1)
            joins.append(b.position() + b.length() - 1);
    }
    QTextCursor c(doc);
    c.beginEditBlock();
    for (auto it = joins.crbegin(); it != joins.crend(); ++it) {
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.insertText(QStringLiteral(" "));
    }
    c.endEditBlock();
    return int(joins.size());
}

QString ReformatRtfText(const QString &rtf, const ReformatOptions &options)
{
    if (!options.umlauts)
        return rtf;
    QTextDocument doc;
    if (!richtext::ReadRtf(rtf, &doc))
        return rtf;
    const DocumentConversion done = ConvertDocumentText(
        &doc, 0, -1, [&](const QString &text) { return ReformatText(text, options, false); });
    return done.changed ? richtext::WriteRtf(&doc) : rtf;
}

} // namespace editor
