// Feeds arbitrary bytes to the RTF reader (as a file's bytes and as a stored text) and writes
// the result again: nothing may crash, hang or grow without bound. Run with
// -dict=tests/fuzz/rtf.dict to reach the control words quickly.
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Broken pictures make the image plug-ins talk; keep the fuzzer's output readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Most random inputs would fail the "{\rtf" check; let them reach the parser too.
    if (!bytes.startsWith("{\\rtf"))
        bytes.prepend("{\\rtf1 ");
    QTextDocument doc;
    richtext::ReadRtf(bytes, &doc);
    const QString again = richtext::WriteRtf(&doc);
    QTextDocument second;
    richtext::ReadRtf(again, &second);
    richtext::ReadRtf(QString::fromUtf8(bytes), &doc);
    return 0;
}
