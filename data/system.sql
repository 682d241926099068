-- System database: species, classification units and the code lists that
-- the forms offer. Every table has an autonumber ID first so that rows keep
-- the order in which they were delivered.
--
-- A list table carries several code lists side by side: each list is a
-- group of columns, and row k holds the k-th entry of every list whose code
-- column is filled in that row. Each list below is written on its own and
-- merged into the rows by ID, so a list can be changed without touching the
-- others. The rows are a small starter set.

-- Species ---------------------------------------------------------------

CREATE TABLE USysAllSpecs (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Code VARCHAR(8) COLLATE NOCASE UNIQUE,
  LatinName VARCHAR(100) COLLATE NOCASE,
  CommonName VARCHAR(100) COLLATE NOCASE,
  Lifeform SMALLINT,
  UserAdded YESNO DEFAULT 0
);

-- Lifeform: 1 coniferous tree, 2 broadleaf tree, 3 evergreen shrub,
-- 4 deciduous shrub, 5 graminoid, 6 forb, 7 fern, 9 moss, 11 lichen.
INSERT INTO USysAllSpecs (Code, LatinName, CommonName, Lifeform, UserAdded) VALUES
  ('Fd', 'Pseudotsuga menziesii', 'Douglas-fir', 1, 0),
  ('Hw', 'Tsuga heterophylla', 'western hemlock', 1, 0),
  ('Cw', 'Thuja plicata', 'western redcedar', 1, 0),
  ('Sx', 'Picea engelmannii x glauca', 'hybrid white spruce', 1, 0),
  ('Sw', 'Picea glauca', 'white spruce', 1, 0),
  ('Pl', 'Pinus contorta', 'lodgepole pine', 1, 0),
  ('Act', 'Populus trichocarpa', 'black cottonwood', 2, 0),
  ('GAULSHA', 'Gaultheria shallon', 'salal', 3, 0),
  ('VACCPAR', 'Vaccinium parvifolium', 'red huckleberry', 4, 0),
  ('CALARUB', 'Calamagrostis rubescens', 'pinegrass', 5, 0),
  ('CORNCAN', 'Cornus canadensis', 'bunchberry', 6, 0),
  ('POLYMUN', 'Polystichum munitum', 'sword fern', 7, 0),
  ('HYLOSPL', 'Hylocomium splendens', 'step moss', 9, 0),
  ('CLADRAN', 'Cladonia rangiferina', 'grey reindeer lichen', 11, 0);

CREATE TABLE USysAllSpecsOLD (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  OldCode VARCHAR(8) COLLATE NOCASE,
  NewCode VARCHAR(8) COLLATE NOCASE,
  ScientificName VARCHAR(100) COLLATE NOCASE,
  CommonName VARCHAR(100) COLLATE NOCASE
);

INSERT INTO USysAllSpecsOLD (OldCode, NewCode, ScientificName, CommonName) VALUES
  ('CLANRAN', 'CLADRAN', 'Cladina rangiferina', 'grey reindeer lichen'),
  ('VACCALA', 'VACCOVL', 'Vaccinium alaskaense', 'Alaskan blueberry');

-- Classification units: one row per site series of a subzone ------------

CREATE TABLE USysMapUnitList (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Region VARCHAR(10) COLLATE NOCASE,
  RegionDescription VARCHAR(100) COLLATE NOCASE,
  Zone VARCHAR(4) COLLATE NOCASE,
  ZoneDescription VARCHAR(100) COLLATE NOCASE,
  SubZone VARCHAR(8) COLLATE NOCASE,
  SubZoneDescription VARCHAR(100) COLLATE NOCASE,
  SiteSeries VARCHAR(5) COLLATE NOCASE,
  SiteSeriesSymbol VARCHAR(3) COLLATE NOCASE,
  SiteSeriesDescription VARCHAR(100) COLLATE NOCASE,
  UserAdded YESNO DEFAULT 0
);

INSERT INTO USysMapUnitList (Region, RegionDescription, Zone, ZoneDescription, SubZone, SubZoneDescription, SiteSeries, SiteSeriesSymbol, SiteSeriesDescription, UserAdded) VALUES
  ('COAST', 'Coast Forest Region', 'CWH', 'Coastal Western Hemlock', 'vm1', 'Submontane Very Wet Maritime', '01', 'HB', 'HwBa - Blueberry', 0),
  ('COAST', 'Coast Forest Region', 'CWH', 'Coastal Western Hemlock', 'vm1', 'Submontane Very Wet Maritime', '03', 'HS', 'CwHw - Salal', 0),
  ('COAST', 'Coast Forest Region', 'CWH', 'Coastal Western Hemlock', 'dm', 'Dry Maritime', '01', 'HM', 'FdHw - Step moss', 0),
  ('COAST', 'Coast Forest Region', 'MH', 'Mountain Hemlock', 'mm1', 'Windward Moist Maritime', '01', 'MB', 'HmBa - Blueberry', 0),
  ('COAST', 'Coast Forest Region', 'CDF', 'Coastal Douglas-fir', 'mm', 'Moist Maritime', '01', 'FS', 'FdHw - Salal', 0),
  ('COAST', 'Coast Forest Region', 'CDF', 'Coastal Douglas-fir', 'mm', 'Moist Maritime', '02', 'FL', 'FdPl - Reindeer lichen', 0);

-- Site form lists -------------------------------------------------------

CREATE TABLE USysTableOfListsEnv (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SiteModifiersCodeGroup VARCHAR(50) COLLATE NOCASE,
  SiteModifiersCode VARCHAR(10) COLLATE NOCASE,
  SiteModifiersDescription VARCHAR(255) COLLATE NOCASE,
  StructuralStageCode VARCHAR(6) COLLATE NOCASE,
  StructuralStageDescription VARCHAR(255) COLLATE NOCASE,
  TransDistribCode VARCHAR(10) COLLATE NOCASE,
  TransDistribDescription VARCHAR(255) COLLATE NOCASE,
  Ecosection VARCHAR(50) COLLATE NOCASE,
  EcosectionCode VARCHAR(10) COLLATE NOCASE,
  EcosectionDescription VARCHAR(255) COLLATE NOCASE,
  MoistureCode VARCHAR(3) COLLATE NOCASE,
  MoistureDescription VARCHAR(255) COLLATE NOCASE,
  NutrientCode VARCHAR(3) COLLATE NOCASE,
  NutrientDescription VARCHAR(255) COLLATE NOCASE,
  SuccessionalCode VARCHAR(10) COLLATE NOCASE,
  SuccessionalDescription VARCHAR(255) COLLATE NOCASE,
  RealmCode VARCHAR(10) COLLATE NOCASE,
  RealmDescription VARCHAR(255) COLLATE NOCASE,
  SiteDisturbanceCode VARCHAR(10) COLLATE NOCASE,
  SiteDisturbanceDescription VARCHAR(255) COLLATE NOCASE,
  MesoCode VARCHAR(10) COLLATE NOCASE,
  MesoDescription VARCHAR(255) COLLATE NOCASE,
  SurfaceShapeCode VARCHAR(10) COLLATE NOCASE,
  SurfaceShapeDescription VARCHAR(255) COLLATE NOCASE,
  SurfaceSizeCode VARCHAR(10) COLLATE NOCASE,
  SurfaceSizeDescription VARCHAR(255) COLLATE NOCASE,
  SurfaceTypeCode VARCHAR(10) COLLATE NOCASE,
  SurfaceTypeDescription VARCHAR(255) COLLATE NOCASE,
  ExposureCode VARCHAR(10) COLLATE NOCASE,
  ExposureDescription VARCHAR(255) COLLATE NOCASE
);

INSERT INTO USysTableOfListsEnv (ID, MoistureCode, MoistureDescription) VALUES
  (1, '0', 'Very xeric'),
  (2, '1', 'Xeric'),
  (3, '2', 'Subxeric'),
  (4, '3', 'Submesic'),
  (5, '4', 'Mesic'),
  (6, '5', 'Subhygric'),
  (7, '6', 'Hygric'),
  (8, '7', 'Subhydric'),
  (9, '8', 'Hydric')
ON CONFLICT (ID) DO UPDATE SET MoistureCode = excluded.MoistureCode, MoistureDescription = excluded.MoistureDescription;

INSERT INTO USysTableOfListsEnv (ID, NutrientCode, NutrientDescription) VALUES
  (1, 'A', 'Very poor'),
  (2, 'B', 'Poor'),
  (3, 'C', 'Medium'),
  (4, 'D', 'Rich'),
  (5, 'E', 'Very rich'),
  (6, 'F', 'Saline')
ON CONFLICT (ID) DO UPDATE SET NutrientCode = excluded.NutrientCode, NutrientDescription = excluded.NutrientDescription;

INSERT INTO USysTableOfListsEnv (ID, StructuralStageCode, StructuralStageDescription) VALUES
  (1, '1', 'Sparse/bryoid'),
  (2, '2', 'Herb'),
  (3, '3a', 'Low shrub'),
  (4, '3b', 'Tall shrub'),
  (5, '4', 'Pole/sapling'),
  (6, '5', 'Young forest'),
  (7, '6', 'Mature forest'),
  (8, '7', 'Old forest')
ON CONFLICT (ID) DO UPDATE SET StructuralStageCode = excluded.StructuralStageCode, StructuralStageDescription = excluded.StructuralStageDescription;

INSERT INTO USysTableOfListsEnv (ID, SiteModifiersCodeGroup, SiteModifiersCode, SiteModifiersDescription) VALUES
  (1, 'Soil', 'd', 'Deep soils'),
  (2, 'Soil', 's', 'Shallow soils'),
  (3, 'Topography', 'j', 'Gentle slope'),
  (4, 'Topography', 'k', 'Cool aspect'),
  (5, 'Topography', 'w', 'Warm aspect')
ON CONFLICT (ID) DO UPDATE SET SiteModifiersCodeGroup = excluded.SiteModifiersCodeGroup, SiteModifiersCode = excluded.SiteModifiersCode, SiteModifiersDescription = excluded.SiteModifiersDescription;

INSERT INTO USysTableOfListsEnv (ID, TransDistribCode, TransDistribDescription) VALUES
  (1, 'T', 'Transect'),
  (2, 'D', 'Distributed plot')
ON CONFLICT (ID) DO UPDATE SET TransDistribCode = excluded.TransDistribCode, TransDistribDescription = excluded.TransDistribDescription;

INSERT INTO USysTableOfListsEnv (ID, Ecosection, EcosectionCode, EcosectionDescription) VALUES
  (1, 'Georgia Depression', 'NAL', 'Nanaimo Lowland'),
  (2, 'Georgia Depression', 'SGI', 'Southern Gulf Islands')
ON CONFLICT (ID) DO UPDATE SET Ecosection = excluded.Ecosection, EcosectionCode = excluded.EcosectionCode, EcosectionDescription = excluded.EcosectionDescription;

INSERT INTO USysTableOfListsEnv (ID, SuccessionalCode, SuccessionalDescription) VALUES
  (1, 'PS', 'Pioneer seral'),
  (2, 'YS', 'Young seral'),
  (3, 'MS', 'Maturing seral'),
  (4, 'DC', 'Disclimax')
ON CONFLICT (ID) DO UPDATE SET SuccessionalCode = excluded.SuccessionalCode, SuccessionalDescription = excluded.SuccessionalDescription;

INSERT INTO USysTableOfListsEnv (ID, RealmCode, RealmDescription) VALUES
  (1, 'T', 'Terrestrial'),
  (2, 'W', 'Wetland'),
  (3, 'E', 'Estuarine')
ON CONFLICT (ID) DO UPDATE SET RealmCode = excluded.RealmCode, RealmDescription = excluded.RealmDescription;

INSERT INTO USysTableOfListsEnv (ID, SiteDisturbanceCode, SiteDisturbanceDescription) VALUES
  (1, 'L', 'Logged'),
  (2, 'B', 'Burned'),
  (3, 'W', 'Windthrow'),
  (4, 'I', 'Insect attack')
ON CONFLICT (ID) DO UPDATE SET SiteDisturbanceCode = excluded.SiteDisturbanceCode, SiteDisturbanceDescription = excluded.SiteDisturbanceDescription;

INSERT INTO USysTableOfListsEnv (ID, MesoCode, MesoDescription) VALUES
  (1, 'CR', 'Crest'),
  (2, 'UP', 'Upper slope'),
  (3, 'MD', 'Mid slope'),
  (4, 'LW', 'Lower slope'),
  (5, 'TO', 'Toe'),
  (6, 'DP', 'Depression'),
  (7, 'LV', 'Level')
ON CONFLICT (ID) DO UPDATE SET MesoCode = excluded.MesoCode, MesoDescription = excluded.MesoDescription;

INSERT INTO USysTableOfListsEnv (ID, SurfaceShapeCode, SurfaceShapeDescription) VALUES
  (1, 'CV', 'Convex'),
  (2, 'CC', 'Concave'),
  (3, 'ST', 'Straight')
ON CONFLICT (ID) DO UPDATE SET SurfaceShapeCode = excluded.SurfaceShapeCode, SurfaceShapeDescription = excluded.SurfaceShapeDescription;

INSERT INTO USysTableOfListsEnv (ID, SurfaceSizeCode, SurfaceSizeDescription) VALUES
  (1, 'S', 'Small, under 0.3 m'),
  (2, 'M', 'Medium, 0.3 to 1 m'),
  (3, 'L', 'Large, over 1 m')
ON CONFLICT (ID) DO UPDATE SET SurfaceSizeCode = excluded.SurfaceSizeCode, SurfaceSizeDescription = excluded.SurfaceSizeDescription;

INSERT INTO USysTableOfListsEnv (ID, SurfaceTypeCode, SurfaceTypeDescription) VALUES
  (1, 'MO', 'Mounds'),
  (2, 'HU', 'Hummocks')
ON CONFLICT (ID) DO UPDATE SET SurfaceTypeCode = excluded.SurfaceTypeCode, SurfaceTypeDescription = excluded.SurfaceTypeDescription;

INSERT INTO USysTableOfListsEnv (ID, ExposureCode, ExposureDescription) VALUES
  (1, 'WI', 'Wind'),
  (2, 'FR', 'Frost'),
  (3, 'SA', 'Salt spray')
ON CONFLICT (ID) DO UPDATE SET ExposureCode = excluded.ExposureCode, ExposureDescription = excluded.ExposureDescription;

-- Soil form and terrain builder lists ------------------------------------

CREATE TABLE USysTableOfListsSoil (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  RockTypeCode VARCHAR(10) COLLATE NOCASE,
  RockTypeDescription VARCHAR(255) COLLATE NOCASE,
  HumusCode VARCHAR(10) COLLATE NOCASE,
  HumusDescription VARCHAR(255) COLLATE NOCASE,
  HydroGeoCode VARCHAR(10) COLLATE NOCASE,
  HydroGeoType VARCHAR(50) COLLATE NOCASE,
  HydroGeoDescription VARCHAR(255) COLLATE NOCASE,
  HydroGeoSubSystemType VARCHAR(50) COLLATE NOCASE,
  HydroGeoSubType VARCHAR(50) COLLATE NOCASE,
  HydroGeoSubCode VARCHAR(10) COLLATE NOCASE,
  HydroGeoSubDescription VARCHAR(255) COLLATE NOCASE,
  FamPartSizeCode VARCHAR(10) COLLATE NOCASE,
  FamPartSizeDescription VARCHAR(255) COLLATE NOCASE,
  RootRestrictingLayerCode VARCHAR(10) COLLATE NOCASE,
  RootRestrictingLayer VARCHAR(255) COLLATE NOCASE,
  WaterSourceCode VARCHAR(10) COLLATE NOCASE,
  WaterSourceDescription VARCHAR(255) COLLATE NOCASE,
  SoilDrainCode VARCHAR(10) COLLATE NOCASE,
  SoilDrainDescription VARCHAR(255) COLLATE NOCASE,
  SoilMoistureSubClassCode VARCHAR(10) COLLATE NOCASE,
  SoilMoistureSubClass VARCHAR(50) COLLATE NOCASE,
  SoilMoistureSubClassDescription VARCHAR(255) COLLATE NOCASE,
  SoilMoistureSubClassSaturation VARCHAR(255) COLLATE NOCASE,
  SoilMoistureSubClassMoist VARCHAR(255) COLLATE NOCASE,
  OrgHorStructureKindCode VARCHAR(10) COLLATE NOCASE,
  OrgHorStructureKindDescription1 VARCHAR(255) COLLATE NOCASE,
  OrgHorStructureKindDescription2 VARCHAR(255) COLLATE NOCASE,
  StructureDegreeCode VARCHAR(10) COLLATE NOCASE,
  StructureDegreeDescription1 VARCHAR(255) COLLATE NOCASE,
  StructureDegreeDescription2 VARCHAR(255) COLLATE NOCASE,
  vonPostCode VARCHAR(10) COLLATE NOCASE,
  vonPostDescription VARCHAR(255) COLLATE NOCASE,
  MycelAbCode VARCHAR(10) COLLATE NOCASE,
  MycelAbDescription1 VARCHAR(255) COLLATE NOCASE,
  MycelAbDescription2 VARCHAR(255) COLLATE NOCASE,
  FecalAbCode VARCHAR(10) COLLATE NOCASE,
  FecalAbDescription1 VARCHAR(255) COLLATE NOCASE,
  FecalAbDescription2 VARCHAR(255) COLLATE NOCASE,
  PCFShapeCode VARCHAR(10) COLLATE NOCASE,
  PCFShapeDescription VARCHAR(255) COLLATE NOCASE,
  StructureGradeCode VARCHAR(10) COLLATE NOCASE,
  StructureGradeDescription VARCHAR(255) COLLATE NOCASE,
  MinHorStructureKindCode VARCHAR(10) COLLATE NOCASE,
  MinHorStructureDescription1 VARCHAR(255) COLLATE NOCASE,
  MinHorStructureDescription2 VARCHAR(255) COLLATE NOCASE,
  StructureClassCode VARCHAR(10) COLLATE NOCASE,
  AspectCode VARCHAR(10) COLLATE NOCASE,
  AspectDescription VARCHAR(255) COLLATE NOCASE,
  TerrainTextureCode VARCHAR(10) COLLATE NOCASE,
  TerrainTextureDescription1 VARCHAR(255) COLLATE NOCASE,
  TerrainTextureDescription2 VARCHAR(255) COLLATE NOCASE,
  TerrainTextureDescription3 VARCHAR(255) COLLATE NOCASE,
  SurficialMaterialCode VARCHAR(10) COLLATE NOCASE,
  SurficialMaterialDescription1 VARCHAR(255) COLLATE NOCASE,
  SurficialMaterialDescription2 VARCHAR(255) COLLATE NOCASE,
  SurficialMaterialDescription3 VARCHAR(255) COLLATE NOCASE,
  SurfaceExprCode VARCHAR(10) COLLATE NOCASE,
  SurfaceExprDescription1 VARCHAR(255) COLLATE NOCASE,
  SurfaceExprDescription2 VARCHAR(255) COLLATE NOCASE,
  GeoProcessCode VARCHAR(10) COLLATE NOCASE,
  GeoProcessDescription1 VARCHAR(255) COLLATE NOCASE,
  GeoProcessDescription2 VARCHAR(255) COLLATE NOCASE,
  GeoProcessDescription3 VARCHAR(255) COLLATE NOCASE,
  SoilOrder VARCHAR(50) COLLATE NOCASE,
  SoilGroupCode VARCHAR(10) COLLATE NOCASE,
  SoilGroupDescription VARCHAR(255) COLLATE NOCASE,
  SoilGroupSubCode VARCHAR(10) COLLATE NOCASE,
  HumuspHMethodCode VARCHAR(10) COLLATE NOCASE,
  HumuspHMethod VARCHAR(255) COLLATE NOCASE
);

-- Rows whose SoilGroupCode equals SoilGroupSubCode are the soil groups; the
-- others are subgroups of the group named in SoilGroupSubCode. Structure
-- kinds and structure classes share the MinHorStructure description
-- columns, so they sit in separate rows.
INSERT INTO USysTableOfListsSoil (ID, RockTypeCode, RockTypeDescription) VALUES
  (1, 'GR', 'Granite'),
  (2, 'BA', 'Basalt'),
  (3, 'SS', 'Sandstone'),
  (4, 'LI', 'Limestone')
ON CONFLICT (ID) DO UPDATE SET RockTypeCode = excluded.RockTypeCode, RockTypeDescription = excluded.RockTypeDescription;

INSERT INTO USysTableOfListsSoil (ID, HumusCode, HumusDescription) VALUES
  (1, 'MR', 'Mor'),
  (2, 'MD', 'Moder'),
  (3, 'ML', 'Mull')
ON CONFLICT (ID) DO UPDATE SET HumusCode = excluded.HumusCode, HumusDescription = excluded.HumusDescription;

INSERT INTO USysTableOfListsSoil (ID, HydroGeoCode, HydroGeoType, HydroGeoDescription) VALUES
  (1, 'P', 'Palustrine', 'Wetlands with trees, shrubs or emergent plants'),
  (2, 'L', 'Lacustrine', 'Lakes and ponds'),
  (3, 'R', 'Riverine', 'Rivers and streams')
ON CONFLICT (ID) DO UPDATE SET HydroGeoCode = excluded.HydroGeoCode, HydroGeoType = excluded.HydroGeoType, HydroGeoDescription = excluded.HydroGeoDescription;

INSERT INTO USysTableOfListsSoil (ID, HydroGeoSubSystemType, HydroGeoSubType, HydroGeoSubCode, HydroGeoSubDescription) VALUES
  (1, 'Palustrine', 'Bog', 'PB', 'Peatland fed by precipitation'),
  (2, 'Palustrine', 'Fen', 'PF', 'Peatland fed by groundwater')
ON CONFLICT (ID) DO UPDATE SET HydroGeoSubSystemType = excluded.HydroGeoSubSystemType, HydroGeoSubType = excluded.HydroGeoSubType, HydroGeoSubCode = excluded.HydroGeoSubCode, HydroGeoSubDescription = excluded.HydroGeoSubDescription;

INSERT INTO USysTableOfListsSoil (ID, FamPartSizeCode, FamPartSizeDescription) VALUES
  (1, 'S', 'Sandy'),
  (2, 'CL', 'Coarse-loamy'),
  (3, 'FL', 'Fine-loamy'),
  (4, 'SS', 'Sandy-skeletal'),
  (5, 'LS', 'Loamy-skeletal')
ON CONFLICT (ID) DO UPDATE SET FamPartSizeCode = excluded.FamPartSizeCode, FamPartSizeDescription = excluded.FamPartSizeDescription;

INSERT INTO USysTableOfListsSoil (ID, RootRestrictingLayerCode, RootRestrictingLayer) VALUES
  (1, 'R', 'Bedrock'),
  (2, 'C', 'Cemented layer'),
  (3, 'W', 'Water table')
ON CONFLICT (ID) DO UPDATE SET RootRestrictingLayerCode = excluded.RootRestrictingLayerCode, RootRestrictingLayer = excluded.RootRestrictingLayer;

INSERT INTO USysTableOfListsSoil (ID, WaterSourceCode, WaterSourceDescription) VALUES
  (1, 'P', 'Precipitation'),
  (2, 'G', 'Groundwater'),
  (3, 'F', 'Flooding'),
  (4, 'S', 'Snowmelt')
ON CONFLICT (ID) DO UPDATE SET WaterSourceCode = excluded.WaterSourceCode, WaterSourceDescription = excluded.WaterSourceDescription;

INSERT INTO USysTableOfListsSoil (ID, SoilDrainCode, SoilDrainDescription) VALUES
  (1, 'x', 'Very rapidly drained'),
  (2, 'r', 'Rapidly drained'),
  (3, 'w', 'Well drained'),
  (4, 'm', 'Moderately well drained'),
  (5, 'i', 'Imperfectly drained'),
  (6, 'p', 'Poorly drained'),
  (7, 'v', 'Very poorly drained')
ON CONFLICT (ID) DO UPDATE SET SoilDrainCode = excluded.SoilDrainCode, SoilDrainDescription = excluded.SoilDrainDescription;

INSERT INTO USysTableOfListsSoil (ID, SoilMoistureSubClassCode, SoilMoistureSubClass, SoilMoistureSubClassDescription, SoilMoistureSubClassSaturation, SoilMoistureSubClassMoist) VALUES
  (1, 'A', 'Aquic', 'Saturated for long periods', 'Long', 'Rarely dry'),
  (2, 'U', 'Udic', 'Moist most of the year', 'Short', 'Most of the year'),
  (3, 'X', 'Xeric', 'Dry in summer', 'None', 'Winter only')
ON CONFLICT (ID) DO UPDATE SET SoilMoistureSubClassCode = excluded.SoilMoistureSubClassCode, SoilMoistureSubClass = excluded.SoilMoistureSubClass, SoilMoistureSubClassDescription = excluded.SoilMoistureSubClassDescription, SoilMoistureSubClassSaturation = excluded.SoilMoistureSubClassSaturation, SoilMoistureSubClassMoist = excluded.SoilMoistureSubClassMoist;

INSERT INTO USysTableOfListsSoil (ID, OrgHorStructureKindCode, OrgHorStructureKindDescription1, OrgHorStructureKindDescription2) VALUES
  (1, 'GR', 'Granular', 'Loose rounded aggregates'),
  (2, 'BK', 'Blocky', 'Angular aggregates'),
  (3, 'MA', 'Massive', 'No visible aggregates')
ON CONFLICT (ID) DO UPDATE SET OrgHorStructureKindCode = excluded.OrgHorStructureKindCode, OrgHorStructureKindDescription1 = excluded.OrgHorStructureKindDescription1, OrgHorStructureKindDescription2 = excluded.OrgHorStructureKindDescription2;

INSERT INTO USysTableOfListsSoil (ID, StructureDegreeCode, StructureDegreeDescription1, StructureDegreeDescription2) VALUES
  (1, 'W', 'Weak', 'Aggregates barely visible'),
  (2, 'M', 'Moderate', 'Aggregates evident'),
  (3, 'S', 'Strong', 'Aggregates distinct')
ON CONFLICT (ID) DO UPDATE SET StructureDegreeCode = excluded.StructureDegreeCode, StructureDegreeDescription1 = excluded.StructureDegreeDescription1, StructureDegreeDescription2 = excluded.StructureDegreeDescription2;

INSERT INTO USysTableOfListsSoil (ID, vonPostCode, vonPostDescription) VALUES
  (1, '1', 'Undecomposed, water clear'),
  (2, '5', 'Moderately decomposed'),
  (3, '10', 'Completely decomposed')
ON CONFLICT (ID) DO UPDATE SET vonPostCode = excluded.vonPostCode, vonPostDescription = excluded.vonPostDescription;

INSERT INTO USysTableOfListsSoil (ID, MycelAbCode, MycelAbDescription1, MycelAbDescription2) VALUES
  (1, 'F', 'Few', 'Under 5 %'),
  (2, 'C', 'Common', '5 to 25 %'),
  (3, 'A', 'Abundant', 'Over 25 %')
ON CONFLICT (ID) DO UPDATE SET MycelAbCode = excluded.MycelAbCode, MycelAbDescription1 = excluded.MycelAbDescription1, MycelAbDescription2 = excluded.MycelAbDescription2;

INSERT INTO USysTableOfListsSoil (ID, FecalAbCode, FecalAbDescription1, FecalAbDescription2) VALUES
  (1, 'F', 'Few', 'Under 5 %'),
  (2, 'C', 'Common', '5 to 25 %'),
  (3, 'A', 'Abundant', 'Over 25 %')
ON CONFLICT (ID) DO UPDATE SET FecalAbCode = excluded.FecalAbCode, FecalAbDescription1 = excluded.FecalAbDescription1, FecalAbDescription2 = excluded.FecalAbDescription2;

INSERT INTO USysTableOfListsSoil (ID, PCFShapeCode, PCFShapeDescription) VALUES
  (1, 'A', 'Angular'),
  (2, 'SR', 'Subrounded'),
  (3, 'R', 'Rounded')
ON CONFLICT (ID) DO UPDATE SET PCFShapeCode = excluded.PCFShapeCode, PCFShapeDescription = excluded.PCFShapeDescription;

INSERT INTO USysTableOfListsSoil (ID, StructureGradeCode, StructureGradeDescription) VALUES
  (1, 'SL', 'Structureless'),
  (2, 'W', 'Weak'),
  (3, 'M', 'Moderate'),
  (4, 'S', 'Strong')
ON CONFLICT (ID) DO UPDATE SET StructureGradeCode = excluded.StructureGradeCode, StructureGradeDescription = excluded.StructureGradeDescription;

INSERT INTO USysTableOfListsSoil (ID, MinHorStructureKindCode, StructureClassCode, MinHorStructureDescription1, MinHorStructureDescription2) VALUES
  (1, 'GR', NULL, 'Granular', 'Small rounded peds'),
  (2, 'SBK', NULL, 'Subangular blocky', 'Blocks with rounded edges'),
  (3, 'PL', NULL, 'Platy', 'Flat horizontal peds'),
  (4, NULL, 'F', 'Fine', 'Under 1 mm'),
  (5, NULL, 'M', 'Medium', '1 to 5 mm'),
  (6, NULL, 'C', 'Coarse', 'Over 5 mm')
ON CONFLICT (ID) DO UPDATE SET MinHorStructureKindCode = excluded.MinHorStructureKindCode, StructureClassCode = excluded.StructureClassCode, MinHorStructureDescription1 = excluded.MinHorStructureDescription1, MinHorStructureDescription2 = excluded.MinHorStructureDescription2;

INSERT INTO USysTableOfListsSoil (ID, AspectCode, AspectDescription) VALUES
  (1, 'N', 'North'),
  (2, 'E', 'East'),
  (3, 'S', 'South'),
  (4, 'W', 'West'),
  (5, 'FL', 'Flat')
ON CONFLICT (ID) DO UPDATE SET AspectCode = excluded.AspectCode, AspectDescription = excluded.AspectDescription;

INSERT INTO USysTableOfListsSoil (ID, TerrainTextureCode, TerrainTextureDescription1, TerrainTextureDescription2, TerrainTextureDescription3) VALUES
  (1, 's', 'sand', '0.06 to 2 mm', 'gritty'),
  (2, 'z', 'silt', '0.002 to 0.06 mm', 'smooth'),
  (3, 'c', 'clay', 'Under 0.002 mm', 'sticky'),
  (4, 'g', 'gravel', 'Over 2 mm', 'rounded')
ON CONFLICT (ID) DO UPDATE SET TerrainTextureCode = excluded.TerrainTextureCode, TerrainTextureDescription1 = excluded.TerrainTextureDescription1, TerrainTextureDescription2 = excluded.TerrainTextureDescription2, TerrainTextureDescription3 = excluded.TerrainTextureDescription3;

INSERT INTO USysTableOfListsSoil (ID, SurficialMaterialCode, SurficialMaterialDescription1, SurficialMaterialDescription2, SurficialMaterialDescription3) VALUES
  (1, 'M', 'Morainal', 'Till', 'Deposited by glacier ice'),
  (2, 'F', 'Fluvial', 'River deposit', 'Sorted sand and gravel'),
  (3, 'C', 'Colluvial', 'Slope deposit', 'Moved by gravity'),
  (4, 'R', 'Bedrock', 'Rock outcrop', 'Little or no cover'),
  (5, 'O', 'Organic', 'Peat', 'Plant remains')
ON CONFLICT (ID) DO UPDATE SET SurficialMaterialCode = excluded.SurficialMaterialCode, SurficialMaterialDescription1 = excluded.SurficialMaterialDescription1, SurficialMaterialDescription2 = excluded.SurficialMaterialDescription2, SurficialMaterialDescription3 = excluded.SurficialMaterialDescription3;

INSERT INTO USysTableOfListsSoil (ID, SurfaceExprCode, SurfaceExprDescription1, SurfaceExprDescription2) VALUES
  (1, 'b', 'blanket', 'Over 1 m thick'),
  (2, 'v', 'veneer', 'Under 1 m thick'),
  (3, 'h', 'hummocky', 'Hillocks and hollows')
ON CONFLICT (ID) DO UPDATE SET SurfaceExprCode = excluded.SurfaceExprCode, SurfaceExprDescription1 = excluded.SurfaceExprDescription1, SurfaceExprDescription2 = excluded.SurfaceExprDescription2;

INSERT INTO USysTableOfListsSoil (ID, GeoProcessCode, GeoProcessDescription1, GeoProcessDescription2, GeoProcessDescription3) VALUES
  (1, 'A', 'Avalanche', 'Snow avalanche tracks', 'Active'),
  (2, 'F', 'Slow mass movement', 'Creep', 'Active'),
  (3, 'R', 'Rapid mass movement', 'Slides and flows', 'Active'),
  (4, 'V', 'Gully erosion', 'Gullies', 'Active')
ON CONFLICT (ID) DO UPDATE SET GeoProcessCode = excluded.GeoProcessCode, GeoProcessDescription1 = excluded.GeoProcessDescription1, GeoProcessDescription2 = excluded.GeoProcessDescription2, GeoProcessDescription3 = excluded.GeoProcessDescription3;

INSERT INTO USysTableOfListsSoil (ID, SoilOrder, SoilGroupCode, SoilGroupDescription, SoilGroupSubCode) VALUES
  (1, 'Podzolic', 'HFP', 'Humo-Ferric Podzol', 'HFP'),
  (2, 'Podzolic', 'O.HFP', 'Orthic Humo-Ferric Podzol', 'HFP'),
  (3, 'Brunisolic', 'DYB', 'Dystric Brunisol', 'DYB'),
  (4, 'Brunisolic', 'E.DYB', 'Eluviated Dystric Brunisol', 'DYB')
ON CONFLICT (ID) DO UPDATE SET SoilOrder = excluded.SoilOrder, SoilGroupCode = excluded.SoilGroupCode, SoilGroupDescription = excluded.SoilGroupDescription, SoilGroupSubCode = excluded.SoilGroupSubCode;

INSERT INTO USysTableOfListsSoil (ID, HumuspHMethodCode, HumuspHMethod) VALUES
  (1, 'W', 'Water, 1:1'),
  (2, 'C', 'Calcium chloride, 0.01 M'),
  (3, 'F', 'Field kit')
ON CONFLICT (ID) DO UPDATE SET HumuspHMethodCode = excluded.HumuspHMethodCode, HumuspHMethod = excluded.HumuspHMethod;

-- Species attribute types -----------------------------------------------

CREATE TABLE USysTableOfListsVegAtt (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  AttributeTypeCode VARCHAR(10) COLLATE NOCASE,
  AttributeType VARCHAR(255) COLLATE NOCASE
);

INSERT INTO USysTableOfListsVegAtt (AttributeTypeCode, AttributeType) VALUES
  ('V', 'Vigour'),
  ('P', 'Phenology'),
  ('S', 'Sociability');

-- Mensuration and tree attribute lists ----------------------------------

CREATE TABLE USysTableOfListsMen (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SpeciesCode VARCHAR(8) COLLATE NOCASE,
  SpeciesDescription VARCHAR(255) COLLATE NOCASE,
  SpeciesCommonName VARCHAR(255) COLLATE NOCASE,
  ConvertSpp4Bramtor VARCHAR(10) COLLATE NOCASE,
  DefectOccurrenceCode VARCHAR(10) COLLATE NOCASE,
  DefectOccurrence VARCHAR(255) COLLATE NOCASE,
  DamageSeverityCode VARCHAR(10) COLLATE NOCASE,
  DamageSeverity VARCHAR(255) COLLATE NOCASE,
  DamageTypeCode VARCHAR(10) COLLATE NOCASE,
  DamageType VARCHAR(255) COLLATE NOCASE,
  CrownClassCode VARCHAR(10) COLLATE NOCASE,
  CrownClass VARCHAR(255) COLLATE NOCASE,
  AppearanceCode VARCHAR(10) COLLATE NOCASE,
  Appearance VARCHAR(255) COLLATE NOCASE,
  CrownConditionCode VARCHAR(10) COLLATE NOCASE,
  CrownCondition VARCHAR(255) COLLATE NOCASE,
  BarkRetentionCode VARCHAR(10) COLLATE NOCASE,
  BarkRetention VARCHAR(255) COLLATE NOCASE,
  WoodConditionCode VARCHAR(10) COLLATE NOCASE,
  WoodCondition VARCHAR(255) COLLATE NOCASE
);

INSERT INTO USysTableOfListsMen (ID, SpeciesCode, SpeciesDescription, SpeciesCommonName, ConvertSpp4Bramtor) VALUES
  (1, 'Fd', 'Pseudotsuga menziesii', 'Douglas-fir', 'FD'),
  (2, 'Hw', 'Tsuga heterophylla', 'western hemlock', 'HW'),
  (3, 'Cw', 'Thuja plicata', 'western redcedar', 'CW'),
  (4, 'Pl', 'Pinus contorta', 'lodgepole pine', 'PL'),
  (5, 'Sx', 'Picea engelmannii x glauca', 'hybrid white spruce', 'SX'),
  (6, 'Sw', 'Picea glauca', 'white spruce', 'SW')
ON CONFLICT (ID) DO UPDATE SET SpeciesCode = excluded.SpeciesCode, SpeciesDescription = excluded.SpeciesDescription, SpeciesCommonName = excluded.SpeciesCommonName, ConvertSpp4Bramtor = excluded.ConvertSpp4Bramtor;

INSERT INTO USysTableOfListsMen (ID, DefectOccurrenceCode, DefectOccurrence) VALUES
  (1, 'Y', 'Present'),
  (2, 'N', 'Absent')
ON CONFLICT (ID) DO UPDATE SET DefectOccurrenceCode = excluded.DefectOccurrenceCode, DefectOccurrence = excluded.DefectOccurrence;

INSERT INTO USysTableOfListsMen (ID, DamageSeverityCode, DamageSeverity) VALUES
  (1, 'L', 'Light'),
  (2, 'M', 'Moderate'),
  (3, 'S', 'Severe')
ON CONFLICT (ID) DO UPDATE SET DamageSeverityCode = excluded.DamageSeverityCode, DamageSeverity = excluded.DamageSeverity;

INSERT INTO USysTableOfListsMen (ID, DamageTypeCode, DamageType) VALUES
  (1, 'I', 'Insect'),
  (2, 'D', 'Disease'),
  (3, 'A', 'Animal'),
  (4, 'W', 'Weather')
ON CONFLICT (ID) DO UPDATE SET DamageTypeCode = excluded.DamageTypeCode, DamageType = excluded.DamageType;

INSERT INTO USysTableOfListsMen (ID, CrownClassCode, CrownClass) VALUES
  (1, 'D', 'Dominant'),
  (2, 'C', 'Codominant'),
  (3, 'I', 'Intermediate'),
  (4, 'S', 'Suppressed')
ON CONFLICT (ID) DO UPDATE SET CrownClassCode = excluded.CrownClassCode, CrownClass = excluded.CrownClass;

INSERT INTO USysTableOfListsMen (ID, AppearanceCode, Appearance) VALUES
  (1, '1', 'Live, healthy'),
  (2, '2', 'Live, declining'),
  (3, '3', 'Dead, wood hard'),
  (4, '4', 'Dead, wood spongy'),
  (5, '5', 'Dead, wood soft')
ON CONFLICT (ID) DO UPDATE SET AppearanceCode = excluded.AppearanceCode, Appearance = excluded.Appearance;

INSERT INTO USysTableOfListsMen (ID, CrownConditionCode, CrownCondition) VALUES
  (1, '1', 'All foliage, twigs and branches present'),
  (2, '2', 'Some foliage lost'),
  (3, '3', 'No foliage, twigs present'),
  (4, '4', 'Few branches left'),
  (5, '5', 'No branches')
ON CONFLICT (ID) DO UPDATE SET CrownConditionCode = excluded.CrownConditionCode, CrownCondition = excluded.CrownCondition;

INSERT INTO USysTableOfListsMen (ID, BarkRetentionCode, BarkRetention) VALUES
  (1, '1', 'All bark present'),
  (2, '2', 'Bark lost on damaged areas only'),
  (3, '3', 'Most bark present'),
  (4, '4', 'Bare patches'),
  (5, '5', 'Little bark left')
ON CONFLICT (ID) DO UPDATE SET BarkRetentionCode = excluded.BarkRetentionCode, BarkRetention = excluded.BarkRetention;

INSERT INTO USysTableOfListsMen (ID, WoodConditionCode, WoodCondition) VALUES
  (1, '1', 'No decay'),
  (2, '2', 'Decay probable, wood hard'),
  (3, '3', 'Wood hard'),
  (4, '4', 'Wood spongy'),
  (5, '5', 'Wood soft')
ON CONFLICT (ID) DO UPDATE SET WoodConditionCode = excluded.WoodConditionCode, WoodCondition = excluded.WoodCondition;

-- Wildlife habitat and woody-debris lists -------------------------------

CREATE TABLE USysTableOfListsWild (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  CWDDecayClassCode SMALLINT,
  CWDDiameterClass VARCHAR(10) COLLATE NOCASE,
  CWDDiameterRange VARCHAR(50) COLLATE NOCASE,
  NonHabitatDistanceCode VARCHAR(10) COLLATE NOCASE,
  NonHabitatDistance VARCHAR(255) COLLATE NOCASE,
  NonHabitatTypeCode VARCHAR(10) COLLATE NOCASE,
  NonHabitatType VARCHAR(255) COLLATE NOCASE,
  SeasonCode VARCHAR(10) COLLATE NOCASE,
  Season VARCHAR(255) COLLATE NOCASE,
  HabitatUseCode VARCHAR(10) COLLATE NOCASE,
  HabitatUseActivity VARCHAR(255) COLLATE NOCASE,
  HabitatUseDescription VARCHAR(255) COLLATE NOCASE,
  QualSuitCapCode VARCHAR(10) COLLATE NOCASE,
  Quality VARCHAR(255) COLLATE NOCASE,
  SuitabilityCapability VARCHAR(255) COLLATE NOCASE,
  HabitatFeatureCode VARCHAR(10) COLLATE NOCASE,
  HabitatFeatureType VARCHAR(255) COLLATE NOCASE,
  HabitatFeatureDescription VARCHAR(255) COLLATE NOCASE,
  ImpactCode VARCHAR(10) COLLATE NOCASE,
  ImpactDescription VARCHAR(255) COLLATE NOCASE,
  LifeStageCode VARCHAR(10) COLLATE NOCASE,
  LifeStage VARCHAR(255) COLLATE NOCASE,
  LifeStageDescription VARCHAR(255) COLLATE NOCASE,
  ConfidenceCode VARCHAR(10) COLLATE NOCASE,
  ConfidenceLevel VARCHAR(255) COLLATE NOCASE,
  ConfidenceDescription VARCHAR(255) COLLATE NOCASE,
  ActivityCode VARCHAR(10) COLLATE NOCASE,
  Activity VARCHAR(255) COLLATE NOCASE,
  ActivityDescription VARCHAR(255) COLLATE NOCASE,
  DescriptorCode VARCHAR(10) COLLATE NOCASE,
  Descriptor VARCHAR(255) COLLATE NOCASE,
  PrimeLifeReqCode VARCHAR(10) COLLATE NOCASE,
  PrimeLifeRequisites VARCHAR(255) COLLATE NOCASE,
  PrimeLifeDefinition VARCHAR(255) COLLATE NOCASE,
  ManagementTechCode VARCHAR(10) COLLATE NOCASE,
  ManagementTechDescription VARCHAR(255) COLLATE NOCASE,
  ManagementFeasibilityCode VARCHAR(10) COLLATE NOCASE,
  ManagementFeasibilityDescription VARCHAR(255) COLLATE NOCASE
);

INSERT INTO USysTableOfListsWild (ID, CWDDecayClassCode) VALUES
  (1, 1),
  (2, 2),
  (3, 3),
  (4, 4),
  (5, 5)
ON CONFLICT (ID) DO UPDATE SET CWDDecayClassCode = excluded.CWDDecayClassCode;

INSERT INTO USysTableOfListsWild (ID, CWDDiameterClass, CWDDiameterRange) VALUES
  (1, '1', '7.5 to 12.4 cm'),
  (2, '2', '12.5 to 19.9 cm'),
  (3, '3', '20 to 29.9 cm'),
  (4, '4', '30 cm and over')
ON CONFLICT (ID) DO UPDATE SET CWDDiameterClass = excluded.CWDDiameterClass, CWDDiameterRange = excluded.CWDDiameterRange;

INSERT INTO USysTableOfListsWild (ID, NonHabitatDistanceCode, NonHabitatDistance) VALUES
  (1, '1', 'Under 100 m'),
  (2, '2', '100 to 500 m'),
  (3, '3', 'Over 500 m')
ON CONFLICT (ID) DO UPDATE SET NonHabitatDistanceCode = excluded.NonHabitatDistanceCode, NonHabitatDistance = excluded.NonHabitatDistance;

INSERT INTO USysTableOfListsWild (ID, NonHabitatTypeCode, NonHabitatType) VALUES
  (1, 'RD', 'Road'),
  (2, 'CC', 'Clearcut'),
  (3, 'WA', 'Open water')
ON CONFLICT (ID) DO UPDATE SET NonHabitatTypeCode = excluded.NonHabitatTypeCode, NonHabitatType = excluded.NonHabitatType;

INSERT INTO USysTableOfListsWild (ID, SeasonCode, Season) VALUES
  (1, 'E', 'Early spring'),
  (2, 'P', 'Spring'),
  (3, 'S', 'Summer'),
  (4, 'F', 'Fall'),
  (5, 'W', 'Winter'),
  (6, 'A', 'All seasons')
ON CONFLICT (ID) DO UPDATE SET SeasonCode = excluded.SeasonCode, Season = excluded.Season;

INSERT INTO USysTableOfListsWild (ID, HabitatUseCode, HabitatUseActivity, HabitatUseDescription) VALUES
  (1, 'FD', 'Feeding', 'Gathering food'),
  (2, 'BD', 'Breeding', 'Nesting or denning'),
  (3, 'HI', 'Hiding', 'Using security cover')
ON CONFLICT (ID) DO UPDATE SET HabitatUseCode = excluded.HabitatUseCode, HabitatUseActivity = excluded.HabitatUseActivity, HabitatUseDescription = excluded.HabitatUseDescription;

INSERT INTO USysTableOfListsWild (ID, QualSuitCapCode, Quality, SuitabilityCapability) VALUES
  (1, '1', 'High', 'Habitat fully meets the need'),
  (2, '2', 'Moderate', 'Habitat partly meets the need'),
  (3, '3', 'Low', 'Habitat barely meets the need'),
  (4, 'N', 'Nil', 'Habitat does not meet the need')
ON CONFLICT (ID) DO UPDATE SET QualSuitCapCode = excluded.QualSuitCapCode, Quality = excluded.Quality, SuitabilityCapability = excluded.SuitabilityCapability;

INSERT INTO USysTableOfListsWild (ID, HabitatFeatureCode, HabitatFeatureType, HabitatFeatureDescription) VALUES
  (1, 'SN', 'Snag', 'Standing dead tree'),
  (2, 'DN', 'Den', 'Den site'),
  (3, 'WL', 'Wallow', 'Wet hollow used by ungulates')
ON CONFLICT (ID) DO UPDATE SET HabitatFeatureCode = excluded.HabitatFeatureCode, HabitatFeatureType = excluded.HabitatFeatureType, HabitatFeatureDescription = excluded.HabitatFeatureDescription;

INSERT INTO USysTableOfListsWild (ID, ImpactCode, ImpactDescription) VALUES
  (1, 'P', 'Positive'),
  (2, 'N', 'Negative'),
  (3, 'X', 'None')
ON CONFLICT (ID) DO UPDATE SET ImpactCode = excluded.ImpactCode, ImpactDescription = excluded.ImpactDescription;

INSERT INTO USysTableOfListsWild (ID, LifeStageCode, LifeStage, LifeStageDescription) VALUES
  (1, 'A', 'Adult', 'Sexually mature animal'),
  (2, 'J', 'Juvenile', 'Young of the year')
ON CONFLICT (ID) DO UPDATE SET LifeStageCode = excluded.LifeStageCode, LifeStage = excluded.LifeStage, LifeStageDescription = excluded.LifeStageDescription;

INSERT INTO USysTableOfListsWild (ID, ConfidenceCode, ConfidenceLevel, ConfidenceDescription) VALUES
  (1, 'H', 'High', 'Identification certain'),
  (2, 'M', 'Moderate', 'Identification probable'),
  (3, 'L', 'Low', 'Identification possible')
ON CONFLICT (ID) DO UPDATE SET ConfidenceCode = excluded.ConfidenceCode, ConfidenceLevel = excluded.ConfidenceLevel, ConfidenceDescription = excluded.ConfidenceDescription;

INSERT INTO USysTableOfListsWild (ID, ActivityCode, Activity, ActivityDescription) VALUES
  (1, 'FE', 'Feeding', 'Eating or foraging'),
  (2, 'RE', 'Resting', 'Lying or perching'),
  (3, 'TR', 'Travelling', 'Moving through')
ON CONFLICT (ID) DO UPDATE SET ActivityCode = excluded.ActivityCode, Activity = excluded.Activity, ActivityDescription = excluded.ActivityDescription;

INSERT INTO USysTableOfListsWild (ID, DescriptorCode, Descriptor) VALUES
  (1, 'TR', 'Tracks'),
  (2, 'SC', 'Scat'),
  (3, 'BE', 'Bed')
ON CONFLICT (ID) DO UPDATE SET DescriptorCode = excluded.DescriptorCode, Descriptor = excluded.Descriptor;

INSERT INTO USysTableOfListsWild (ID, PrimeLifeReqCode, PrimeLifeRequisites, PrimeLifeDefinition) VALUES
  (1, 'FD', 'Food', 'Forage and prey'),
  (2, 'SH', 'Security habitat', 'Escape and hiding cover'),
  (3, 'TH', 'Thermal habitat', 'Shelter from heat and cold'),
  (4, 'RE', 'Reproducing', 'Birthing, nesting and rearing young')
ON CONFLICT (ID) DO UPDATE SET PrimeLifeReqCode = excluded.PrimeLifeReqCode, PrimeLifeRequisites = excluded.PrimeLifeRequisites, PrimeLifeDefinition = excluded.PrimeLifeDefinition;

INSERT INTO USysTableOfListsWild (ID, ManagementTechCode, ManagementTechDescription) VALUES
  (1, 'RT', 'Retain trees'),
  (2, 'BU', 'Buffer'),
  (3, 'SN', 'Create snags')
ON CONFLICT (ID) DO UPDATE SET ManagementTechCode = excluded.ManagementTechCode, ManagementTechDescription = excluded.ManagementTechDescription;

INSERT INTO USysTableOfListsWild (ID, ManagementFeasibilityCode, ManagementFeasibilityDescription) VALUES
  (1, 'H', 'High'),
  (2, 'M', 'Moderate'),
  (3, 'L', 'Low')
ON CONFLICT (ID) DO UPDATE SET ManagementFeasibilityCode = excluded.ManagementFeasibilityCode, ManagementFeasibilityDescription = excluded.ManagementFeasibilityDescription;

-- Wildlife species codes ------------------------------------------------

CREATE TABLE USysWildlifeCode (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  WildCode VARCHAR(10) COLLATE NOCASE,
  ComName VARCHAR(100) COLLATE NOCASE,
  SciName VARCHAR(100) COLLATE NOCASE
);

INSERT INTO USysWildlifeCode (WildCode, ComName, SciName) VALUES
  ('M-URAM', 'American black bear', 'Ursus americanus'),
  ('M-ODHE', 'mule deer', 'Odocoileus hemionus'),
  ('M-MAAM', 'American marten', 'Martes americana'),
  ('B-DRPI', 'pileated woodpecker', 'Dryocopus pileatus'),
  ('A-RAAU', 'northern red-legged frog', 'Rana aurora');
