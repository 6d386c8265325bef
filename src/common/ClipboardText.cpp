#include "common/ClipboardText.h"

#include "platform/codepage/CodePageScan.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString ClipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    const QString text = clipboard->text();
    const QMimeData *data = clipboard->mimeData();
    const QString plain = QStringLiteral("text/plain");
    if (!text.contains(QChar::ReplacementCharacter) || !data || !data->hasFormat(plain))
        return text;
    return codepage::decodeUnknown(data->data(plain), codepage::oemCodePage());
}
