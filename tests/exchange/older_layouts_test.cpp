// The two notes rules of the older layouts: the 4.2 import's soil notes
// and the export's fold.
#include "exchange/projects/OlderLayouts.h"

#include <gtest/gtest.h>

using namespace kalto::exchange;

namespace {

TEST(OlderLayouts, SoilNotesCarryTheTerrainValuesTheBuilderDoesNotShow)
{
    struct Case {
        const char* what;
        QVariantMap plot;
        QVariant expected;
    };
    const Case cases[] = {
        {"notes without terrain values", {{"SoilNotes", "wet"}}, QStringLiteral("Soil Notes: wet")},
        {"no notes, only an underlying process", {{"TerrainUGeo1", "K"}}, QStringLiteral(" TerrainUGeo1: K")},
        {"a material with an empty status",
         {{"SoilNotes", "wet"}, {"TerrainSMaterial2", "F"}, {"TerrainSMaterialStatus2", ""}},
         QStringLiteral("Soil Notes: wet TerrainSMaterial2: F, TerrainSMaterialStatus2: ")},
        {"Null notes, no values", {{"SoilNotes", QVariant()}}, QVariant()},
        {"empty notes, no values", {{"SoilNotes", ""}}, QStringLiteral("")},
        {"a status with an empty material", {{"TerrainUMaterialStatus2", "I"}, {"TerrainUMaterial2", ""}}, QVariant()},
        {"the pieces in their order",
         {{"TerrainUGeoStatus3", "Z"}, {"TerrainUMaterial3", "B"}, {"TerrainUMaterialStatus3", "b"}, {"TerrainUGeo2", "Y"}},
         QStringLiteral(" TerrainUMaterial3: B, TerrainUMaterialStatus3: b, TerrainUGeo2: Y, TerrainUGeoStatus3: Z")},
        {"a name with an apostrophe in the notes", {{"SoilNotes", "O'Neil's pit"}}, QStringLiteral("Soil Notes: O'Neil's pit")},
    };
    for (const Case& c : cases) {
        const QVariant got = SoilNotesWithTerrain(c.plot);
        // toString() gives equal texts for Null and "", so the text check alone would let one pass
        // for the other. Only this check tells the cases "Null notes" and "empty notes" apart.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.what;
        EXPECT_EQ(got.toString(), c.expected.toString()) << c.what;
    }
}

TEST(OlderLayouts, TheExportFoldsNotesAndTerrainCodesTheOldLayoutLacks)
{
    struct Case {
        const char* what;
        QVariantMap plot;
        QVariant expected;
    };
    // In this fold the notes are one more piece, so a text with notes begins with a space too.
    // Empty counts as nothing: "" and Null together give Null, where the import rule above keeps
    // "" as "".
    const Case cases[] = {
        {"notes and a subtype", {{"SoilNotes", "N"}, {"TerrainSGeo1Subtype", "C"}},
         QStringLiteral(" SoilNotes :N, TerrainSGeo1Subtype :C")},
        {"all empty", {{"SoilNotes", ""}, {"TerrainSGeo3Subclass3", QVariant()}}, QVariant()},
        {"a subclass alone", {{"TerrainSGeo3Subclass3", "w"}}, QStringLiteral(" TerrainSGeo3Subclass3 :w")},
    };
    for (const Case& c : cases) {
        const QVariant got = FoldedSoilNotes(c.plot);
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.what;
        EXPECT_EQ(got.toString(), c.expected.toString()) << c.what;
    }
}

}  // namespace
