-- Empty user database of the current layout (5.003): project tables,
-- version record and the work tables that no operation creates itself.
-- The code-list tables are not here: they come from system.mdb through an
-- attachment, and a table of the same name in this file would hide them.

-- Projects --------------------------------------------------------------

CREATE TABLE tblProjectManager (
  ProjectID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProjectName VARCHAR(20) COLLATE NOCASE,
  ProjectType BYTE DEFAULT 0,
  StemAnalysis YESNO DEFAULT 0,
  ProjectDate DATETIME,
  Agency VARCHAR(50) COLLATE NOCASE,
  TMP LONG,
  TerrainSubTypeList LONGTEXT COLLATE NOCASE,
  TerrainSubTypeListNonGeo LONGTEXT COLLATE NOCASE
);

-- Plots: one row per plot, full or ground inspection, holding every
-- one-per-plot field of every form.

CREATE TABLE tblPlotData (
  PlotID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProjectID LONG NOT NULL REFERENCES tblProjectManager(ProjectID) ON DELETE CASCADE,
  TMP LONG,
  PlotNumber VARCHAR(15) COLLATE NOCASE,
  PSPRegion VARCHAR(2) COLLATE NOCASE,
  PSPCompartment VARCHAR(3) COLLATE NOCASE,
  PSPCompartmentLetter VARCHAR(1) COLLATE NOCASE,
  PSPInstallation VARCHAR(3) COLLATE NOCASE,
  PSPSampleNumber VARCHAR(3) COLLATE NOCASE,
  PSPSampleType VARCHAR(1) COLLATE NOCASE,
  PSPPlotNumber VARCHAR(2) COLLATE NOCASE,
  QELUnit VARCHAR(30) COLLATE NOCASE,
  Orlanti YESNO DEFAULT 0,
  SubPlot VARCHAR(50) COLLATE NOCASE,

  -- site
  Region VARCHAR(10) COLLATE NOCASE,
  Zone VARCHAR(4) COLLATE NOCASE,
  SubZone VARCHAR(8) COLLATE NOCASE,
  SiteSeries VARCHAR(5) COLLATE NOCASE,
  SiteSeries2 VARCHAR(5) COLLATE NOCASE,
  SiteSeries3 VARCHAR(5) COLLATE NOCASE,
  SiteSeriesRange VARCHAR(10) COLLATE NOCASE,
  SiteSeriesFlag SMALLINT DEFAULT 0,
  SiteSeriesPrcnt SMALLINT,
  SiteSeries2Prcnt SMALLINT,
  SiteSeries3Prcnt SMALLINT,
  SiteSeriesSymbol VARCHAR(10) COLLATE NOCASE,
  SiteModifier1 VARCHAR(10) COLLATE NOCASE,
  SiteModifier2 VARCHAR(10) COLLATE NOCASE,
  MapUnit VARCHAR(50) COLLATE NOCASE,
  UTMZone SMALLINT,
  UTMNorthing LONG,
  UTMEasting LONG,
  XCoord DOUBLE,
  YCoord DOUBLE,
  "Date" DATETIME,
  FieldNumber VARCHAR(20) COLLATE NOCASE,
  SiteSurveyor VARCHAR(30) COLLATE NOCASE,
  Location VARCHAR(100) COLLATE NOCASE,
  NtsMapSheet VARCHAR(20) COLLATE NOCASE,
  LatitudeDegree SMALLINT,
  LatitudeMinute SMALLINT,
  LatitudeSecond SINGLE,
  LongitudeDegree SMALLINT,
  LongitudeMinute SMALLINT,
  LongitudeSecond SINGLE,
  AirPhotoNum VARCHAR(30) COLLATE NOCASE,
  PlotRepresenting VARCHAR(50) COLLATE NOCASE,
  QelUnitFlag SMALLINT DEFAULT 0,
  TransDistrib VARCHAR(10) COLLATE NOCASE,
  Ecosection VARCHAR(10) COLLATE NOCASE,
  MoistureRegime VARCHAR(3) COLLATE NOCASE,
  MoistureRegimeSub VARCHAR(3) COLLATE NOCASE,
  MoistureRegimeRange VARCHAR(9) COLLATE NOCASE,
  MoistureRegimeFlag SMALLINT DEFAULT 0,
  NutrientRegime VARCHAR(3) COLLATE NOCASE,
  NutrientRegimeRange VARCHAR(10) COLLATE NOCASE,
  SuccessionalStatus VARCHAR(10) COLLATE NOCASE,
  StructuralStage VARCHAR(6) COLLATE NOCASE,
  RealmClass VARCHAR(10) COLLATE NOCASE,
  SiteDisturbance1 VARCHAR(10) COLLATE NOCASE,
  SiteDisturbance2 VARCHAR(10) COLLATE NOCASE,
  SiteDisturbance3 VARCHAR(10) COLLATE NOCASE,
  Elevation SMALLINT,
  SlopeGradient SMALLINT,
  Aspect SMALLINT,
  MesoSlopePosition VARCHAR(10) COLLATE NOCASE,
  SurfaceTopography VARCHAR(10) COLLATE NOCASE,
  SurfaceSize VARCHAR(10) COLLATE NOCASE,
  SurfaceType VARCHAR(10) COLLATE NOCASE,
  Exposure VARCHAR(10) COLLATE NOCASE,
  PhotoRollNum VARCHAR(20) COLLATE NOCASE,
  PhotoFrameNum VARCHAR(20) COLLATE NOCASE,
  SubstrateDecWood SINGLE,
  SubstrateBedrock SINGLE,
  SubstrateRocks SINGLE,
  SubstrateMineralSoil SINGLE,
  SubstrateOrganicMatter SINGLE,
  SubstrateWater SINGLE,
  SiteNotes LONGTEXT COLLATE NOCASE,
  PolygonMapUnit VARCHAR(50) COLLATE NOCASE,

  -- mensuration and tree attributes
  BasalAreaFactor SINGLE,
  MensurationSurveyor VARCHAR(30) COLLATE NOCASE,
  MensurationComments LONGTEXT COLLATE NOCASE,

  -- vegetation
  StrataCoverHerb SINGLE,
  StrataCoverMoss SINGLE,
  StrataCoverShrub SINGLE,
  StrataCoverTree SINGLE,
  VegSurveyor VARCHAR(30) COLLATE NOCASE,
  SppListing YESNO DEFAULT 0,
  VegNotes LONGTEXT COLLATE NOCASE,

  -- soil
  BedrockGeology VARCHAR(10) COLLATE NOCASE,
  BedrockGeology2 VARCHAR(10) COLLATE NOCASE,
  BedrockGeology3 VARCHAR(10) COLLATE NOCASE,
  CoarseFragLith VARCHAR(10) COLLATE NOCASE,
  CoarseFragLith2 VARCHAR(10) COLLATE NOCASE,
  CoarseFragLith3 VARCHAR(10) COLLATE NOCASE,
  SoilSurveyor VARCHAR(30) COLLATE NOCASE,
  TerrainSurficial VARCHAR(100) COLLATE NOCASE,
  TerrainUnderlying VARCHAR(100) COLLATE NOCASE,
  SoilClassGroup VARCHAR(10) COLLATE NOCASE,
  SoilClassSubGroup VARCHAR(10) COLLATE NOCASE,
  HumusForm VARCHAR(10) COLLATE NOCASE,
  HydroGeo VARCHAR(10) COLLATE NOCASE,
  HydroGeoSub VARCHAR(10) COLLATE NOCASE,
  RootingDepth SMALLINT,
  RootZoneParticleSize VARCHAR(10) COLLATE NOCASE,
  RootZoneParticleSize2 VARCHAR(10) COLLATE NOCASE,
  RootRestrictingDepth SMALLINT,
  RootRestrictingType VARCHAR(10) COLLATE NOCASE,
  WaterSource VARCHAR(10) COLLATE NOCASE,
  SeepageDepth VARCHAR(10) COLLATE NOCASE,
  SoilDrainage VARCHAR(10) COLLATE NOCASE,
  FloodingRegime VARCHAR(50) COLLATE NOCASE,
  pHMethodCodeOrganic VARCHAR(10) COLLATE NOCASE,
  pHMethodCodeMineral VARCHAR(10) COLLATE NOCASE,
  SoilMoistureSubClass VARCHAR(10) COLLATE NOCASE,
  SoilNotes LONGTEXT COLLATE NOCASE,

  -- terrain parts: surficial (S) and underlying (U), three repetitions
  TerrainSTexture1 VARCHAR(10) COLLATE NOCASE,
  TerrainSMaterial1 VARCHAR(10) COLLATE NOCASE,
  TerrainSExpression1 VARCHAR(10) COLLATE NOCASE,
  TerrainSGeo1 VARCHAR(10) COLLATE NOCASE,
  TerrainSMaterialStatus1 VARCHAR(10) COLLATE NOCASE,
  TerrainSGeoStatus1 VARCHAR(10) COLLATE NOCASE,
  TerrainUTexture1 VARCHAR(10) COLLATE NOCASE,
  TerrainUMaterial1 VARCHAR(10) COLLATE NOCASE,
  TerrainUExpression1 VARCHAR(10) COLLATE NOCASE,
  TerrainUGeo1 VARCHAR(10) COLLATE NOCASE,
  TerrainUMaterialStatus1 VARCHAR(10) COLLATE NOCASE,
  TerrainUGeoStatus1 VARCHAR(10) COLLATE NOCASE,
  TerrainSTexture2 VARCHAR(10) COLLATE NOCASE,
  TerrainSMaterial2 VARCHAR(10) COLLATE NOCASE,
  TerrainSExpression2 VARCHAR(10) COLLATE NOCASE,
  TerrainSGeo2 VARCHAR(10) COLLATE NOCASE,
  TerrainSMaterialStatus2 VARCHAR(10) COLLATE NOCASE,
  TerrainSGeoStatus2 VARCHAR(10) COLLATE NOCASE,
  TerrainUTexture2 VARCHAR(10) COLLATE NOCASE,
  TerrainUMaterial2 VARCHAR(10) COLLATE NOCASE,
  TerrainUExpression2 VARCHAR(10) COLLATE NOCASE,
  TerrainUGeo2 VARCHAR(10) COLLATE NOCASE,
  TerrainUMaterialStatus2 VARCHAR(10) COLLATE NOCASE,
  TerrainUGeoStatus2 VARCHAR(10) COLLATE NOCASE,
  TerrainSTexture3 VARCHAR(10) COLLATE NOCASE,
  TerrainSMaterial3 VARCHAR(10) COLLATE NOCASE,
  TerrainSExpression3 VARCHAR(10) COLLATE NOCASE,
  TerrainSGeo3 VARCHAR(10) COLLATE NOCASE,
  TerrainSMaterialStatus3 VARCHAR(10) COLLATE NOCASE,
  TerrainSGeoStatus3 VARCHAR(10) COLLATE NOCASE,
  TerrainUTexture3 VARCHAR(10) COLLATE NOCASE,
  TerrainUMaterial3 VARCHAR(10) COLLATE NOCASE,
  TerrainUExpression3 VARCHAR(10) COLLATE NOCASE,
  TerrainUGeo3 VARCHAR(10) COLLATE NOCASE,
  TerrainUMaterialStatus3 VARCHAR(10) COLLATE NOCASE,
  TerrainUGeoStatus3 VARCHAR(10) COLLATE NOCASE,
  TerrainMoreGeoInNotesFlag SMALLINT DEFAULT 0,

  -- ground inspection, first page
  EcosystemComponent SMALLINT,
  TerrainComponent SMALLINT,
  GroundVisual VARCHAR(10) COLLATE NOCASE,
  PolygonNumber VARCHAR(20) COLLATE NOCASE,
  MineralSoilTexture VARCHAR(10) COLLATE NOCASE,
  OrganicSoilTexture VARCHAR(10) COLLATE NOCASE,
  OrganicHorizonThickness SINGLE,
  CoarseFragContent SMALLINT,
  CrownClosure SMALLINT,
  EC1PercentCover SMALLINT,
  EC2PercentCover SMALLINT,
  EC3PercentCover SMALLINT,
  EC1SiteSeries VARCHAR(5) COLLATE NOCASE,
  EC2SiteSeries VARCHAR(5) COLLATE NOCASE,
  EC3SiteSeries VARCHAR(5) COLLATE NOCASE,
  EC1SiteModifier VARCHAR(10) COLLATE NOCASE,
  EC2SiteModifier VARCHAR(10) COLLATE NOCASE,
  EC3SiteModifier VARCHAR(10) COLLATE NOCASE,
  EC1StructuralStage VARCHAR(6) COLLATE NOCASE,
  EC2StructuralStage VARCHAR(6) COLLATE NOCASE,
  EC3StructuralStage VARCHAR(6) COLLATE NOCASE,
  TC1PercentCover SMALLINT,
  TC2PercentCover SMALLINT,
  TC3PercentCover SMALLINT,
  TC1Classification VARCHAR(50) COLLATE NOCASE,
  TC2Classification VARCHAR(50) COLLATE NOCASE,
  TC3Classification VARCHAR(50) COLLATE NOCASE,

  -- woody debris
  CWDSurveyor VARCHAR(30) COLLATE NOCASE,
  CWDDate DATETIME,
  CWDComments LONGTEXT COLLATE NOCASE,
  T1Azimuth SMALLINT,
  T2Azimuth SMALLINT,
  T1LineLengthObserved1 SINGLE,
  T1LineLengthObserved2 SINGLE,
  T2LineLengthObserved1 SINGLE,
  T2LineLengthObserved2 SINGLE,
  TotalLineLengthObserved SINGLE,

  -- wildlife habitat
  NonHabitatDistance1 VARCHAR(10) COLLATE NOCASE,
  NonHabitatDistance2 VARCHAR(10) COLLATE NOCASE,
  NonHabitatType1 VARCHAR(10) COLLATE NOCASE,
  NonHabitatType2 VARCHAR(10) COLLATE NOCASE,
  WildlifeHabitatSurveyor VARCHAR(30) COLLATE NOCASE,
  WHAComments LONGTEXT COLLATE NOCASE,
  WHADate DATETIME,
  WildlifeTreeArea SINGLE,
  WildlifeTreeMinDBH SINGLE,
  WildlifeTreeNoTrees SMALLINT,
  WildlifeTreeNoOfDead SMALLINT,
  WildlifeTreeNoOfLive SMALLINT,
  WildlifeTreeAvDBH SINGLE,
  WildlifeTreeAvLength SINGLE,
  WildlifeTreeAvLichenLoading SINGLE,
  WildlifeTreeComments LONGTEXT COLLATE NOCASE,

  -- tree attributes for wildlife
  TreeAttributesComments LONGTEXT COLLATE NOCASE,
  TreeAttributesDate VARCHAR(20) COLLATE NOCASE,
  TreeAttributesWildlifeSurveyor VARCHAR(30) COLLATE NOCASE,

  -- added by the 5.003 layout
  TerrainSMaterialQualifier VARCHAR(2) COLLATE NOCASE,
  TerrainSMaterialSubtype VARCHAR(2) COLLATE NOCASE,
  TerrainUMaterialQualifier VARCHAR(2) COLLATE NOCASE,
  TerrainUMaterialSubtype VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo1Qualifier VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo1Subtype VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo1Subclass1 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo1Subclass2 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo1Subclass3 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo2Qualifier VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo2Subtype VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo2Subclass1 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo2Subclass2 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo2Subclass3 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo3Qualifier VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo3Subtype VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo3Subclass1 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo3Subclass2 VARCHAR(2) COLLATE NOCASE,
  TerrainSGeo3Subclass3 VARCHAR(2) COLLATE NOCASE,
  TerrainPartialCoverFlag YESNO DEFAULT 0,
  TerrainProcess VARCHAR(40) COLLATE NOCASE,
  WhaCWDNotes LONGTEXT COLLATE NOCASE,

  -- set on the plots a card import made: only those may a later one overwrite
  ImportFlag YESNO DEFAULT 0
);

-- Leading ProjectID also serves the foreign key. The plot's kind rides along,
-- so that a list of the project's plots with their forms, in the order of
-- their numbers, is read from the index alone.
CREATE INDEX idx_tblPlotData_Project_PlotNumber ON tblPlotData(ProjectID, PlotNumber, Orlanti);
-- Keys are stored trimmed, so that a plot number or project name is looked up
-- through its index (their columns fold letter case); the layout upgrade on
-- opening adds this index to older files.
CREATE INDEX idx_tblProjectManager_ProjectName ON tblProjectManager(ProjectName);
-- The project's full plots in key order, read without reading the plot rows
-- (the grids of the Table Entry Tool). It holds only full plots, so that a
-- statement over every plot of a project reads them as before. The layout
-- upgrade on opening adds it and the child-table indexes below to older files.
CREATE INDEX idx_tblPlotData_FullPlots ON tblPlotData(ProjectID, Orlanti) WHERE Orlanti = 0;
-- The numbers of the project's plots of one kind in the forms' order, read
-- from the index alone: a list of one kind's plots reads that kind only, and
-- the forms' plots have their keys from it. Each holds the kind, which the
-- statements test; the full plots' has it second, as their statements ask
-- for it by value. The layout upgrade on opening adds them to older files.
CREATE INDEX idx_tblPlotData_FullPlotNumbers ON tblPlotData(ProjectID, Orlanti, PlotID, PlotNumber) WHERE Orlanti = 0;
CREATE INDEX idx_tblPlotData_GroundPlotNumbers ON tblPlotData(ProjectID, PlotID, PlotNumber, Orlanti) WHERE Orlanti <> 0;
-- TMP holds a key only on the rows a copy is re-keying; these indexes hold
-- just those rows, so copying and clearing cost what is copied, not the
-- size of the file. The layout upgrade on opening adds them to older files.
CREATE INDEX idx_tblProjectManager_TMP ON tblProjectManager(TMP) WHERE TMP IS NOT NULL;
CREATE INDEX idx_tblPlotData_TMP ON tblPlotData(TMP) WHERE TMP IS NOT NULL;

-- Plot child tables: deleting a plot deletes their rows.

CREATE TABLE tblMensuration (
  MensurationID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  TreeNUM SMALLINT,
  DBH SINGLE,
  SlopeTop SINGLE,
  SlopeBottom SINGLE,
  SlopeDistance SINGLE,
  Slope SINGLE,
  HorizontalDistance SINGLE,
  Height SINGLE,
  Height2DBH SINGLE,
  TotalHtCalc SINGLE,
  AgeBH SMALLINT,
  TreeSiteIndex SINGLE,
  Conks VARCHAR(10) COLLATE NOCASE,
  BlindConks VARCHAR(10) COLLATE NOCASE,
  Scars VARCHAR(10) COLLATE NOCASE,
  ForkOrCrook VARCHAR(10) COLLATE NOCASE,
  FrostCrack VARCHAR(10) COLLATE NOCASE,
  Mistletoe VARCHAR(10) COLLATE NOCASE,
  RottenBranch VARCHAR(10) COLLATE NOCASE,
  DeadOrBrokenTop VARCHAR(10) COLLATE NOCASE,
  CrownClass VARCHAR(10) COLLATE NOCASE,
  TreeSiteSeries VARCHAR(5) COLLATE NOCASE,
  DamageSeverity VARCHAR(10) COLLATE NOCASE,
  DamageType VARCHAR(10) COLLATE NOCASE,
  Suppression VARCHAR(10) COLLATE NOCASE,
  TreeSpp VARCHAR(8) COLLATE NOCASE,
  Pathogen VARCHAR(50) COLLATE NOCASE,
  SummaryDataFlag YESNO
);
CREATE INDEX idx_tblMensuration_PlotID ON tblMensuration(PlotID);
-- Each plot's rows in the order of their grid.
CREATE INDEX idx_tblMensuration_GridOrder ON tblMensuration(PlotID, TreeNUM);

CREATE TABLE tblTreeAttributesWildlife (
  TreeAttID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  TreeNum SINGLE,
  TreeSpp VARCHAR(8) COLLATE NOCASE,
  StandingFallen VARCHAR(10) COLLATE NOCASE,
  DBH SINGLE,
  MeasuredOrEstimatedDBH VARCHAR(10) COLLATE NOCASE,
  RemainingBark SMALLINT,
  TopPercent SMALLINT,
  BottomPercent SMALLINT,
  BottomPosition SINGLE,
  SlopeDistance SINGLE,
  TreeLength SINGLE,
  CrownClass VARCHAR(10) COLLATE NOCASE,
  Ht2LiveCrown SINGLE,
  Appearance VARCHAR(10) COLLATE NOCASE,
  CrownCondition VARCHAR(10) COLLATE NOCASE,
  BarkRetention VARCHAR(10) COLLATE NOCASE,
  WoodCondition VARCHAR(10) COLLATE NOCASE,
  LichenLoading VARCHAR(10) COLLATE NOCASE,
  WildLifeUse VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX idx_tblTreeAttributesWildlife_PlotID ON tblTreeAttributesWildlife(PlotID);
-- Each plot's rows in the order of their grid.
CREATE INDEX idx_tblTreeAttributesWildlife_GridOrder ON tblTreeAttributesWildlife(PlotID, TreeNum);

CREATE TABLE tblCWDList (
  CwdListID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  TreeSpp VARCHAR(8) COLLATE NOCASE,
  Diameter SINGLE,
  DecayClass VARCHAR(10) COLLATE NOCASE,
  Angle SMALLINT,
  "Length" SINGLE,
  PieceNumber BYTE,
  Volume SINGLE,
  AngleGround SINGLE,
  HeightOfEnd DOUBLE,
  TransectNum SMALLINT
);
CREATE INDEX idx_tblCWDList_PlotID ON tblCWDList(PlotID);
-- Each plot's rows in the order of their grid.
CREATE INDEX idx_tblCWDList_GridOrder ON tblCWDList(PlotID, TransectNum, TreeSpp);

CREATE TABLE tblCWDPile (
  PileID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  PileNumber SMALLINT,
  PileSizeLength SINGLE,
  PileSizeWidth SINGLE,
  PileSizeHeight SINGLE,
  PileDiameter SINGLE,
  PileInterSpace VARCHAR(10) COLLATE NOCASE
);
CREATE INDEX idx_tblCWDPile_PlotID ON tblCWDPile(PlotID);
-- Each plot's rows in the order of their grid.
CREATE INDEX idx_tblCWDPile_GridOrder ON tblCWDPile(PlotID, PileNumber);

CREATE TABLE tblOrganicHorizons (
  OrgHrzID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  pHOrganic SINGLE,
  DepthUpper SINGLE,
  DepthLower SINGLE,
  "Comment" VARCHAR(255) COLLATE NOCASE,
  RootsSize VARCHAR(10) COLLATE NOCASE,
  RootsAbundance VARCHAR(10) COLLATE NOCASE,
  FecalAbundance VARCHAR(10) COLLATE NOCASE,
  MycelAbundance VARCHAR(10) COLLATE NOCASE,
  vonPost BYTE,
  StructureDegree VARCHAR(10) COLLATE NOCASE,
  StructureKind VARCHAR(10) COLLATE NOCASE,
  Horizon VARCHAR(10) COLLATE NOCASE
);
CREATE INDEX idx_tblOrganicHorizons_PlotID ON tblOrganicHorizons(PlotID);

CREATE TABLE tblMineralHorizons (
  MinHrzID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  PercentCoarseFragsGravel SMALLINT,
  PercentCoarseFragsCobbles SMALLINT,
  PercentCoarseFragsStones SMALLINT,
  PercentCoarseFragsTotal SMALLINT,
  DepthUpper SINGLE,
  DepthLower SINGLE,
  Comments VARCHAR(255) COLLATE NOCASE,
  StructureGrade VARCHAR(10) COLLATE NOCASE,
  StructureKind VARCHAR(10) COLLATE NOCASE,
  StructureClass VARCHAR(10) COLLATE NOCASE,
  RootsSize VARCHAR(10) COLLATE NOCASE,
  RootsAbundance VARCHAR(10) COLLATE NOCASE,
  PercentCoarseFragsShape VARCHAR(10) COLLATE NOCASE,
  Texture VARCHAR(10) COLLATE NOCASE,
  ColourAspect VARCHAR(10) COLLATE NOCASE,
  Colour VARCHAR(20) COLLATE NOCASE,
  Horizon VARCHAR(10) COLLATE NOCASE,
  pHMineral SINGLE
);
CREATE INDEX idx_tblMineralHorizons_PlotID ON tblMineralHorizons(PlotID);

CREATE TABLE tblWildlifeHabitatList (
  WildHabListID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  WildlifeSpecies VARCHAR(10) COLLATE NOCASE,
  HabitatUse VARCHAR(10) COLLATE NOCASE,
  Season VARCHAR(10) COLLATE NOCASE,
  PlotTypeFood SMALLINT,
  PlotTypeSecurity SMALLINT,
  PlotTypeThermal SMALLINT,
  PlotTypeComments VARCHAR(255) COLLATE NOCASE,
  ContextHabitatFeature1 VARCHAR(10) COLLATE NOCASE,
  ContextConfidence1 SMALLINT,
  ContextDistance1 SINGLE,
  ContextFC_LR1 VARCHAR(10) COLLATE NOCASE,
  ContextImpact1 SMALLINT,
  ContextHabitatFeature2 VARCHAR(10) COLLATE NOCASE,
  ContextConfidence2 SMALLINT,
  ContextDistance2 SINGLE,
  ContextFC_LR2 VARCHAR(10) COLLATE NOCASE,
  ContextImpact2 SMALLINT,
  ContextFood SMALLINT,
  ContextSecurity SMALLINT,
  ContextThermal SMALLINT,
  ContextSuitability SMALLINT,
  ContextComments VARCHAR(255) COLLATE NOCASE,
  CommentsFlag SMALLINT
);
CREATE INDEX idx_tblWildlifeHabitatList_PlotID ON tblWildlifeHabitatList(PlotID);
-- Each plot's rows in the order of their grid.
CREATE INDEX idx_tblWildlifeHabitatList_GridOrder ON tblWildlifeHabitatList(PlotID, WildlifeSpecies);

CREATE TABLE tblWildlifeHabitatUse (
  WildHabUseID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  UseSpecies VARCHAR(10) COLLATE NOCASE,
  PlotSex VARCHAR(10) COLLATE NOCASE,
  PlotLifeStage VARCHAR(10) COLLATE NOCASE,
  PlotActivity VARCHAR(10) COLLATE NOCASE,
  PlotDescriptor VARCHAR(10) COLLATE NOCASE,
  PlotNumberCount SMALLINT,
  PlotUseComments VARCHAR(255) COLLATE NOCASE,
  EUSex1 VARCHAR(10) COLLATE NOCASE,
  EULifeStage1 VARCHAR(10) COLLATE NOCASE,
  EUActivity1 VARCHAR(10) COLLATE NOCASE,
  EUDescriptor1 VARCHAR(10) COLLATE NOCASE,
  EUNumberCount1 SMALLINT,
  EuSex2 VARCHAR(10) COLLATE NOCASE,
  EULifeStage2 VARCHAR(10) COLLATE NOCASE,
  EUActivity2 VARCHAR(10) COLLATE NOCASE,
  EUDescriptor2 VARCHAR(10) COLLATE NOCASE,
  EUNumberCount2 SMALLINT,
  EUComments VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX idx_tblWildlifeHabitatUse_PlotID ON tblWildlifeHabitatUse(PlotID);
-- Each plot's rows in the order of their grid.
CREATE INDEX idx_tblWildlifeHabitatUse_GridOrder ON tblWildlifeHabitatUse(PlotID, UseSpecies);

CREATE TABLE tblWildlifeManagement (
  WildHabManageID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  ManagementSpecies VARCHAR(10) COLLATE NOCASE,
  ManagementUse VARCHAR(10) COLLATE NOCASE,
  ManagementSeason VARCHAR(10) COLLATE NOCASE,
  ManagementFC_LR VARCHAR(10) COLLATE NOCASE,
  ManagementCapability VARCHAR(10) COLLATE NOCASE,
  ManagementTechniques VARCHAR(50) COLLATE NOCASE,
  ManagementFeasibility VARCHAR(10) COLLATE NOCASE,
  ManagementComments VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX idx_tblWildlifeManagement_PlotID ON tblWildlifeManagement(PlotID);
-- Each plot's rows in the order of their grid.
CREATE INDEX idx_tblWildlifeManagement_GridOrder ON tblWildlifeManagement(PlotID, ManagementSpecies);

-- Vegetation: plot -> layer -> species -> species attributes, each level
-- deleted with its parent.

CREATE TABLE tblVegLayer (
  VegLayerID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  Layer VARCHAR(1) COLLATE NOCASE,
  TMP LONG
);
CREATE INDEX idx_tblVegLayer_PlotID ON tblVegLayer(PlotID);
CREATE INDEX idx_tblVegLayer_TMP ON tblVegLayer(TMP) WHERE TMP IS NOT NULL;

CREATE TABLE tblVegSpecies (
  VegSpeciesID INTEGER PRIMARY KEY AUTOINCREMENT,
  VegLayerID LONG NOT NULL REFERENCES tblVegLayer(VegLayerID) ON DELETE CASCADE,
  Species VARCHAR(8) COLLATE NOCASE,
  Cover SINGLE,
  TMP LONG
);
CREATE INDEX idx_tblVegSpecies_VegLayerID ON tblVegSpecies(VegLayerID);
CREATE INDEX idx_tblVegSpecies_TMP ON tblVegSpecies(TMP) WHERE TMP IS NOT NULL;

CREATE TABLE tblVegExtraInfo (
  VegExtraInfoID INTEGER PRIMARY KEY AUTOINCREMENT,
  VegSpeciesID LONG NOT NULL REFERENCES tblVegSpecies(VegSpeciesID) ON DELETE CASCADE,
  VegExtraInfoCode VARCHAR(10) COLLATE NOCASE,
  ValueCode VARCHAR(10) COLLATE NOCASE
);
CREATE INDEX idx_tblVegExtraInfo_VegSpeciesID ON tblVegExtraInfo(VegSpeciesID);

-- Growth class and site index per tree species, from the environment
-- card import.

CREATE TABLE tblGrowthClassSI (
  GrowthClassSIID INTEGER PRIMARY KEY AUTOINCREMENT,
  PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE,
  Species VARCHAR(2) COLLATE NOCASE,
  GrowthClass VARCHAR(1) COLLATE NOCASE,
  SiteIndex VARCHAR(2) COLLATE NOCASE
);
CREATE INDEX idx_tblGrowthClassSI_PlotID ON tblGrowthClassSI(PlotID);

-- Validation switches. No foreign key: a project's rows may outlive it.

CREATE TABLE tblValidation (
  ValidationID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProjectID LONG,
  Form VARCHAR(50) COLLATE NOCASE,
  Status SMALLINT
);
CREATE INDEX idx_tblValidation_ProjectID ON tblValidation(ProjectID);

-- Version record of the layout.

CREATE TABLE UsysVersion (
  ShortName VARCHAR(50) COLLATE NOCASE,
  Version SINGLE,
  Beta SMALLINT,
  BuildDate DATETIME
);
INSERT INTO UsysVersion (ShortName, Version, Beta, BuildDate)
VALUES ('Kalto', 5.003, 0, '2026-12-01');

-- What the program knows of the file as it last left it, for its next
-- opening to read only what changed since: the file's change counter and
-- schema cookie as the program's last write left them, the key rule and
-- the layout check it wrote under, and the rows whose keys it keeps stored otherwise than
-- typed (twins), with those keys. Empty until the program first leaves the
-- file.

CREATE TABLE UsysCleanMark (
  ChangeCount LONG,
  KeyRule LONG,
  LayoutCheck LONG,
  SchemaCookie LONG
);

CREATE TABLE UsysKeptKeys (
  KeyColumn VARCHAR(20) COLLATE NOCASE,
  KeyRow LONG,
  Stored LONGTEXT COLLATE NOCASE
);

-- Catalogue of the form fields that the XML export writes; rows are in
-- template-objects.sql.

CREATE TABLE tmpObjectDefinition (
  Form VARCHAR(50) COLLATE NOCASE,
  "Table" VARCHAR(64) COLLATE NOCASE,
  Field VARCHAR(64) COLLATE NOCASE,
  "Type" VARCHAR(10) COLLATE NOCASE
);

-- Work tables. Their users empty them before filling them.

CREATE TABLE TmpVeg (
  ProjectName COLLATE NOCASE,
  PlotID LONG,
  Plotnumber COLLATE NOCASE,
  Layer COLLATE NOCASE,
  Species COLLATE NOCASE,
  Cover
);

CREATE TABLE tmpBramtorExport (
  ProjectID LONG,
  ProjectName VARCHAR(20) COLLATE NOCASE,
  Zone VARCHAR(4) COLLATE NOCASE,
  PlotNumber VARCHAR(15) COLLATE NOCASE,
  MensurationID LONG,
  TreeSpp VARCHAR(8) COLLATE NOCASE,
  AgeBH SMALLINT,
  TotalHtCalc SINGLE
);

-- Staging tables of the card imports. The environment table's columns that
-- reach tblPlotData carry that column's type, so a value the plot table
-- cannot take is refused while the card file is staged; the others keep the
-- older environment record's fields as text.

CREATE TABLE TmpEnvTable (
  ProjectName VARCHAR(255) COLLATE NOCASE,
  Plotnumber VARCHAR(15) COLLATE NOCASE,
  Biogeoclimatic VARCHAR(4) COLLATE NOCASE,
  SubZone VARCHAR(8) COLLATE NOCASE,
  SiteType VARCHAR(50) COLLATE NOCASE,
  Location VARCHAR(100) COLLATE NOCASE,
  Region VARCHAR(10) COLLATE NOCASE,
  NtsMapSheet VARCHAR(20) COLLATE NOCASE,
  Longitude VARCHAR(7) COLLATE NOCASE,
  Latitude VARCHAR(6) COLLATE NOCASE,
  Elevation SMALLINT,
  SlopeGradient SMALLINT,
  Aspect SMALLINT,
  SlopePosition VARCHAR(10) COLLATE NOCASE,
  Exposure VARCHAR(10) COLLATE NOCASE,
  SurfaceShape VARCHAR(10) COLLATE NOCASE,
  MoistureRegime VARCHAR(3) COLLATE NOCASE,
  MoistureRegimeSub VARCHAR(3) COLLATE NOCASE,
  MoistureRegimeRange VARCHAR(9) COLLATE NOCASE,
  MoistureRegimeFlag SMALLINT,
  NutrientRegime VARCHAR(3) COLLATE NOCASE,
  NutrientRegimeRange VARCHAR(10) COLLATE NOCASE,
  Terrain VARCHAR(255) COLLATE NOCASE,
  BedrockGeology VARCHAR(10) COLLATE NOCASE,
  CorsFragLith VARCHAR(255) COLLATE NOCASE,
  SoilGroup VARCHAR(255) COLLATE NOCASE,
  SoilSubGroup VARCHAR(255) COLLATE NOCASE,
  FamilyParticleSize VARCHAR(255) COLLATE NOCASE,
  RootingDepth SMALLINT,
  RootRestrictingType VARCHAR(10) COLLATE NOCASE,
  RootRestrictingDepth SMALLINT,
  SeepageDepth VARCHAR(10) COLLATE NOCASE,
  SoilDrainage VARCHAR(10) COLLATE NOCASE,
  MineralSoilPH VARCHAR(255) COLLATE NOCASE,
  HumusForm VARCHAR(10) COLLATE NOCASE,
  HumusThickness VARCHAR(255) COLLATE NOCASE,
  HumusPH VARCHAR(255) COLLATE NOCASE,
  SuccessionalStatus VARCHAR(10) COLLATE NOCASE,
  GroundCoverDeadwood SINGLE,
  GroundCoverBedrock SINGLE,
  GroundCoverRocks SINGLE,
  GroundCoverMineral SINGLE,
  GroundCoverHumus SINGLE,
  GroundCoverWater SINGLE,
  StrataCoverTree SINGLE,
  StrataCoverShrub SINGLE,
  StrataCoverHerb SINGLE,
  StrataCoverMoss SINGLE,
  Age VARCHAR(255) COLLATE NOCASE,
  SPH VARCHAR(255) COLLATE NOCASE,
  BaHa VARCHAR(255) COLLATE NOCASE,
  DBH VARCHAR(255) COLLATE NOCASE,
  VolHa VARCHAR(255) COLLATE NOCASE,
  MAI VARCHAR(255) COLLATE NOCASE,
  "Date" DATETIME,
  Surveyor VARCHAR(30) COLLATE NOCASE,
  EcoSystemAssoc VARCHAR(255) COLLATE NOCASE,
  Ecosection VARCHAR(10) COLLATE NOCASE,
  AirPhotoNum VARCHAR(30) COLLATE NOCASE,
  PhotoNum VARCHAR(20) COLLATE NOCASE,
  Notes LONGTEXT COLLATE NOCASE,
  PhotoFrameNum VARCHAR(20) COLLATE NOCASE,
  SiteSeries VARCHAR(5) COLLATE NOCASE,
  SiteSeries2 VARCHAR(5) COLLATE NOCASE,
  SiteSeries3 VARCHAR(5) COLLATE NOCASE,
  SiteSeriesRange VARCHAR(10) COLLATE NOCASE,
  SiteSeriesFlag SMALLINT,
  SiteSeriesPrcnt SMALLINT,
  SiteSeries2Prcnt SMALLINT,
  SiteSeries3Prcnt SMALLINT,
  SiteDisturbance1 VARCHAR(10) COLLATE NOCASE,
  SiteDisturbance2 VARCHAR(10) COLLATE NOCASE,
  StructuralStage VARCHAR(6) COLLATE NOCASE,
  UTMZone SMALLINT,
  UTMEasting LONG,
  UTMNorthing LONG,
  SiteNumber VARCHAR(20) COLLATE NOCASE,
  MapUnit VARCHAR(50) COLLATE NOCASE,
  XCoord DOUBLE,
  YCoord DOUBLE,
  SiteHistory LONGTEXT COLLATE NOCASE,
  SoilNotes LONGTEXT COLLATE NOCASE,
  Transect VARCHAR(255) COLLATE NOCASE,
  HumusPHCode VARCHAR(255) COLLATE NOCASE,
  Flag YESNO DEFAULT 0,
  QelUnitFlag SMALLINT,
  Meso VARCHAR(255) COLLATE NOCASE,
  Page3Notes VARCHAR(255) COLLATE NOCASE,
  RangeRemarks VARCHAR(255) COLLATE NOCASE,
  WildLifeLargeCapability VARCHAR(255) COLLATE NOCASE,
  WildLifeRemarks VARCHAR(255) COLLATE NOCASE,
  "System" VARCHAR(255) COLLATE NOCASE,
  SubSystem VARCHAR(255) COLLATE NOCASE,
  "Element" VARCHAR(255) COLLATE NOCASE,
  "Feature" VARCHAR(255) COLLATE NOCASE,
  UnitPercent VARCHAR(255) COLLATE NOCASE,
  "Position" VARCHAR(255) COLLATE NOCASE,
  Microtopo VARCHAR(255) COLLATE NOCASE,
  FloodDuration VARCHAR(255) COLLATE NOCASE,
  SaturationDuration VARCHAR(255) COLLATE NOCASE,
  depthOrganic VARCHAR(255) COLLATE NOCASE,
  TextureVonPost VARCHAR(255) COLLATE NOCASE,
  WaterTable VARCHAR(255) COLLATE NOCASE,
  ApproxHa VARCHAR(255) COLLATE NOCASE,
  DataType VARCHAR(255) COLLATE NOCASE,
  Realm VARCHAR(10) COLLATE NOCASE,
  "Group" VARCHAR(255) COLLATE NOCASE,
  "Class" VARCHAR(255) COLLATE NOCASE,
  Conductivity VARCHAR(255) COLLATE NOCASE,
  SurfacePattern VARCHAR(255) COLLATE NOCASE,
  WaterSource VARCHAR(10) COLLATE NOCASE,
  Agency VARCHAR(255) COLLATE NOCASE,
  PlotQuality VARCHAR(255) COLLATE NOCASE,
  Complete VARCHAR(255) COLLATE NOCASE,
  VegNote VARCHAR(255) COLLATE NOCASE,
  TransDistrib VARCHAR(10) COLLATE NOCASE,
  SiteModifier VARCHAR(255) COLLATE NOCASE,
  GCandSlofCW VARCHAR(3) COLLATE NOCASE,
  GCandSlofYC VARCHAR(3) COLLATE NOCASE,
  GCandSlofHW VARCHAR(3) COLLATE NOCASE,
  GCandSlofHM VARCHAR(3) COLLATE NOCASE,
  GCandSlofFD VARCHAR(3) COLLATE NOCASE,
  GCandSlofBA VARCHAR(3) COLLATE NOCASE,
  GCandSlofBG VARCHAR(3) COLLATE NOCASE,
  GCandSlofBL VARCHAR(3) COLLATE NOCASE,
  GCandSlofPL VARCHAR(3) COLLATE NOCASE,
  GCandSlofPW VARCHAR(3) COLLATE NOCASE,
  GCandSlofPY VARCHAR(3) COLLATE NOCASE,
  GCandSlofPA VARCHAR(3) COLLATE NOCASE,
  GCandSlofPJ VARCHAR(3) COLLATE NOCASE,
  GCandSlofSB VARCHAR(3) COLLATE NOCASE,
  GCandSlofSE VARCHAR(3) COLLATE NOCASE,
  GCandSlofSS VARCHAR(3) COLLATE NOCASE,
  GCandSlofSW VARCHAR(3) COLLATE NOCASE,
  GCandSlofSX VARCHAR(3) COLLATE NOCASE,
  GCandSlofLW VARCHAR(3) COLLATE NOCASE,
  GCandSlofLT VARCHAR(3) COLLATE NOCASE,
  GCandSlofLA VARCHAR(3) COLLATE NOCASE,
  GCandSlofDR VARCHAR(3) COLLATE NOCASE,
  GCandSlofMB VARCHAR(3) COLLATE NOCASE,
  GCandSlofEA VARCHAR(3) COLLATE NOCASE,
  GCandSlofEP VARCHAR(3) COLLATE NOCASE,
  GCandSlofAT VARCHAR(3) COLLATE NOCASE,
  GCandSlofAC VARCHAR(3) COLLATE NOCASE
);
CREATE INDEX idx_TmpEnvTable_Plotnumber ON TmpEnvTable(Plotnumber);

-- One row per species group of a vegetation card file; RowKey keeps the
-- reading order, which decides which of two repeated rows stays.
CREATE TABLE TmpVegTable (
  RowKey INTEGER PRIMARY KEY AUTOINCREMENT,
  Plotnumber VARCHAR(15) COLLATE NOCASE,
  Layer VARCHAR(1) COLLATE NOCASE,
  Species VARCHAR(8) COLLATE NOCASE,
  Cover SINGLE,
  Dist VARCHAR(1) COLLATE NOCASE,
  Vig VARCHAR(1) COLLATE NOCASE,
  Flag YESNO DEFAULT 0,
  Surveyor VARCHAR(30) COLLATE NOCASE
);
CREATE INDEX idx_TmpVegTable_Key ON TmpVegTable(Plotnumber, Layer, Species);

-- Staging tables of the release-2.2 import: their columns have no declared
-- type, so each keeps the old record's value as it comes ("2a" where a
-- number belongs) for the upgrade wizard to show and correct; the load
-- converts the values into the project tables.

CREATE TABLE TmpEnv (
  ProjectName COLLATE NOCASE,
  Plotnumber COLLATE NOCASE,
  Biogeoclimatic,
  subzone,
  SiteType,
  Location,
  Region,
  NtsMapSheet,
  Longitude,
  Latitude,
  Elevation,
  SlopeGradient,
  Aspect,
  SlopePosition,
  Exposure,
  SurfaceShape,
  MoistureRegime,
  MoistureRegimeSub,
  MoistureRegimeRange,
  MoistureRegimeFlag,
  NutrientRegime,
  NutrientRegimeRange,
  Terrain,
  BedrockGeology,
  CorsFragLith,
  SoilGroup,
  SoilSubGroup,
  FamilyParticleSize,
  RootingDepth,
  RootRestrictingType,
  RootRestrictingDepth,
  SeepageDepth,
  SoilDrainage,
  MineralSoilPH,
  HumusForm,
  HumusThickness,
  HumusPH,
  SuccessionalStatus,
  GroundCoverDeadwood,
  GroundCoverBedrock,
  GroundCoverRocks,
  GroundCoverMineral,
  GroundCoverHumus,
  GroundCoverWater,
  StrataCoverTree,
  StrataCoverShrub,
  StrataCoverHerb,
  StrataCoverMoss,
  Age,
  SPH,
  BaHa,
  DBH,
  VolHa,
  MAI,
  "Date",
  Surveyor,
  EcoSystemAssoc,
  Ecosection,
  AirPhotoNum,
  PhotoNum,
  Notes,
  PhotoFrameNum,
  SiteSeries,
  SiteSeries2,
  SiteSeries3,
  SiteSeriesRange,
  SiteSeriesFlag,
  SiteSeriesPrcnt,
  SiteSeries2Prcnt,
  SiteSeries3Prcnt,
  SiteDisturbance1,
  SiteDisturbance2,
  StructuralStage,
  UTMZone,
  UTMEasting,
  UTMNorthing,
  SiteNumber,
  MapUnit,
  XCoord,
  YCoord,
  SiteHistory,
  SoilNotes,
  Transect,
  HumusPHCode,
  Flag,
  QelUnitFlag,
  Meso,
  Page3Notes,
  RangeRemarks,
  WildLifeLargeCapability,
  WildLifeRemarks,
  "System",
  SubSystem,
  "Element",
  "Feature",
  UnitPercent,
  "Position",
  Microtopo,
  FloodDuration,
  SaturationDuration,
  depthOrganic,
  TextureVonPost,
  WaterTable,
  ApproxHa,
  DataType,
  Realm,
  "Group",
  "Class",
  Conductivity,
  SurfacePattern,
  WaterSource,
  Agency,
  PlotQuality,
  Complete,
  VegNote,
  TransDistrub,
  LatitudeDegree,
  LatitudeMinute,
  LatitudeSecond,
  LongitudeDegree,
  LongitudeMinute,
  LongitudeSecond
);

CREATE TABLE TmpHumus (
  ProjectName COLLATE NOCASE,
  Plotnumber COLLATE NOCASE,
  Horizon,
  Depth,
  Structure,
  Consist,
  "Char",
  MycelAB,
  FecalAB,
  RootsAB,
  RootsSize,
  "Comment",
  Surveyor,
  Fabric,
  UpperDepth,
  LowerDepth
);

CREATE TABLE TmpMineral (
  ProjectName COLLATE NOCASE,
  Plotnumber COLLATE NOCASE,
  Horizon,
  Depth,
  UpperDepth,
  LowerDepth,
  Colour,
  ASP,
  Texture,
  PercentCoarseFragsG,
  PercentCoarseFragsC,
  PercentCoarseFragsS,
  PercentcoarseFragsTot,
  RootsAB,
  RootsSize,
  StructureClass,
  StructureKind,
  Comments,
  Surveyor,
  Misc
);

CREATE TABLE TmpMensuration (
  ProjectName COLLATE NOCASE,
  Plotnumber COLLATE NOCASE,
  TreeNUM,
  Species COLLATE NOCASE,
  DBH,
  Distance,
  Bearing,
  "Top",
  Bot,
  SD,
  HD,
  Height,
  HtToDBH,
  TotalHtCalc,
  BHage,
  SiteIndex,
  Conk,
  BlConk,
  Scar,
  ForC,
  FCrack,
  Mistle,
  RBran,
  DorBTop,
  PestCode,
  PestSever,
  SiteSeries,
  Surveyor
);

CREATE TABLE TmpWildLifeTree (
  ProjectName COLLATE NOCASE,
  Plotnumber COLLATE NOCASE,
  TreeNUM,
  BAF,
  Species COLLATE NOCASE,
  LiveDead,
  StandFall,
  DBH,
  MorE1,
  RemBArk,
  TreeLength,
  MorE2,
  CrCIDCIS,
  HtToLiveCrn,
  Appear,
  Crown,
  Bark,
  Wood,
  Lichen,
  WildLifeUse,
  Surveyor
);

CREATE TABLE TmpCWD2 (
  ProjectName COLLATE NOCASE,
  PlotNumber COLLATE NOCASE,
  TransectNum,
  Species COLLATE NOCASE,
  Diameter,
  DecayClass,
  Angle,
  "Length",
  DiaSquared,
  SecAngle,
  ProductToRemove
);
