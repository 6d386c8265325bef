// Umlaut spellings, code-page repair and accent-blind search patterns for recipe texts that
// come from DOS programs, mail and news messages and other cookbook software.
#pragma once

#include <QString>
#include <QStringList>

// Turns "ue", "oe", "ae", "Ue", ... (and "ss" unless keepSS) back into umlauts, word by word,
// sparing the words of the umlaut exclusion list (AppContext::UmlautExclusionList, capitals
// only). The text is first repaired by DecodeCharEscapes. With convert 0 only that repair is
// done.
QString DigraphsToUmlauts(const QString &text, qint16 convert, qint16 keepSS);
// DigraphsToUmlauts with convert for a text whose escapes DecodeCharEscapes has decoded.
QString DecodedDigraphsToUmlauts(QString decoded, qint16 keepSS);

// Writes umlauts as digraphs ("Müller" -> "Mueller", "GRÜN" -> "GRUEN") or, with
// baseLetterOnly, as the bare base letter ("Muller"). A non-zero
// AppContext::ExportCodePageFlag then converts the whole text to the OEM code page (as a byte
// text).
QString UmlautsToDigraphs(const QString &text, qint16 convert, bool baseLetterOnly);
// The same spelling without the code-page step (file names, which stay Unicode).
QString UmlautsAsDigraphs(const QString &text, bool baseLetterOnly);

// Decodes "=E4"-style mail escapes alone (the text's characters are right already).
QString DecodeMailEscapes(const QString &text);
// Decodes the escapes of a UTF-8 mail in quoted-printable ("=C3=A4" is "ä"): only runs that
// form one valid UTF-8 character, so the single-byte escapes of other mails stay for
// DecodeMailEscapes.
QString DecodeUtf8MailEscapes(const QString &text);

// Repairs OEM text read as ANSI and decodes "=E4"-style mail escapes; with toDigraphs the
// result goes through UmlautsToDigraphs.
QString DecodeCharEscapes(const QString &text, qint16 toDigraphs);

// Whether a text reads like OEM (DOS) bytes shown in the ANSI code page.
bool LooksLikeOemText(const QString &text);

// The text as UTF-8 byte text (every character one byte in the ANSI view); a word
// processor's bullet "·" directly followed by a TAB is removed with the TAB.
QString ToUTF8(const QString &text);

// One class per letter a..z: the letter followed by the accented letters that reduce to it.
const QStringList &AccentClasses();
void InitAccentClasses();

// Accent-blind Jet LIKE pattern: "creme" -> "[cç]r[eèéêë]m[eèéêë]".
QString MakeAccentPattern(const QString &searchText);
