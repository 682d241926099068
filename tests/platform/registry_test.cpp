#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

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
    {"WriteUnderMissingKeyIsLost", kExcel35, "TypeGuessRows", 584, 4, kExcel35, "TypeGuessRows",
     ""},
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
    RegistryWrite("Other", "x", "1", kRegSz);
    EXPECT_EQ(RegistryRead("Other", "x"), "");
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
