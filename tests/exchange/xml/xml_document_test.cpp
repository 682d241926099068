// The writing rules of the project XML document, case by case.
#include "exchange/xml/XmlDocument.h"
#include "exchange/xml/XmlExportFixture.h"
#include "platform/db/FieldTypes.h"

#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::xml;

// "&lt;" must become "&amp;lt;": each input character is replaced once, and the ampersands put in
// are not escaped again. With `quote` set, the result is wrapped in apostrophes, so an empty text
// gives '' and a double quote inside can stay as it is. Line breaks and tabs become references
// because an XML parser would otherwise normalise them away in attribute values.
TEST(XmlDocument, EscapingReplacesEveryMarkupCharacterAndLineBreakOnce)
{
    struct Case {
        QString text;
        bool quote;
        QString written;
    };
    const Case cases[] = {
        {"a&b&c&d&e&f", false, "a&amp;b&amp;c&amp;d&amp;e&amp;f"},
        {"a<b", true, "'a&lt;b'"},
        {"O'Brien", true, "'O&apos;Brien'"},
        {"'<&", false, "&apos;&lt;&amp;"},
        {"&lt;", false, "&amp;lt;"},
        {"> \"x\"", true, "'&gt; \"x\"'"},
        {"]]>", false, "]]&gt;"},
        {"a\r\nb\tc", true, "'a&#13;&#10;b&#9;c'"},
        {"plain", true, "'plain'"},
        {"", true, "''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Test4Chrs(c.text, c.quote), c.written) << c.text.toStdString();
}

// The type comes as a word or as a number in text, and the two need not agree: "a\r\nb" as "Memo"
// is written, "long" as "12" is not. Three blanks count as a value for "Text" but not for "Memo".
// Numbers are written when not zero, so -3 passes and "abc" does not.
TEST(XmlDocument, WhetherAValueIsWrittenByItsType)
{
    struct Case {
        QVariant value;
        const char* type;
        bool written;
    };
    const Case cases[] = {
        {QStringLiteral("x"), "Text", true},       {QStringLiteral("   "), "Text", true},
        {QString(), "Text", false},                {QVariant(), "10", false},
        {QStringLiteral("   "), "Memo", false},    {QStringLiteral("a\r\nb"), "Memo", true},
        {0, "Number", false},                      {-3, "Number", true},
        {12.5, "7", true},                         {0.0, "6", false},
        {QVariant(), "Number", false},             {QStringLiteral("abc"), "4", false},
        {QStringLiteral(" 7 "), "Number", true},   {-1, "Yes/No", false},
        {-1, "1", false},                          {QStringLiteral("2026-05-01"), "Date/Time", false},
        {QStringLiteral("2026-05-01"), "8", false}, {QStringLiteral("long"), "12", false},
    };
    for (const Case& c : cases) {
        // The text is made as dbText for every case, so the outcome turns on the type name passed
        // to WriteAValue alone.
        const QString text = ValueText(c.value, db::dbText);
        EXPECT_EQ(WriteAValue(c.value, text, QString::fromLatin1(c.type)), c.written)
            << c.value.toString().toStdString() << " as " << c.type;
    }
}

TEST(XmlDocument, ValueTextOfStoredNumbers)
{
    EXPECT_EQ(ValueText(QVariant(qlonglong(-3)), db::dbLong), "-3");
    EXPECT_EQ(ValueText(QVariant(23.4), db::dbSingle), "23.4");  // not 23.3999996185303
    // Widening the float gives about 23.3999996185303; as dbSingle it must still be cut back to
    // the digits a single can hold.
    EXPECT_EQ(ValueText(QVariant(double(float(23.4))), db::dbSingle), "23.4");
    // Fifteen significant digits, not the seventeen a double may need to be read back exactly.
    EXPECT_EQ(ValueText(QVariant(1.0 / 3), db::dbDouble), "0.333333333333333");
    EXPECT_EQ(ValueText(QVariant(5.0), db::dbDouble), "5");
    EXPECT_EQ(ValueText(QVariant(), db::dbDouble), "");
    EXPECT_EQ(ValueText(QStringLiteral(" kept "), db::dbText), " kept ");
    // Holds the default locale so it can be put back. French writes 12,5 with a comma, which must
    // not reach the document whatever the user's locale is.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(ValueText(QVariant(12.5), db::dbSingle), "12.5");
    EXPECT_EQ(ValueText(QVariant(12.5), db::dbDouble), "12.5");
    QLocale::setDefault(previous);
}

// SubTab stops at the empty text when fewer than two blanks are left. SchemaCopyPath swaps what
// follows the last dot of the file name: "my.plots.xml" gives "my.plots.xsd". Dots in folder names
// do not count, and a name whose only dot comes first, ".xml", has no extension to swap, so ".xsd"
// is added.
TEST(XmlDocument, IndentationStepsByTwoBlanks)
{
    EXPECT_EQ(AddTab(""), "  ");
    EXPECT_EQ(AddTab("  "), "    ");
    EXPECT_EQ(SubTab("    "), "  ");
    EXPECT_EQ(SubTab(" "), "");
    EXPECT_EQ(SubTab(""), "");
    EXPECT_EQ(SchemaCopyPath("/data/plots.xml"), "/data/plots.xsd");
    EXPECT_EQ(SchemaCopyPath("/data/sub/a.b"), "/data/sub/a.xsd");
    EXPECT_EQ(SchemaCopyPath("/data/plots"), "/data/plots.xsd");
    EXPECT_EQ(SchemaCopyPath("/data/my.plots.xml"), "/data/my.plots.xsd");
    EXPECT_EQ(SchemaCopyPath("/data.d/.xml"), "/data.d/.xml.xsd");
}

// Every line ends in CR LF; characters outside ISO-8859-1 become character
// references; attribute values of row elements are escaped.
TEST(XmlDocument, LinesBytesAndAttributesOfAWrittenDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("t.xml");
    {
        XmlFile file(target);
        ASSERT_TRUE(file.open());
        // XML forbids two hyphens in a row within a comment, so the name is expected as "a- -b- -
        // -c".
        file.writeHead(QStringLiteral("a--b---c"), test::fixedExportTime(), target);
        // One character for each way of writing: é fits ISO-8859-1 and stays the single byte E9, €
        // becomes &#8364;, and U+1F332, a surrogate pair in QString, must give one reference,
        // &#127794;, not two.
        file.valueElement(u"  ", u"ProjectName", QString::fromUtf8("\u00e9\u20ac\U0001F332"));
        file.rowStart(u"  ", u"PlotNumber", u"IDvalue", QStringLiteral("7"));
        file.startTag(u"    ", u"CWD_Form");
        file.rowStart(u"      ", u"Pile", u"PileNumber", QStringLiteral("3<4"));
        file.fieldElement(u"        ", u"Note", QStringLiteral("a\r\nb's"));
        file.endTag(u"      ", u"Pile");
        file.endTag(u"    ", u"CWD_Form");
        file.endTag(u"  ", u"PlotNumber");
        file.writeEnd();
        EXPECT_TRUE(QFileInfo::exists(target) == false) << "nothing is in place before the commit";
        ASSERT_TRUE(file.commit());
    }
    const QByteArray bytes = test::readBytes(target);
    // Compared as bytes, since the encoding and the CR LF ends are part of what is tested. Day 13
    // cannot pass for a month, so a swapped date would show.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
        "<!-- Exported from Project a- -b- - -c on 12/13/2026 03:04:05 -->\r\n"
        "<Project xmlns:xsi='http://www.w3.org/2000/10/XMLSchema-instance' xsi:noNamespaceSchemaLocation='" +
        dir.filePath("t.xsd").toLatin1() +
        "'>\r\n"
        "  <ProjectName>\xe9&#8364;&#127794;</ProjectName>\r\n"
        "  <PlotNumber IDvalue='7'>\r\n"
        "    <CWD_Form>\r\n"
        "      <Pile PileNumber='3&lt;4'>\r\n"
        "        <Note value='a&#13;&#10;b&apos;s'/>\r\n"
        "      </Pile>\r\n"
        "    </CWD_Form>\r\n"
        "  </PlotNumber>\r\n"
        "</Project>\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(test::XmlLintProblems(target, test::sourceSchema()), QString());
}

// The document is finished with writeEnd before cancel, so even a complete one must be dropped.
// The folder listing then shows that no other file was left beside the old one.
TEST(XmlDocument, ACancelledFileLeavesTheOldOneAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("t.xml");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        XmlFile file(target);
        ASSERT_TRUE(file.open());
        file.writeEnd();
        file.cancel();
    }
    EXPECT_EQ(test::readBytes(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"t.xml"}));
}

namespace {

// The bytes (or the refusal) one escaping way gives a text, on a file of
// its own.
QByteArray escapedBytes(const std::function<void(XmlFile&)>& write)
{
    // Declared before the file, so the XmlFile is destroyed before its folder is removed.
    QTemporaryDir dir;
    const QString target = dir.filePath("t.xml");
    XmlFile file(target);
    if (!file.open())
        return "not opened";
    try {
        write(file);
    } catch (const UnwritableCharacter& u) {
        file.cancel();
        // Field and character code become part of the result, so two ways of writing agree only if
        // they refuse the same character for the same field.
        return "refused " + u.field.toLatin1() + " " + QByteArray::number(quint32(u.character), 16);
    }
    // Even an empty text therefore gives CR LF, which sets it apart from a file that could not be
    // read.
    file.endLine();
    return file.commit() ? test::readBytes(target) : QByteArray("not committed");
}

}  // namespace

// A stored value's UTF-8, written as it is read from the database, gives
// the bytes its text gives, and refuses the same characters.
TEST(XmlDocument, StoredTextGivesTheSameBytesAsItsCharacters)
{
    // The cases with an explicit length keep every byte; without it the text with the zero byte
    // would end after "nul". Broken UTF-8 is included because fromUtf8 puts replacement characters
    // in its place, and the direct way must match that.
    const QByteArray cases[] = {
        "", "plain", "a&b<c>d'e\"f", "line one\r\nline two\ttab", "]]>", QByteArray("ring\x07", 5),
        QByteArray("nul\0x", 5), "tab\x0B", "del\x7F", "\x1F", "Lac \xc3\xa9t\xc3\xa9", "\xe2\x82\xac & \xf0\x9f\x98\x80",
        "broken \xff\xfe", "half \xc3", "\xef\xbf\xbe", "nbsp\xc2\xa0",
    };
    for (const QByteArray& utf8 : cases) {
        const QByteArray stored = escapedBytes([&](XmlFile& f) { f.appendEscapedUtf8(utf8.constData(), utf8.size(), u"F"); });
        const QByteArray general = escapedBytes([&](XmlFile& f) { f.appendEscaped(QString::fromUtf8(utf8), u"F"); });
        EXPECT_EQ(stored, general) << utf8.toHex().toStdString();
    }
    // The loop only shows that both ways agree; these two lines pin what they agree on, a refusal
    // naming its field and a plain escaped line.
    EXPECT_EQ(escapedBytes([](XmlFile& f) { f.appendEscapedUtf8("a\x07", 2, u"SiteNotes"); }), "refused SiteNotes 7");
    EXPECT_EQ(escapedBytes([](XmlFile& f) { f.appendEscapedUtf8("a'\t<", 4, u"F"); }), "a&apos;&#9;&lt;\r\n");
}
