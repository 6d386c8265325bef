#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

namespace registry {

namespace {

QString g_storeFolder;
QMap<qint64, Provider> g_providers;

struct Key {
    QString path; // as first written
    QList<std::pair<QString, Value>> values;
};

// Sections keyed by their lower-case path.
using Hive = QMap<QString, Key>;

QString normalPath(const QString &path)
{
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

QString escape(const QString &text, bool isName)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (isName && (c == u'=' || c == u'[' || c == u'@'))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out;
}

QString unescape(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(++i);
        if (n == u'n')
            out += u'\n';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'x' && i + 2 < text.size()) {
            out += QChar(text.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else
            out += n;
    }
    return out;
}

// Position of the first '=' not preceded by an escaping backslash.
qsizetype nameEnd(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'\\')
            ++i;
        else if (line.at(i) == u'=')
            return i;
    }
    return -1;
}

Value parseValue(QStringView text)
{
    static const struct {
        const char16_t *prefix;
        ValueType type;
    } kinds[] = {{u"sz:", REG_SZ}, {u"expand:", REG_EXPAND_SZ}, {u"dword:", REG_DWORD}};
    for (const auto &k : kinds) {
        const QStringView prefix(k.prefix);
        if (text.startsWith(prefix)) {
            Value v {k.type, unescape(text.mid(prefix.size()))};
            if (k.type == REG_DWORD)
                v.data = QString::number(static_cast<qint32>(v.data.toUInt(nullptr, 16)));
            return v;
        }
    }
    return Value {};
}

QString formatValue(const Value &v)
{
    switch (v.type) {
    case REG_SZ:
        return QStringLiteral("sz:") + escape(v.data, false);
    case REG_EXPAND_SZ:
        return QStringLiteral("expand:") + escape(v.data, false);
    case REG_DWORD:
        return QStringLiteral("dword:%1")
            .arg(static_cast<quint32>(v.data.toInt()), 8, 16, QLatin1Char('0'));
    default:
        return QString();
    }
}

Hive readHive()
{
    Hive hive;
    QFile file(storeFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return hive;
    const QString all = QString::fromUtf8(file.readAll());
    Key *current = nullptr;
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = normalPath(unescape(line.mid(1, line.size() - 2)));
            Key &key = hive[path.toLower()];
            key.path = path;
            current = &key;
            continue;
        }
        const qsizetype eq = nameEnd(line);
        if (current == nullptr || eq < 0)
            continue;
        const QStringView rawName = line.left(eq);
        const QString name = rawName == u"@" ? QString() : unescape(rawName);
        current->values.append({name, parseValue(line.mid(eq + 1))});
    }
    return hive;
}

bool writeHive(const Hive &hive)
{
    QDir().mkpath(QFileInfo(storeFilePath()).absolutePath());
    QString out;
    for (const Key &key : hive) {
        out += u'[' + escape(key.path, false) + QStringLiteral("]\n");
        for (const auto &[name, value] : key.values)
            out += (name.isEmpty() ? QStringLiteral("@") : escape(name, true)) + u'='
                + formatValue(value) + u'\n';
        out += u'\n';
    }
    QSaveFile file(storeFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The store is small and waits in the buffer: it is flushed before it replaces the old
    // one, or a full disk would leave every setting cut off.
    const QByteArray bytes = out.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Serialises read-modify-write cycles of several running instances.
class StoreLock {
public:
    StoreLock()
        : m_lock(storeFilePath() + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(storeFilePath()).absolutePath());
        m_locked = m_lock.tryLock(5000);
    }
    bool locked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

void addKeyWithParents(Hive &hive, const QString &path)
{
    const QStringList parts = path.split(u'\\');
    QString sofar;
    for (const QString &part : parts) {
        sofar = sofar.isEmpty() ? part : sofar + u'\\' + part;
        if (!hive.contains(sofar.toLower()))
            hive.insert(sofar.toLower(), Key {sofar, {}});
    }
}

} // namespace

void setProvider(Root root, const Provider &provider)
{
    g_providers.insert(root, provider);
}

void setStoreFolder(const QString &folder)
{
    g_storeFolder = folder;
}

QString storeFilePath()
{
    QString folder = g_storeFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Zemu/Tellaron");
    return QDir::cleanPath(folder + QStringLiteral("/registry.ini"));
}

bool openKey(Root root, const QString &path, bool create)
{
    const QString p = normalPath(path);
    if (root != HKEY_CURRENT_USER) {
        const auto it = g_providers.constFind(root);
        if (it == g_providers.constEnd() || !it->keyExists)
            return false;
        return it->keyExists(p);
    }
    if (p.isEmpty())
        return true;
    // Nearly every key exists already: looking first spares each read of a setting the lock
    // file and its disk sync.
    const bool exists = readHive().contains(p.toLower());
    if (exists || !create)
        return exists;
    StoreLock lock;
    if (!lock.locked())
        return false;
    Hive hive = readHive();
    if (hive.contains(p.toLower()))
        return true;
    addKeyWithParents(hive, p);
    return writeHive(hive);
}

std::optional<Value> queryValue(Root root, const QString &path, const QString &name)
{
    const QString p = normalPath(path);
    if (root != HKEY_CURRENT_USER) {
        const auto it = g_providers.constFind(root);
        if (it == g_providers.constEnd() || !it->value)
            return std::nullopt;
        return it->value(p, name);
    }
    const Hive hive = readHive();
    const auto key = hive.constFind(p.toLower());
    if (key == hive.constEnd())
        return std::nullopt;
    for (const auto &[n, v] : key->values)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

bool setValue(Root root, const QString &path, const QString &name, const Value &value)
{
    if (root != HKEY_CURRENT_USER)
        return false;
    const QString p = normalPath(path);
    if (p.isEmpty())
        return false;
    // A value stored already is not written again: each write syncs the store to disk, and
    // the shut-down saves many settings that did not change.
    if (const std::optional<Value> stored = queryValue(root, p, name);
        stored && stored->type == value.type && stored->data == value.data)
        return true;
    StoreLock lock;
    if (!lock.locked())
        return false;
    Hive hive = readHive();
    addKeyWithParents(hive, p);
    Key &key = hive[p.toLower()];
    bool replaced = false;
    for (auto &[n, v] : key.values) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        key.values.append({name, value});
    return writeHive(hive);
}

QStringList subKeys(Root root, const QString &path)
{
    const QString p = normalPath(path);
    if (root != HKEY_CURRENT_USER) {
        const auto it = g_providers.constFind(root);
        if (it == g_providers.constEnd() || !it->subKeys)
            return {};
        return it->subKeys(p);
    }
    const Hive hive = readHive();
    const QString prefix = p.isEmpty() ? QString() : p.toLower() + u'\\';
    QStringList names;
    for (auto it = hive.constBegin(); it != hive.constEnd(); ++it) {
        if (!it.key().startsWith(prefix) || it.key() == p.toLower())
            continue;
        const QString rest = it->path.mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains(u'\\'))
            names.append(rest);
    }
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

bool deleteKey(Root root, const QString &path)
{
    if (root != HKEY_CURRENT_USER)
        return false;
    const QString p = normalPath(path).toLower();
    StoreLock lock;
    if (!lock.locked())
        return false;
    Hive hive = readHive();
    bool removed = false;
    for (auto it = hive.begin(); it != hive.end();) {
        if (it.key() == p || it.key().startsWith(p + u'\\')) {
            it = hive.erase(it);
            removed = true;
        } else
            ++it;
    }
    return removed && writeHive(hive);
}

} // namespace registry
