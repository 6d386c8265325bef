// Small forward-only XML reader over one document held whole in a text. It builds no tree:
// it hands the document out part by part (a part is the complete text of one element), and
// within a part steps from tag to tag, giving the tag, its upper-cased name, attributes, the
// text that follows it and an element path such as "/RECIPE/HEAD/CAT". Nested elements are
// walked by handing a part to a fresh reader together with the parent's path.
//
// Positions count from 1. Texts handed out are decoded from UTF-8 (byte texts) and from
// entity and numeric character references. Comments, processing instructions and document
// type declarations are skipped wherever they stand; CDATA sections are read as text.
#pragma once

#include <QString>
#include <QVariant>
#include <string>
#include <vector>

class XMLParser {
public:
    // The element at or after position (through its end tag and the text behind it up to
    // the next tag); moves position behind it. An element that never closes gives the empty
    // text and moves position past the end, so later calls give the empty text too.
    QString FillCurrentPart(const QString &text, qint32 &position, qint32 depth);
    // Primes the reader on the first element of the document.
    void SetXMLStream(const QString &document, const QString &basePath);
    // The same for a text that is one whole element, as NextSubPart gives it: the element is
    // not read through again to find where it ends.
    void SetXMLElement(const QString &element, const QString &basePath);
    // Reads the next tag of the current part; returns it converted (XMLElement), empty at
    // the end of the part.
    QString NextPartElement();
    QString RemainPart() const;
    // The next whole child element of the current part; empty after the last one.
    QString NextSubPart();
    // The next element of the document as the new current part; empty at the end.
    QString NextPart();
    // An attribute of the last tag read, by name (any case) or by number (1 = first).
    QString GetElementAttribut(const QVariant &key) const;

    // The 0-based position of the ">" that ends the tag opened at start, outside quoted
    // attribute values (double or single quotes); -1 when the tag never ends.
    static qsizetype TagEnd(QStringView text, qsizetype start);
    // Appends a tag's name in upper case: ASCII (nearly every name) without the general case
    // mapping.
    static void AppendUpperName(std::u16string &names, QStringView name);

    static QString Ansi2UTF8(const QString &text);
    static QString UTF82Ansi(const QString &text);

    QString XMLElement() const { return UTF82Ansi(m_elementTag); }
    QString XMLElementValue() const { return UTF82Ansi(m_elementValue); }
    // The same with the blanks the value starts with in its line ("<step>  eingerückt").
    QString XMLElementIndentedValue() const
    {
        return QString(m_elementIndent, QLatin1Char(' ')) + XMLElementValue();
    }
    bool XMLElementComplete() const { return m_elementComplete; }
    QString XMLPart() const { return m_part; }
    // Where the current part starts in the document (from 1; 0 when there is none).
    qint32 XMLPartStart() const { return m_part.isEmpty() ? 0 : m_partStart; }
    qint32 XMLPartPtr() const { return m_partPos; }
    QString XMLStream() const { return m_stream; }
    qint32 XMLPtr() const { return m_streamPos; }
    QString XMLName() const { return m_name; }
    QString XMLPath() const { return m_path; }

private:
    struct Tag {
        QString text, value;
        qint32 indent = 0; // blanks the value started with before its text
        qint32 start = 0, end = 0;
        bool complete = false;
    };
    static qint32 FindNextTagStart(const QString &text, qint32 start);
    // Reads one tag at or after position; name is left unchanged when there is none.
    static void ParseTag(const QString &text, qint32 &position, Tag &tag, QString &name);
    // The same as far as finding the end of an element needs it: where the tag starts (0: no
    // tag), whether it is complete, and its name appended to names.
    static void ScanTag(const QString &text, qint32 &position, qint32 &tagStart, bool &complete,
        std::u16string &names);

    // A place in the tag where an attribute name stands (start, length) and where its value is
    // read from (next), right after "=" or after the blank that follows the name.
    struct AttributeName {
        qsizetype start = 0, length = 0, next = 0;
        bool afterEquals = false;
    };
    // The attribute names of the last tag read, in their order, read once per tag.
    const std::vector<AttributeName> &attributeNames() const;
    mutable std::vector<AttributeName> m_attributeNames;
    mutable bool m_attributeNamesRead = false;

    QString m_path;
    QString m_basePath;
    QString m_stream;
    qint32 m_streamPos = 0;
    qint32 m_partPos = 0;
    qint32 m_restPos = 0;
    QString m_elementTag;
    qint32 m_tagStart = 0;
    qint32 m_tagEnd = 0;
    QString m_part;
    // Where the stream goes on after the part the reader was primed on (-1: read it anew).
    qint32 m_primedNext = -1;
    qint32 m_partStart = 0;
    QString m_elementValue;
    qint32 m_elementIndent = 0;
    bool m_elementComplete = false;
    QString m_name;
};

// Walks the child elements of the parser's current element, each in a parser of its own.
template<typename F> void WalkXMLChildren(XMLParser &parent, F &&visit)
{
    if (parent.XMLElementComplete())
        return;
    for (;;) {
        const QString child = parent.NextSubPart();
        if (child.isEmpty())
            return;
        XMLParser reader;
        reader.SetXMLElement(child, parent.XMLPath());
        visit(reader);
    }
}
