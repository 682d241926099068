// The kinds the forms rely on for the columns of the project tables, as the
// forms' own column tables state them, against the template's declared
// types: a cell is checked by the type the database declares, so a column of
// the wrong kind refuses good entries or keeps wrong ones without a word.
#include "platform/db/Database.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// Compares a table of expected column kinds with the template database of a test installation. The
// one test walks the table, asks the open database for each column's description, and has fits()
// decide whether the declared type serves the kind; where a row states a width, that is checked
// too. A kind is what a form needs, not always one database type: some accept several types,
// others exactly one. Supporting another column takes a row in the table, and another kind takes
// an enumerator and its case in fits().
enum class Kind {
    Long,     // 32-bit whole number
    // Matches the 16-bit type alone. A 32-bit column would accept 40000, beyond the 32767 that
    // this kind can hold, so it does not fit.
    Integer,  // 16-bit whole number
    // Matches the byte type alone, since a wider column would accept 300 or a negative number.
    Byte,     // 0 to 255
    Whole,    // any whole-number type
    // This and Double each want their own type; a row that can do with either uses Decimal.
    Single,
    Double,
    Decimal,  // single or double
    // Memo columns count as text too, because they hold whatever a text column can.
    Text,     // text of any width
    YesNo,
    // Not interchangeable with Text: a memo column fits Text, but a text column does not fit Memo,
    // as its width is limited.
    Memo,
};

// One expected column. Rows are written as plain lists in this field order, and most leave out the
// last field, so a new field belongs at the end or every row changes meaning.
struct Declared {
    const char* table;
    const char* column;
    // Judged by fits() against the type the database reports for the column.
    Kind kind;
    // Zero, the value of a row that leaves it out, means that no width is asked for. The check is
    // for at least this many characters, so a wider column passes.
    int maxChars = 0;  // the least width a text column must have
};

// The names are looked up in the database as they are written here, so a misspelt one is reported
// as a missing column. The kind belongs to the table and column together: the tree number is Whole
// in tblMensuration but Decimal in tblTreeAttributesWildlife. Choose the exact kind where the form
// depends on the range, as with Integer for TransectNum, and the broad one where any size will do,
// as with Whole for AgeBH. A column without a row here is not checked.
const Declared kDeclared[] = {
    // Projects and plots.
    {"tblProjectManager", "ProjectName", Kind::Text, 20},
    {"tblProjectManager", "ProjectType", Kind::Byte},
    {"tblProjectManager", "StemAnalysis", Kind::YesNo},
    {"tblProjectManager", "TMP", Kind::Long},
    {"tblProjectManager", "TerrainSubTypeList", Kind::Memo},
    {"tblProjectManager", "TerrainSubTypeListNonGeo", Kind::Memo},
    {"tblPlotData", "ProjectID", Kind::Long},
    {"tblPlotData", "TMP", Kind::Long},
    {"tblPlotData", "PlotNumber", Kind::Text, 15},
    {"tblPlotData", "QELUnit", Kind::Text},
    {"tblPlotData", "Orlanti", Kind::YesNo},
    {"tblPlotData", "SiteSeries2", Kind::Text, 5},
    {"tblPlotData", "SiteSeries3", Kind::Text, 5},
    {"tblPlotData", "SiteSeriesRange", Kind::Text, 10},
    {"tblPlotData", "MoistureRegimeSub", Kind::Text, 3},
    {"tblPlotData", "MoistureRegimeRange", Kind::Text, 9},
    {"tblPlotData", "MensurationSurveyor", Kind::Text, 30},
    {"tblPlotData", "VegSurveyor", Kind::Text, 30},
    {"tblPlotData", "SppListing", Kind::YesNo},
    {"tblPlotData", "SeepageDepth", Kind::Text, 2},
    {"tblPlotData", "FloodingRegime", Kind::Text},
    {"tblPlotData", "TerrainProcess", Kind::Text, 40},
    {"tblPlotData", "TerrainSMaterialQualifier", Kind::Text, 2},
    {"tblPlotData", "TerrainUMaterialSubtype", Kind::Text, 2},
    {"tblPlotData", "TerrainSGeo3Subclass3", Kind::Text, 2},
    {"tblPlotData", "TerrainPartialCoverFlag", Kind::YesNo},
    {"tblPlotData", "WhaCWDNotes", Kind::Memo},
    // Mensuration.
    {"tblMensuration", "PlotID", Kind::Long},
    {"tblMensuration", "TreeNUM", Kind::Whole},
    {"tblMensuration", "DBH", Kind::Decimal},
    {"tblMensuration", "SlopeTop", Kind::Decimal},
    {"tblMensuration", "SlopeBottom", Kind::Decimal},
    {"tblMensuration", "SlopeDistance", Kind::Decimal},
    {"tblMensuration", "Slope", Kind::Decimal},
    {"tblMensuration", "HorizontalDistance", Kind::Decimal},
    {"tblMensuration", "Height", Kind::Decimal},
    {"tblMensuration", "Height2DBH", Kind::Decimal},
    {"tblMensuration", "TotalHtCalc", Kind::Decimal},
    {"tblMensuration", "AgeBH", Kind::Whole},
    {"tblMensuration", "TreeSiteIndex", Kind::Decimal},
    {"tblMensuration", "Suppression", Kind::Text},
    {"tblMensuration", "TreeSiteSeries", Kind::Text},
    {"tblMensuration", "Conks", Kind::Text},
    {"tblMensuration", "DamageSeverity", Kind::Text},
    {"tblMensuration", "DamageType", Kind::Text},
    {"tblMensuration", "TreeSpp", Kind::Text},
    {"tblMensuration", "SummaryDataFlag", Kind::YesNo},
    // Tree attributes for wildlife.
    {"tblTreeAttributesWildlife", "PlotID", Kind::Long},
    {"tblTreeAttributesWildlife", "TreeNum", Kind::Decimal},
    {"tblTreeAttributesWildlife", "TreeSpp", Kind::Text},
    {"tblTreeAttributesWildlife", "StandingFallen", Kind::Text},
    {"tblTreeAttributesWildlife", "DBH", Kind::Decimal},
    {"tblTreeAttributesWildlife", "MeasuredOrEstimatedDBH", Kind::Text},
    {"tblTreeAttributesWildlife", "RemainingBark", Kind::Whole},
    {"tblTreeAttributesWildlife", "TopPercent", Kind::Whole},
    {"tblTreeAttributesWildlife", "BottomPercent", Kind::Whole},
    {"tblTreeAttributesWildlife", "BottomPosition", Kind::Decimal},
    {"tblTreeAttributesWildlife", "SlopeDistance", Kind::Decimal},
    {"tblTreeAttributesWildlife", "TreeLength", Kind::Decimal},
    {"tblTreeAttributesWildlife", "CrownClass", Kind::Text},
    {"tblTreeAttributesWildlife", "Ht2LiveCrown", Kind::Decimal},
    {"tblTreeAttributesWildlife", "Appearance", Kind::Text},
    {"tblTreeAttributesWildlife", "CrownCondition", Kind::Text},
    {"tblTreeAttributesWildlife", "BarkRetention", Kind::Text},
    {"tblTreeAttributesWildlife", "WoodCondition", Kind::Text},
    {"tblTreeAttributesWildlife", "LichenLoading", Kind::Text},
    {"tblTreeAttributesWildlife", "WildLifeUse", Kind::Text},
    // Woody debris pieces and piles.
    {"tblCWDList", "PlotID", Kind::Long},
    {"tblCWDList", "TransectNum", Kind::Integer},
    {"tblCWDList", "TreeSpp", Kind::Text},
    {"tblCWDList", "Diameter", Kind::Single},
    {"tblCWDList", "DecayClass", Kind::Text},
    {"tblCWDList", "Angle", Kind::Integer},
    {"tblCWDList", "Length", Kind::Single},
    {"tblCWDList", "HeightOfEnd", Kind::Double},
    {"tblCWDList", "AngleGround", Kind::Single},
    {"tblCWDList", "PieceNumber", Kind::Byte},
    {"tblCWDPile", "PlotID", Kind::Long},
    {"tblCWDPile", "PileNumber", Kind::Integer},
    {"tblCWDPile", "PileSizeLength", Kind::Single},
    {"tblCWDPile", "PileSizeWidth", Kind::Single},
    {"tblCWDPile", "PileSizeHeight", Kind::Single},
    {"tblCWDPile", "PileDiameter", Kind::Single},
    {"tblCWDPile", "PileInterSpace", Kind::Text},
    // Soil horizons.
    {"tblOrganicHorizons", "PlotID", Kind::Long},
    {"tblOrganicHorizons", "Horizon", Kind::Text},
    {"tblOrganicHorizons", "DepthUpper", Kind::Single},
    {"tblOrganicHorizons", "DepthLower", Kind::Single},
    {"tblOrganicHorizons", "StructureDegree", Kind::Text},
    {"tblOrganicHorizons", "StructureKind", Kind::Text},
    {"tblOrganicHorizons", "vonPost", Kind::Byte},
    {"tblOrganicHorizons", "MycelAbundance", Kind::Text},
    {"tblOrganicHorizons", "FecalAbundance", Kind::Text},
    {"tblOrganicHorizons", "RootsAbundance", Kind::Text},
    {"tblOrganicHorizons", "RootsSize", Kind::Text},
    {"tblOrganicHorizons", "pHOrganic", Kind::Single},
    {"tblOrganicHorizons", "Comment", Kind::Text},
    {"tblMineralHorizons", "PlotID", Kind::Long},
    {"tblMineralHorizons", "Horizon", Kind::Text},
    {"tblMineralHorizons", "DepthUpper", Kind::Single},
    {"tblMineralHorizons", "DepthLower", Kind::Single},
    {"tblMineralHorizons", "Colour", Kind::Text},
    {"tblMineralHorizons", "Texture", Kind::Text},
    {"tblMineralHorizons", "PercentCoarseFragsGravel", Kind::Integer},
    {"tblMineralHorizons", "PercentCoarseFragsCobbles", Kind::Integer},
    {"tblMineralHorizons", "PercentCoarseFragsStones", Kind::Integer},
    {"tblMineralHorizons", "PercentCoarseFragsTotal", Kind::Integer},
    {"tblMineralHorizons", "PercentCoarseFragsShape", Kind::Text},
    {"tblMineralHorizons", "RootsAbundance", Kind::Text},
    {"tblMineralHorizons", "RootsSize", Kind::Text},
    {"tblMineralHorizons", "StructureClass", Kind::Text},
    {"tblMineralHorizons", "StructureKind", Kind::Text},
    {"tblMineralHorizons", "StructureGrade", Kind::Text},
    {"tblMineralHorizons", "pHMineral", Kind::Single},
    {"tblMineralHorizons", "Comments", Kind::Text},
    // Wildlife habitat.
    {"tblWildlifeHabitatList", "PlotID", Kind::Long},
    {"tblWildlifeHabitatList", "WildlifeSpecies", Kind::Text},
    {"tblWildlifeHabitatList", "HabitatUse", Kind::Text},
    {"tblWildlifeHabitatList", "Season", Kind::Text},
    {"tblWildlifeHabitatList", "PlotTypeFood", Kind::Integer},
    {"tblWildlifeHabitatList", "PlotTypeSecurity", Kind::Integer},
    {"tblWildlifeHabitatList", "PlotTypeThermal", Kind::Integer},
    {"tblWildlifeHabitatList", "PlotTypeComments", Kind::Text},
    {"tblWildlifeHabitatList", "ContextHabitatFeature1", Kind::Text},
    {"tblWildlifeHabitatList", "ContextHabitatFeature2", Kind::Text},
    {"tblWildlifeHabitatList", "ContextConfidence1", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextConfidence2", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextDistance1", Kind::Single},
    {"tblWildlifeHabitatList", "ContextDistance2", Kind::Single},
    {"tblWildlifeHabitatList", "ContextFC_LR1", Kind::Text},
    {"tblWildlifeHabitatList", "ContextFC_LR2", Kind::Text},
    {"tblWildlifeHabitatList", "ContextImpact1", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextImpact2", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextFood", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextSecurity", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextThermal", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextSuitability", Kind::Integer},
    {"tblWildlifeHabitatList", "ContextComments", Kind::Text},
    {"tblWildlifeHabitatUse", "PlotID", Kind::Long},
    {"tblWildlifeHabitatUse", "UseSpecies", Kind::Text},
    {"tblWildlifeHabitatUse", "PlotSex", Kind::Text},
    {"tblWildlifeHabitatUse", "PlotLifeStage", Kind::Text},
    {"tblWildlifeHabitatUse", "PlotActivity", Kind::Text},
    {"tblWildlifeHabitatUse", "PlotDescriptor", Kind::Text},
    {"tblWildlifeHabitatUse", "EuSex2", Kind::Text},
    {"tblWildlifeManagement", "PlotID", Kind::Long},
    {"tblWildlifeManagement", "ManagementSpecies", Kind::Text},
    {"tblWildlifeManagement", "ManagementUse", Kind::Text},
    {"tblWildlifeManagement", "ManagementSeason", Kind::Text},
    {"tblWildlifeManagement", "ManagementFC_LR", Kind::Text},
    {"tblWildlifeManagement", "ManagementCapability", Kind::Text},
    {"tblWildlifeManagement", "ManagementTechniques", Kind::Text},
    {"tblWildlifeManagement", "ManagementFeasibility", Kind::Text},
    // Vegetation.
    {"tblVegLayer", "PlotID", Kind::Long},
    {"tblVegLayer", "Layer", Kind::Text, 1},
    {"tblVegLayer", "TMP", Kind::Long},
    {"tblVegSpecies", "VegLayerID", Kind::Long},
    {"tblVegSpecies", "Species", Kind::Text, 8},
    {"tblVegSpecies", "Cover", Kind::Single},
    {"tblVegSpecies", "TMP", Kind::Long},
    {"tblVegExtraInfo", "VegSpeciesID", Kind::Long},
    {"tblVegExtraInfo", "VegExtraInfoCode", Kind::Text, 2},
    // Text wide enough for the attribute values the dialog asks for, "150"
    // grams per square metre and "2.5" as much as a code.
    {"tblVegExtraInfo", "ValueCode", Kind::Text, 5},
    {"tblValidation", "ProjectID", Kind::Long},
    {"tblValidation", "Form", Kind::Text},
};

// Tells whether a column's declared type serves the kind. Only the type is looked at; the width is
// left to the caller. A column of type dbInteger, for instance, fits Integer and Whole but neither
// Long nor Byte.
bool fits(Kind kind, const FieldInfo& f)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind) {
    case Kind::Long: return f.type == dbLong;
    case Kind::Integer: return f.type == dbInteger;
    case Kind::Byte: return f.type == dbByte;
    case Kind::Whole: return f.type == dbByte || f.type == dbInteger || f.type == dbLong;
    case Kind::Single: return f.type == dbSingle;
    case Kind::Double: return f.type == dbDouble;
    // Either floating type will do, but a whole-number column does not fit, as it could not keep a
    // value such as 7.5.
    case Kind::Decimal: return f.type == dbSingle || f.type == dbDouble;
    // Accepting dbMemo here is why the test must look at the type again before it compares widths.
    case Kind::Text: return f.type == dbText || f.type == dbMemo;
    case Kind::YesNo: return f.type == dbBoolean;
    case Kind::Memo: return f.type == dbMemo;
    }
    // Reached only by a value that is none of the enumerators; such a kind fits no column.
    return false;
}

}  // namespace

// Goes through all rows in one test, so a wrong kind or width is recorded and the loop goes on,
// while a missing column ends it.
TEST(ColumnKinds, EveryColumnOfTheFormsTablesHasTheKindTheFormsRelyOn)
{
    // Declared before the database handle and so destroyed after it: the handle is released while
    // the installation still exists.
    test::TestInstall install;
    // The template itself is opened, not a database made from it, so the declared types are read
    // at their source.
    const DatabasePtr db = Database::open(install.templatePath());
    for (const Declared& d : kDeclared) {
        // Adds the table and column, such as tblVegLayer.Layer, to each failure in this pass of
        // the loop. The messages below name neither, and without this a failure could not be
        // traced to its row.
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(d.table), QLatin1String(d.column)).toStdString());
        const std::optional<FieldInfo> f = db->field(QLatin1String(d.table), QLatin1String(d.column));
        // An empty result means that there is no such column. The test has to stop here because
        // the lines below dereference it; rows after the missing one are then not checked in that
        // run.
        ASSERT_TRUE(f) << "missing";
        // The message gives the type as the database declares it, which is what has to be compared
        // with the row.
        EXPECT_TRUE(fits(d.kind, *f)) << "declared " << f->declaredType.toStdString();
        // Skips rows without a width and columns of type dbMemo, which fit Text but are not held
        // to a character count. For SiteSeries2, which asks for 5, a text column of size 5 or 10
        // passes and one of size 4 fails.
        if (d.maxChars > 0 && f->type == dbText) {
            EXPECT_GE(f->size, d.maxChars);
        }
    }
}
