/*
 * Reads and writes settings across three places. A read tries the command line first, then the
 * per-user registry branch, then the settings file with the caller's default. A write goes to the
 * registry branch or, when that is not in use or fails, to the file. The command line is never
 * written, and it overrides file-only settings as well. Values travel as text, with SettingText on
 * the way in and helpers such as TextToBool on the way out.
 */
#include "common/Settings.h"

#include "common/ErrorHandler.h"

#include "common/AppContext.h"
#include "common/TextHelpers.h"
#include "platform/interaction/Interaction.h"
#include "platform/registry/PrivateProfile.h"

namespace {

// Upper case character by character, so that positions stay those of the original text.
QString upperSameLength(const QString &text)
{
    // QString::toUpper could lengthen the text, as "ß" becomes "SS", and the position found would
    // then no longer fit the original command line.
    QString out = text;
    for (QChar &c : out)
        c = c.toUpper();
    return out;
}

// Position of "KEY=" in the command line, or -1. A command line of one character is never
// searched.
qsizetype overridePosition(const QString &key)
{
    const QString &commandLine = appContext().CommandLine;
    if (commandLine.size() <= 1)
        return -1;
    return upperSameLength(commandLine).indexOf(upperSameLength(key) + u'=');
}

// The position must come from overridePosition for the same key. For FOO="a b" X=1 and key FOO at
// 0, start moves from 4 to 5 behind the quote, end is 8, and the value is "a b". Without a quote
// the value ends at the next space.
QString overrideValue(const QString &key, qsizetype at)
{
    const QString &commandLine = appContext().CommandLine;
    qsizetype start = at + key.size() + 1;
    qsizetype end;
    if (start < commandLine.size() && commandLine.at(start) == u'"') {
        ++start;
        end = commandLine.indexOf(u'"', start);
    } else {
        end = commandLine.indexOf(u' ', start);
    }
    // An unclosed quote or the last value on the line runs to the end.
    if (end < 0)
        end = commandLine.size();
    return VbTrim(commandLine.mid(start, end - start));
}

QString registryPath(const QString &section)
{
    QString path = QString::fromUtf16(kRegistryBranch);
    // The default section lies in the program's branch itself; other sections are subkeys below
    // it.
    if (section.compare(QString::fromUtf16(kDefaultSection), Qt::CaseInsensitive) != 0)
        path += u'\\' + section;
    return path;
}

bool usePerUserStore(bool iniOnly)
{
    // Reading and writing share this test, so that a value is looked for where it was saved.
    return !iniOnly && !appContext().WindowsUserName.isEmpty() && appContext().SaveUserRelevant;
}

// Environment references "%NAME%" are replaced from left to right; text that came from the
// environment is not expanded again, and a lone percent sign stays.
QString expandEnvironment(const QString &text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        // "%%TEMP%" is read as a lone percent sign followed by the reference %TEMP%. A variable
        // that is not set is replaced by nothing.
        const qsizetype open = text.indexOf(u'%', i);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        if (close == open + 1) {
            // Two percent signs with nothing between them: keep the first, look on.
            out += text.mid(i, open + 1 - i);
            i = open + 1;
            continue;
        }
        out += text.mid(i, open - i);
        out += qEnvironmentVariable(text.mid(open + 1, close - open - 1).toLocal8Bit().constData());
        i = close + 1;
    }
    out += text.mid(i);
    return out;
}

} // namespace

QString SettingText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return BoolToText(value.toBool());
    // Fifteen digits with a decimal point, whatever the locale: 0.1 is written "0.1", not with the
    // longer digits of its binary value.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString GetSetting(const QString &section, const QString &key, const QVariant &def, bool iniOnly)
{
    const QString sec = section.isEmpty() ? QString::fromUtf16(kDefaultSection) : section;
    if (const qsizetype at = overridePosition(key); at >= 0)
        return overrideValue(key, at);
    // A value missing in the per-user store is not an error; the read goes on to the settings file
    // and only there to the default.
    if (usePerUserStore(iniOnly)) {
        QString value;
        if (RegReadValue(registry::HKEY_CURRENT_USER, registryPath(sec), key, value, true))
            return value;
    }
    QString value = profile::readString(sec, key, SettingText(def), appContext().SettingsFilePath);
    const qsizetype zero = value.indexOf(QChar(0));
    if (zero >= 0)
        value.truncate(zero);
    return VbTrim(value);
}

namespace {

// Reading the settings file drops one pair of quotes around a value; a free text that is
// enclosed in quotes itself gets one more pair there, so that it comes back as it stands.
QString fileFormOfText(const QString &text)
{
    const QString trimmed = text.trimmed();
    const bool enclosed = trimmed.size() >= 2
        && ((trimmed.front() == u'"' && trimmed.back() == u'"')
            || (trimmed.front() == u'\'' && trimmed.back() == u'\''));
    return enclosed ? u'"' + text + u'"' : text;
}

void saveSettingText(
    const QString &section, const QString &key, const QString &text, bool iniOnly, bool freeText)
{
    const QString sec = section.isEmpty() ? QString::fromUtf16(kDefaultSection) : section;
    // While the command line overrides a file-only setting, nothing is written and the user is
    // told. Settings that may go to the per-user store are not held back by an override.
    if (iniOnly && overridePosition(key) >= 0) {
        interaction::MsgBox(QStringLiteral("Die Einstellung \"") + key + u'=' + text
                + QStringLiteral("\" wurde nicht dauerhaft gespeichert, da dieser Wert derzeit "
                                 "temporär durch Sondereinstellungen verändert wurde! Mehr "
                                 "Hinweise auf diesen Umstand gibt die Dokumentation zu ")
                + QStringLiteral("Tellaron"),
            interaction::vbOKOnly | interaction::vbInformation);
        return;
    }
    // A failed registry write falls through to the settings file.
    if (usePerUserStore(iniOnly)
        && RegWriteValue(registry::HKEY_CURRENT_USER, registryPath(sec), key, text))
        return;
    const QString &file = appContext().SettingsFilePath;
    if (profile::writeString(sec, key, freeText ? fileFormOfText(text) : text, file))
        return;
    // The file is kept as it was; say so once per run, and log every setting that was lost.
    WriteErrorLog(ErrorInfo {75,
        QStringLiteral("Einstellung nicht gespeichert: [") + sec + u']' + key + u'=' + text, file});
    static bool told = false;
    if (told)
        return;
    told = true;
    interaction::MsgBox(QStringLiteral("Die Einstellung \"") + key
            + QStringLiteral("\" konnte nicht in der Einstellungsdatei gespeichert werden:\r\n")
            + file
            + QStringLiteral("\r\n\r\nDie Datei bleibt unverändert. Ist der Datenträger voll "
                             "oder schreibgeschützt?"),
        interaction::vbOKOnly | interaction::vbExclamation);
}

} // namespace

void SaveSetting(const QString &section, const QString &key, const QVariant &value, bool iniOnly)
{
    saveSettingText(section, key, SettingText(value), iniOnly, false);
}

void SaveTextSetting(const QString &section, const QString &key, const QString &text, bool iniOnly)
{
    saveSettingText(section, key, text, iniOnly, true);
}

// Go by the return value, not by the text: on false, value is usually emptied, but an entry
// without data leaves it as it was. With create set, openKey is asked to create the key if needed.
bool RegReadValue(registry::Root root, const QString &subKey, const QString &valueName,
    QString &value, bool create)
{
    if (!registry::openKey(root, subKey, create)) {
        value.clear();
        return false;
    }
    const std::optional<registry::Value> stored = registry::queryValue(root, subKey, valueName);
    // The value is read through a buffer of 2048 bytes, zero included.
    constexpr qsizetype kBufferChars = 2047;
    // A longer value counts as not found and is not cut, so GetSetting moves on to the settings
    // file.
    if (!stored || stored->data.size() > kBufferChars) {
        value.clear();
        return false;
    }
    if (!stored->hasData())
        return false;
    QString data = stored->data;
    // Takes off one closing zero character, which may be stored as part of the data.
    if (data.endsWith(QChar(0)))
        data.chop(1);
    switch (stored->type) {
    case registry::REG_SZ:
        value = data;
        break;
    case registry::REG_EXPAND_SZ:
        value = expandEnvironment(data);
        break;
    case registry::REG_DWORD:
        value = QString::number(data.toInt());
        break;
    default:
        break;
    }
    return true;
}

// Every value is stored as REG_SZ in the form SettingText gives it, so true becomes "True", which
// TextToBool understands.
bool RegWriteValue(
    registry::Root root, const QString &subKey, const QString &valueName, const QVariant &value)
{
    return registry::setValue(
        root, subKey, valueName, registry::Value {registry::REG_SZ, SettingText(value)});
}

// The key is opened without creating it, so a missing key gives the empty text. A loop can count
// index up from 0 until the result is empty.
QString RegEnumSubKey(registry::Root root, const QString &subKey, qint32 index)
{
    if (index < 0 || !registry::openKey(root, subKey, false))
        return QString();
    const QStringList names = registry::subKeys(root, subKey);
    if (index >= names.size())
        return QString();
    QString name = names.at(index);
    const qsizetype zero = name.indexOf(QChar(0));
    if (zero >= 0)
        name.truncate(zero);
    return name;
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Accepts the English and the German word in any case; otherwise a number other than 0 is true, so
// "-1" is true and "0" is false.
bool TextToBool(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper == u"TRUE" || upper == u"WAHR")
        return true;
    return Val(text) != 0.0;
}

void LoadImportSourceWords()
{
    // Has no outer quotes because the line below adds them, just as it restores the pair that
    // reading the file drops. The default thus becomes "SOURCE","QUELLE","ERFASST","ERFAßT", which
    // the loop splits into four words.
    const QString def = QStringLiteral("SOURCE\",\"QUELLE\",\"ERFASST\",\"ERFAßT");
    QString text = u'"' + GetSetting(QString(), QStringLiteral("ImportSource"), def, true) + u'"';
    QStringList words;
    while (true) {
        text = text.trimmed();
        const qsizetype open = text.indexOf(u'"');
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'"', open + 1);
        // With no closing quote, the rest of the text is the last word.
        if (close < 0) {
            const QString word = text.mid(open + 1);
            if (!word.isEmpty())
                words.append(word);
            break;
        }
        const QString word = text.mid(open + 1, close - open - 1);
        if (!word.isEmpty())
            words.append(word);
        // Steps over the closing quote and the separator behind it; past the end the text is empty
        // and the loop stops.
        text = text.mid(close + 2);
    }
    appContext().ImportSourceWords = words;
}
