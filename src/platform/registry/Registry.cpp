#include "platform/registry/Registry.h"

#include "platform/db/LongWork.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kalto::registry {
namespace {

const QString kSzTag = QStringLiteral("sz");
const QString kDwordTag = QStringLiteral("dword");

// --- Escaping ------------------------------------------------------------------------
//
// Names and data are written so that every text reads back exactly: "\\",
// line breaks as "\n" and "\r", any other control character (NUL included)
// and any lone half of a surrogate pair as "\uXXXX". A name also escapes "="
// and a first character that would make the line something else ("[", ";",
// a blank); a text ending in a blank escapes that blank, so that an editor
// trimming lines cannot shorten it.

bool needsCodeEscape(QChar c, QChar before, QChar after)
{
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
    if (c.isHighSurrogate())
        return !after.isLowSurrogate();
    if (c.isLowSurrogate())
        return !before.isHighSurrogate();
    return false;
}

QString escape(const QString& s, bool isName)
{
    QString out;
    out.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QChar before = i > 0 ? s.at(i - 1) : QChar();
        const QChar after = i + 1 < s.size() ? s.at(i + 1) : QChar();
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (needsCodeEscape(c, before, after))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else if (isName && (c == u'=' || (i == 0 && (c == u'[' || c == u';' || c == u' '))))
            out += u'\\', out += c;
        else if (c == u' ' && i + 1 == s.size())
            out += u"\\ ";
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
            if (c == u'n') {
                c = u'\n';
            } else if (c == u'r') {
                c = u'\r';
            } else if (c == u'u' && pos + 4 <= s.size()) {
                bool ok = false;
                const ushort code = s.mid(pos, 4).toUShort(&ok, 16);
                if (ok) {
                    c = QChar(code);
                    pos += 4;
                }
            }
        }
        out += c;
    }
    return out;
}

// --- The document --------------------------------------------------------------------
//
// The file is kept line by line as the bytes it holds: a line the program
// does not change is written back byte for byte (other programs' text,
// comments, blank lines, bytes that are no UTF-8, unknown value types).

struct Line {
    enum class Kind { Other, Key, Value };
    QByteArray raw;  // without its "\n"; a "\r" before it stays
    Kind kind = Kind::Other;
    QString name;    // the key's or the value's, unescaped
    QString type;    // a value's: "sz", "dword" or another writer's
    QString data;    // a value's, unescaped
};

QByteArray valueLine(const QString& name, const QString& type, const QString& data)
{
    return (escape(name, true) + u'=' + type + u':' + escape(data, false)).toUtf8();
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

Line parseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    QString text = QString::fromUtf8(raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw);
    qsizetype start = 0;
    while (start < text.size() && isBlank(text.at(start)))
        ++start;
    text = text.mid(start);  // an indented line reads as any other
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1)))
        --end;
    if (end == 0 || text.startsWith(u';'))
        return line;
    if (text.startsWith(u'[') && text.at(end - 1) == u']') {
        line.kind = Line::Kind::Key;
        line.name = text.mid(1, end - 2);
        return line;
    }
    qsizetype pos = 0;
    const QString name = unescape(text, pos, u'=');
    if (pos >= text.size())
        return line;
    const qsizetype colon = text.indexOf(u':', pos + 1);
    if (colon < 0)
        return line;
    line.kind = Line::Kind::Value;
    line.name = name;
    line.type = text.mid(pos + 1, colon - pos - 1);
    pos = colon + 1;
    line.data = unescape(text, pos, QChar());
    return line;
}

QString fold(const QString& name) { return name.toCaseFolded(); }

class Document {
public:
    static Document parse(const QByteArray& bytes)
    {
        Document doc;
        QList<QByteArray> raws = bytes.split('\n');
        doc.m_finalNewline = bytes.isEmpty() || bytes.endsWith('\n');
        if (doc.m_finalNewline && !raws.isEmpty() && raws.last().isEmpty())
            raws.removeLast();
        doc.m_lines.reserve(size_t(raws.size()));
        for (const QByteArray& raw : raws)
            doc.m_lines.push_back(parseLine(raw));
        doc.reindex();
        return doc;
    }

    QByteArray serialise() const
    {
        QByteArray out;
        for (const Line& l : m_lines) {
            out += l.raw;
            out += '\n';
        }
        if (!m_finalNewline && !out.isEmpty())
            out.chop(1);
        return out;
    }

    bool hasKey(const QString& key) const { return m_keys.contains(fold(key)); }

    // The value lines of a key, each name once.
    std::vector<const Line*> values(const QString& key) const
    {
        std::vector<const Line*> found;
        const auto k = m_keys.constFind(fold(key));
        if (k != m_keys.constEnd())
            for (const int line : k->values)
                found.push_back(&m_lines[size_t(line)]);
        return found;
    }

    const Line* value(const QString& key, const QString& name) const
    {
        const auto k = m_keys.constFind(fold(key));
        if (k == m_keys.constEnd())
            return nullptr;
        const auto v = k->values.constFind(fold(name));
        return v == k->values.constEnd() ? nullptr : &m_lines[size_t(*v)];
    }

    // Sets a value of a key that exists; a value already there keeps its
    // line (and the spelling of its name), a new one follows the key's
    // last value.
    void setValue(const QString& key, const QString& name, const QString& type, const QString& data)
    {
        const auto k = m_keys.constFind(fold(key));
        if (k == m_keys.constEnd())
            return;
        if (const auto v = k->values.constFind(fold(name)); v != k->values.constEnd()) {
            Line& line = m_lines[size_t(*v)];
            line.type = type;
            line.data = data;
            line.raw = valueLine(line.name, type, data);
            return;
        }
        Line line;
        line.kind = Line::Kind::Value;
        line.name = name;
        line.type = type;
        line.data = data;
        line.raw = valueLine(name, type, data);
        m_lines.insert(m_lines.begin() + k->insertAt, line);
        reindex();
    }

    void addKey(const QString& key)
    {
        if (!m_lines.empty()) {
            if (!m_finalNewline)
                m_finalNewline = true;  // the last line ends before the new key
            if (!m_lines.back().raw.trimmed().isEmpty())
                m_lines.push_back(Line{});
        }
        Line header;
        header.kind = Line::Kind::Key;
        header.name = key;
        header.raw = (u'[' + key + u']').toUtf8();
        m_lines.push_back(header);
        reindex();
    }

private:
    struct KeyIndex {
        QHash<QString, int> values;  // the line of each value; a repeated name: the last one
        qsizetype insertAt = 0;      // where a new value of the key goes
    };

    void reindex()
    {
        m_keys.clear();
        KeyIndex* current = nullptr;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const Line& l = m_lines[i];
            if (l.kind == Line::Kind::Key) {
                // A key written twice is one key; its values go to its last part.
                current = &m_keys[fold(l.name)];
                current->insertAt = qsizetype(i) + 1;
            } else if (current && l.kind == Line::Kind::Value) {
                current->values.insert(fold(l.name), int(i));
                current->insertAt = qsizetype(i) + 1;
            } else if (current && !l.raw.trimmed().isEmpty()) {
                current->insertAt = qsizetype(i) + 1;
            }
        }
    }

    std::vector<Line> m_lines;
    QHash<QString, KeyIndex> m_keys;
    bool m_finalNewline = true;
};

// --- The file, read once and again only when it changed ---------------------------------

// The most a settings file is read of: a real one holds some hundred bytes.
// Anything larger is no settings file (a file grown by another program, a
// link to a device that never ends) and is not read.
constexpr qint64 kLargestSettingsFile = qint64(4) << 20;

struct FileStamp {
    bool exists = false;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& st)
{
    return {true,
            st.st_mode,
            st.st_dev,
            st.st_ino,
            st.st_size,
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

FileStamp stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

// Why a file of this kind is not read as the settings: a clause, empty for
// an ordinary file.
QString notOrdinary(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("a folder of that name is in its place");
    QString kind = QStringLiteral("something else");
    if (S_ISFIFO(mode))
        kind = QStringLiteral("a named pipe");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = QStringLiteral("a device");
    else if (S_ISSOCK(mode))
        kind = QStringLiteral("a socket");
    return QStringLiteral("it is %1, not an ordinary file").arg(kind);
}

QString tooLarge(qint64 bytes)
{
    return QStringLiteral("it holds %1 MB or more, far more than any settings file holds")
        .arg(std::max<qint64>(bytes >> 20, kLargestSettingsFile >> 20));
}

// The bytes of the settings file, or why it cannot be read: only an
// ordinary file, opened without waiting (a named pipe put in its place
// since it was looked at opens at once and is seen for what it is), and
// never more than kLargestSettingsFile. `stamp` is the file's as it was read.
std::optional<QByteArray> readSettings(const QString& path, FileStamp& stamp, QString& why)
{
    const QByteArray name = QFile::encodeName(path);
    if (!stamp.exists)
        return QByteArray();
    if (why = notOrdinary(stamp.mode); !why.isEmpty())
        return std::nullopt;
    if (stamp.size > kLargestSettingsFile) {
        why = tooLarge(stamp.size);
        return std::nullopt;
    }
    const files::FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) {
        const int error = errno;
        why = error == EACCES || error == EPERM
                  ? QStringLiteral("you do not have permission to read it")
                  : QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) {
        why = QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    stamp = stampOf(st);
    if (why = notOrdinary(st.st_mode); !why.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        // A file that grows while it is read stops here too.
        if (bytes.size() > kLargestSettingsFile) {
            why = tooLarge(bytes.size());
            return std::nullopt;
        }
    }
    return bytes;
}

// A value of this run that the file does not hold: it could not be written
// (a full disk, a file or folder marked read-only, its key missing), or it
// waits to be written (RegistryWriteSoon).
struct Held {
    QString key;
    QString name;
    QString type;
    QString data;
};

struct Cache {
    std::mutex mutex;
    QString path;
    FileStamp stamp;
    // The file as it was last read (or written): what reads back, also while
    // the file now there cannot be read.
    std::optional<Document> document;
    // Whether the file as it is now (`stamp`) is the document: only then is
    // it written over.
    bool current = false;
    QString unreadable;  // why the file could not be read, when it could not
    // What reads back as written while the program runs, by key and name
    // (folded), for the file at heldPath.
    QString heldPath;
    std::map<std::pair<QString, QString>, Held> held;
    // The keys whose values are the run's own (RegistryKeepForTheRun), and
    // those values, by key and name (folded): type and data.
    QSet<QString> keptKeys;
    std::map<std::pair<QString, QString>, std::pair<QString, QString>> kept;
    bool flushWaits = false;
    // The writing thread: at work, and the writes asked of it and done.
    bool writing = false;
    quint64 asked = 0;
    quint64 served = 0;     // taken up by the thread
    quint64 completed = 0;  // written, or found not to need a write
    std::condition_variable writingEnded;
    // What the writing thread found the file would not take, to be said on
    // the windows' thread or by a caller that waited for the write.
    std::vector<StoreFailure> untold;
    // What was said of that file in this run: a failure of the whole file,
    // and the keys found missing.
    bool toldWholeFile = false;
    QStringList toldMissingKeys;
};

Cache& cache()
{
    // Never destroyed: a writing thread may outlive the program's last lines.
    static Cache* c = new Cache;
    return *c;
}

std::function<void(const StoreFailure&)>& failureHook()
{
    static std::function<void(const StoreFailure&)> hook;
    return hook;
}

// Reads the file again when it is not the one read last. An absent file is
// an empty store. One that cannot be read (not an ordinary file, too large,
// closed to this user) keeps what was read before for the run, and says why.
void refresh(Cache& c)
{
    const QString path = registryFilePath();
    FileStamp stamp = stampOf(path);
    if (c.path == path && c.stamp == stamp && (c.current || !c.unreadable.isEmpty()))
        return;
    if (c.path != path)
        c.document.reset();
    c.path = path;
    c.current = false;
    c.unreadable.clear();
    QString why;
    const std::optional<QByteArray> bytes = readSettings(path, stamp, why);
    c.stamp = stamp;
    if (!bytes) {
        c.unreadable = why;
        return;
    }
    c.document = Document::parse(*bytes);
    c.current = true;
}

// The document to read values from: the file's, or what it held when it
// could last be read.
const Document* readable(Cache& c)
{
    refresh(c);
    return c.document ? &*c.document : nullptr;
}

// The document of the file as it is now, which a write may replace; nothing
// when it cannot be read, so that a write does not replace what it could
// not read.
const Document* writable(Cache& c)
{
    refresh(c);
    return c.current ? &*c.document : nullptr;
}

// The values held belong to one file: another file (a test's own) starts
// a run of its own.
void followFile(Cache& c, const QString& path)
{
    if (c.heldPath == path)
        return;
    c.heldPath = path;
    c.held.clear();
    c.keptKeys.clear();
    c.kept.clear();
    c.flushWaits = false;
    c.toldWholeFile = false;
    c.toldMissingKeys.clear();
}

// Writes the file whole; false, with the reason, when it could not be.
bool writeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    // A folder its owner marked read-only takes no folder for the settings
    // either, whoever runs the program.
    const QString folder = QFileInfo(path).absolutePath();
    QString nearest = folder;
    while (!QFileInfo::exists(nearest) && QFileInfo(nearest).absolutePath() != nearest)
        nearest = QFileInfo(nearest).absolutePath();
    if (nearest != folder && files::WritableFolder(nearest))
        QDir().mkpath(folder);
    files::WholeFile file(path);
    if (!file.open() || file.write(bytes) < 0 || !file.commit()) {
        if (reason)
            *reason = file.reason();
        return false;
    }
    return true;
}

// The file now holds `doc`.
void written(Cache& c, const QString& path, const Document& doc)
{
    c.path = path;
    c.stamp = stampOf(path);
    c.document = doc;
    c.current = true;
    c.unreadable.clear();
}

// One write of the file: the document with every value held that its key
// takes.
struct Write {
    QString path;
    Document next;
    QByteArray bytes;
    std::map<std::pair<QString, QString>, Held> taken;
};

// What is to be said of a file that would not take the values, once a run.
void tellOnce(Cache& c, const QString& path, const QString& wholeFileCause, const QStringList& missingKeys)
{
    if (!wholeFileCause.isEmpty() && !c.toldWholeFile) {
        c.toldWholeFile = true;
        c.untold.push_back({path, wholeFileCause, {}});
    }
    for (const QString& key : missingKeys) {
        if (c.toldMissingKeys.contains(key, Qt::CaseInsensitive))
            continue;
        c.toldMissingKeys << key;
        c.untold.push_back({path, QStringLiteral("it has no key \"%1\"").arg(key), key});
    }
}

// The write the values held want, under the lock; nothing when the file
// holds them already or cannot take them (then said, once).
std::optional<Write> nextWrite(Cache& c)
{
    const QString path = registryFilePath();
    followFile(c, path);
    if (c.held.empty())
        return std::nullopt;
    const Document* current = writable(c);
    if (!current) {
        tellOnce(c, path, c.unreadable, {});
        return std::nullopt;
    }
    Write w{path, *current, {}, {}};
    QStringList missingKeys;
    for (const auto& [id, value] : c.held) {
        if (!w.next.hasKey(value.key)) {
            if (!missingKeys.contains(value.key, Qt::CaseInsensitive))
                missingKeys << value.key;
            continue;
        }
        w.taken.emplace(id, value);
        const Line* stored = w.next.value(value.key, value.name);
        if (!stored || stored->type != value.type || stored->data != value.data)
            w.next.setValue(value.key, value.name, value.type, value.data);
    }
    tellOnce(c, path, {}, missingKeys);
    if (w.taken.empty())
        return std::nullopt;
    w.bytes = w.next.serialise();
    // A value the file already holds needs no write.
    if (w.bytes == current->serialise()) {
        for (const auto& [id, value] : w.taken)
            c.held.erase(id);
        return std::nullopt;
    }
    return w;
}

// The write has ended, under the lock: what the file took is no longer held.
void writeEnded(Cache& c, const Write& w, bool ok, const QString& cause)
{
    if (!ok) {
        tellOnce(c, w.path, cause, {});
        return;
    }
    if (registryFilePath() != w.path)
        return;
    written(c, w.path, w.next);
    // A value set again meanwhile waits for the next write.
    for (const auto& [id, value] : w.taken)
        if (const auto now = c.held.find(id);
            now != c.held.end() && now->second.type == value.type && now->second.data == value.data)
            c.held.erase(now);
}

void tell(const std::vector<StoreFailure>& failures)
{
    const std::function<void(const StoreFailure&)> hook = failureHook();
    if (!hook)
        return;
    for (const StoreFailure& failure : failures)
        hook(failure);
}

// Says, on the windows' thread, what the writing thread found of the file
// in use (a file the run has left since is not worth a word).
void tellUntold()
{
    Cache& c = cache();
    std::vector<StoreFailure> failures;
    {
        const std::lock_guard lock(c.mutex);
        for (StoreFailure& failure : std::exchange(c.untold, {}))
            if (failure.file == c.heldPath) failures.push_back(std::move(failure));
    }
    tell(failures);
}

// The writing thread: writes the file as often as it was asked to, each
// time with every value held then. The lock is not held while it writes:
// the windows read the store meanwhile, and set values in it, which the
// next write takes.
void writeWhileAsked()
{
    Cache& c = cache();
    std::unique_lock lock(c.mutex);
    while (c.served != c.asked) {
        c.served = c.asked;
        if (const std::optional<Write> w = nextWrite(c)) {
            lock.unlock();
            QString cause;
            const bool ok = writeFile(w->path, w->bytes, &cause);
            lock.lock();
            writeEnded(c, *w, ok, cause);
        }
        c.completed = c.served;
        c.writingEnded.notify_all();
    }
    c.writing = false;
    const bool toTell = !c.untold.empty();
    lock.unlock();
    c.writingEnded.notify_all();
    if (toTell && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &tellUntold, Qt::QueuedConnection);
}

// Asks for a write of what is held, under the lock: the writing thread
// takes it, started now unless at work.
void askWrite(Cache& c)
{
    ++c.asked;
    if (c.writing)
        return;
    c.writing = true;
    try {
        std::thread(writeWhileAsked).detach();
    } catch (const std::system_error&) {
        // No thread to be had: what is held stays held, as for a file that
        // would not take it.
        c.writing = false;
        c.served = c.completed = c.asked;
    }
}

// Asks for a write and waits for the file to have taken what is held now
// (or to have refused it), with `lock` held on entry and on return. On the
// windows' thread they answer meanwhile (files::WholeFile), the wait window
// naming the file once the wait is long.
void writeAndWait(Cache& c, std::unique_lock<std::mutex>& lock)
{
    askWrite(c);
    const quint64 mine = c.asked;
    const auto done = [&c, mine] { return c.completed >= mine; };
    if (done())
        return;
    const QString path = c.heldPath;
    lock.unlock();
    db::longWorkWaitWithoutCancel(QStringLiteral("The file %1 is being saved to the disk").arg(PathShown(path)),
                                  [&](int ms) {
                                      std::unique_lock waiting(c.mutex);
                                      return c.writingEnded.wait_for(waiting, std::chrono::milliseconds(ms), done);
                                  });
    lock.lock();
}

// A flush at a turn of the event loop, after the events already waiting.
void flushSoon(Cache& c)
{
    if (c.flushWaits || !QCoreApplication::instance())
        return;
    c.flushWaits = true;
    // A timer, not a queued call: the events already waiting (the painting
    // of what the caller showed) go first.
    QTimer::singleShot(std::chrono::milliseconds(1), QCoreApplication::instance(), [path = c.heldPath] {
        Cache& c = cache();
        const std::lock_guard lock(c.mutex);
        if (registryFilePath() != path || c.heldPath != path)
            return;
        c.flushWaits = false;
        askWrite(c);
    });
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
    if (key.isEmpty() || key != key.trimmed() || key.contains(u'\n') || key.contains(u'\r') ||
        key.contains(u']') || key.contains(u'['))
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
    Cache& c = cache();
    const std::lock_guard lock(c.mutex);
    followFile(c, registryFilePath());
    const Document* doc = readable(c);
    QString type;
    QString data;
    if (c.keptKeys.contains(fold(key))) {
        const auto own = c.kept.find({fold(key), fold(valueName)});
        if (own == c.kept.end())
            return {};
        type = own->second.first;
        data = own->second.second;
    } else if (const auto held = c.held.find({fold(key), fold(valueName)}); held != c.held.end()) {
        type = held->second.type;
        data = held->second.data;
    } else if (const Line* v = doc ? doc->value(key, valueName) : nullptr) {
        type = v->type;
        data = v->data;
    } else {
        return {};
    }
    if (type == kSzTag)
        return data;
    if (type == kDwordTag) {
        bool ok = false;
        const int n = data.toInt(&ok);
        return ok ? QString::number(n) : QString();
    }
    return {};
}

namespace {

// The type tag and text a value is stored as; nothing for a value the type
// cannot hold or a type the store does not know.
std::optional<std::pair<QString, QString>> storedForm(const QVariant& value, int valueType)
{
    if (valueType == kRegSz)
        return std::pair{kSzTag, value.isNull() ? QString() : value.toString()};
    if (valueType == kRegDword) {
        if (const std::optional<qint32> n = toInt32(value))
            return std::pair{kDwordTag, QString::number(*n)};
    }
    return std::nullopt;
}

enum class WriteWhen { Now, Soon };

bool write(const QString& key, const QString& valueName, const QVariant& value, int valueType, WriteWhen when)
{
    const std::optional<std::pair<QString, QString>> form = storedForm(value, valueType);
    if (!form)
        return false;
    std::vector<StoreFailure> toTell;
    bool inFile = false;
    {
        Cache& c = cache();
        std::unique_lock lock(c.mutex);
        followFile(c, registryFilePath());
        const std::pair<QString, QString> id{fold(key), fold(valueName)};
        if (c.keptKeys.contains(id.first))
            c.kept[id] = *form;
        const Document* current = writable(c);
        const Line* stored = current && current->hasKey(key) ? current->value(key, valueName) : nullptr;
        if (stored && stored->type == form->first && stored->data == form->second) {
            // Already so: the file stays as it is.
            c.held.erase(id);
            return true;
        }
        c.held[id] = Held{key, valueName, form->first, form->second};
        if (when == WriteWhen::Soon && QCoreApplication::instance()) {
            flushSoon(c);
            return false;
        }
        writeAndWait(c, lock);
        inFile = !c.held.count(id);
        toTell.swap(c.untold);
    }
    tell(toTell);
    return inFile;
}

}  // namespace

bool RegistryWrite(const QString& key, const QString& valueName, const QVariant& value, int valueType)
{
    return write(key, valueName, value, valueType, WriteWhen::Now);
}

void RegistryWriteSoon(const QString& key, const QString& valueName, const QVariant& value, int valueType)
{
    write(key, valueName, value, valueType, WriteWhen::Soon);
}

void RegistryFlush()
{
    std::vector<StoreFailure> toTell;
    {
        Cache& c = cache();
        std::unique_lock lock(c.mutex);
        c.flushWaits = false;
        writeAndWait(c, lock);
        toTell.swap(c.untold);
    }
    tell(toTell);
}

void RegistryKeepForTheRun(const QString& key)
{
    Cache& c = cache();
    const std::lock_guard lock(c.mutex);
    followFile(c, registryFilePath());
    const QString folded = fold(key);
    if (c.keptKeys.contains(folded))
        return;
    c.keptKeys.insert(folded);
    if (const Document* doc = readable(c))
        for (const Line* value : doc->values(key))
            c.kept[{folded, fold(value->name)}] = {value->type, value->data};
    for (const auto& [id, value] : c.held)
        if (id.first == folded)
            c.kept[id] = {value.type, value.data};
}

QString RegistryUnreadableReason()
{
    Cache& c = cache();
    const std::lock_guard lock(c.mutex);
    followFile(c, registryFilePath());
    return writable(c) ? QString() : c.unreadable;
}

std::function<void(const StoreFailure&)> SetStoreFailureHook(std::function<void(const StoreFailure&)> hook)
{
    return std::exchange(failureHook(), std::move(hook));
}

bool RegistryCreateKey(const QString& key)
{
    if (!isUsableKeyName(key))
        return false;
    Cache& c = cache();
    std::unique_lock lock(c.mutex);
    // A write under way goes first: the keys go into what it left.
    c.writingEnded.wait(lock, [&c] { return !c.writing; });
    const Document* current = writable(c);
    if (!current)
        return false;
    Document doc = *current;
    bool changed = false;
    QString path;
    for (const QString& part : key.split(u'\\')) {
        path = path.isEmpty() ? part : path + u'\\' + part;
        if (!doc.hasKey(path)) {
            doc.addKey(path);
            changed = true;
        }
    }
    if (!changed)
        return true;
    // For the installation, where no window waits: written under the lock.
    const QString file = registryFilePath();
    if (!writeFile(file, doc.serialise(), nullptr))
        return false;
    written(c, file, doc);
    return true;
}

}  // namespace kalto::registry
