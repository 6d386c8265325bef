// RTF written in pieces, for documents too long to hold whole (the RTF export).
#pragma once

#include <QString>
#include <memory>

class QTextDocument;

namespace richtext {

// One RTF text written in pieces, so a long one never has to be held whole: the paragraphs of
// one document after another form the body, fonts, colours and lists are numbered as they are
// met, and the head with their tables is asked for once the body is complete. The text is
// Head() + every Paragraphs() in order + Tail(); a single document gives WriteRtf's text.
class RtfStreamWriter {
public:
    RtfStreamWriter();
    ~RtfStreamWriter();
    RtfStreamWriter(const RtfStreamWriter &) = delete;
    RtfStreamWriter &operator=(const RtfStreamWriter &) = delete;

    // Numbers a font before the body starts, so the caller's own fonts keep fixed numbers.
    int AddFont(const QString &family);
    // The document's paragraphs; without the last one when withLast is false (it is still
    // being written). Each call numbers the document's lists anew.
    QString Paragraphs(const QTextDocument *doc, bool withLast = true);
    // The opening group with the font, colour and list tables of everything written so far.
    QString Head() const;
    static QString Tail();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace richtext
