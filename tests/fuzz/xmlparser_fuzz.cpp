// Walks any input the way the recipe import walks a document: parts, their elements and
// attributes, and every child handed to a fresh reader. Must end without crash or hang.
#include "common/XMLParser.h"
#include "platform/codepage/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString document = codepage::fromAnsi(bytes);

    XMLParser root;
    root.SetXMLStream(document, QString());
    root.GetElementAttribut(QStringLiteral("version"));
    root.GetElementAttribut(1);

    std::vector<std::pair<QString, QString>> pending; // part text, parent path
    int budget = 10000;
    for (QString part = root.NextPart(); !part.isEmpty() && budget-- > 0; part = root.NextPart())
        pending.emplace_back(part, QString());
    while (!pending.empty() && budget-- > 0) {
        auto [text, path] = pending.back();
        pending.pop_back();
        XMLParser reader;
        reader.SetXMLStream(text, path);
        reader.XMLElementValue();
        reader.GetElementAttribut(QStringLiteral("name"));
        for (QString child = reader.NextSubPart(); !child.isEmpty() && budget-- > 0;
             child = reader.NextSubPart())
            pending.emplace_back(child, reader.XMLPath());
        XMLParser elements;
        elements.SetXMLStream(text, path);
        for (int i = 0; i < 64 && !elements.NextPartElement().isEmpty(); ++i)
            elements.GetElementAttribut(2);
    }
    return 0;
}
