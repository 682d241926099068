#pragma once
// The code lists of the system database, loaded once at start-up.
//
// Each list holds one element per qualifying row of its source: the row's
// entry columns as text joined by TAB (a Null part is empty text), followed
// by one trailing empty element. A list that got no entry has no element at
// all. The drop-downs add every element, the trailing empty one included.

#include <QString>
#include <QStringList>

#include <vector>

namespace kalto::db {
class Database;
}

namespace kalto {

// Site lists.
inline QStringList gListRegion;
inline QStringList gListSiteModifiers;
inline QStringList gListStructuralStage;
inline QStringList gListTransDistrib;
inline QStringList gListEcosection;
inline QStringList gListMoisture;
inline QStringList gListNutrient;
inline QStringList gListSuccessional;
inline QStringList gListRealm;
inline QStringList gListSiteDisturbance;
inline QStringList gListMeso;
inline QStringList gListSurfaceShape;
inline QStringList gListSurfaceSize;
inline QStringList gListSurfaceType;
inline QStringList gListExposure;

// Soil and terrain lists.
inline QStringList gListRockType;
inline QStringList gListHumus;
inline QStringList gListHydroGeo;
inline QStringList gListHydroGeoSub;
inline QStringList gListFamPartSize;
inline QStringList gListRootRestrictingLayer;
inline QStringList gListWaterSource;
inline QStringList gListSoilDrain;
inline QStringList gListSoilMoistureSubClass;
inline QStringList gListOrgHorStructureKind;
inline QStringList gListStructureDegree;
inline QStringList gListVonPost;
inline QStringList gListMycelAb;
inline QStringList gListFecalAb;
inline QStringList gListPCFShape;
inline QStringList gListStructureGrade;
inline QStringList gListMinHorStructureKind;
inline QStringList gListStructureClass;
inline QStringList gListAspect;
inline QStringList gListTerrainTexture;
inline QStringList gListSurficialMaterial;
inline QStringList gListSurfaceExpr;
inline QStringList gListGeoProcess;
inline QStringList gListSoilGroup;

// Coarse woody debris lists.
inline QStringList gListCwdTreeSpecies;
inline QStringList gListCwdDecayClass;  // the decay class alone, no TAB
inline QStringList gListCwdDiameterClass;

// Wildlife habitat lists.
inline QStringList gListNonHabitatDistance;
inline QStringList gListNonHabitatType;
inline QStringList gListSeason;
inline QStringList gListHabitatUse;
inline QStringList gListQualSuitCap;
inline QStringList gListHabitatFeature;
inline QStringList gListImpact;
inline QStringList gListLifeStage;
inline QStringList gListConfidence;
inline QStringList gListActivity;
inline QStringList gListDescriptor;
inline QStringList gListPrimeLifeReq;
inline QStringList gListManagementTech;
inline QStringList gListManagementFeasibility;
inline QStringList gListWildlifeSpecies;

// Mensuration lists.
inline QStringList gListTreeSpecies;
inline QStringList gListDefectOccurrence;
inline QStringList gListDamageSeverity;
inline QStringList gListDamageType;
inline QStringList gListMensurationCrownClass;

// Tree attribute lists.
inline QStringList gListCrownClass;
inline QStringList gListAppearance;
inline QStringList gListCrownCondition;
inline QStringList gListBarkRetention;
inline QStringList gListWoodCondition;

// Brings the code lists of a system database that an earlier installation
// delivered up to the codes the forms' fixed lists offer (the soil form's
// organic abundances: "X" for none, where earlier lists held "N"), so that a
// code picked from a form's own list always passes its validation. One
// transaction; a database that lacks nothing is not written. A database that
// cannot be written keeps its lists, and whoever looks after the program is
// told on standard error.
void UpdateSystemLists(db::Database& system) noexcept;

// Fills every list from gSystemDatabase, then opens the species selections
// (LoadSpeciesLists). Throws db::DbError when the system database lacks a
// table or column that a list reads, so that start-up can report it.
void LoadDropDownLists();

// The six loaders, in the order LoadDropDownLists runs them. Each empties its
// own lists first.
void LoadSiteLists();
void LoadSoilLists();
void LoadCwdLists();
void LoadWildlifeLists();
void LoadMensurationLists();
void LoadTreeAttributeLists();

// The description every loader works from, one entry per list.
struct CodeListDescription {
    const char* name;       // "gListSeason"
    QStringList* list;
    const char* source;     // the table read, or the statement's table for a list of its own statement
    QStringList columns;    // the entry columns, in entry order
    QStringList tested;     // a row counts when one of these is not Null; empty: every row counts
};
const std::vector<CodeListDescription>& codeListDescriptions();

}  // namespace kalto
