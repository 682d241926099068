#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kalto::registry {
namespace {

const QString kSzTag = QStringLiteral("sz");
const QString kDwordTag = QStringLiteral("dword");

// One line of a key: a value, or a line kept verbatim (a comment, or a line
// a hand edit left that we cannot read, so that rewriting does not lose it).
struct Line {
    QString name;
    QString type;  // "sz", "dword" or whatever another writer used
    QString data;
    QString raw;   // set for a verbatim line
    bool isValue() const { return raw.isNull(); }
};

struct Key {
    QString name;
    std::vector<Line> lines;
};

struct Document {
    QStringList preamble;  // verbatim lines before the first key
    std::vector<Key> keys;

    Key* findKey(const QString& name)
    {
        for (Key& k : keys)
            if (k.name.compare(name, Qt::CaseInsensitive) == 0)
                return &k;
        return nullptr;
    }
};

Line* findValue(Key& key, const QString& name)
{
    for (Line& l : key.lines)
        if (l.isValue() && l.name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

QString escape(const QString& s, bool isName)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (isName && (c == u'=' || (i == 0 && (c == u'[' || c == u';'))))
            out += u'\\', out += c;
        else
            out += c;
    }
    return out;
}

// Unescapes `s` from `pos` up to the first unescaped `stop` (or the end);
// leaves `pos` on that stop character.
QString unescape(const QString& s, qsizetype& pos, QChar stop)
{
    QString out;
    while (pos < s.size() && s.at(pos) != stop) {
        QChar c = s.at(pos++);
        if (c == u'\\' && pos < s.size()) {
            c = s.at(pos++);
            if (c == u'n')
                c = u'\n';
            else if (c == u'r')
                c = u'\r';
        }
        out += c;
    }
    return out;
}

std::optional<Line> parseValueLine(const QString& text)
{
    qsizetype pos = 0;
    Line line;
    line.name = unescape(text, pos, u'=');
    if (pos >= text.size())
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':', pos + 1);
    if (colon < 0)
        return std::nullopt;
    line.type = text.mid(pos + 1, colon - pos - 1);
    pos = colon + 1;
    line.data = unescape(text, pos, QChar());
    return line;
}

Document parse(const QString& text)
{
    Document doc;
    Key* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed.size() >= 2) {
            const QString name = trimmed.mid(1, trimmed.size() - 2);
            current = doc.findKey(name);
            if (!current) {
                doc.keys.push_back(Key{name, {}});
                current = &doc.keys.back();
            }
            continue;
        }
        std::optional<Line> value;
        if (!line.startsWith(u';'))
            value = parseValueLine(line);
        if (!current) {
            doc.preamble << line;
            continue;
        }
        if (!value) {
            Line verbatim;
            verbatim.raw = line;
            current->lines.push_back(verbatim);
        } else if (Line* existing = findValue(*current, value->name)) {
            existing->type = value->type;  // a repeated name: the last one wins
            existing->data = value->data;
        } else {
            current->lines.push_back(*value);
        }
    }
    return doc;
}

QByteArray serialise(const Document& doc)
{
    QString out;
    for (const QString& l : doc.preamble)
        out += l + u'\n';
    for (const Key& key : doc.keys) {
        if (!out.isEmpty())
            out += u'\n';
        out += u'[' + key.name + QLatin1String("]\n");
        for (const Line& l : key.lines) {
            if (l.isValue())
                out += escape(l.name, true) + u'=' + l.type + u':' + escape(l.data, false);
            else
                out += l.raw;
            out += u'\n';
        }
    }
    return out.toUtf8();
}

// An absent file is an empty store; an unreadable one gives nothing, so that
// a write does not replace what it could not read.
std::optional<Document> load()
{
    QFile file(registryFilePath());
    if (!file.exists())
        return Document{};
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(QString::fromUtf8(file.readAll()));
}

bool save(const Document& doc)
{
    const QString path = registryFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(serialise(doc));
    return file.commit();
}

std::optional<qint32> toInt32(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    double d = 0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        d = value.toString().trimmed().toDouble(&ok);
    else
        d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    d = std::nearbyint(d);  // half to even, as a conversion to a whole number does
    if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(d);
}

bool isUsableKeyName(const QString& key)
{
    if (key.isEmpty() || key != key.trimmed() || key.contains(u'\n') || key.contains(u'\r'))
        return false;
    const QStringList parts = key.split(u'\\');
    for (const QString& p : parts)
        if (p.isEmpty())
            return false;
    return true;
}

}  // namespace

QString registryFilePath()
{
    const QString fromEnv = qEnvironmentVariable("KALTO5_REGISTRY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/kalto5/registry.ini");
}

QString RegistryRead(const QString& key, const QString& valueName)
{
    std::optional<Document> doc = load();
    if (!doc)
        return {};
    Key* k = doc->findKey(key);
    if (!k)
        return {};
    const Line* v = findValue(*k, valueName);
    if (!v)
        return {};
    if (v->type == kSzTag)
        return v->data;
    if (v->type == kDwordTag) {
        bool ok = false;
        const int n = v->data.toInt(&ok);
        return ok ? QString::number(n) : QString();
    }
    return {};
}

void RegistryWrite(const QString& key, const QString& valueName, const QVariant& value,
                   int valueType)
{
    QString type;
    QString data;
    if (valueType == kRegSz) {
        type = kSzTag;
        data = value.isNull() ? QString() : value.toString();
    } else if (valueType == kRegDword) {
        const std::optional<qint32> n = toInt32(value);
        if (!n)
            return;
        type = kDwordTag;
        data = QString::number(*n);
    } else {
        return;
    }

    std::optional<Document> doc = load();
    if (!doc)
        return;
    Key* k = doc->findKey(key);
    if (!k)
        return;
    if (Line* existing = findValue(*k, valueName)) {
        // The stored name keeps its first spelling, as a value's name does
        // when another spelling of it is written.
        existing->type = type;
        existing->data = data;
    } else {
        Line line;
        line.name = valueName;
        line.type = type;
        line.data = data;
        k->lines.push_back(line);
    }
    save(*doc);
}

bool RegistryCreateKey(const QString& key)
{
    if (!isUsableKeyName(key))
        return false;
    std::optional<Document> doc = load();
    if (!doc)
        return false;
    bool changed = false;
    QString path;
    for (const QString& part : key.split(u'\\')) {
        path = path.isEmpty() ? part : path + u'\\' + part;
        if (!doc->findKey(path)) {
            doc->keys.push_back(Key{path, {}});
            changed = true;
        }
    }
    return !changed || save(*doc);
}

}  // namespace kalto::registry
