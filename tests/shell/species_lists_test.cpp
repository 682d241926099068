// The species selections by life form and the check of a species code
// against a kind of vegetation layer.
#include "shell/CodeListFixture.h"
#include "shell/SpeciesLists.h"

#include <gtest/gtest.h>

using namespace kalto;
using kalto::test::CodeListFixture;

namespace {

// Walks the recordset from its first row and leaves it at the end, so a caller must not rely on
// its position afterwards. An empty recordset returns early, before any move.
QStringList codes(db::Recordset& rs)
{
    QStringList result;
    if (rs.recordCount() == 0) return result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) result << rs.value(QStringLiteral("Code")).toString();
    return result;
}

}  // namespace

class SpeciesLists : public CodeListFixture {
protected:
    // The base fixture has to be set up first, because the inserts below need its database.
    void SetUp() override
    {
        CodeListFixture::SetUp();
        // Code, life form, user added (Null: not said).
        const struct { const char* code; QVariant lifeform; QVariant userAdded; } rows[] = {
            {"TREE3", 3, 0},     {"ADD6", 6, -1},       {"ADD10", 10, -1},  {"LF0", 0, 0},
            {"LF12", 12, 0},     {"NULLLF", QVariant(), 0}, {"UANULL", 3, QVariant()},
            {"LF9", 9, 0},       {"LF13", 13, 0},       {"AB'C", 5, 0},     {"ABIEAMA", 1, 0},
        };
        for (const auto& r : rows)
            insert(QStringLiteral("USysAllSpecs"), {{"Code", r.code}, {"LatinName", QStringLiteral("Latin %1").arg(r.code)},
                                                    {"CommonName", "common"}, {"Lifeform", r.lifeform}, {"UserAdded", r.userAdded}});
    }
};

TEST_F(SpeciesLists, CheckSpeciesCodeByLayerKind)
{
    struct Case {
        const char* code;
        int kind;
        const char* expected;
    };
    // Kind 0 accepts a listed code of whatever life form. Kinds 1 to 3 check it and append the one
    // they refuse, so a Null life form leaves nothing after the colon. Another kind gives an empty
    // result, but the list is searched first: NOSUCH in kind 4 is still NotInList. Life form 0
    // passes everywhere, while 10 passes in kind 2 but not in kind 3.
    const Case cases[] = {
        {"TREE3", 2, "Valid"},
        {"TREE3", 1, "WrongLifeform:3"},
        {"TREE3", 3, "Valid"},
        {"ADD6", 1, "UserAdded"},
        {"ADD6", 2, "UserAddedWrongLifeform:6"},
        {"ADD10", 2, "UserAdded"},
        {"ADD10", 1, "UserAddedWrongLifeform:10"},
        {"ADD10", 3, "UserAddedWrongLifeform:10"},
        {"ADD10", 0, "UserAdded"},
        {"LF0", 1, "Valid"},
        {"LF0", 2, "Valid"},
        {"LF0", 3, "Valid"},
        {"LF12", 0, "Valid"},
        {"LF12", 1, "Valid"},
        {"LF12", 2, "WrongLifeform:12"},
        {"LF12", 3, "WrongLifeform:12"},
        {"LF9", 2, "Valid"},
        {"LF9", 3, "WrongLifeform:9"},
        {"LF13", 2, "WrongLifeform:13"},
        {"NULLLF", 1, "WrongLifeform:"},
        {"NULLLF", 2, "WrongLifeform:"},
        {"NULLLF", 3, "WrongLifeform:"},
        {"NULLLF", 0, "Valid"},
        {"UANULL", 3, "Valid"},
        {"UANULL", 1, "WrongLifeform:3"},
        {"TREE3", 4, ""},
        {"TREE3", -1, ""},
        {"NOSUCH", 4, "NotInList"},
        {"NOSUCH", 0, "NotInList"},
        {"", 0, "NotInList"},
        {"tree3", 2, "Valid"},
        {"abieama", 3, "Valid"},
        {"O'BRIEN", 1, "NotInList"},
        {"x' OR '1'='1", 0, "NotInList"},
        {"AB'C", 1, "Valid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckSpeciesCode(QString::fromUtf8(c.code), c.kind), QString::fromUtf8(c.expected))
            << c.code << " in layer kind " << c.kind;
}

TEST_F(SpeciesLists, CheckSpeciesCodeReadsTheTableAfresh)
{
    // The selections are loaded before the new code is inserted, so an answer taken from them
    // would still be NotInList.
    LoadSpeciesLists();
    EXPECT_EQ(CheckSpeciesCode(QStringLiteral("NEWONE"), 0), QStringLiteral("NotInList"));
    insert(QStringLiteral("USysAllSpecs"), {{"Code", "NEWONE"}, {"Lifeform", 7}, {"UserAdded", -1}});
    EXPECT_EQ(CheckSpeciesCode(QStringLiteral("NEWONE"), 1), QStringLiteral("UserAdded"));
    EXPECT_FALSE(codes(*gHerbSpecies).contains(QStringLiteral("NEWONE"))) << "the selections are not requeried";
}

TEST_F(SpeciesLists, SelectionsByLifeFormSortedByCode)
{
    LoadSpeciesLists();
    // Must stop the test on failure, as the lines below dereference all three.
    ASSERT_TRUE(gTreeShrubSpecies && gHerbSpecies && gMossSpecies);
    // The selections overlap: LF0 is in all three, and codes of life forms 1 and 3 are in both the
    // tree and shrub and the moss lists. LF13 and NULLLF are in none.
    EXPECT_EQ(codes(*gTreeShrubSpecies), QStringList({"ABIEAMA", "LF0", "TREE3", "UANULL"}));
    EXPECT_EQ(codes(*gHerbSpecies), QStringList({"AB'C", "ADD6", "LF0", "LF12"}));
    EXPECT_EQ(codes(*gMossSpecies), QStringList({"ABIEAMA", "ADD10", "LF0", "LF9", "TREE3", "UANULL"}));
    EXPECT_EQ(gHerbSpecies->fieldNames(), QStringList({"Code", "LatinName", "CommonName"}));
    EXPECT_FALSE(gHerbSpecies->updatable());
}
