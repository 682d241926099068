#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/files/WholeFile.h"
#include "support/HeldAddressSpace.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>

using namespace kalto::registry;

namespace {

// Each test gets a registry file of its own, absent at the start.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = qgetenv("KALTO5_REGISTRY");
        path_ = dir_.filePath(QStringLiteral("registry.ini"));
        qputenv("KALTO5_REGISTRY", path_.toUtf8());
    }
    void TearDown() override
    {
        if (previous_.isEmpty())
            qunsetenv("KALTO5_REGISTRY");
        else
            qputenv("KALTO5_REGISTRY", previous_);
    }

    QByteArray fileText() const
    {
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void setFileText(const QByteArray& text) const
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void installKeys() const
    {
        ASSERT_TRUE(RegistryCreateKey(kKaltoKey));
        ASSERT_TRUE(RegistryCreateKey(kValidationKey));
    }

    QTemporaryDir dir_;
    QString path_;
    QByteArray previous_;
};

// One write followed by one read. Every case first stores the text "previous"
// under the name it reads, so "writes nothing" and "writes empty text" differ.
struct WriteCase {
    const char* name;
    QString key;
    QString valueName;
    QVariant value;
    int type;
    QString readKey;
    QString readName;
    QString expected;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kExcel35 = QStringLiteral("SOFTWARE\\Microsoft\\Jet\\3.5\\Engines\\Excel");

const WriteCase kWriteCases[] = {
    {"ValueNameIgnoresCase", kKaltoKey, "startup", "c:/data/user.mdb", 1, kKaltoKey, "Startup",
     "c:/data/user.mdb"},
    {"CapitalisedFormKeyIsSameValue", kValidationKey, "ORLANTI", "0", 1, kValidationKey,
     "Orlanti", "0"},
    {"KeyNameIgnoresCase", "software\\KALTO5\\validation", "Site", 1, 1, kValidationKey, "Site",
     "1"},
    {"OtherValueUntouched", kKaltoKey, "Project", "1", 1, kKaltoKey, "Startup", "previous"},
    {"WriteUnderMissingKeyIsKeptForTheRun", kExcel35, "TypeGuessRows", 584, 4, kExcel35, "TypeGuessRows",
     "584"},
    {"DwordReadsAsDecimal", kKaltoKey, "Rows", 584, 4, kKaltoKey, "Rows", "584"},
    {"DwordFromText", kKaltoKey, "Rows", " 584 ", 4, kKaltoKey, "Rows", "584"},
    {"DwordNegative", kKaltoKey, "Rows", -1, 4, kKaltoKey, "Rows", "-1"},
    {"DwordRoundsHalfToEven", kKaltoKey, "Rows", 2.5, 4, kKaltoKey, "Rows", "2"},
    {"DwordLargest", kKaltoKey, "Rows", std::numeric_limits<qint32>::max(), 4, kKaltoKey, "Rows",
     "2147483647"},
    {"DwordOutOfRangeWritesNothing", kKaltoKey, "Rows", qint64(1) << 31, 4, kKaltoKey, "Rows",
     "previous"},
    {"DwordFromNonNumberWritesNothing", kKaltoKey, "Rows", "abc", 4, kKaltoKey, "Rows",
     "previous"},
    {"DwordFromNullWritesNothing", kKaltoKey, "Rows", QVariant(), 4, kKaltoKey, "Rows",
     "previous"},
    {"NullTextStoresEmpty", kValidationKey, "Site", QVariant(), 1, kValidationKey, "Site", ""},
    {"ZeroTextStoresZero", kValidationKey, "Site", 0, 1, kValidationKey, "Site", "0"},
    {"FractionAsText", kKaltoKey, "Ratio", 1.5, 1, kKaltoKey, "Ratio", "1.5"},
    {"TypeTwoWritesNothing", kKaltoKey, "Startup", "x", 2, kKaltoKey, "Startup", "previous"},
    {"TypeZeroWritesNothing", kKaltoKey, "Startup", "x", 0, kKaltoKey, "Startup", "previous"},
    {"TypeSevenWritesNothing", kKaltoKey, "Startup", "x", 7, kKaltoKey, "Startup", "previous"},
};

class RegistryWriteTest : public RegistryTest,
                          public ::testing::WithParamInterface<WriteCase> {};

TEST_P(RegistryWriteTest, ReadsBackAsExpected)
{
    const WriteCase& c = GetParam();
    installKeys();
    RegistryWrite(c.readKey, c.readName, QStringLiteral("previous"), kRegSz);
    RegistryWrite(c.key, c.valueName, c.value, c.type);
    EXPECT_EQ(RegistryRead(c.readKey, c.readName), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, MissingFileKeyOrValueReadsEmpty)
{
    EXPECT_EQ(RegistryRead(kKaltoKey, "Location"), "");
    EXPECT_FALSE(QFile::exists(path_));
    installKeys();
    EXPECT_EQ(RegistryRead(kKaltoKey, "Location"), "");
    EXPECT_EQ(RegistryRead("SOFTWARE\\Nowhere", "Location"), "");
}

TEST_F(RegistryTest, LostWriteLeavesFileAlone)
{
    RegistryWrite(kKaltoKey, "Location", "/opt/k5/", kRegSz);
    EXPECT_FALSE(QFile::exists(path_)) << "a write must not create the store or a key";

    installKeys();
    RegistryWrite(kKaltoKey, "Location", "/opt/k5/", kRegSz);
    const QByteArray before = fileText();
    RegistryWrite(kExcel35, "TypeGuessRows", 584, kRegDword);
    RegistryWrite(kKaltoKey, "Location", "ignored", 3);
    EXPECT_EQ(fileText(), before);
}

TEST_F(RegistryTest, OtherSpellingOfNameUpdatesTheOneValue)
{
    installKeys();
    RegistryWrite(kKaltoKey, "Startup", "a.mdb", kRegSz);
    RegistryWrite(kKaltoKey, "startup", "b.mdb", kRegSz);
    RegistryWrite(kKaltoKey, "STARTUP", 7, kRegDword);
    EXPECT_EQ(RegistryRead(kKaltoKey, "sTaRtUp"), "7");
    EXPECT_EQ(fileText().toLower().count("startup"), 1) << fileText().constData();
}

// Awkward names and texts must survive the file: separators, escapes, line
// breaks, key-like and comment-like names, non-ASCII text.
TEST_F(RegistryTest, ValuesSurviveRereadFromAnotherFile)
{
    installKeys();
    const std::pair<QString, QString> values[] = {
        {"a=b", "x=y:z"},
        {"[Other]", "not a key"},
        {";semi", "; not a comment"},
        {"back\\slash", "C:\\Kalto5\\"},
        {"", "the default value"},
        {"Zürich", "lines\nand\r\nbreaks\\n"},
        {"padded", "  spaces  "},
        {"empty", ""},
    };
    for (const auto& [name, text] : values)
        RegistryWrite(kKaltoKey, name, text, kRegSz);
    RegistryWrite(kValidationKey, "Count", -584, kRegDword);

    const QString copy = dir_.filePath("copy.ini");
    ASSERT_TRUE(QFile::copy(path_, copy));
    qputenv("KALTO5_REGISTRY", copy.toUtf8());
    for (const auto& [name, text] : values)
        EXPECT_EQ(RegistryRead(kKaltoKey, name), text) << qPrintable(name);
    EXPECT_EQ(RegistryRead(kValidationKey, "count"), "-584");

    // A value named like a key made no key.
    EXPECT_FALSE(RegistryWrite("Other", "x", "1", kRegSz));
    EXPECT_FALSE(fileText().contains("\n[Other]")) << fileText().constData();
}

TEST_F(RegistryTest, HandWrittenFileIsReadAndKeptOnRewrite)
{
    setFileText("; kept comment\r\n"
                "[software\\kalto5]\r\n"
                "Location=sz:/opt/k5/\r\n"
                "Rows=dword:584\n"
                "Bad=dword:lots\n"
                "Blob=binary:00ff\n"
                "no separator here\n"
                "\n"
                "[SOFTWARE\\KALTO5\\validation]\n"
                "Site=sz:1\n");
    EXPECT_EQ(RegistryRead(kKaltoKey, "location"), "/opt/k5/");
    EXPECT_EQ(RegistryRead(kKaltoKey, "Rows"), "584");
    EXPECT_EQ(RegistryRead(kKaltoKey, "Bad"), "");
    EXPECT_EQ(RegistryRead(kKaltoKey, "Blob"), "") << "other value types read as empty text";
    EXPECT_EQ(RegistryRead(kValidationKey, "SITE"), "1");

    RegistryWrite(kValidationKey, "Soil", "0", kRegSz);
    const QByteArray text = fileText();
    for (const char* kept : {"; kept comment", "Blob=binary:00ff", "no separator here"})
        EXPECT_TRUE(text.contains(kept)) << kept << " lost from:\n" << text.constData();
    EXPECT_EQ(RegistryRead(kKaltoKey, "Location"), "/opt/k5/");
    EXPECT_EQ(RegistryRead(kValidationKey, "Soil"), "0");
}

TEST_F(RegistryTest, CreateKeyMakesParentsAndKeepsValues)
{
    ASSERT_TRUE(RegistryCreateKey(kValidationKey));
    RegistryWrite(kKaltoKey, "Location", "/opt/k5/", kRegSz);
    EXPECT_EQ(RegistryRead(kKaltoKey, "Location"), "/opt/k5/");

    EXPECT_TRUE(RegistryCreateKey("software\\kalto5"));
    EXPECT_EQ(RegistryRead(kKaltoKey, "Location"), "/opt/k5/");
    EXPECT_EQ(fileText().toLower().count("[software\\kalto5]"), 1);

    for (const char* bad : {"", "A\\\\B", "\\A", "A\\", " A", "A\nB"})
        EXPECT_FALSE(RegistryCreateKey(bad)) << bad;
}

// Any name and any text read back exactly, from the store in memory and
// from the file read afresh: NUL, brackets, "=", leading and trailing blanks,
// line breaks, tabs, backslashes and escapes, text beyond ASCII, and halves
// of surrogate pairs (no UTF-8 can hold them). The first cases are the ones
// that once broke the file; the rest are drawn at random.
TEST_F(RegistryTest, AnyNameAndTextReadBackExactly)
{
    installKeys();
    const QChar lone[] = {QChar(0xD800), QChar(0xDFFF)};
    std::vector<std::pair<QString, QString>> written = {
        {QStringLiteral("nul"), QStringLiteral("before") + QChar(0) + QStringLiteral("after")},
        {QStringLiteral(" [a"), QStringLiteral("b]")},
        {QStringLiteral("[b]"), QStringLiteral("[c]")},
        {QStringLiteral("  indented"), QStringLiteral("  value  ")},
        {QStringLiteral("x=y"), QStringLiteral("=:=")},
        {QStringLiteral("half"), QString(lone[0]) + QStringLiteral("and") + QString(lone[1])},
        {QStringLiteral("\\u0041"), QStringLiteral("\\n is not a line break")},
    };
    const QString alphabet = QStringLiteral("ab Z09=[];:\\\"'#\t\r\nuéß€") + QChar(0) + QChar(0x7f) + lone[0] +
                             lone[1] + QStringLiteral("\U0001F332");
    std::mt19937 random(20240611);
    const auto text = [&](int longest) {
        QString t;
        for (int n = int(random() % (longest + 1)); n > 0; --n)
            t += alphabet.at(qsizetype(random() % alphabet.size()));
        return t;
    };
    for (int i = 0; i < 300; ++i)
        written.emplace_back(text(8), text(24));

    // Names compare without regard to case: the last text of a name is its value.
    std::map<QString, std::pair<QString, QString>> expected;
    for (const auto& [name, value] : written) {
        RegistryWrite(kKaltoKey, name, value, kRegSz);
        expected[name.toCaseFolded()] = {name, value};
        ASSERT_EQ(RegistryRead(kKaltoKey, name), value) << "as written: " << qPrintable(name);
    }
    const auto readAll = [&](const char* from) {
        for (const auto& [folded, entry] : expected)
            EXPECT_EQ(RegistryRead(kKaltoKey, entry.first), entry.second) << from << ": " << qPrintable(entry.first);
        EXPECT_EQ(RegistryRead(kKaltoKey, "Location"), "") << from;
        EXPECT_TRUE(RegistryCreateKey(kValidationKey)) << from << ": the keys are still there";
    };
    readAll("in memory");
    const QString copy = dir_.filePath("copy.ini");
    ASSERT_TRUE(QFile::copy(path_, copy));
    qputenv("KALTO5_REGISTRY", copy.toUtf8());
    readAll("read afresh");
    // One line per value and no more keys: nothing split a line or made a key.
    const QList<QByteArray> lines = fileText().split('\n');
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.contains("=sz:"); }),
              qsizetype(expected.size()));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith('['); }), 3);
}

// Bytes the program did not write stay as they were when it writes: other
// programs' lines, comments, blank lines, line ends, unknown types, bytes
// that are no UTF-8, an indented line (which reads as any other).
TEST_F(RegistryTest, WritingKeepsEveryByteThatIsNotOurs)
{
    const QByteArray foreign = "; comment \xff\xfe kept\r\n"
                               "[SOFTWARE\\Kalto5]\r\n"
                               "   Indented=sz:yes\r\n"
                               "Latin=sz:caf\xe9 \x80\r\n"
                               "Blob=hex:00ff\r\n"
                               "\r\n"
                               "[Other]\n"
                               "odd line without separator";
    setFileText(foreign);
    EXPECT_EQ(RegistryRead(kKaltoKey, "indented"), "yes");
    RegistryWrite(kKaltoKey, "Startup", "/data/user.mdb", kRegSz);
    QByteArray expected = foreign;
    expected.insert(expected.indexOf("\r\n\r\n[Other]") + 2, "Startup=sz:/data/user.mdb\n");
    EXPECT_EQ(fileText(), expected);
    EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "/data/user.mdb");
    EXPECT_EQ(RegistryRead(kKaltoKey, "Indented"), "yes");

    // Writing what a value already holds leaves the file alone.
    RegistryWrite(kKaltoKey, "startup", "/data/user.mdb", kRegSz);
    EXPECT_EQ(fileText(), expected);
}

// The file is read again when it changed on disk, whoever changed it and
// however: replaced by another program's store, or rewritten in place.
TEST_F(RegistryTest, ChangesOnDiskAreSeen)
{
    installKeys();
    RegistryWrite(kKaltoKey, "Startup", "first.mdb", kRegSz);
    EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "first.mdb");

    const QString other = dir_.filePath("other.ini");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SOFTWARE\\Kalto5]\nStartup=sz:second.mdb\n");
    }
    ASSERT_TRUE(QFile::remove(path_));
    ASSERT_TRUE(QFile::rename(other, path_));
    EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "second.mdb");

    setFileText("[SOFTWARE\\Kalto5]\nStartup=sz:third, longer.mdb\n");
    EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "third, longer.mdb");
    ASSERT_TRUE(QFile::remove(path_));
    EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "");
}

TEST_F(RegistryTest, DefaultFileIsUnderXdgConfigHome)
{
    const QByteArray previousXdg = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("KALTO5_REGISTRY");
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    const QString expected = dir_.filePath("kalto5/registry.ini");
    EXPECT_EQ(registryFilePath(), expected);
    EXPECT_TRUE(RegistryCreateKey(kKaltoKey));
    EXPECT_TRUE(QFile::exists(expected));
    if (previousXdg.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previousXdg);
}

}  // namespace

// A folder its owner marked read-only takes no settings file, nor a folder
// for one, whoever runs the program (the superuser too): the setting is
// not kept, and the folder is as it was.
TEST_F(RegistryTest, AFolderMarkedReadOnlyTakesNoSettings)
{
    installKeys();
    RegistryWrite(kKaltoKey, QStringLiteral("startup"), QStringLiteral("before.mdb"), kRegSz);
    const QByteArray before = fileText();
    const QString locked = dir_.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::copy(path_, locked + QStringLiteral("/registry.ini")));
    const struct {
        const char* what;
        QString path;
        QByteArray text;  // the file there before and after, empty for none
    } cases[] = {
        {"the settings file in it", locked + QStringLiteral("/registry.ini"), before},
        {"a new settings file", locked + QStringLiteral("/new.ini"), {}},
        {"a new settings folder in it", locked + QStringLiteral("/kalto5/registry.ini"), {}},
    };
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("KALTO5_REGISTRY", c.path.toUtf8());
        EXPECT_FALSE(RegistryCreateKey(QStringLiteral("Software\\Other")));
        RegistryWrite(kKaltoKey, QStringLiteral("startup"), QStringLiteral("after.mdb"), kRegSz);
        QFile f(c.path);
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), c.text);
        EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("registry.ini")});
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

// A file that cannot take a value keeps nothing of it, and loses nothing:
// the value reads back as written for the rest of the run, the failure is
// told once, and the next write the file takes carries every value held.
TEST_F(RegistryTest, WhatTheFileCannotTakeIsKeptForTheRunAndToldOnce)
{
    enum class Spoil { ReadOnlyFile, ReadOnlyFolder, FullDisk, NoKey };
    const struct {
        const char* name;
        Spoil spoil;
        QString cause;  // %1: the folder
    } cases[] = {
        {"read-only file", Spoil::ReadOnlyFile, QStringLiteral("it is marked read-only")},
        {"read-only folder", Spoil::ReadOnlyFolder, QStringLiteral("its folder %1 is marked read-only")},
        {"full disk", Spoil::FullDisk, QStringLiteral("there is not enough space left on the disk")},
        {"no key", Spoil::NoKey, QStringLiteral("it has no key \"SOFTWARE\\Kalto5\\Validation\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        const QString folder = own.filePath(QStringLiteral("settings"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/registry.ini");
        qputenv("KALTO5_REGISTRY", file.toUtf8());
        ASSERT_TRUE(RegistryCreateKey(kKaltoKey));
        if (c.spoil != Spoil::NoKey) {
            ASSERT_TRUE(RegistryCreateKey(kValidationKey));
        }
        ASSERT_TRUE(RegistryWrite(kKaltoKey, "Startup", "before.mdb", kRegSz));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        std::vector<StoreFailure> told;
        SetStoreFailureHook([&told](const StoreFailure& failure) { told.push_back(failure); });
        switch (c.spoil) {
        case Spoil::ReadOnlyFile: ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0); break;
        case Spoil::ReadOnlyFolder: ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0); break;
        case Spoil::FullDisk:
            kalto::files::gWholeFileStepHook = [](kalto::files::WholeFileStep step, const QString&) {
                return step == kalto::files::WholeFileStep::Sync ? ENOSPC : 0;
            };
            break;
        case Spoil::NoKey: break;
        }
        const bool wholeFile = c.spoil != Spoil::NoKey;
        EXPECT_FALSE(RegistryWrite(kValidationKey, "Site", "0", kRegSz));
        EXPECT_EQ(RegistryWrite(kKaltoKey, "Startup", "after.mdb", kRegSz), !wholeFile);
        RegistryWriteSoon(kValidationKey, "Soil", "0", kRegSz);
        RegistryFlush();
        EXPECT_EQ(RegistryRead(kValidationKey, "site"), "0");
        EXPECT_EQ(RegistryRead(kValidationKey, "Soil"), "0");
        EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "after.mdb");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].file, file);
        // The disk may be named after the cause.
        EXPECT_TRUE(told[0].cause.startsWith(c.cause.contains(u'%') ? c.cause.arg(folder) : c.cause))
            << told[0].cause.toStdString();
        EXPECT_EQ(told[0].missingKey, wholeFile ? QString() : kValidationKey);
        if (wholeFile) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before) << "the file as it was";
            f.close();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("registry.ini")});

        // The file mended: the next write carries what was held.
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(file).constData(), 0644);
        kalto::files::gWholeFileStepHook = nullptr;
        if (c.spoil == Spoil::NoKey) {
            ASSERT_TRUE(RegistryCreateKey(kValidationKey));
        }
        EXPECT_TRUE(RegistryWrite(kKaltoKey, "Project", "1", kRegSz));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        for (const char* line : {"Site=sz:0", "Soil=sz:0", "Startup=sz:after.mdb", "Project=sz:1"})
            EXPECT_TRUE(after.contains(line)) << line << " in\n" << after.constData();
        EXPECT_EQ(told.size(), 1u);
        SetStoreFailureHook({});
    }
}

// A value written soon reads back at once; the file takes it at a turn of
// the event loop, or at a flush.
TEST_F(RegistryTest, AValueWrittenSoonReadsBackAtOnceAndReachesTheFile)
{
    installKeys();
    RegistryWriteSoon(kKaltoKey, "Startup", "soon.mdb", kRegSz);
    EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "soon.mdb");
    EXPECT_FALSE(fileText().contains("soon.mdb")) << "not in the caller's way";
    EXPECT_TRUE(QTest::qWaitFor([this] { return fileText().contains("Startup=sz:soon.mdb"); }, 10000))
        << "the file took it at a turn of the event loop";

    RegistryWriteSoon(kKaltoKey, "Startup", "flushed.mdb", kRegSz);
    RegistryFlush();
    EXPECT_TRUE(fileText().contains("Startup=sz:flushed.mdb"));
}

// A settings file that is no ordinary file, there at the start or put in
// its place mid-run (a named pipe, a link to a device that never ends or is
// always full, a folder, a file of megabytes): it is named with its cause,
// never read (nothing waits for a pipe, nothing grows), never written over;
// what was read before reads back for the rest of the run, and what is set
// is kept for it and said once.
TEST_F(RegistryTest, WhatIsNoOrdinarySettingsFileIsNamedAndNeverReadAndTheRunKeepsItsValues)
{
    if (!kalto::test::RunHeldToAddressSpace(qint64(1) << 30, 120000))
        return;
    const auto linkTo = [](const char* device) {
        return [device](const QString& path) { return ::symlink(device, QFile::encodeName(path).constData()) == 0; };
    };
    const struct {
        const char* what;
        std::function<bool(const QString& path)> make;
        QString cause;
    } cases[] = {
        {"a named pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         QStringLiteral("it is a named pipe, not an ordinary file")},
        {"a link to a device that never ends", linkTo("/dev/zero"), QStringLiteral("it is a device, not an ordinary file")},
        {"a link to a device that is always full", linkTo("/dev/full"),
         QStringLiteral("it is a device, not an ordinary file")},
        {"a folder", [](const QString& path) { return QDir().mkdir(path); },
         QStringLiteral("a folder of that name is in its place")},
        {"a file of 64 MB",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(64) << 20);
         },
         QStringLiteral("it holds 64 MB or more, far more than any settings file holds")},
    };
    for (const auto& c : cases) {
        for (const bool midRun : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (midRun ? ", put in its place mid-run" : ", there at the start"));
            QTemporaryDir own;
            path_ = own.filePath(QStringLiteral("registry.ini"));
            qputenv("KALTO5_REGISTRY", path_.toUtf8());
            if (midRun) {
                installKeys();
                ASSERT_TRUE(RegistryWrite(kKaltoKey, "Startup", "before.mdb", kRegSz));
                ASSERT_TRUE(QFile::remove(path_));
            }
            ASSERT_TRUE(c.make(path_));
            struct stat made {};
            ASSERT_EQ(::lstat(QFile::encodeName(path_).constData(), &made), 0);
            std::vector<StoreFailure> told;
            SetStoreFailureHook([&told](const StoreFailure& failure) { told.push_back(failure); });

            EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), midRun ? "before.mdb" : "") << "what was read before stays";
            EXPECT_EQ(RegistryUnreadableReason(), c.cause);
            EXPECT_FALSE(RegistryWrite(kKaltoKey, "Project", "1", kRegSz));
            RegistryWriteSoon(kKaltoKey, "Startup", "after.mdb", kRegSz);
            RegistryFlush();
            EXPECT_EQ(RegistryRead(kKaltoKey, "Project"), "1") << "kept for the run";
            EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "after.mdb");
            ASSERT_EQ(told.size(), 1u) << "said once";
            EXPECT_EQ(told[0].file, path_);
            EXPECT_EQ(told[0].cause, c.cause);
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(path_).constData(), &after), 0);
            EXPECT_TRUE(after.st_ino == made.st_ino && after.st_mode == made.st_mode) << "left as it was";
            SetStoreFailureHook({});
        }
    }
}

// Values kept for the run read back as the run set them, or as the file
// held them when they were kept, whatever another program writes into the
// file later; the run's later writes keep that program's other lines, and
// the keys not kept read the file as it is now.
TEST_F(RegistryTest, ValuesKeptForTheRunAreNotWhatAnotherProgramWritesLater)
{
    installKeys();
    ASSERT_TRUE(RegistryWrite(kValidationKey, "Site", "0", kRegSz));
    ASSERT_TRUE(RegistryWrite(kValidationKey, "Soil", "0", kRegSz));
    RegistryKeepForTheRun(kValidationKey);
    ASSERT_TRUE(RegistryWrite(kValidationKey, "Soil", "1", kRegSz));
    // Another program's own copy of the file, taken whole.
    setFileText("[SOFTWARE\\Kalto5]\nStartup=sz:theirs.mdb\n[SOFTWARE\\Kalto5\\Validation]\nSite=sz:1\nSoil=sz:0\n"
                "CWD=sz:0\n; their note\n");
    EXPECT_EQ(RegistryRead(kValidationKey, "Site"), "0");
    EXPECT_EQ(RegistryRead(kValidationKey, "soil"), "1");
    EXPECT_EQ(RegistryRead(kValidationKey, "CWD"), "") << "not held when kept";
    EXPECT_EQ(RegistryRead(kKaltoKey, "Startup"), "theirs.mdb") << "a key not kept reads the file";
    EXPECT_TRUE(RegistryWrite(kValidationKey, "Wildlife", "0", kRegSz));
    EXPECT_EQ(RegistryRead(kValidationKey, "Wildlife"), "0");
    const QByteArray text = fileText();
    for (const char* line : {"Startup=sz:theirs.mdb", "Site=sz:1", "Wildlife=sz:0", "; their note"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
}
