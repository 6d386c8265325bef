#include "addresses/VCard.h"

#include "addresses/ClAddress.h"
#include "categories/CategoryDb.h"
#include "common/FileErrors.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace addresses {

namespace {

// Line breaks inside a value (CR LF, CR or LF) become ", ": a card line holds one line.
QString joinLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    text.replace(u'\r', QStringLiteral(", "));
    text.replace(u'\n', QStringLiteral(", "));
    return text;
}

QString escapeValue(const QString &value)
{
    QString out = joinLines(value);
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u';', QStringLiteral("\\;"));
    return out;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

bool fitsAnsi(const QString &text)
{
    for (const QChar c : text)
        if (codepage::toAnsiByte(c) < 0)
            return false;
    return true;
}

// One card line: the property with its parameters, the value (escaped already) and, when the
// value holds characters beyond ASCII, the code page it is written in.
QByteArray cardLine(const QString &property, const QString &value)
{
    QByteArray line;
    if (isAscii(value)) {
        line = property.toLatin1() + ':' + value.toLatin1();
    } else if (fitsAnsi(value)) {
        line = property.toLatin1() + ";CHARSET=WINDOWS-1252:" + codepage::toAnsi(value);
    } else {
        line = property.toLatin1() + ";CHARSET=UTF-8:" + value.toUtf8();
    }
    return line + "\r\n";
}

// The notes as one quoted-printable line: their line breaks as =0D=0A, ";" and "\" escaped,
// soft line breaks before a physical line grows past 76 characters.
QByteArray noteLine(const QString &notes)
{
    QString text = notes;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u';', QStringLiteral("\\;"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    const bool ansi = fitsAnsi(text);
    const QByteArray bytes = ansi ? codepage::toAnsi(text) : text.toUtf8();
    QByteArray line = "NOTE;ENCODING=QUOTED-PRINTABLE";
    if (!isAscii(text))
        line += ansi ? ";CHARSET=WINDOWS-1252" : ";CHARSET=UTF-8";
    line += ':';
    qsizetype width = line.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        QByteArray token;
        if (b == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            token = "=0D=0A";
            ++i;
        } else if ((b >= 33 && b <= 126 && b != '=') || b == ' ') {
            token = QByteArray(1, char(b));
        } else {
            token = '=' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        }
        if (width + token.size() > 75) {
            line += "=\r\n";
            width = 0;
            if (token == " ")
                token = "=20"; // a blank at the start of a line would read as a folded line
        }
        line += token;
        width += token.size();
    }
    return line + "\r\n";
}

QString trimStart(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

// ---- reading ----

struct CardLine {
    QString name; // upper case, without a group
    QStringList types; // bare parameters and TYPE= values, upper case
    QString charset;
    bool quotedPrintable = false;
    bool uri = false; // VALUE=uri
    QByteArray value;
};

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '=' && i + 2 < in.size() && isHex(in.at(i + 1)) && isHex(in.at(i + 2))) {
            out.append(char(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text)
    return !decoder.hasError();
}

QString decodeText(const QByteArray &bytes, const QString &charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid()) {
            // Qt names Windows-1252 differently on some systems; its own table is exact.
            if (charset.compare(u"WINDOWS-1252", Qt::CaseInsensitive) != 0
                && charset.compare(u"CP1252", Qt::CaseInsensitive) != 0)
                return decoder.decode(bytes);
        }
        if (charset.compare(u"UTF-8", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(bytes);
    }
    bool ascii = true;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) > 0x7F)
            ascii = false;
    if (ascii)
        return QString::fromLatin1(bytes);
    // Cards of phones and mail programs are often UTF-8 without saying so; a byte sequence
    // in Windows-1252 that happens to be valid UTF-8 is very unlikely in names.
    if (validUtf8(bytes))
        return QString::fromUtf8(bytes);
    return codepage::fromAnsi(bytes);
}

// Splits at ";" that is not escaped; each part keeps its escapes.
QStringList splitComponents(const QString &value)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == u';') {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// "\\", "\;", "\," and "\n" stand for their characters (a line break as lineBreak); any
// other backslash stays, as 2.1 cards use it plainly.
QString unescape(const QString &value, const QString &lineBreak = QStringLiteral(", "))
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar n = value.at(i + 1);
            if (n == u'\\' || n == u';' || n == u',') {
                out += n;
                ++i;
                continue;
            }
            if (n == u'n' || n == u'N') {
                out += lineBreak;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out.trimmed();
}

// The position of the first c outside double quotes (parameter values may be quoted and hold
// ":", ";" and ","); -1 when there is none.
qsizetype indexOutsideQuotes(const QByteArray &text, char c, qsizetype from = 0)
{
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char ch = text.at(i);
        if (ch == '"')
            quoted = !quoted;
        else if (ch == c && !quoted)
            return i;
    }
    return -1;
}

QList<QByteArray> splitOutsideQuotes(const QByteArray &text, char c)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype at = indexOutsideQuotes(text, c); at >= 0;
         at = indexOutsideQuotes(text, c, start)) {
        parts << text.mid(start, at - start);
        start = at + 1;
    }
    parts << text.mid(start);
    return parts;
}

// One parameter value without its quotes; "^n", "^^" and "^'" stand for a line break, "^" and
// a double quote.
QString parameterValue(QByteArray raw)
{
    raw = raw.trimmed();
    if (raw.size() >= 2 && raw.startsWith('"') && raw.endsWith('"'))
        raw = raw.mid(1, raw.size() - 2);
    const QString text = QString::fromUtf8(raw);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'^' && i + 1 < text.size()) {
            const QChar n = text.at(i + 1);
            if (n == u'n' || n == u'N' || n == u'^' || n == u'\'') {
                out += n == u'^' ? u'^' : n == u'\'' ? u'"' : u'\n';
                ++i;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// The property, its parameters and its value. The value starts after the first ":" outside a
// quoted parameter value, so "GEO=\"geo:51.05,13.74\"" stays a parameter.
CardLine parseLine(const QByteArray &logical)
{
    CardLine line;
    const qsizetype colon = indexOutsideQuotes(logical, ':');
    const QByteArray head = colon < 0 ? logical : logical.left(colon);
    line.value = colon < 0 ? QByteArray() : logical.mid(colon + 1);
    const QList<QByteArray> parts = splitOutsideQuotes(head, ';');
    QString name = QString::fromLatin1(parts.value(0)).trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    line.name = name;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray &p = parts.at(i);
        const qsizetype eq = indexOutsideQuotes(p, '=');
        if (eq < 0) {
            const QString t = parameterValue(p).toUpper();
            if (t == u"QUOTED-PRINTABLE")
                line.quotedPrintable = true;
            else if (!t.isEmpty())
                line.types << t;
            continue;
        }
        const QString key = QString::fromLatin1(p.left(eq)).trimmed().toUpper();
        const QByteArray v = p.mid(eq + 1);
        if (key == u"CHARSET") {
            line.charset = parameterValue(v);
        } else if (key == u"ENCODING") {
            line.quotedPrintable
                = parameterValue(v).compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0;
        } else if (key == u"VALUE") {
            line.uri = parameterValue(v).compare(u"URI", Qt::CaseInsensitive) == 0;
        } else if (key == u"TYPE") {
            // A list, each value quoted or not: TYPE=fax,work, TYPE="fax,work", TYPE="fax","work".
            for (const QByteArray &each : splitOutsideQuotes(v, ','))
                for (const QString &t : parameterValue(each).split(u',', Qt::SkipEmptyParts))
                    line.types << t.trimmed().toUpper();
        }
    }
    return line;
}

// A telephone number given as a "tel:" address (vCard 4.0) without its scheme.
QString telephoneNumber(const QString &value)
{
    if (value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        return value.mid(4).trimmed();
    return value;
}

// The logical lines of a file: physical lines end at CR LF, CR or LF; a line that begins with
// a blank or tab continues the one before (3.0 drops that blank, 2.1 keeps it), and a quoted-
// printable value ending in "=" continues on the next line.
QList<QByteArray> logicalLines(const QByteArray &bytes)
{
    QList<QByteArray> physical;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            physical << bytes.mid(start, i - start);
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size())
        physical << bytes.mid(start);

    QList<QByteArray> lines;
    bool softBreak = false;
    bool version3 = false;
    for (const QByteArray &p : physical) {
        if (softBreak && !lines.isEmpty()) {
            lines.last().chop(1);
            lines.last() += p;
        } else if (!lines.isEmpty() && !p.isEmpty() && (p.at(0) == ' ' || p.at(0) == '\t')) {
            lines.last() += version3 ? p.mid(1) : p;
        } else {
            lines << p;
        }
        const QByteArray &last = lines.last();
        const qsizetype colon = last.indexOf(':');
        const QByteArray head = (colon < 0 ? last : last.left(colon)).toUpper();
        softBreak = colon >= 0 && head.contains("QUOTED-PRINTABLE") && last.endsWith('=');
        if (head == "VERSION")
            version3 = !last.mid(colon + 1).trimmed().startsWith("2");
    }
    return lines;
}

// Address books on the Mac write whole files in UTF-16; their cards are read as the same
// text in UTF-8. Any other file is returned as it is.
QByteArray fromUtf16(const QByteArray &bytes)
{
    const bool bigEndian = bytes.startsWith("\xFE\xFF")
        || (bytes.size() > 1 && bytes.at(0) == 0 && bytes.at(1) != 0);
    const bool littleEndian = bytes.startsWith("\xFF\xFE")
        || (bytes.size() > 1 && bytes.at(0) != 0 && bytes.at(1) == 0);
    if (!bigEndian && !littleEndian)
        return bytes;
    QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
        QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.toUtf8();
}

QString mapCountry(const QString &country)
{
    const QString upper = country.toUpper();
    if (upper == u"SCHWEIZ")
        return QStringLiteral("CH");
    if (upper == u"DEUTSCHLAND" || upper == u"GERMANY")
        return QStringLiteral("D");
    if (upper == u"ITALIEN" || upper == u"ITALIA")
        return QStringLiteral("I");
    if (upper == u"ÖSTERREICH" || upper == u"OESTERREICH")
        return QStringLiteral("A");
    if (upper == u"FRANKREICH" || upper == u"FRANCE")
        return QStringLiteral("F");
    return country;
}

// The whole number at the start of the text (blanks skipped); 0 without one.
qint64 leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    return t.left(n).toLongLong();
}

void applyAddress(VCardContact &c, const QStringList &parts)
{
    // The extended address (a back building, a hall, "c/o") belongs to the street.
    QString street = parts.value(2);
    const QString extended = parts.value(1);
    if (!extended.isEmpty())
        street = street.isEmpty() ? extended : street + QStringLiteral(", ") + extended;
    const QString city = parts.value(3);
    const QString region = parts.value(4);
    const QString code = parts.value(5);
    const QString country = mapCountry(parts.value(6));
    if (!street.isEmpty())
        c.street = street;
    if (!city.isEmpty())
        c.city = city;
    QString newCode;
    if (!region.isEmpty() && leadingNumber(region) > 0)
        newCode = region;
    // Any postal code is taken, also one with a country code in front or a leading letter.
    if (!code.isEmpty())
        newCode = code;
    if (newCode.isEmpty() && country.isEmpty())
        return;
    static const QRegularExpression prefixed(QStringLiteral("^([A-Za-z]{1,3})-(.*)$"));
    const QRegularExpressionMatch m = prefixed.match(newCode);
    const bool countryCode = !country.isEmpty() && country.size() <= 3 && !country.contains(u'-');
    if (countryCode)
        c.postalCode = country + u'-' + (m.hasMatch() ? m.captured(2) : newCode);
    else if (m.hasMatch())
        c.postalCode = newCode;
    else if (newCode.contains(u'-'))
        c.postalCode = u'-' + newCode; // without a country the stored text begins with "-"
    else if (!newCode.isEmpty())
        c.postalCode = newCode;
}

// What a card holds beyond the address's fields, collected while its lines are read and put
// into the notes when the card ends.
struct CardExtras {
    QStringList notes; // NOTE values, line breaks as CR LF
    QString organisation;
    // Label and value; the last of each kind is the one in the address's field.
    QList<QPair<QString, QString>> phones;
    QList<QPair<QString, QString>> faxes;
    QList<QPair<QString, QString>> emails;
    QList<QPair<QString, QString>> webs;

    // The last value of each kind goes into its field; the others, the firm and the notes
    // into the notes.
    void finish(VCardContact &c) const
    {
        QStringList lines = notes;
        if (!organisation.isEmpty() && organisation != c.family && organisation != c.formattedName)
            lines << QStringLiteral("Firma: ") + organisation;
        const auto others
            = [&lines](const QList<QPair<QString, QString>> &values, const QString &kept) {
                  for (qsizetype i = 0; i + 1 < values.size(); ++i)
                      if (!values.at(i).second.isEmpty() && values.at(i).second != kept)
                          lines << values.at(i).first + QStringLiteral(": ") + values.at(i).second;
              };
        others(phones, c.telefon);
        others(faxes, c.telefax);
        others(emails, c.email);
        others(webs, c.web);
        lines.removeDuplicates();
        c.notes = lines.join(QStringLiteral("\r\n"));
    }
};

// "Telefon (mobil)" and the like, from a TEL line's types.
QString telephoneLabel(const QStringList &types, bool fax)
{
    QString label = fax ? QStringLiteral("Fax") : QStringLiteral("Telefon");
    QStringList kinds;
    if (types.contains(QStringLiteral("CELL")))
        kinds << QStringLiteral("mobil");
    if (types.contains(QStringLiteral("HOME")))
        kinds << QStringLiteral("privat");
    if (types.contains(QStringLiteral("WORK")))
        kinds << QStringLiteral("geschäftlich");
    if (types.contains(QStringLiteral("PAGER")))
        kinds << QStringLiteral("Pager");
    if (!kinds.isEmpty())
        label += QStringLiteral(" (") + kinds.join(QStringLiteral(", ")) + u')';
    return label;
}

} // namespace

void SplitPostalCode(const QString &stored, QString &country, QString &code)
{
    country.clear();
    if (stored.startsWith(u'-')) {
        code = trimStart(stored.mid(1));
        return;
    }
    const qsizetype p = stored.indexOf(u'-');
    if (p < 0) {
        code = stored;
        return;
    }
    country = stored.left(p);
    code = stored.mid(p + 1);
}

VCardContact ContactOf(const ClAddress &address)
{
    VCardContact c;
    c.family = address.NameFamily().trimmed();
    c.given = address.NameGiven().trimmed();
    c.formattedName = address.NameFriend();
    c.street = joinLines(address.Address());
    c.city = address.City();
    c.postalCode = address.StoredPlz();
    c.telefon = address.Telefon();
    c.telefax = address.Telefax();
    c.email = address.email();
    c.web = address.WebSite();
    c.notes = address.Notices();
    return c;
}

void ApplyContact(const VCardContact &contact, ClAddress &address)
{
    if (contact.family.isEmpty() && contact.given.isEmpty()) {
        address.setNameFamily(contact.formattedName);
    } else {
        address.setNameFamily(contact.family);
        address.setNameGiven(contact.given);
    }
    address.setAddress(contact.street);
    address.setCity(contact.city);
    address.setPlz(contact.postalCode);
    address.setTelefon(contact.telefon);
    address.setTelefax(contact.telefax);
    address.setEmail(contact.email);
    address.setWebSite(contact.web);
    address.setNotices(contact.notes);
}

QByteArray VCardWriter::Write(const VCardContact &c) const
{
    QString country;
    QString code;
    SplitPostalCode(c.postalCode, country, code);
    QByteArray out = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    out += cardLine(QStringLiteral("N"), escapeValue(c.family) + u';' + escapeValue(c.given));
    out += cardLine(QStringLiteral("FN"), escapeValue(c.formattedName));
    out += cardLine(QStringLiteral("ADR;HOME"),
        QStringLiteral(";;") + escapeValue(c.street) + u';' + escapeValue(c.city)
            + QStringLiteral(";;") + escapeValue(code) + u';' + escapeValue(country));
    if (!c.telefon.isEmpty())
        out += cardLine(QStringLiteral("TEL;HOME;VOICE"), escapeValue(c.telefon));
    if (!c.telefax.isEmpty())
        out += cardLine(QStringLiteral("TEL;HOME;FAX"), escapeValue(c.telefax));
    if (!c.email.isEmpty())
        out += cardLine(QStringLiteral("EMAIL;PREF;INTERNET"), escapeValue(c.email));
    if (!c.web.isEmpty())
        out += cardLine(QStringLiteral("URL;WORK"), escapeValue(c.web));
    if (!c.notes.trimmed().isEmpty())
        out += noteLine(c.notes);
    out += "END:VCARD\r\n";
    return out;
}

QList<VCardContact> VCardReader::Read(const QByteArray &bytes) const
{
    QList<VCardContact> cards;
    bool inCard = false;
    VCardContact c;
    CardExtras extras;
    const auto endCard = [&] {
        extras.finish(c);
        cards << c;
    };
    // Files saved by editors and address books on Windows may begin with a byte-order mark.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    for (const QByteArray &logical : logicalLines(bom ? bytes.mid(3) : fromUtf16(bytes))) {
        const CardLine line = parseLine(logical);
        QByteArray raw = line.value;
        if (line.quotedPrintable)
            raw = decodeQuotedPrintable(raw);
        const QString text = decodeText(raw, line.charset);
        QString value = (line.quotedPrintable ? joinLines(text) : text).trimmed();
        if (line.name == u"BEGIN" && value.toUpper() == u"VCARD") {
            if (inCard)
                endCard(); // a card without END ends at the next one
            c = VCardContact();
            extras = CardExtras();
            inCard = true;
            continue;
        }
        if (!inCard)
            continue;
        if (line.name == u"END" && value.toUpper() == u"VCARD") {
            endCard();
            inCard = false;
            continue;
        }
        if (line.name == u"N") {
            const QStringList parts = splitComponents(value);
            c.family = unescape(parts.value(0));
            c.given = unescape(parts.value(1));
            const QString middle = unescape(parts.value(2));
            if (!middle.isEmpty())
                c.given = (c.given + u' ' + middle).trimmed();
        } else if (line.name == u"FN") {
            c.formattedName = unescape(value);
        } else if (line.name == u"ADR") {
            if (c.street.size() + c.city.size() + c.postalCode.size() > 3 && replaceAddress
                && !replaceAddress(c, value))
                continue;
            if (value.isEmpty())
                continue;
            QStringList parts;
            for (const QString &p : splitComponents(value))
                parts << unescape(p);
            applyAddress(c, parts);
        } else if (line.name == u"TEL") {
            const QString number = telephoneNumber(line.uri ? value : unescape(value));
            const bool fax = line.types.contains(QStringLiteral("FAX"));
            if (number.isEmpty())
                continue;
            (fax ? extras.faxes : extras.phones).append({telephoneLabel(line.types, fax), number});
            (fax ? c.telefax : c.telefon) = number;
        } else if (line.name == u"EMAIL") {
            c.email = unescape(value);
            extras.emails.append({QStringLiteral("E-Mail"), c.email});
        } else if (line.name == u"URL") {
            c.web = unescape(value);
            extras.webs.append({QStringLiteral("Homepage"), c.web});
        } else if (line.name == u"NOTE") {
            QString note = text;
            note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            note.replace(u'\r', u'\n');
            note = unescape(note, QStringLiteral("\n"));
            if (!note.isEmpty())
                extras.notes << note.split(u'\n').join(QStringLiteral("\r\n"));
        } else if (line.name == u"ORG") {
            QStringList parts;
            for (const QString &p : splitComponents(value))
                if (!unescape(p).isEmpty())
                    parts << unescape(p);
            extras.organisation = parts.join(QStringLiteral(", "));
        }
    }
    if (inCard)
        endCard();
    return cards;
}

void SplitExportName(const QString &chosen, QString &base, QString &extension)
{
    const QString fileName = QFileInfo(chosen).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0) {
        base = chosen;
        extension = QStringLiteral(".vcf");
        return;
    }
    extension = fileName.mid(dot);
    base = chosen.left(chosen.size() - extension.size());
}

QString VCardFileName(const QString &base, const QString &extension, qint32 k)
{
    return base + u'-' + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0')) + extension;
}

bool WriteVCardFile(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    return SaveWhole(file, bytes, error);
}

VCardImportResult ImportVCards(
    const QByteArray &bytes, const VCardReader &reader, dao::Database *db)
{
    VCardImportResult result;
    const QList<VCardContact> cards = reader.Read(bytes);
    result.cards = qint32(cards.size());
    if (cards.isEmpty())
        return result;
    dao::Database &target = categories::DatabaseOrWork(db);
    // One transaction for the file: thousands of cards are one write, and each address still
    // saves (or fails) on its own.
    dao::Transaction transaction(target);
    QList<qint32> ids;
    QStringList classic;
    QStringList friendly;
    for (const VCardContact &card : cards) {
        ClAddress address;
        if (db)
            address.SetDB(*db);
        ApplyContact(card, address);
        address.setStatus(ClAddress::ContactPersons);
        if (address.Save()) {
            ids << address.id();
            classic << address.ListenName(false);
            friendly << address.ListenName(true);
        } else {
            result.failures << address.NameClassic() + QStringLiteral(": ") + address.LastError();
        }
    }
    transaction.Commit();
    result.ids = ids;
    result.classicNames = classic;
    result.friendlyNames = friendly;
    return result;
}

} // namespace addresses
