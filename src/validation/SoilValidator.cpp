#include "validation/FormValidators.h"

namespace kalto::validation {

namespace {

// A coded column and the list it is checked against: the list's code
// column is the prefix followed by "Code".
struct Coded {
    const char* column;
    const char* listPrefix;
};

// The plot row's soil codes, in the order their lines come.
const Coded kPlotColumns[] = {
    {"SoilMoistureSubClass", "SoilMoistureSubClass"},
    {"BedrockGeology", "RockType"},
    {"BedrockGeology2", "RockType"},
    {"BedrockGeology3", "RockType"},
    {"CoarseFragLith", "RockType"},
    {"CoarseFragLith2", "RockType"},
    {"CoarseFragLith3", "RockType"},
    {"SoilClassGroup", "SoilGroup"},
    {"SoilClassSubGroup", "SoilGroupSub"},
    {"HumusForm", "Humus"},
    {"HydroGeo", "HydroGeo"},
    {"HydroGeoSub", "HydroGeoSub"},
    {"RootZoneParticleSize", "FamPartSize"},
    {"RootZoneParticleSize2", "FamPartSize"},
    {"RootRestrictingType", "RootRestrictingLayer"},
    {"WaterSource", "WaterSource"},
    {"SoilDrainage", "SoilDrain"},
    {"pHMethodCodeOrganic", "HumuspHMethod"},
    {"pHMethodCodeMineral", "HumuspHMethod"},
};

// The two horizon tables name a structure kind alike but list them apart.
const Coded kOrganicColumns[] = {
    {"StructureKind", "OrgHorStructureKind"},
    {"StructureDegree", "StructureDegree"},
    {"vonPost", "vonPost"},
    {"MycelAbundance", "MycelAb"},
    {"FecalAbundance", "FecalAb"},
};

const Coded kMineralColumns[] = {
    {"PercentCoarseFragsShape", "PCFShape"},
    {"StructureKind", "MinHorStructureKind"},
    {"StructureClass", "StructureClass"},
    {"ColourAspect", "Aspect"},
};

const QString kList = QStringLiteral("USysTableOfListsSoil");
const QString kFirst = QStringLiteral("Soil Form, PlotNumber: ");

CodeCheck soilCheck(const Coded& c, const QString& table)
{
    return {.column = QString::fromLatin1(c.column),
            .table = table,
            .childColumn = table == u"tblPlotData" ? QString() : QStringLiteral("Horizon"),
            .listTable = kList,
            .listColumn = QString::fromLatin1(c.listPrefix) + QStringLiteral("Code")};
}

template <size_t N>
void checkHorizons(ValidationRun& run, const char* table, const Coded (&columns)[N], const QString& label)
{
    for (const Coded& c : columns) {
        const QString column = QString::fromLatin1(c.column);
        run.checkCodes(soilCheck(c, QString::fromLatin1(table)), [&](const db::Row& r) {
            return kFirst + LineText(r[0]) + label + LineText(r[1]) + u',' + column + u':' + LineText(r[2]);
        });
    }
}

}  // namespace

void ValidateSoilForm(ValidationRun& run)
{
    for (const Coded& c : kPlotColumns) {
        const QString column = QString::fromLatin1(c.column);
        run.checkCodes(soilCheck(c, QStringLiteral("tblPlotData")), [&](const db::Row& r) {
            return kFirst + LineText(r[0]) + u',' + column + u':' + LineText(r[1]);
        });
    }
    checkHorizons(run, "tblOrganicHorizons", kOrganicColumns, QStringLiteral(", Soil Horizon: "));
    checkHorizons(run, "tblMineralHorizons", kMineralColumns, QStringLiteral(",Mineral Horizon: "));
}

}  // namespace kalto::validation
