-- System database: species, classification units and the code lists that
-- the forms offer. Every table has an autonumber ID first so that rows keep
-- the order in which they were delivered, which is the order the drop-downs
-- show.
--
-- A list table carries several code lists side by side: each list is a
-- group of columns, and row k holds the k-th entry of every list whose code
-- column is filled in that row. Each list below is written on its own and
-- merged into the rows by ID, so a list can be changed without touching the
-- others.
--
-- The species list and its superseded codes are in system-species.sql, the
-- classification units and the wildlife species in system-units.sql; both
-- run after this file.

-- Species ------------------------------------------------------------------

-- Lifeform: 0 not assigned (genus-level entries, accepted in any layer),
-- 1 coniferous tree, 2 broadleaf tree, 3 evergreen shrub, 4 deciduous shrub,
-- 5 graminoid, 6 forb, 7 fern and fern ally, 8 aquatic herb, 9 moss,
-- 10 liverwort, 11 lichen, 12 dwarf shrub (low woody plant recorded with the
-- herbs).
CREATE TABLE USysAllSpecs (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Code VARCHAR(8) COLLATE NOCASE UNIQUE,
  LatinName VARCHAR(100) COLLATE NOCASE,
  CommonName VARCHAR(100) COLLATE NOCASE,
  Lifeform SMALLINT,
  UserAdded YESNO DEFAULT 0
);

CREATE TABLE USysAllSpecsOLD (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  OldCode VARCHAR(8) COLLATE NOCASE,
  NewCode VARCHAR(8) COLLATE NOCASE,
  ScientificName VARCHAR(100) COLLATE NOCASE,
  CommonName VARCHAR(100) COLLATE NOCASE
);

-- Classification units: one row per site series of a subzone ---------------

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

-- A plot's classification is looked up level by level (region, zone,
-- subzone, site series): the map unit builder's lists and the validation
-- of a project's classification.
CREATE INDEX idx_USysMapUnitList_Unit ON USysMapUnitList (Region, Zone, SubZone, SiteSeries);

-- Site form lists ----------------------------------------------------------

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

-- Soil moisture regimes, relative scale 0 (driest) to 8 (wettest).
INSERT INTO USysTableOfListsEnv (ID, MoistureCode, MoistureDescription) VALUES
  (1, '0', 'Very xeric - water removed extremely rapidly; shallow soils over bedrock, exposed ridges'),
  (2, '1', 'Xeric - water removed very rapidly; crests and steep upper slopes, coarse soils'),
  (3, '2', 'Subxeric - water removed rapidly; upper slopes and convex sites'),
  (4, '3', 'Submesic - water removed readily; upper to mid slopes, moderately coarse soils'),
  (5, '4', 'Mesic - water removed somewhat slowly; zonal sites, mid slopes, medium-textured soils'),
  (6, '5', 'Subhygric - water removed slowly; lower slopes with seepage in the growing season'),
  (7, '6', 'Hygric - water removed slowly enough to keep the soil wet much of the growing season; toes, seepage sites'),
  (8, '7', 'Subhydric - water table at or near the surface most of the year; swamps, fens, flood benches'),
  (9, '8', 'Hydric - water table above the surface most of the year; marshes, bogs, shallow water')
ON CONFLICT (ID) DO UPDATE SET MoistureCode = excluded.MoistureCode, MoistureDescription = excluded.MoistureDescription;

-- Soil nutrient regimes, A (poorest) to F (saline).
INSERT INTO USysTableOfListsEnv (ID, NutrientCode, NutrientDescription) VALUES
  (1, 'A', 'Very poor - nutrient-poor, acid, coarse or organic soils; mor humus'),
  (2, 'B', 'Poor - low nutrient supply; thick mor humus'),
  (3, 'C', 'Medium - moderate nutrient supply; mor or moder humus'),
  (4, 'D', 'Rich - good nutrient supply; moder or mull humus, seepage or fine soils'),
  (5, 'E', 'Very rich - abundant nutrients; mull humus, nutrient-rich seepage, floodplains'),
  (6, 'F', 'Hyper-rich (saline) - salts accumulate in the rooting zone')
ON CONFLICT (ID) DO UPDATE SET NutrientCode = excluded.NutrientCode, NutrientDescription = excluded.NutrientDescription;

-- Structural stages of the stand.
INSERT INTO USysTableOfListsEnv (ID, StructuralStageCode, StructuralStageDescription) VALUES
  (1, '1', 'Sparse/bryoid - less than 10 % vascular plant cover, or mosses and lichens dominate'),
  (2, '1a', 'Sparse - less than 10 % vegetation cover'),
  (3, '1b', 'Bryoid - mosses, liverworts or lichens cover more than half the vegetated area'),
  (4, '2', 'Herb - herbs dominate; trees and shrubs under 10 % cover'),
  (5, '2a', 'Forb-dominated'),
  (6, '2b', 'Graminoid-dominated'),
  (7, '2c', 'Aquatic - floating or submerged plants dominate'),
  (8, '2d', 'Dwarf shrub-dominated'),
  (9, '3', 'Shrub/herb - shrubs dominate; trees under 10 % cover'),
  (10, '3a', 'Low shrub - shrubs under 2 m tall dominate'),
  (11, '3b', 'Tall shrub - shrubs 2 to 10 m tall dominate'),
  (12, '4', 'Pole/sapling - trees over 10 m tall, densely stocked, self-thinning; usually 10 to 40 years old'),
  (13, '5', 'Young forest - self-thinning evident, canopy differentiating; usually 40 to 80 years old'),
  (14, '6', 'Mature forest - well-developed understory, canopy gaps forming; usually 80 to 250 years old'),
  (15, '7', 'Old forest - structurally complex, snags and coarse woody debris; usually over 250 years old'),
  (16, '7a', 'Old forest'),
  (17, '7b', 'Very old forest - over 400 years old')
ON CONFLICT (ID) DO UPDATE SET StructuralStageCode = excluded.StructuralStageCode, StructuralStageDescription = excluded.StructuralStageDescription;

-- Atypical site modifiers; the typical conditions of a site series are assumed
-- when none is given.
INSERT INTO USysTableOfListsEnv (ID, SiteModifiersCodeGroup, SiteModifiersCode, SiteModifiersDescription) VALUES
  (1, 'Topography', 'j', 'Gentle slope - under 25 % on otherwise moderate terrain'),
  (2, 'Topography', 'k', 'Cool aspect - slopes of 25 to 100 % facing 285 to 135 degrees'),
  (3, 'Topography', 'q', 'Very steep cool aspect - slopes over 100 % facing 285 to 135 degrees'),
  (4, 'Topography', 'w', 'Warm aspect - slopes of 25 to 100 % facing 135 to 285 degrees'),
  (5, 'Topography', 'z', 'Very steep warm aspect - slopes over 100 % facing 135 to 285 degrees'),
  (6, 'Topography', 'r', 'Ridge - crest or convex upper slope with strong drainage'),
  (7, 'Topography', 'h', 'Hummocky - irregular hummock-and-hollow terrain'),
  (8, 'Topography', 'm', 'Mounded - mounds and pits from windthrow or frost heave'),
  (9, 'Soil', 'c', 'Coarse-textured soils - sandy or skeletal'),
  (10, 'Soil', 'f', 'Fine-textured soils - silty or clayey'),
  (11, 'Soil', 'd', 'Deep soils - over 100 cm to bedrock or a root-restricting layer'),
  (12, 'Soil', 's', 'Shallow soils - 20 to 100 cm to bedrock'),
  (13, 'Soil', 'v', 'Very shallow soils - under 20 cm to bedrock'),
  (14, 'Soil', 'g', 'Gleyed soils - prolonged saturation within the rooting zone'),
  (15, 'Moisture', 'a', 'Active floodplain - flooded in most years'),
  (16, 'Moisture', 'n', 'Fluctuating water table - seasonal saturation'),
  (17, 'Moisture', 'p', 'Peaty - surface organic layer over 15 cm thick'),
  (18, 'Moisture', 't', 'Tidal - influenced by tides or salt water')
ON CONFLICT (ID) DO UPDATE SET SiteModifiersCodeGroup = excluded.SiteModifiersCodeGroup, SiteModifiersCode = excluded.SiteModifiersCode, SiteModifiersDescription = excluded.SiteModifiersDescription;

-- How the plot was located.
INSERT INTO USysTableOfListsEnv (ID, TransDistribCode, TransDistribDescription) VALUES
  (1, 'T', 'Transect - plot placed along a sampling transect'),
  (2, 'D', 'Distributed - plot placed to represent a stand or polygon'),
  (3, 'S', 'Systematic - plot placed on a grid'),
  (4, 'R', 'Reconnaissance - quick plot with reduced detail')
ON CONFLICT (ID) DO UPDATE SET TransDistribCode = excluded.TransDistribCode, TransDistribDescription = excluded.TransDistribDescription;

-- Ecosections with the ecoregion each lies in.
INSERT INTO USysTableOfListsEnv (ID, Ecosection, EcosectionCode, EcosectionDescription) VALUES
  (1, 'Georgia Depression', 'GEL', 'Georgia Lowland'),
  (2, 'Georgia Depression', 'LOM', 'Lower Mainland'),
  (3, 'Georgia Depression', 'NAL', 'Nanaimo Lowland'),
  (4, 'Georgia Depression', 'SGI', 'Southern Gulf Islands'),
  (5, 'Georgia Depression', 'SOG', 'Strait of Georgia'),
  (6, 'Eastern Vancouver Island', 'LIM', 'Leeward Island Mountains'),
  (7, 'Western Vancouver Island', 'WIM', 'Windward Island Mountains'),
  (8, 'Western Vancouver Island', 'NIM', 'Northern Island Mountains'),
  (9, 'Pacific Ranges', 'SPR', 'Southern Pacific Ranges'),
  (10, 'Pacific Ranges', 'EPR', 'Eastern Pacific Ranges'),
  (11, 'Pacific Ranges', 'NPR', 'Northwestern Pacific Ranges'),
  (12, 'Thompson-Okanagan Plateau', 'NOB', 'Northern Okanagan Basin'),
  (13, 'Thompson-Okanagan Plateau', 'SOB', 'Southern Okanagan Basin'),
  (14, 'Thompson-Okanagan Plateau', 'THB', 'Thompson Basin'),
  (15, 'Thompson-Okanagan Plateau', 'NTU', 'Northern Thompson Upland'),
  (16, 'Thompson-Okanagan Plateau', 'STU', 'Southern Thompson Upland'),
  (17, 'Thompson-Okanagan Plateau', 'OKH', 'Okanagan Highland'),
  (18, 'Thompson-Okanagan Plateau', 'PAR', 'Pavilion Ranges'),
  (19, 'Fraser Plateau', 'CAP', 'Cariboo Plateau'),
  (20, 'Fraser Plateau', 'CHP', 'Chilcotin Plateau'),
  (21, 'Fraser Plateau', 'FRB', 'Fraser River Basin'),
  (22, 'Fraser Plateau', 'WCU', 'Western Chilcotin Upland'),
  (23, 'Columbia Highlands', 'SCM', 'Southern Columbia Mountains'),
  (24, 'Columbia Highlands', 'SFH', 'Selkirk Foothills'),
  (25, 'Central Interior', 'BUB', 'Bulkley Basin'),
  (26, 'Central Interior', 'NEL', 'Nechako Lowland'),
  (27, 'Central Interior', 'BAU', 'Babine Upland'),
  (28, 'Sub-Boreal Interior', 'MCP', 'McGregor Plateau'),
  (29, 'Boreal Plains', 'PEL', 'Peace Lowland'),
  (30, 'Boreal Plains', 'KIP', 'Kiskatinaw Plateau')
ON CONFLICT (ID) DO UPDATE SET Ecosection = excluded.Ecosection, EcosectionCode = excluded.EcosectionCode, EcosectionDescription = excluded.EcosectionDescription;

-- Successional status of the plant community.
INSERT INTO USysTableOfListsEnv (ID, SuccessionalCode, SuccessionalDescription) VALUES
  (1, 'NV', 'Non-vegetated'),
  (2, 'PS', 'Pioneer seral - first colonisers after disturbance'),
  (3, 'YS', 'Young seral - early successional community'),
  (4, 'MS', 'Maturing seral - mid-successional community'),
  (5, 'OS', 'Overmature seral - late seral, climax species invading'),
  (6, 'YC', 'Young climax - climax species dominate, stand still young'),
  (7, 'MC', 'Maturing climax'),
  (8, 'OC', 'Old climax - self-replacing old community'),
  (9, 'DC', 'Disclimax - held in place by recurring disturbance (grazing, fire, flooding)')
ON CONFLICT (ID) DO UPDATE SET SuccessionalCode = excluded.SuccessionalCode, SuccessionalDescription = excluded.SuccessionalDescription;

-- Realms and classes of wetland, estuarine and flood sites.
INSERT INTO USysTableOfListsEnv (ID, RealmCode, RealmDescription) VALUES
  (1, 'T', 'Terrestrial'),
  (2, 'W', 'Wetland realm'),
  (3, 'Wb', 'Wetland - bog: acid peatland fed by precipitation'),
  (4, 'Wf', 'Wetland - fen: peatland fed by groundwater'),
  (5, 'Wm', 'Wetland - marsh: mineral wetland with emergent herbs'),
  (6, 'Ws', 'Wetland - swamp: treed or tall-shrub mineral or peat wetland'),
  (7, 'Ww', 'Wetland - shallow open water: under 2 m deep'),
  (8, 'E', 'Estuarine realm'),
  (9, 'Em', 'Estuarine - marsh'),
  (10, 'Es', 'Estuarine - swamp'),
  (11, 'Et', 'Estuarine - tidal flat'),
  (12, 'F', 'Flood realm'),
  (13, 'Fl', 'Flood - low bench: flooded most years, for weeks'),
  (14, 'Fm', 'Flood - middle bench: flooded every few years, for days'),
  (15, 'Fh', 'Flood - high bench: flooded rarely and briefly'),
  (16, 'Ff', 'Flood - fringe: along lake or pond margins')
ON CONFLICT (ID) DO UPDATE SET RealmCode = excluded.RealmCode, RealmDescription = excluded.RealmDescription;

-- Site disturbances.
INSERT INTO USysTableOfListsEnv (ID, SiteDisturbanceCode, SiteDisturbanceDescription) VALUES
  (1, 'A', 'Avalanche'),
  (2, 'B', 'Wildfire'),
  (3, 'Bp', 'Prescribed burn'),
  (4, 'C', 'Cultivation or agriculture'),
  (5, 'D', 'Disease'),
  (6, 'E', 'Erosion'),
  (7, 'F', 'Flooding'),
  (8, 'G', 'Grazing by livestock'),
  (9, 'Gw', 'Browsing or grazing by wildlife'),
  (10, 'H', 'Harvesting - clearcut'),
  (11, 'Hp', 'Harvesting - partial cut'),
  (12, 'I', 'Insects'),
  (13, 'J', 'Juvenile spacing or thinning'),
  (14, 'K', 'Beaver activity'),
  (15, 'M', 'Mass wasting - slide, slump or debris flow'),
  (16, 'P', 'Planting'),
  (17, 'R', 'Road or trail construction'),
  (18, 'S', 'Site preparation'),
  (19, 'T', 'Trampling'),
  (20, 'W', 'Windthrow'),
  (21, 'X', 'Mining or gravel extraction')
ON CONFLICT (ID) DO UPDATE SET SiteDisturbanceCode = excluded.SiteDisturbanceCode, SiteDisturbanceDescription = excluded.SiteDisturbanceDescription;

-- Meso slope positions; the site form checks slope and aspect against them.
INSERT INTO USysTableOfListsEnv (ID, MesoCode, MesoDescription) VALUES
  (1, 'CR', 'Crest - uppermost part of a hill or ridge'),
  (2, 'UP', 'Upper slope'),
  (3, 'MD', 'Mid slope'),
  (4, 'LW', 'Lower slope'),
  (5, 'TO', 'Toe - where the slope meets level ground'),
  (6, 'DP', 'Depression - closed hollow, no slope'),
  (7, 'LV', 'Level - flat ground, slope under 6 %')
ON CONFLICT (ID) DO UPDATE SET MesoCode = excluded.MesoCode, MesoDescription = excluded.MesoDescription;

-- Surface topography, first part: shape.
INSERT INTO USysTableOfListsEnv (ID, SurfaceShapeCode, SurfaceShapeDescription) VALUES
  (1, 'SM', 'Smooth - no microrelief'),
  (2, 'SL', 'Slightly mounded'),
  (3, 'MM', 'Moderately mounded'),
  (4, 'SR', 'Strongly mounded'),
  (5, 'SE', 'Severely mounded'),
  (6, 'CV', 'Convex'),
  (7, 'CC', 'Concave'),
  (8, 'ST', 'Straight')
ON CONFLICT (ID) DO UPDATE SET SurfaceShapeCode = excluded.SurfaceShapeCode, SurfaceShapeDescription = excluded.SurfaceShapeDescription;

-- Surface topography, second part: size of the microrelief.
INSERT INTO USysTableOfListsEnv (ID, SurfaceSizeCode, SurfaceSizeDescription) VALUES
  (1, 'S', 'Small - relief under 0.3 m'),
  (2, 'M', 'Medium - relief 0.3 to 1 m'),
  (3, 'L', 'Large - relief 1 to 3 m'),
  (4, 'V', 'Very large - relief over 3 m')
ON CONFLICT (ID) DO UPDATE SET SurfaceSizeCode = excluded.SurfaceSizeCode, SurfaceSizeDescription = excluded.SurfaceSizeDescription;

-- Surface topography, third part: kind of microrelief.
INSERT INTO USysTableOfListsEnv (ID, SurfaceTypeCode, SurfaceTypeDescription) VALUES
  (1, 'HU', 'Hummocks'),
  (2, 'MO', 'Mounds and pits from uprooted trees'),
  (3, 'TU', 'Tussocks'),
  (4, 'HO', 'Hollows'),
  (5, 'RB', 'Rocks and boulders'),
  (6, 'LG', 'Logs and stumps'),
  (7, 'CH', 'Channels and rills'),
  (8, 'TE', 'Terracettes'),
  (9, 'PG', 'Patterned ground (frost)')
ON CONFLICT (ID) DO UPDATE SET SurfaceTypeCode = excluded.SurfaceTypeCode, SurfaceTypeDescription = excluded.SurfaceTypeDescription;

-- Exposure of the site to climatic extremes.
INSERT INTO USysTableOfListsEnv (ID, ExposureCode, ExposureDescription) VALUES
  (1, 'WI', 'Wind'),
  (2, 'FR', 'Frost - cold air drainage or pooling'),
  (3, 'SA', 'Salt spray'),
  (4, 'SN', 'Snow - deep or late-lying snow, snow creep'),
  (5, 'IN', 'Insolation - strong sun and heat'),
  (6, 'SH', 'Shade - topographic shading'),
  (7, 'SP', 'Spray from waterfalls or rapids'),
  (8, 'AV', 'Avalanche path')
ON CONFLICT (ID) DO UPDATE SET ExposureCode = excluded.ExposureCode, ExposureDescription = excluded.ExposureDescription;

-- Soil form and terrain builder lists --------------------------------------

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

-- Rock types, for bedrock geology and coarse fragment lithology.
INSERT INTO USysTableOfListsSoil (ID, RockTypeCode, RockTypeDescription) VALUES
  (1, 'GR', 'Granite'),
  (2, 'GD', 'Granodiorite'),
  (3, 'QD', 'Quartz diorite'),
  (4, 'DI', 'Diorite'),
  (5, 'GB', 'Gabbro'),
  (6, 'PE', 'Peridotite'),
  (7, 'SE', 'Serpentinite'),
  (8, 'RH', 'Rhyolite'),
  (9, 'AN', 'Andesite'),
  (10, 'BA', 'Basalt'),
  (11, 'TU', 'Tuff'),
  (12, 'BR', 'Volcanic breccia'),
  (13, 'GS', 'Greenstone'),
  (14, 'CG', 'Conglomerate'),
  (15, 'SS', 'Sandstone'),
  (16, 'SI', 'Siltstone'),
  (17, 'MU', 'Mudstone'),
  (18, 'SH', 'Shale'),
  (19, 'AR', 'Argillite'),
  (20, 'GW', 'Greywacke'),
  (21, 'CH', 'Chert'),
  (22, 'LI', 'Limestone'),
  (23, 'DO', 'Dolomite'),
  (24, 'MA', 'Marble'),
  (25, 'QU', 'Quartzite'),
  (26, 'SL', 'Slate'),
  (27, 'PH', 'Phyllite'),
  (28, 'SC', 'Schist'),
  (29, 'GN', 'Gneiss'),
  (30, 'AM', 'Amphibolite'),
  (31, 'MX', 'Mixed lithologies'),
  (32, 'UN', 'Unknown')
ON CONFLICT (ID) DO UPDATE SET RockTypeCode = excluded.RockTypeCode, RockTypeDescription = excluded.RockTypeDescription;

-- Humus forms: orders (R, D, L) and their groups.
INSERT INTO USysTableOfListsSoil (ID, HumusCode, HumusDescription) VALUES
  (1, 'R', 'Mor - matted F horizon, sharp boundary to mineral soil, fungal decomposition'),
  (2, 'HR', 'Hemimor - thin H horizon (under 1 cm)'),
  (3, 'HUR', 'Humimor - H horizon 1 cm or thicker'),
  (4, 'RR', 'Resimor - H horizon rich in resinous material'),
  (5, 'LR', 'Lignomor - dominated by decaying wood'),
  (6, 'HYR', 'Hydromor - formed under prolonged saturation'),
  (7, 'FR', 'Fibrimor - thick fibrous F horizons of moss remains'),
  (8, 'D', 'Moder - partly matted, animal droppings common, gradual boundary'),
  (9, 'MD', 'Mormoder - moder close to a mor'),
  (10, 'LD', 'Leptomoder - thin moder'),
  (11, 'MUD', 'Mullmoder - moder close to a mull, Ah horizon present'),
  (12, 'LGD', 'Lignomoder - moder dominated by decaying wood'),
  (13, 'HYD', 'Hydromoder - formed under prolonged saturation'),
  (14, 'SD', 'Saprimoder - thick humic H horizon'),
  (15, 'L', 'Mull - zoogenous Ah horizon, L horizon thin or absent'),
  (16, 'VL', 'Vermimull - mixed by earthworms'),
  (17, 'RL', 'Rhizomull - enriched by fine roots of grasses and herbs'),
  (18, 'HYL', 'Hydromull - formed under periodic saturation')
ON CONFLICT (ID) DO UPDATE SET HumusCode = excluded.HumusCode, HumusDescription = excluded.HumusDescription;

-- Hydrogeomorphic systems of wet sites.
INSERT INTO USysTableOfListsSoil (ID, HydroGeoCode, HydroGeoType, HydroGeoDescription) VALUES
  (1, 'L', 'Lacustrine', 'Lake basins and shores'),
  (2, 'P', 'Palustrine', 'Basins and slopes with little or no surface flow'),
  (3, 'F', 'Fluvial', 'Stream and river channels, banks and floodplains'),
  (4, 'E', 'Estuarine', 'River mouths influenced by tides'),
  (5, 'S', 'Spring', 'Groundwater discharge at the surface'),
  (6, 'H', 'Hillslope', 'Seepage slopes fed by subsurface flow')
ON CONFLICT (ID) DO UPDATE SET HydroGeoCode = excluded.HydroGeoCode, HydroGeoType = excluded.HydroGeoType, HydroGeoDescription = excluded.HydroGeoDescription;

-- Hydrogeomorphic subsystems; the code is the third column.
INSERT INTO USysTableOfListsSoil (ID, HydroGeoSubSystemType, HydroGeoSubType, HydroGeoSubCode, HydroGeoSubDescription) VALUES
  (1, 'Lacustrine', 'Shore', 'LS', 'Exposed lake shore with wave action'),
  (2, 'Lacustrine', 'Basin', 'LB', 'Sheltered bay or shallow basin'),
  (3, 'Lacustrine', 'Fringe', 'LF', 'Floating or grounded mat at the lake edge'),
  (4, 'Palustrine', 'Basin', 'PB', 'Closed basin without inflow or outflow'),
  (5, 'Palustrine', 'Flat', 'PF', 'Level terrain with slow drainage'),
  (6, 'Palustrine', 'Slope', 'PS', 'Gently sloping peatland with lateral flow'),
  (7, 'Palustrine', 'Blanket', 'PK', 'Peat blanketing the landscape in hypermaritime climates'),
  (8, 'Fluvial', 'Channel', 'FC', 'Active channel and bars'),
  (9, 'Fluvial', 'Floodplain', 'FF', 'Benches flooded by the stream'),
  (10, 'Fluvial', 'Oxbow', 'FO', 'Abandoned channel'),
  (11, 'Fluvial', 'Delta', 'FD', 'Delta where a stream enters a lake'),
  (12, 'Estuarine', 'Delta', 'ED', 'Delta at a river mouth'),
  (13, 'Estuarine', 'Bay', 'EB', 'Sheltered tidal bay'),
  (14, 'Estuarine', 'Lagoon', 'EL', 'Lagoon behind a spit or bar'),
  (15, 'Spring', 'Mound', 'SM', 'Spring with a raised mound of peat or tufa'),
  (16, 'Spring', 'Seep', 'SP', 'Diffuse spring seepage'),
  (17, 'Hillslope', 'Seepage', 'HS', 'Slope kept wet by seepage water')
ON CONFLICT (ID) DO UPDATE SET HydroGeoSubSystemType = excluded.HydroGeoSubSystemType, HydroGeoSubType = excluded.HydroGeoSubType, HydroGeoSubCode = excluded.HydroGeoSubCode, HydroGeoSubDescription = excluded.HydroGeoSubDescription;

-- Particle size classes of the root zone.
INSERT INTO USysTableOfListsSoil (ID, FamPartSizeCode, FamPartSizeDescription) VALUES
  (1, 'FR', 'Fragmental - stones, cobbles and gravel with too little fine earth to fill the voids'),
  (2, 'SS', 'Sandy-skeletal - over 35 % coarse fragments, sandy fine earth'),
  (3, 'LS', 'Loamy-skeletal - over 35 % coarse fragments, loamy fine earth'),
  (4, 'CS', 'Clayey-skeletal - over 35 % coarse fragments, clayey fine earth'),
  (5, 'S', 'Sandy - sand and loamy sand'),
  (6, 'CL', 'Coarse-loamy - loamy, under 18 % clay, over 15 % fine sand and coarser'),
  (7, 'FL', 'Fine-loamy - loamy, 18 to 35 % clay'),
  (8, 'CZ', 'Coarse-silty - under 18 % clay, under 15 % fine sand and coarser'),
  (9, 'FZ', 'Fine-silty - 18 to 35 % clay, under 15 % fine sand and coarser'),
  (10, 'C', 'Clayey - 35 to 60 % clay'),
  (11, 'VC', 'Very fine clayey - over 60 % clay'),
  (12, 'O', 'Organic')
ON CONFLICT (ID) DO UPDATE SET FamPartSizeCode = excluded.FamPartSizeCode, FamPartSizeDescription = excluded.FamPartSizeDescription;

-- Kinds of root-restricting layer.
INSERT INTO USysTableOfListsSoil (ID, RootRestrictingLayerCode, RootRestrictingLayer) VALUES
  (1, 'R', 'Bedrock'),
  (2, 'D', 'Densic material - compacted basal till'),
  (3, 'C', 'Cemented layer - ortstein or duric horizon'),
  (4, 'X', 'Fragipan'),
  (5, 'P', 'Permafrost'),
  (6, 'W', 'Water table - saturated layer'),
  (7, 'F', 'Fine-textured layer - clay'),
  (8, 'S', 'Skeletal layer - coarse fragments with little fine earth'),
  (9, 'N', 'Chemical layer - saline, alkaline or very acid')
ON CONFLICT (ID) DO UPDATE SET RootRestrictingLayerCode = excluded.RootRestrictingLayerCode, RootRestrictingLayer = excluded.RootRestrictingLayer;

-- Main water sources of wet sites.
INSERT INTO USysTableOfListsSoil (ID, WaterSourceCode, WaterSourceDescription) VALUES
  (1, 'P', 'Precipitation'),
  (2, 'G', 'Groundwater'),
  (3, 'S', 'Snowmelt'),
  (4, 'F', 'Stream flooding'),
  (5, 'L', 'Lake level fluctuation'),
  (6, 'T', 'Tidal'),
  (7, 'M', 'Mixed sources')
ON CONFLICT (ID) DO UPDATE SET WaterSourceCode = excluded.WaterSourceCode, WaterSourceDescription = excluded.WaterSourceDescription;

-- Soil drainage classes.
INSERT INTO USysTableOfListsSoil (ID, SoilDrainCode, SoilDrainDescription) VALUES
  (1, 'x', 'Very rapidly drained - water removed extremely rapidly; coarse soils or shallow over bedrock'),
  (2, 'r', 'Rapidly drained - water removed rapidly; coarse soils'),
  (3, 'w', 'Well drained - water removed readily but not rapidly'),
  (4, 'm', 'Moderately well drained - water removed somewhat slowly; wet for short periods'),
  (5, 'i', 'Imperfectly drained - water removed slowly; mottles in the subsoil'),
  (6, 'p', 'Poorly drained - water removed so slowly that the soil stays wet much of the year; gleyed'),
  (7, 'v', 'Very poorly drained - water table at or near the surface most of the year')
ON CONFLICT (ID) DO UPDATE SET SoilDrainCode = excluded.SoilDrainCode, SoilDrainDescription = excluded.SoilDrainDescription;

-- Soil moisture subclasses.
INSERT INTO USysTableOfListsSoil (ID, SoilMoistureSubClassCode, SoilMoistureSubClass, SoilMoistureSubClassDescription, SoilMoistureSubClassSaturation, SoilMoistureSubClassMoist) VALUES
  (1, 'Q', 'Aqueous', 'Free surface water', 'Permanent', 'Always wet'),
  (2, 'PA', 'Peraquic', 'Saturated for very long periods', 'Most of the year', 'No water deficit'),
  (3, 'A', 'Aquic', 'Saturated for moderately long periods', 'Several months', 'No water deficit'),
  (4, 'SA', 'Subaquic', 'Saturated for short periods', 'Weeks in spring', 'Slight deficit late in summer'),
  (5, 'PH', 'Perhumid', 'No significant water deficit in the growing season', 'Rarely', 'Moist all season'),
  (6, 'H', 'Humid', 'Very slight water deficit in the growing season', 'None', 'Dry briefly in summer'),
  (7, 'SH', 'Subhumid', 'Significant water deficit in the growing season', 'None', 'Dry part of the summer'),
  (8, 'SM', 'Semiarid', 'Moderately severe water deficit', 'None', 'Dry most of the summer'),
  (9, 'SR', 'Subarid', 'Severe water deficit', 'None', 'Dry most of the growing season'),
  (10, 'R', 'Arid', 'Very severe water deficit', 'None', 'Dry nearly all the growing season')
ON CONFLICT (ID) DO UPDATE SET SoilMoistureSubClassCode = excluded.SoilMoistureSubClassCode, SoilMoistureSubClass = excluded.SoilMoistureSubClass, SoilMoistureSubClassDescription = excluded.SoilMoistureSubClassDescription, SoilMoistureSubClassSaturation = excluded.SoilMoistureSubClassSaturation, SoilMoistureSubClassMoist = excluded.SoilMoistureSubClassMoist;

-- Structure kinds of organic horizons.
INSERT INTO USysTableOfListsSoil (ID, OrgHorStructureKindCode, OrgHorStructureKindDescription1, OrgHorStructureKindDescription2) VALUES
  (1, 'MA', 'Matted', 'Interwoven plant remains and fungal mycelia, hard to pull apart'),
  (2, 'CO', 'Compact', 'Tightly packed, breaks into irregular pieces'),
  (3, 'LA', 'Layered', 'Horizontal layers of leaves or needles'),
  (4, 'GR', 'Granular', 'Loose rounded aggregates, usually droppings of soil animals'),
  (5, 'BK', 'Blocky', 'Block-like aggregates'),
  (6, 'MS', 'Massive', 'Coherent, no aggregates'),
  (7, 'FI', 'Fibrous', 'Loose fibres of moss or plant remains'),
  (8, 'SG', 'Single grain', 'Loose, non-coherent particles')
ON CONFLICT (ID) DO UPDATE SET OrgHorStructureKindCode = excluded.OrgHorStructureKindCode, OrgHorStructureKindDescription1 = excluded.OrgHorStructureKindDescription1, OrgHorStructureKindDescription2 = excluded.OrgHorStructureKindDescription2;

-- Degree of structure of organic horizons.
INSERT INTO USysTableOfListsSoil (ID, StructureDegreeCode, StructureDegreeDescription1, StructureDegreeDescription2) VALUES
  (1, 'N', 'None', 'No observable structure'),
  (2, 'W', 'Weak', 'Aggregates barely observable in place'),
  (3, 'M', 'Moderate', 'Aggregates evident in place, moderately durable'),
  (4, 'S', 'Strong', 'Aggregates distinct in place, durable')
ON CONFLICT (ID) DO UPDATE SET StructureDegreeCode = excluded.StructureDegreeCode, StructureDegreeDescription1 = excluded.StructureDegreeDescription1, StructureDegreeDescription2 = excluded.StructureDegreeDescription2;

-- Von Post humification scale for peat.
INSERT INTO USysTableOfListsSoil (ID, vonPostCode, vonPostDescription) VALUES
  (1, '1', 'Undecomposed; squeezed water clear and colourless; no peat escapes'),
  (2, '2', 'Almost undecomposed; water clear, yellow-brown; no peat escapes'),
  (3, '3', 'Very weakly decomposed; water distinctly turbid; no peat escapes'),
  (4, '4', 'Weakly decomposed; water very turbid; plant structure somewhat indistinct'),
  (5, '5', 'Moderately decomposed; water strongly turbid; a little peat escapes'),
  (6, '6', 'Moderately strongly decomposed; up to a third of the peat escapes'),
  (7, '7', 'Strongly decomposed; about half of the peat escapes'),
  (8, '8', 'Very strongly decomposed; about two-thirds escapes; only resistant roots and fibres remain'),
  (9, '9', 'Almost completely decomposed; nearly all peat escapes as a uniform paste'),
  (10, '10', 'Completely decomposed; all peat escapes; no plant structure visible')
ON CONFLICT (ID) DO UPDATE SET vonPostCode = excluded.vonPostCode, vonPostDescription = excluded.vonPostDescription;

-- Abundance of fungal mycelia in organic horizons; the codes the soil form's
-- abundance list offers (X for none).
INSERT INTO USysTableOfListsSoil (ID, MycelAbCode, MycelAbDescription1, MycelAbDescription2) VALUES
  (1, 'X', 'None', 'Not observed'),
  (2, 'F', 'Few', 'Under 10 % of the horizon'),
  (3, 'C', 'Common', '10 to 50 % of the horizon'),
  (4, 'A', 'Abundant', 'Over 50 % of the horizon')
ON CONFLICT (ID) DO UPDATE SET MycelAbCode = excluded.MycelAbCode, MycelAbDescription1 = excluded.MycelAbDescription1, MycelAbDescription2 = excluded.MycelAbDescription2;

-- Abundance of droppings of soil animals in organic horizons; the same codes.
INSERT INTO USysTableOfListsSoil (ID, FecalAbCode, FecalAbDescription1, FecalAbDescription2) VALUES
  (1, 'X', 'None', 'Not observed'),
  (2, 'F', 'Few', 'Under 10 % of the horizon'),
  (3, 'C', 'Common', '10 to 50 % of the horizon'),
  (4, 'A', 'Abundant', 'Over 50 % of the horizon')
ON CONFLICT (ID) DO UPDATE SET FecalAbCode = excluded.FecalAbCode, FecalAbDescription1 = excluded.FecalAbDescription1, FecalAbDescription2 = excluded.FecalAbDescription2;

-- Shape of coarse fragments.
INSERT INTO USysTableOfListsSoil (ID, PCFShapeCode, PCFShapeDescription) VALUES
  (1, 'A', 'Angular'),
  (2, 'SA', 'Subangular'),
  (3, 'SR', 'Subrounded'),
  (4, 'R', 'Rounded'),
  (5, 'F', 'Flat or platy'),
  (6, 'M', 'Mixed shapes')
ON CONFLICT (ID) DO UPDATE SET PCFShapeCode = excluded.PCFShapeCode, PCFShapeDescription = excluded.PCFShapeDescription;

-- Grade of structure of mineral horizons.
INSERT INTO USysTableOfListsSoil (ID, StructureGradeCode, StructureGradeDescription) VALUES
  (1, 'SL', 'Structureless - no observable aggregation'),
  (2, 'W', 'Weak - aggregates barely observable in place'),
  (3, 'M', 'Moderate - aggregates evident in place'),
  (4, 'S', 'Strong - aggregates distinct and durable')
ON CONFLICT (ID) DO UPDATE SET StructureGradeCode = excluded.StructureGradeCode, StructureGradeDescription = excluded.StructureGradeDescription;

-- Structure kinds of mineral horizons, then the size classes of their peds.
-- Kinds and classes share the description columns, so each sits in a row of
-- its own: a kind row has no class code and a class row no kind code. The
-- second description of a class row gives its limits for each kind.
INSERT INTO USysTableOfListsSoil (ID, MinHorStructureKindCode, StructureClassCode, MinHorStructureDescription1, MinHorStructureDescription2) VALUES
  (1, 'SG', NULL, 'Single grain', 'Loose, non-coherent particles'),
  (2, 'MA', NULL, 'Massive', 'Coherent, no peds'),
  (3, 'GR', NULL, 'Granular', 'Small porous rounded peds'),
  (4, 'PL', NULL, 'Platy', 'Flat, horizontal peds'),
  (5, 'ABK', NULL, 'Angular blocky', 'Blocks with sharp edges'),
  (6, 'SBK', NULL, 'Subangular blocky', 'Blocks with rounded edges'),
  (7, 'PR', NULL, 'Prismatic', 'Vertical columns with flat tops'),
  (8, 'CPR', NULL, 'Columnar', 'Vertical columns with rounded tops'),
  (9, NULL, 'VF', 'Very fine', 'granular and platy under 1 mm; blocky under 5 mm; prismatic under 10 mm'),
  (10, NULL, 'F', 'Fine', 'granular and platy 1 to 2 mm; blocky 5 to 10 mm; prismatic 10 to 20 mm'),
  (11, NULL, 'M', 'Medium', 'granular and platy 2 to 5 mm; blocky 10 to 20 mm; prismatic 20 to 50 mm'),
  (12, NULL, 'C', 'Coarse', 'granular and platy 5 to 10 mm; blocky 20 to 50 mm; prismatic 50 to 100 mm'),
  (13, NULL, 'VC', 'Very coarse', 'granular and platy over 10 mm; blocky over 50 mm; prismatic over 100 mm')
ON CONFLICT (ID) DO UPDATE SET MinHorStructureKindCode = excluded.MinHorStructureKindCode, StructureClassCode = excluded.StructureClassCode, MinHorStructureDescription1 = excluded.MinHorStructureDescription1, MinHorStructureDescription2 = excluded.MinHorStructureDescription2;

-- Colour aspect: the state of the sample whose colour was recorded.
INSERT INTO USysTableOfListsSoil (ID, AspectCode, AspectDescription) VALUES
  (1, 'M', 'Moist colour, broken face'),
  (2, 'D', 'Dry colour, broken face'),
  (3, 'MC', 'Moist colour, crushed'),
  (4, 'DC', 'Dry colour, crushed'),
  (5, 'MR', 'Moist colour, rubbed')
ON CONFLICT (ID) DO UPDATE SET AspectCode = excluded.AspectCode, AspectDescription = excluded.AspectDescription;

-- Terrain textures: name, size and kind of material.
INSERT INTO USysTableOfListsSoil (ID, TerrainTextureCode, TerrainTextureDescription1, TerrainTextureDescription2, TerrainTextureDescription3) VALUES
  (1, 'a', 'blocks', 'angular particles over 256 mm', 'clastic'),
  (2, 'b', 'boulders', 'rounded particles over 256 mm', 'clastic'),
  (3, 'k', 'cobbles', 'rounded particles 64 to 256 mm', 'clastic'),
  (4, 'p', 'pebbles', 'rounded particles 2 to 64 mm', 'clastic'),
  (5, 's', 'sand', 'particles 0.0625 to 2 mm', 'clastic'),
  (6, 'z', 'silt', 'particles 0.002 to 0.0625 mm', 'clastic'),
  (7, 'c', 'clay', 'particles under 0.002 mm', 'clastic'),
  (8, 'd', 'mixed fragments', 'mix of rounded and angular particles over 2 mm', 'clastic, grouped'),
  (9, 'g', 'gravel', 'mix of boulders, cobbles and pebbles', 'clastic, grouped'),
  (10, 'x', 'angular fragments', 'mix of angular particles over 2 mm', 'clastic, grouped'),
  (11, 'r', 'rubble', 'angular particles 2 to 256 mm', 'clastic, grouped'),
  (12, 'm', 'mud', 'mix of silt and clay, may hold some sand', 'clastic, grouped'),
  (13, 'y', 'shells', 'shells or shell fragments', 'clastic'),
  (14, 'e', 'fibric', 'well-preserved fibre, identifiable plant remains', 'organic'),
  (15, 'u', 'mesic', 'intermediate between fibric and humic', 'organic'),
  (16, 'h', 'humic', 'decomposed organic material, little fibre', 'organic')
ON CONFLICT (ID) DO UPDATE SET TerrainTextureCode = excluded.TerrainTextureCode, TerrainTextureDescription1 = excluded.TerrainTextureDescription1, TerrainTextureDescription2 = excluded.TerrainTextureDescription2, TerrainTextureDescription3 = excluded.TerrainTextureDescription3;

-- Surficial materials: name, common name and origin.
INSERT INTO USysTableOfListsSoil (ID, SurficialMaterialCode, SurficialMaterialDescription1, SurficialMaterialDescription2, SurficialMaterialDescription3) VALUES
  (1, 'A', 'Anthropogenic', 'Made by people', 'Fill, tailings and other artificial deposits'),
  (2, 'C', 'Colluvium', 'Slope deposit', 'Moved downslope by gravity'),
  (3, 'D', 'Weathered bedrock', 'In place', 'Bedrock broken down in place'),
  (4, 'E', 'Eolian', 'Wind deposit', 'Sand and silt laid down by wind'),
  (5, 'F', 'Fluvial', 'River deposit', 'Sorted gravel and sand laid down by streams'),
  (6, 'FG', 'Glaciofluvial', 'Meltwater deposit', 'Sorted gravel and sand laid down by glacial meltwater'),
  (7, 'I', 'Ice', 'Glacier ice', 'Perennial ice and snow'),
  (8, 'L', 'Lacustrine', 'Lake deposit', 'Fine sediments settled in lakes'),
  (9, 'LG', 'Glaciolacustrine', 'Glacial lake deposit', 'Fine sediments settled in ice-dammed lakes'),
  (10, 'M', 'Morainal', 'Till', 'Unsorted material deposited by glacier ice'),
  (11, 'O', 'Organic', 'Peat', 'Accumulated plant remains'),
  (12, 'R', 'Bedrock', 'Rock', 'Bedrock at or near the surface'),
  (13, 'U', 'Undifferentiated', 'Mixed', 'Layers of several materials'),
  (14, 'V', 'Volcanic', 'Tephra', 'Ash, lapilli and other ejected material'),
  (15, 'W', 'Marine', 'Sea deposit', 'Sediments settled in the sea'),
  (16, 'WG', 'Glaciomarine', 'Glacial sea deposit', 'Sediments settled in the sea near glacier ice')
ON CONFLICT (ID) DO UPDATE SET SurficialMaterialCode = excluded.SurficialMaterialCode, SurficialMaterialDescription1 = excluded.SurficialMaterialDescription1, SurficialMaterialDescription2 = excluded.SurficialMaterialDescription2, SurficialMaterialDescription3 = excluded.SurficialMaterialDescription3;

-- Surface expressions of terrain.
INSERT INTO USysTableOfListsSoil (ID, SurfaceExprCode, SurfaceExprDescription1, SurfaceExprDescription2) VALUES
  (1, 'a', 'moderate slope', 'Slopes of 27 to 49 %'),
  (2, 'b', 'blanket', 'Mantle over 1 m thick that masks the underlying surface'),
  (3, 'c', 'cone', 'Cone-shaped landform, slope over 15 %'),
  (4, 'd', 'depression', 'Closed hollow'),
  (5, 'f', 'fan', 'Fan-shaped landform, slope up to 15 %'),
  (6, 'h', 'hummock', 'Hillocks and hollows with irregular slopes'),
  (7, 'j', 'gentle slope', 'Slopes of 5 to 26 %'),
  (8, 'k', 'moderately steep slope', 'Slopes of 50 to 70 %'),
  (9, 'm', 'rolling', 'Elongate hillocks with gentle slopes'),
  (10, 'p', 'plain', 'Level or very gently sloping surface, under 5 %'),
  (11, 'r', 'ridge', 'Elongate crests'),
  (12, 's', 'steep slope', 'Slopes over 70 %'),
  (13, 't', 'terrace', 'Step-like landform'),
  (14, 'u', 'undulating', 'Gently rolling with low local relief'),
  (15, 'v', 'veneer', 'Mantle 10 cm to 1 m thick that follows the underlying surface'),
  (16, 'w', 'mantle of variable thickness', 'Cover of varying thickness over an irregular surface'),
  (17, 'x', 'thin veneer', 'Mantle 2 to 20 cm thick')
ON CONFLICT (ID) DO UPDATE SET SurfaceExprCode = excluded.SurfaceExprCode, SurfaceExprDescription1 = excluded.SurfaceExprDescription1, SurfaceExprDescription2 = excluded.SurfaceExprDescription2;

-- Geomorphological processes: name, group and description.
INSERT INTO USysTableOfListsSoil (ID, GeoProcessCode, GeoProcessDescription1, GeoProcessDescription2, GeoProcessDescription3) VALUES
  (1, 'A', 'Snow avalanches', 'Mass movement', 'Tracks and run-out zones of snow avalanches'),
  (2, 'B', 'Braiding channel', 'Fluvial', 'Channel divided by shifting bars'),
  (3, 'C', 'Cryoturbation', 'Periglacial', 'Frost churning of the soil'),
  (4, 'D', 'Deflation', 'Eolian', 'Removal of fine material by wind'),
  (5, 'E', 'Glacial meltwater channels', 'Fluvial', 'Channels cut by glacial meltwater'),
  (6, 'F', 'Slow mass movement', 'Mass movement', 'Creep, slumps and earthflows'),
  (7, 'H', 'Kettled', 'Glacial', 'Depressions left by melted buried ice'),
  (8, 'I', 'Irregularly sinuous channel', 'Fluvial', 'Channel with irregular bends'),
  (9, 'J', 'Anastomosing channel', 'Fluvial', 'Several channels around stable islands'),
  (10, 'K', 'Karst', 'Solution', 'Sinkholes and caves from dissolving bedrock'),
  (11, 'L', 'Surface seepage', 'Hydrologic', 'Groundwater seeping at the surface'),
  (12, 'M', 'Meandering channel', 'Fluvial', 'Channel with regular bends'),
  (13, 'N', 'Nivation', 'Periglacial', 'Erosion under and around snowbanks'),
  (14, 'P', 'Piping', 'Hydrologic', 'Subsurface erosion forming tunnels'),
  (15, 'R', 'Rapid mass movement', 'Mass movement', 'Falls, slides and debris flows'),
  (16, 'S', 'Solifluction', 'Periglacial', 'Slow downslope flow of saturated soil over frozen ground'),
  (17, 'U', 'Inundation', 'Hydrologic', 'Seasonal flooding by high water tables or streams'),
  (18, 'V', 'Gully erosion', 'Erosion', 'Gullies cut by running water'),
  (19, 'W', 'Washing', 'Erosion', 'Sheet wash and rilling by surface runoff'),
  (20, 'X', 'Permafrost', 'Periglacial', 'Processes of perennially frozen ground'),
  (21, 'Z', 'Periglacial processes', 'Periglacial', 'General frost action')
ON CONFLICT (ID) DO UPDATE SET GeoProcessCode = excluded.GeoProcessCode, GeoProcessDescription1 = excluded.GeoProcessDescription1, GeoProcessDescription2 = excluded.GeoProcessDescription2, GeoProcessDescription3 = excluded.GeoProcessDescription3;

-- Soil great groups and their subgroups. A great group row carries its own
-- code in SoilGroupSubCode; its subgroup rows carry the great group in
-- SoilGroupCode and the subgroup in SoilGroupSubCode.
INSERT INTO USysTableOfListsSoil (ID, SoilOrder, SoilGroupCode, SoilGroupDescription, SoilGroupSubCode) VALUES
  (1, 'Brunisolic', 'MB', 'Melanic Brunisol', 'MB'),
  (2, 'Brunisolic', 'MB', 'Orthic Melanic Brunisol', 'O.MB'),
  (3, 'Brunisolic', 'MB', 'Eluviated Melanic Brunisol', 'E.MB'),
  (4, 'Brunisolic', 'MB', 'Gleyed Melanic Brunisol', 'GL.MB'),
  (5, 'Brunisolic', 'EB', 'Eutric Brunisol', 'EB'),
  (6, 'Brunisolic', 'EB', 'Orthic Eutric Brunisol', 'O.EB'),
  (7, 'Brunisolic', 'EB', 'Eluviated Eutric Brunisol', 'E.EB'),
  (8, 'Brunisolic', 'EB', 'Gleyed Eutric Brunisol', 'GL.EB'),
  (9, 'Brunisolic', 'SB', 'Sombric Brunisol', 'SB'),
  (10, 'Brunisolic', 'SB', 'Orthic Sombric Brunisol', 'O.SB'),
  (11, 'Brunisolic', 'SB', 'Eluviated Sombric Brunisol', 'E.SB'),
  (12, 'Brunisolic', 'DYB', 'Dystric Brunisol', 'DYB'),
  (13, 'Brunisolic', 'DYB', 'Orthic Dystric Brunisol', 'O.DYB'),
  (14, 'Brunisolic', 'DYB', 'Eluviated Dystric Brunisol', 'E.DYB'),
  (15, 'Brunisolic', 'DYB', 'Duric Dystric Brunisol', 'DU.DYB'),
  (16, 'Brunisolic', 'DYB', 'Gleyed Dystric Brunisol', 'GL.DYB'),
  (17, 'Chernozemic', 'BC', 'Brown Chernozem', 'BC'),
  (18, 'Chernozemic', 'BC', 'Orthic Brown Chernozem', 'O.BC'),
  (19, 'Chernozemic', 'BC', 'Calcareous Brown Chernozem', 'CA.BC'),
  (20, 'Chernozemic', 'DBC', 'Dark Brown Chernozem', 'DBC'),
  (21, 'Chernozemic', 'DBC', 'Orthic Dark Brown Chernozem', 'O.DBC'),
  (22, 'Chernozemic', 'DBC', 'Eluviated Dark Brown Chernozem', 'E.DBC'),
  (23, 'Chernozemic', 'BLC', 'Black Chernozem', 'BLC'),
  (24, 'Chernozemic', 'BLC', 'Orthic Black Chernozem', 'O.BLC'),
  (25, 'Chernozemic', 'BLC', 'Eluviated Black Chernozem', 'E.BLC'),
  (26, 'Chernozemic', 'DGC', 'Dark Gray Chernozem', 'DGC'),
  (27, 'Chernozemic', 'DGC', 'Orthic Dark Gray Chernozem', 'O.DGC'),
  (28, 'Chernozemic', 'DGC', 'Gleyed Dark Gray Chernozem', 'GL.DGC'),
  (29, 'Cryosolic', 'TC', 'Turbic Cryosol', 'TC'),
  (30, 'Cryosolic', 'TC', 'Orthic Turbic Cryosol', 'O.TC'),
  (31, 'Cryosolic', 'SC', 'Static Cryosol', 'SC'),
  (32, 'Cryosolic', 'SC', 'Orthic Static Cryosol', 'O.SC'),
  (33, 'Cryosolic', 'OC', 'Organic Cryosol', 'OC'),
  (34, 'Cryosolic', 'OC', 'Fibric Organic Cryosol', 'FI.OC'),
  (35, 'Cryosolic', 'OC', 'Mesic Organic Cryosol', 'ME.OC'),
  (36, 'Gleysolic', 'HG', 'Humic Gleysol', 'HG'),
  (37, 'Gleysolic', 'HG', 'Orthic Humic Gleysol', 'O.HG'),
  (38, 'Gleysolic', 'HG', 'Rego Humic Gleysol', 'R.HG'),
  (39, 'Gleysolic', 'G', 'Gleysol', 'G'),
  (40, 'Gleysolic', 'G', 'Orthic Gleysol', 'O.G'),
  (41, 'Gleysolic', 'G', 'Rego Gleysol', 'R.G'),
  (42, 'Gleysolic', 'LG', 'Luvic Gleysol', 'LG'),
  (43, 'Gleysolic', 'LG', 'Orthic Luvic Gleysol', 'O.LG'),
  (44, 'Luvisolic', 'GBL', 'Gray Brown Luvisol', 'GBL'),
  (45, 'Luvisolic', 'GBL', 'Orthic Gray Brown Luvisol', 'O.GBL'),
  (46, 'Luvisolic', 'GBL', 'Brunisolic Gray Brown Luvisol', 'BR.GBL'),
  (47, 'Luvisolic', 'GL', 'Gray Luvisol', 'GL'),
  (48, 'Luvisolic', 'GL', 'Orthic Gray Luvisol', 'O.GL'),
  (49, 'Luvisolic', 'GL', 'Brunisolic Gray Luvisol', 'BR.GL'),
  (50, 'Luvisolic', 'GL', 'Podzolic Gray Luvisol', 'PZ.GL'),
  (51, 'Luvisolic', 'GL', 'Gleyed Gray Luvisol', 'GL.GL'),
  (52, 'Organic', 'F', 'Fibrisol', 'F'),
  (53, 'Organic', 'F', 'Typic Fibrisol', 'TY.F'),
  (54, 'Organic', 'F', 'Terric Fibrisol', 'TE.F'),
  (55, 'Organic', 'ME', 'Mesisol', 'ME'),
  (56, 'Organic', 'ME', 'Typic Mesisol', 'TY.ME'),
  (57, 'Organic', 'ME', 'Terric Mesisol', 'TE.ME'),
  (58, 'Organic', 'H', 'Humisol', 'H'),
  (59, 'Organic', 'H', 'Typic Humisol', 'TY.H'),
  (60, 'Organic', 'H', 'Terric Humisol', 'TE.H'),
  (61, 'Organic', 'FO', 'Folisol', 'FO'),
  (62, 'Organic', 'FO', 'Hemic Folisol', 'HE.FO'),
  (63, 'Organic', 'FO', 'Humic Folisol', 'HU.FO'),
  (64, 'Organic', 'FO', 'Lithic Folisol', 'LI.FO'),
  (65, 'Podzolic', 'HP', 'Humic Podzol', 'HP'),
  (66, 'Podzolic', 'HP', 'Orthic Humic Podzol', 'O.HP'),
  (67, 'Podzolic', 'HP', 'Ortstein Humic Podzol', 'OT.HP'),
  (68, 'Podzolic', 'FHP', 'Ferro-Humic Podzol', 'FHP'),
  (69, 'Podzolic', 'FHP', 'Orthic Ferro-Humic Podzol', 'O.FHP'),
  (70, 'Podzolic', 'FHP', 'Gleyed Ferro-Humic Podzol', 'GL.FHP'),
  (71, 'Podzolic', 'FHP', 'Ortstein Ferro-Humic Podzol', 'OT.FHP'),
  (72, 'Podzolic', 'HFP', 'Humo-Ferric Podzol', 'HFP'),
  (73, 'Podzolic', 'HFP', 'Orthic Humo-Ferric Podzol', 'O.HFP'),
  (74, 'Podzolic', 'HFP', 'Eluviated Humo-Ferric Podzol', 'E.HFP'),
  (75, 'Podzolic', 'HFP', 'Duric Humo-Ferric Podzol', 'DU.HFP'),
  (76, 'Podzolic', 'HFP', 'Gleyed Humo-Ferric Podzol', 'GL.HFP'),
  (77, 'Podzolic', 'HFP', 'Ortstein Humo-Ferric Podzol', 'OT.HFP'),
  (78, 'Podzolic', 'HFP', 'Sombric Humo-Ferric Podzol', 'SM.HFP'),
  (79, 'Regosolic', 'R', 'Regosol', 'R'),
  (80, 'Regosolic', 'R', 'Orthic Regosol', 'O.R'),
  (81, 'Regosolic', 'R', 'Cumulic Regosol', 'CU.R'),
  (82, 'Regosolic', 'R', 'Gleyed Regosol', 'GL.R'),
  (83, 'Regosolic', 'HR', 'Humic Regosol', 'HR'),
  (84, 'Regosolic', 'HR', 'Orthic Humic Regosol', 'O.HR'),
  (85, 'Regosolic', 'HR', 'Cumulic Humic Regosol', 'CU.HR'),
  (86, 'Solonetzic', 'SZ', 'Solonetz', 'SZ'),
  (87, 'Solonetzic', 'SZ', 'Brown Solonetz', 'B.SZ'),
  (88, 'Solonetzic', 'SS', 'Solodized Solonetz', 'SS'),
  (89, 'Solonetzic', 'SS', 'Brown Solodized Solonetz', 'B.SS'),
  (90, 'Vertisolic', 'V', 'Vertisol', 'V'),
  (91, 'Vertisolic', 'V', 'Orthic Vertisol', 'O.V')
ON CONFLICT (ID) DO UPDATE SET SoilOrder = excluded.SoilOrder, SoilGroupCode = excluded.SoilGroupCode, SoilGroupDescription = excluded.SoilGroupDescription, SoilGroupSubCode = excluded.SoilGroupSubCode;

-- Methods of measuring pH.
INSERT INTO USysTableOfListsSoil (ID, HumuspHMethodCode, HumuspHMethod) VALUES
  (1, 'W', 'Water - distilled water paste, electrode'),
  (2, 'C', 'Calcium chloride - 0.01 M CaCl2, electrode'),
  (3, 'K', 'Potassium chloride - 1 M KCl, electrode'),
  (4, 'F', 'Field kit - colour indicator')
ON CONFLICT (ID) DO UPDATE SET HumuspHMethodCode = excluded.HumuspHMethodCode, HumuspHMethod = excluded.HumuspHMethod;

-- Species attribute types and their values ---------------------------------

CREATE TABLE USysTableOfListsVegAtt (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  AttributeTypeCode VARCHAR(10) COLLATE NOCASE,
  AttributeType VARCHAR(255) COLLATE NOCASE,
  LichenLoadingCode SMALLINT,
  LichenLoadingDescription VARCHAR(255) COLLATE NOCASE,
  DistributionCode SMALLINT,
  DistributionDescription VARCHAR(255) COLLATE NOCASE,
  UtilizationRatings SMALLINT,
  UtilizationDescription VARCHAR(255) COLLATE NOCASE,
  Coding4Vigour SMALLINT,
  Coding4VigourDescription VARCHAR(255) COLLATE NOCASE,
  PhenologyTypePV VARCHAR(20) COLLATE NOCASE,
  PhenologyCodesPV SMALLINT,
  PhenologyCodesDescriptionPV VARCHAR(255) COLLATE NOCASE,
  PhenologyTypePG VARCHAR(20) COLLATE NOCASE,
  PhenologyCodesPG SMALLINT,
  PhenologyCodesDescriptionPG VARCHAR(255) COLLATE NOCASE,
  SubdominantNumberCode SMALLINT,
  SubdominantCodes VARCHAR(10) COLLATE NOCASE,
  SubdominantDescription VARCHAR(255) COLLATE NOCASE
);

-- Attribute types of a species in a layer, and the values of each type.
INSERT INTO USysTableOfListsVegAtt (ID, AttributeTypeCode, AttributeType) VALUES
  (1, 'LL', 'Lichen loading - arboreal lichen class'),
  (2, 'AF', 'Available forage - grams per square metre'),
  (3, 'DC', 'Distribution - spacing of the species in the plot'),
  (4, 'UT', 'Utilization - browsing or grazing use'),
  (5, 'VI', 'Vigour'),
  (6, 'PV', 'Phenology - leaves and shoots'),
  (7, 'PG', 'Phenology - flowers and fruit'),
  (8, 'SS', 'Status in the stand - dominance')
ON CONFLICT (ID) DO UPDATE SET AttributeTypeCode = excluded.AttributeTypeCode, AttributeType = excluded.AttributeType;

INSERT INTO USysTableOfListsVegAtt (ID, LichenLoadingCode, LichenLoadingDescription) VALUES
  (1, 0, 'No lichen'),
  (2, 1, 'Very few - lichen visible only on close search'),
  (3, 2, 'Few - a few strands on most branches'),
  (4, 3, 'Common - small clumps on most branches'),
  (5, 4, 'Abundant - large clumps, branches partly hidden'),
  (6, 5, 'Very abundant - lichen hangs in curtains')
ON CONFLICT (ID) DO UPDATE SET LichenLoadingCode = excluded.LichenLoadingCode, LichenLoadingDescription = excluded.LichenLoadingDescription;

INSERT INTO USysTableOfListsVegAtt (ID, DistributionCode, DistributionDescription) VALUES
  (1, 1, 'Rare individual'),
  (2, 2, 'A few sporadic individuals'),
  (3, 3, 'A single patch'),
  (4, 4, 'A few patches'),
  (5, 5, 'Several well-spaced individuals'),
  (6, 6, 'Several patches'),
  (7, 7, 'Continuous, with gaps'),
  (8, 8, 'Continuous and uniform'),
  (9, 9, 'Continuous and dense')
ON CONFLICT (ID) DO UPDATE SET DistributionCode = excluded.DistributionCode, DistributionDescription = excluded.DistributionDescription;

INSERT INTO USysTableOfListsVegAtt (ID, UtilizationRatings, UtilizationDescription) VALUES
  (1, 0, 'No use'),
  (2, 1, 'Slight - under 10 % of current growth taken'),
  (3, 2, 'Light - 10 to 25 %'),
  (4, 3, 'Moderate - 26 to 50 %'),
  (5, 4, 'Heavy - 51 to 75 %'),
  (6, 5, 'Severe - over 75 %, plants hedged or killed')
ON CONFLICT (ID) DO UPDATE SET UtilizationRatings = excluded.UtilizationRatings, UtilizationDescription = excluded.UtilizationDescription;

INSERT INTO USysTableOfListsVegAtt (ID, Coding4Vigour, Coding4VigourDescription) VALUES
  (1, 1, 'Poor - weak, stunted or damaged'),
  (2, 2, 'Fair - growth below normal'),
  (3, 3, 'Good - normal growth'),
  (4, 4, 'Excellent - vigorous growth')
ON CONFLICT (ID) DO UPDATE SET Coding4Vigour = excluded.Coding4Vigour, Coding4VigourDescription = excluded.Coding4VigourDescription;

INSERT INTO USysTableOfListsVegAtt (ID, PhenologyTypePV, PhenologyCodesPV, PhenologyCodesDescriptionPV) VALUES
  (1, 'TreeShrub', 1, 'Buds dormant'),
  (2, 'TreeShrub', 2, 'Buds swelling'),
  (3, 'TreeShrub', 3, 'Leaves unfolding'),
  (4, 'TreeShrub', 4, 'Leaves full size'),
  (5, 'TreeShrub', 5, 'Leaves colouring'),
  (6, 'TreeShrub', 6, 'Leaves falling'),
  (7, 'TreeShrub', 7, 'Leafless'),
  (8, 'Herbs', 1, 'Shoots emerging'),
  (9, 'Herbs', 2, 'Leaves unfolding'),
  (10, 'Herbs', 3, 'Fully developed'),
  (11, 'Herbs', 4, 'Yellowing'),
  (12, 'Herbs', 5, 'Withered')
ON CONFLICT (ID) DO UPDATE SET PhenologyTypePV = excluded.PhenologyTypePV, PhenologyCodesPV = excluded.PhenologyCodesPV, PhenologyCodesDescriptionPV = excluded.PhenologyCodesDescriptionPV;

INSERT INTO USysTableOfListsVegAtt (ID, PhenologyTypePG, PhenologyCodesPG, PhenologyCodesDescriptionPG) VALUES
  (1, 'TreeShrub', 1, 'Flower buds visible'),
  (2, 'TreeShrub', 2, 'Flowering'),
  (3, 'TreeShrub', 3, 'Fruit developing'),
  (4, 'TreeShrub', 4, 'Fruit ripe'),
  (5, 'TreeShrub', 5, 'Fruit shed'),
  (6, 'Herbs', 1, 'Flower buds visible'),
  (7, 'Herbs', 2, 'Flowering'),
  (8, 'Herbs', 3, 'Past flowering'),
  (9, 'Herbs', 4, 'Seed ripe'),
  (10, 'Herbs', 5, 'Seed shed')
ON CONFLICT (ID) DO UPDATE SET PhenologyTypePG = excluded.PhenologyTypePG, PhenologyCodesPG = excluded.PhenologyCodesPG, PhenologyCodesDescriptionPG = excluded.PhenologyCodesDescriptionPG;

INSERT INTO USysTableOfListsVegAtt (ID, SubdominantNumberCode, SubdominantCodes, SubdominantDescription) VALUES
  (1, 1, 'D', 'Dominant - crown or shoots above the layer'),
  (2, 2, 'C', 'Codominant - forms the general level of the layer'),
  (3, 3, 'S', 'Subdominant - below the general level of the layer'),
  (4, 4, 'U', 'Understory - overtopped within the layer')
ON CONFLICT (ID) DO UPDATE SET SubdominantNumberCode = excluded.SubdominantNumberCode, SubdominantCodes = excluded.SubdominantCodes, SubdominantDescription = excluded.SubdominantDescription;

-- Mensuration and tree attribute lists -------------------------------------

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

-- Tree species. ConvertSpp4Bramtor names the species whose site-index code
-- differs between coastal and interior zones (the export appends c or i).
INSERT INTO USysTableOfListsMen (ID, SpeciesCode, SpeciesDescription, SpeciesCommonName, ConvertSpp4Bramtor) VALUES
  (1, 'Acb', 'Populus balsamifera ssp. balsamifera', 'balsam poplar', NULL),
  (2, 'Act', 'Populus trichocarpa', 'black cottonwood', NULL),
  (3, 'At', 'Populus tremuloides', 'trembling aspen', NULL),
  (4, 'Ba', 'Abies amabilis', 'amabilis fir', NULL),
  (5, 'Bg', 'Abies grandis', 'grand fir', NULL),
  (6, 'Bl', 'Abies lasiocarpa', 'subalpine fir', NULL),
  (7, 'Bp', 'Abies procera', 'noble fir', NULL),
  (8, 'Cw', 'Thuja plicata', 'western redcedar', 'Cw'),
  (9, 'Dr', 'Alnus rubra', 'red alder', NULL),
  (10, 'Ep', 'Betula papyrifera', 'paper birch', NULL),
  (11, 'Fd', 'Pseudotsuga menziesii', 'Douglas-fir', 'Fd'),
  (12, 'Gp', 'Cornus nuttallii', 'Pacific dogwood', NULL),
  (13, 'Hm', 'Tsuga mertensiana', 'mountain hemlock', NULL),
  (14, 'Hw', 'Tsuga heterophylla', 'western hemlock', 'Hw'),
  (15, 'Jr', 'Juniperus scopulorum', 'Rocky Mountain juniper', NULL),
  (16, 'Kc', 'Rhamnus purshiana', 'cascara', NULL),
  (17, 'La', 'Larix lyallii', 'alpine larch', NULL),
  (18, 'Lt', 'Larix laricina', 'tamarack', NULL),
  (19, 'Lw', 'Larix occidentalis', 'western larch', NULL),
  (20, 'Mb', 'Acer macrophyllum', 'bigleaf maple', NULL),
  (21, 'Pa', 'Pinus albicaulis', 'whitebark pine', NULL),
  (22, 'Pf', 'Pinus flexilis', 'limber pine', NULL),
  (23, 'Pj', 'Pinus banksiana', 'jack pine', NULL),
  (24, 'Pl', 'Pinus contorta', 'lodgepole pine', 'Pl'),
  (25, 'Pw', 'Pinus monticola', 'western white pine', NULL),
  (26, 'Py', 'Pinus ponderosa', 'ponderosa pine', NULL),
  (27, 'Qg', 'Quercus garryana', 'Garry oak', NULL),
  (28, 'Ra', 'Arbutus menziesii', 'arbutus', NULL),
  (29, 'Sb', 'Picea mariana', 'black spruce', NULL),
  (30, 'Se', 'Picea engelmannii', 'Engelmann spruce', NULL),
  (31, 'Ss', 'Picea sitchensis', 'Sitka spruce', NULL),
  (32, 'Sw', 'Picea glauca', 'white spruce', NULL),
  (33, 'Sx', 'Picea (hybrid)', 'hybrid spruce', NULL),
  (34, 'Sxs', 'Picea x lutzii', 'Sitka x white spruce hybrid', NULL),
  (35, 'Sxw', 'Picea engelmannii x glauca', 'interior spruce (Engelmann x white)', NULL),
  (36, 'Tw', 'Taxus brevifolia', 'western yew', NULL),
  (37, 'U', NULL, 'unknown species', NULL),
  (38, 'Vb', 'Prunus emarginata', 'bitter cherry', NULL),
  (39, 'Wp', 'Salix lucida ssp. lasiandra', 'Pacific willow', NULL),
  (40, 'XC', NULL, 'unknown conifer', NULL),
  (41, 'XH', NULL, 'unknown hardwood', NULL),
  (42, 'Yc', 'Callitropsis nootkatensis', 'yellow-cedar', NULL)
ON CONFLICT (ID) DO UPDATE SET SpeciesCode = excluded.SpeciesCode, SpeciesDescription = excluded.SpeciesDescription, SpeciesCommonName = excluded.SpeciesCommonName, ConvertSpp4Bramtor = excluded.ConvertSpp4Bramtor;

-- Where on the stem a defect occurs.
INSERT INTO USysTableOfListsMen (ID, DefectOccurrenceCode, DefectOccurrence) VALUES
  (1, '0', 'Not present'),
  (2, '1', 'Present in the lower third of the stem'),
  (3, '2', 'Present in the middle third of the stem'),
  (4, '3', 'Present in the upper third of the stem'),
  (5, '4', 'Present in more than one third of the stem')
ON CONFLICT (ID) DO UPDATE SET DefectOccurrenceCode = excluded.DefectOccurrenceCode, DefectOccurrence = excluded.DefectOccurrence;

-- Severity of damage.
INSERT INTO USysTableOfListsMen (ID, DamageSeverityCode, DamageSeverity) VALUES
  (1, 'L', 'Light - minor damage, growth not affected'),
  (2, 'M', 'Moderate - growth or form reduced'),
  (3, 'S', 'Severe - top killed or tree likely to die'),
  (4, 'K', 'Killed - tree dead from this agent')
ON CONFLICT (ID) DO UPDATE SET DamageSeverityCode = excluded.DamageSeverityCode, DamageSeverity = excluded.DamageSeverity;

-- Damage agents: a letter for the kind, further letters for the agent.
INSERT INTO USysTableOfListsMen (ID, DamageTypeCode, DamageType) VALUES
  (1, 'I', 'Insects'),
  (2, 'IBM', 'Mountain pine beetle'),
  (3, 'IBS', 'Spruce beetle'),
  (4, 'IBD', 'Douglas-fir beetle'),
  (5, 'IBB', 'Western balsam bark beetle'),
  (6, 'IDW', 'Western spruce budworm'),
  (7, 'IDL', 'Western hemlock looper'),
  (8, 'IDT', 'Douglas-fir tussock moth'),
  (9, 'IWS', 'White pine weevil'),
  (10, 'D', 'Disease'),
  (11, 'DRA', 'Armillaria root disease'),
  (12, 'DRL', 'Laminated root rot'),
  (13, 'DRT', 'Tomentosus root rot'),
  (14, 'DSB', 'White pine blister rust'),
  (15, 'DSC', 'Comandra blister rust'),
  (16, 'DSG', 'Western gall rust'),
  (17, 'DMP', 'Lodgepole pine dwarf mistletoe'),
  (18, 'DMH', 'Hemlock dwarf mistletoe'),
  (19, 'DD', 'Stem decay'),
  (20, 'N', 'Abiotic'),
  (21, 'NW', 'Windthrow or wind breakage'),
  (22, 'NB', 'Fire'),
  (23, 'NF', 'Flooding'),
  (24, 'ND', 'Drought'),
  (25, 'NS', 'Snow or ice breakage'),
  (26, 'NR', 'Frost'),
  (27, 'NL', 'Lightning'),
  (28, 'A', 'Animals'),
  (29, 'AB', 'Bear'),
  (30, 'AD', 'Deer, elk or moose browsing'),
  (31, 'AH', 'Hare'),
  (32, 'AP', 'Porcupine'),
  (33, 'AS', 'Squirrel'),
  (34, 'AV', 'Vole'),
  (35, 'AC', 'Cattle'),
  (36, 'T', 'Treatment or logging damage'),
  (37, 'TL', 'Logging scar'),
  (38, 'TR', 'Road construction')
ON CONFLICT (ID) DO UPDATE SET DamageTypeCode = excluded.DamageTypeCode, DamageType = excluded.DamageType;

-- Crown classes.
INSERT INTO USysTableOfListsMen (ID, CrownClassCode, CrownClass) VALUES
  (1, '1', 'Dominant - crown above the general canopy'),
  (2, '2', 'Codominant - crown forms the general canopy'),
  (3, '3', 'Intermediate - crown below the general canopy, light from above'),
  (4, '4', 'Suppressed - crown overtopped, little direct light'),
  (5, '5', 'Veteran - remnant of an older stand, well above the canopy')
ON CONFLICT (ID) DO UPDATE SET CrownClassCode = excluded.CrownClassCode, CrownClass = excluded.CrownClass;

-- Wildlife tree appearance classes, from live to fallen.
INSERT INTO USysTableOfListsMen (ID, AppearanceCode, Appearance) VALUES
  (1, '1', 'Live, healthy; no decay evident'),
  (2, '2', 'Live, unhealthy; decay, dying top or damage'),
  (3, '3', 'Dead, hard; twigs and most branches present'),
  (4, '4', 'Dead, hard to spongy; few twigs, loose bark'),
  (5, '5', 'Dead, spongy; branch stubs only, top broken'),
  (6, '6', 'Dead, spongy to soft; no branches, most bark gone'),
  (7, '7', 'Dead, soft; short stub, hollow or crumbly'),
  (8, '8', 'Dead, very soft; stump, mostly debris'),
  (9, '9', 'Dead, fallen; debris on the ground')
ON CONFLICT (ID) DO UPDATE SET AppearanceCode = excluded.AppearanceCode, Appearance = excluded.Appearance;

-- Crown condition classes.
INSERT INTO USysTableOfListsMen (ID, CrownConditionCode, CrownCondition) VALUES
  (1, '1', 'All foliage, twigs and branches present'),
  (2, '2', 'Some foliage lost; twigs and branches present'),
  (3, '3', 'No foliage; up to half the twigs lost; most branches present'),
  (4, '4', 'No foliage or twigs; up to half the branches lost; top usually broken'),
  (5, '5', 'Most branches gone; some branch stubs remain; top broken'),
  (6, '6', 'No branches; some branch stubs may remain; top broken')
ON CONFLICT (ID) DO UPDATE SET CrownConditionCode = excluded.CrownConditionCode, CrownCondition = excluded.CrownCondition;

-- Bark retention classes.
INSERT INTO USysTableOfListsMen (ID, BarkRetentionCode, BarkRetention) VALUES
  (1, '1', 'All bark present'),
  (2, '2', 'Bark lost on damaged areas only (under 5 % lost)'),
  (3, '3', 'Most bark present; some bare patches (5 to 25 % lost)'),
  (4, '4', 'Bare sections; firm and loose bark remains (26 to 50 % lost)'),
  (5, '5', 'Most bark gone (51 to 75 % lost)'),
  (6, '6', 'Trace of bark remains (76 to 99 % lost)'),
  (7, '7', 'No bark')
ON CONFLICT (ID) DO UPDATE SET BarkRetentionCode = excluded.BarkRetentionCode, BarkRetention = excluded.BarkRetention;

-- Wood condition classes.
INSERT INTO USysTableOfListsMen (ID, WoodConditionCode, WoodCondition) VALUES
  (1, '1', 'No decay; wood solid'),
  (2, '2', 'Decay probable; conks, scars or cavities present, wood hard'),
  (3, '3', 'Wood essentially hard; limited decay'),
  (4, '4', 'Wood mostly hard, decay spreading; soft patches'),
  (5, '5', 'Balance of hard and soft wood; spongy sections'),
  (6, '6', 'More soft than hard wood; spongy or crumbly'),
  (7, '7', 'Wood soft or crumbly throughout; no hard wood'),
  (8, '8', 'Hollow shell; outer wood hard or soft')
ON CONFLICT (ID) DO UPDATE SET WoodConditionCode = excluded.WoodConditionCode, WoodCondition = excluded.WoodCondition;

-- Wildlife habitat and woody-debris lists ----------------------------------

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

-- Decay classes of woody debris: 1 hard, bark and twigs present, to 5 soft,
-- powdery, sunk into the forest floor.
INSERT INTO USysTableOfListsWild (ID, CWDDecayClassCode) VALUES
  (1, 1),
  (2, 2),
  (3, 3),
  (4, 4),
  (5, 5)
ON CONFLICT (ID) DO UPDATE SET CWDDecayClassCode = excluded.CWDDecayClassCode;

-- Diameter classes of woody debris, each named by its middle diameter in cm;
-- the piece volume is computed from the class value.
INSERT INTO USysTableOfListsWild (ID, CWDDiameterClass, CWDDiameterRange) VALUES
  (1, '10', '7.5 to 12.5 cm'),
  (2, '15', 'over 12.5 to 17.5 cm'),
  (3, '20', 'over 17.5 to 22.5 cm'),
  (4, '25', 'over 22.5 to 27.5 cm'),
  (5, '30', 'over 27.5 to 32.5 cm'),
  (6, '35', 'over 32.5 to 37.5 cm'),
  (7, '40', 'over 37.5 to 42.5 cm'),
  (8, '45', 'over 42.5 to 47.5 cm'),
  (9, '50', 'over 47.5 to 52.5 cm'),
  (10, '55', 'over 52.5 to 57.5 cm'),
  (11, '60', 'over 57.5 to 62.5 cm'),
  (12, '65', 'over 62.5 to 67.5 cm'),
  (13, '70', 'over 67.5 to 72.5 cm'),
  (14, '75', 'over 72.5 to 77.5 cm'),
  (15, '80', 'over 77.5 to 82.5 cm'),
  (16, '85', 'over 82.5 to 87.5 cm'),
  (17, '90', 'over 87.5 to 92.5 cm'),
  (18, '95', 'over 92.5 to 97.5 cm'),
  (19, '100', 'over 97.5 to 102.5 cm'),
  (20, '105', 'over 102.5 to 107.5 cm'),
  (21, '110', 'over 107.5 to 112.5 cm'),
  (22, '115', 'over 112.5 to 117.5 cm'),
  (23, '120', 'over 117.5 to 122.5 cm'),
  (24, '125', 'over 122.5 to 127.5 cm'),
  (25, '130', 'over 127.5 to 132.5 cm'),
  (26, '135', 'over 132.5 to 137.5 cm')
ON CONFLICT (ID) DO UPDATE SET CWDDiameterClass = excluded.CWDDiameterClass, CWDDiameterRange = excluded.CWDDiameterRange;

-- Distance from the plot to the nearest non-habitat feature.
INSERT INTO USysTableOfListsWild (ID, NonHabitatDistanceCode, NonHabitatDistance) VALUES
  (1, '1', 'Under 100 m'),
  (2, '2', '100 to 250 m'),
  (3, '3', '250 to 500 m'),
  (4, '4', '500 m to 1 km'),
  (5, '5', 'Over 1 km')
ON CONFLICT (ID) DO UPDATE SET NonHabitatDistanceCode = excluded.NonHabitatDistanceCode, NonHabitatDistance = excluded.NonHabitatDistance;

-- Kinds of non-habitat feature near the plot.
INSERT INTO USysTableOfListsWild (ID, NonHabitatTypeCode, NonHabitatType) VALUES
  (1, 'RD', 'Road or highway'),
  (2, 'RW', 'Railway'),
  (3, 'CC', 'Recent clearcut'),
  (4, 'UR', 'Urban or residential area'),
  (5, 'AG', 'Cultivated field'),
  (6, 'IN', 'Industrial site'),
  (7, 'ROW', 'Powerline or pipeline right-of-way'),
  (8, 'MI', 'Mine or gravel pit'),
  (9, 'RE', 'Recreation site'),
  (10, 'WA', 'Large open water')
ON CONFLICT (ID) DO UPDATE SET NonHabitatTypeCode = excluded.NonHabitatTypeCode, NonHabitatType = excluded.NonHabitatType;

-- Seasons of use.
INSERT INTO USysTableOfListsWild (ID, SeasonCode, Season) VALUES
  (1, 'E', 'Early spring'),
  (2, 'P', 'Spring'),
  (3, 'S', 'Summer'),
  (4, 'F', 'Fall'),
  (5, 'W', 'Winter'),
  (6, 'G', 'Growing season - spring to fall'),
  (7, 'A', 'All year')
ON CONFLICT (ID) DO UPDATE SET SeasonCode = excluded.SeasonCode, Season = excluded.Season;

-- Species life requisites: what the species uses the habitat for.
INSERT INTO USysTableOfListsWild (ID, HabitatUseCode, HabitatUseActivity, HabitatUseDescription) VALUES
  (1, 'LI', 'Living', 'All life requisites met in the habitat'),
  (2, 'FD', 'Feeding', 'Foraging for food'),
  (3, 'RE', 'Reproducing', 'General breeding use'),
  (4, 'RB', 'Reproducing - birthing', 'Calving, fawning or whelping'),
  (5, 'RD', 'Reproducing - denning', 'Den sites for young'),
  (6, 'RN', 'Reproducing - nesting', 'Nest sites and eggs'),
  (7, 'RR', 'Reproducing - rearing', 'Raising young after birth or hatching'),
  (8, 'SH', 'Security', 'Hiding and escape cover'),
  (9, 'TH', 'Thermal', 'Shelter from heat, cold or snow'),
  (10, 'HI', 'Hibernating', 'Winter dormancy sites'),
  (11, 'MI', 'Migrating', 'Movement between seasonal ranges'),
  (12, 'ST', 'Staging', 'Gathering before or during migration')
ON CONFLICT (ID) DO UPDATE SET HabitatUseCode = excluded.HabitatUseCode, HabitatUseActivity = excluded.HabitatUseActivity, HabitatUseDescription = excluded.HabitatUseDescription;

-- Six-class ratings of habitat quality, suitability and capability.
INSERT INTO USysTableOfListsWild (ID, QualSuitCapCode, Quality, SuitabilityCapability) VALUES
  (1, '1', 'High', 'Habitat of the highest value for the species and use'),
  (2, '2', 'Moderately high', 'Habitat slightly below the highest value'),
  (3, '3', 'Moderate', 'Habitat of moderate value'),
  (4, '4', 'Low', 'Habitat of low value'),
  (5, '5', 'Very low', 'Habitat of very low value'),
  (6, '6', 'Nil', 'No value for the species and use')
ON CONFLICT (ID) DO UPDATE SET QualSuitCapCode = excluded.QualSuitCapCode, Quality = excluded.Quality, SuitabilityCapability = excluded.SuitabilityCapability;

-- Habitat features in or near the plot.
INSERT INTO USysTableOfListsWild (ID, HabitatFeatureCode, HabitatFeatureType, HabitatFeatureDescription) VALUES
  (1, 'SN', 'Snag', 'Standing dead tree'),
  (2, 'WT', 'Wildlife tree', 'Live or dead tree with special value to wildlife'),
  (3, 'NT', 'Nest tree', 'Tree holding a large nest'),
  (4, 'CW', 'Coarse woody debris', 'Concentration of logs on the ground'),
  (5, 'DN', 'Den', 'Den site in rock, soil or a tree'),
  (6, 'ML', 'Mineral lick', 'Site where animals lick or eat mineral soil'),
  (7, 'WL', 'Wallow', 'Wet hollow used by ungulates'),
  (8, 'RO', 'Rock outcrop', 'Exposed bedrock'),
  (9, 'CL', 'Cliff', 'Steep rock face'),
  (10, 'TA', 'Talus', 'Slope of loose rock'),
  (11, 'CA', 'Cave', 'Cave or deep crevice'),
  (12, 'WE', 'Wetland', 'Bog, fen, marsh or swamp'),
  (13, 'ST', 'Stream', 'Flowing water'),
  (14, 'PO', 'Pond or lake', 'Standing open water'),
  (15, 'RI', 'Riparian area', 'Vegetation along water'),
  (16, 'MD', 'Meadow', 'Open herb-dominated area'),
  (17, 'ED', 'Edge', 'Boundary between forest and open ground'),
  (18, 'TR', 'Travel corridor', 'Trail or route used to move between habitats')
ON CONFLICT (ID) DO UPDATE SET HabitatFeatureCode = excluded.HabitatFeatureCode, HabitatFeatureType = excluded.HabitatFeatureType, HabitatFeatureDescription = excluded.HabitatFeatureDescription;

-- Impact of a feature on the habitat value of the plot.
INSERT INTO USysTableOfListsWild (ID, ImpactCode, ImpactDescription) VALUES
  (1, '1', 'Positive - the feature raises the value of the plot'),
  (2, '2', 'Neutral - the feature does not change the value'),
  (3, '3', 'Negative - the feature lowers the value of the plot')
ON CONFLICT (ID) DO UPDATE SET ImpactCode = excluded.ImpactCode, ImpactDescription = excluded.ImpactDescription;

-- Life stages of observed animals.
INSERT INTO USysTableOfListsWild (ID, LifeStageCode, LifeStage, LifeStageDescription) VALUES
  (1, 'A', 'Adult', 'Sexually mature animal'),
  (2, 'SA', 'Subadult', 'Independent, not yet breeding'),
  (3, 'J', 'Juvenile', 'Young still dependent on the parents'),
  (4, 'N', 'Neonate', 'Newborn or nestling'),
  (5, 'E', 'Egg', 'Eggs or egg masses'),
  (6, 'L', 'Larva', 'Larva or tadpole'),
  (7, 'U', 'Unknown', 'Life stage not determined')
ON CONFLICT (ID) DO UPDATE SET LifeStageCode = excluded.LifeStageCode, LifeStage = excluded.LifeStage, LifeStageDescription = excluded.LifeStageDescription;

-- Confidence in an observation or rating.
INSERT INTO USysTableOfListsWild (ID, ConfidenceCode, ConfidenceLevel, ConfidenceDescription) VALUES
  (1, '1', 'High', 'Identification or rating certain'),
  (2, '2', 'Moderate', 'Identification or rating probable'),
  (3, '3', 'Low', 'Identification or rating possible')
ON CONFLICT (ID) DO UPDATE SET ConfidenceCode = excluded.ConfidenceCode, ConfidenceLevel = excluded.ConfidenceLevel, ConfidenceDescription = excluded.ConfidenceDescription;

-- Activities of observed animals.
INSERT INTO USysTableOfListsWild (ID, ActivityCode, Activity, ActivityDescription) VALUES
  (1, 'FE', 'Feeding', 'Eating or foraging'),
  (2, 'BE', 'Bedding', 'Lying or resting on the ground'),
  (3, 'RO', 'Roosting', 'Resting on a perch'),
  (4, 'TR', 'Travelling', 'Moving through'),
  (5, 'NE', 'Nesting', 'Building or tending a nest'),
  (6, 'DE', 'Denning', 'Using a den'),
  (7, 'CA', 'Calling', 'Calling or singing'),
  (8, 'DI', 'Displaying', 'Courtship or territorial display'),
  (9, 'FL', 'Flying over', 'Passing overhead'),
  (10, 'SW', 'Swimming', 'In the water'),
  (11, 'BA', 'Basking', 'Warming in the sun'),
  (12, 'HI', 'Hiding', 'Using cover to escape')
ON CONFLICT (ID) DO UPDATE SET ActivityCode = excluded.ActivityCode, Activity = excluded.Activity, ActivityDescription = excluded.ActivityDescription;

-- Kinds of evidence of use.
INSERT INTO USysTableOfListsWild (ID, DescriptorCode, Descriptor) VALUES
  (1, 'SI', 'Sighting - animal seen'),
  (2, 'HE', 'Heard - call or song'),
  (3, 'TK', 'Tracks'),
  (4, 'SC', 'Scat, droppings or pellet groups'),
  (5, 'BE', 'Bed'),
  (6, 'BR', 'Browse or grazing sign'),
  (7, 'DE', 'Den or burrow'),
  (8, 'NE', 'Nest'),
  (9, 'CV', 'Excavated cavity'),
  (10, 'FX', 'Foraging excavation'),
  (11, 'CA', 'Carcass or remains'),
  (12, 'HA', 'Hair'),
  (13, 'FE', 'Feathers'),
  (14, 'RU', 'Rub on a tree'),
  (15, 'TL', 'Trail'),
  (16, 'WA', 'Wallow'),
  (17, 'MI', 'Midden or food cache'),
  (18, 'CH', 'Chewings or cuttings')
ON CONFLICT (ID) DO UPDATE SET DescriptorCode = excluded.DescriptorCode, Descriptor = excluded.Descriptor;

-- Prime life requisites that a feature supplies.
INSERT INTO USysTableOfListsWild (ID, PrimeLifeReqCode, PrimeLifeRequisites, PrimeLifeDefinition) VALUES
  (1, 'FD', 'Food', 'Forage, prey or other food'),
  (2, 'SH', 'Security', 'Escape and hiding cover'),
  (3, 'TH', 'Thermal', 'Shelter from heat, cold and snow'),
  (4, 'RE', 'Reproducing', 'Birthing, nesting and rearing young'),
  (5, 'HI', 'Hibernating', 'Winter dormancy sites'),
  (6, 'LI', 'Living', 'All needs together')
ON CONFLICT (ID) DO UPDATE SET PrimeLifeReqCode = excluded.PrimeLifeReqCode, PrimeLifeRequisites = excluded.PrimeLifeRequisites, PrimeLifeDefinition = excluded.PrimeLifeDefinition;

-- Management techniques for wildlife habitat.
INSERT INTO USysTableOfListsWild (ID, ManagementTechCode, ManagementTechDescription) VALUES
  (1, 'RT', 'Retain wildlife trees'),
  (2, 'RP', 'Retain patches of mature forest'),
  (3, 'RC', 'Retain coarse woody debris'),
  (4, 'BU', 'Leave a riparian buffer'),
  (5, 'SN', 'Create snags'),
  (6, 'TH', 'Thin or space the stand'),
  (7, 'PB', 'Prescribed burn'),
  (8, 'FO', 'Seed or plant forage'),
  (9, 'AC', 'Restrict road access'),
  (10, 'TI', 'Time activities to avoid sensitive seasons'),
  (11, 'GR', 'Manage livestock grazing'),
  (12, 'DB', 'Deactivate roads')
ON CONFLICT (ID) DO UPDATE SET ManagementTechCode = excluded.ManagementTechCode, ManagementTechDescription = excluded.ManagementTechDescription;

-- Feasibility of a management technique.
INSERT INTO USysTableOfListsWild (ID, ManagementFeasibilityCode, ManagementFeasibilityDescription) VALUES
  (1, 'H', 'High - readily done with common practices'),
  (2, 'M', 'Moderate - possible with some effort or cost'),
  (3, 'L', 'Low - difficult or costly'),
  (4, 'N', 'Not feasible')
ON CONFLICT (ID) DO UPDATE SET ManagementFeasibilityCode = excluded.ManagementFeasibilityCode, ManagementFeasibilityDescription = excluded.ManagementFeasibilityDescription;

-- Wildlife species codes ---------------------------------------------------

CREATE TABLE USysWildlifeCode (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  WildCode VARCHAR(10) COLLATE NOCASE,
  ComName VARCHAR(100) COLLATE NOCASE,
  SciName VARCHAR(100) COLLATE NOCASE
);
