#include "exchange/projects/ProjectWorkbook.h"

namespace kalto::exchange {

namespace {

QStringList split(const char* names) { return QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts); }

std::vector<WorkbookSheet> makeSheets()
{
    return {
        {"tblPlotData", "tmpEx_tblPlotData", "tblPlotData",
         split("ProjectName PlotNumber PSPRegion PSPCompartment PSPCompartmentLetter PSPInstallation PSPSampleNumber "
               "PSPSampleType PSPPlotNumber QELUnit Region Zone SubZone SiteSeries SiteSeries2 SiteSeries3 "
               "SiteSeriesRange SiteSeriesPrcnt SiteSeries2Prcnt SiteSeries3Prcnt SiteSeriesSymbol SiteModifier1 "
               "SiteModifier2 MapUnit UTMZone UTMNorthing UTMEasting XCoord YCoord Date FieldNumber SiteSurveyor "
               "Location NtsMapSheet LatitudeDegree LatitudeMinute LatitudeSecond LongitudeDegree LongitudeMinute "
               "LongitudeSecond AirPhotoNum PlotRepresenting TransDistrib Ecosection MoistureRegime MoistureRegimeSub "
               "MoistureRegimeRange NutrientRegime NutrientRegimeRange SuccessionalStatus StructuralStage RealmClass "
               "SiteDisturbance1 SiteDisturbance2 SiteDisturbance3 Elevation SlopeGradient Aspect MesoSlopePosition "
               "SurfaceTopography SurfaceSize SurfaceType Exposure PhotoRollNum PhotoFrameNum SubstrateDecWood "
               "SubstrateBedrock SubstrateRocks SubstrateMineralSoil SubstrateOrganicMatter SubstrateWater SiteNotes "
               "BasalAreaFactor MensurationSurveyor MensurationComments StrataCoverHerb StrataCoverMoss "
               "StrataCoverShrub StrataCoverTree VegSurveyor SppListing VegNotes BedrockGeology BedrockGeology2 "
               "BedrockGeology3 CoarseFragLith CoarseFragLith2 CoarseFragLith3 SoilSurveyor TerrainSurficial "
               "TerrainUnderlying SoilClassGroup SoilClassSubGroup HumusForm HydroGeo HydroGeoSub RootingDepth "
               "RootZoneParticleSize RootZoneParticleSize2 RootRestrictingDepth RootRestrictingType WaterSource "
               "SeepageDepth SoilDrainage FloodingRegime pHMethodCodeOrganic pHMethodCodeMineral "
               "TerrainSTexture1 TerrainSMaterial1 TerrainSExpression1 TerrainSGeo1 TerrainSMaterialStatus1 "
               "TerrainSGeoStatus1 TerrainUTexture1 TerrainUMaterial1 TerrainUExpression1 TerrainUGeo1 "
               "TerrainUMaterialStatus1 TerrainUGeoStatus1 TerrainSTexture2 TerrainSMaterial2 TerrainSExpression2 "
               "TerrainSGeo2 TerrainSMaterialStatus2 TerrainSGeoStatus2 TerrainUTexture2 TerrainUMaterial2 "
               "TerrainUExpression2 TerrainUGeo2 TerrainUMaterialStatus2 TerrainUGeoStatus2 TerrainSTexture3 "
               "TerrainSMaterial3 TerrainSExpression3 TerrainSGeo3 TerrainSMaterialStatus3 TerrainSGeoStatus3 "
               "TerrainUTexture3 TerrainUMaterial3 TerrainUExpression3 TerrainUGeo3 TerrainUMaterialStatus3 "
               "TerrainUGeoStatus3 EcosystemComponent TerrainComponent SoilMoistureSubClass SoilNotes Orlanti "
               "GroundVisual PolygonNumber MineralSoilTexture OrganicSoilTexture OrganicHorizonThickness "
               "CoarseFragContent CrownClosure EC1PercentCover EC2PercentCover EC3PercentCover EC1SiteSeries "
               "EC2SiteSeries EC3SiteSeries EC1SiteModifier EC2SiteModifier EC3SiteModifier EC1StructuralStage "
               "EC2StructuralStage EC3StructuralStage TC1PercentCover TC2PercentCover TC3PercentCover "
               "TC1Classification TC2Classification TC3Classification CWDSurveyor CWDDate CWDComments T1Azimuth "
               "T2Azimuth T1LineLengthObserved1 T1LineLengthObserved2 T2LineLengthObserved1 T2LineLengthObserved2 "
               "TotalLineLengthObserved NonHabitatDistance1 NonHabitatDistance2 NonHabitatType1 NonHabitatType2 "
               "WildlifeHabitatSurveyor WHAComments WHADate WildlifeTreeArea WildlifeTreeMinDBH WildlifeTreeNoTrees "
               "WildlifeTreeNoOfDead WildlifeTreeNoOfLive WildlifeTreeAvDBH WildlifeTreeAvLength "
               "WildlifeTreeAvLichenLoading WildlifeTreeComments TreeAttributesComments TreeAttributesDate "
               "TreeAttributesWildlifeSurveyor TMP PolygonMapUnit SubPlot TerrainSMaterialQualifier "
               "TerrainSMaterialSubtype TerrainUMaterialQualifier TerrainUMaterialSubtype TerrainSGeo1Qualifier "
               "TerrainSGeo1Subtype TerrainSGeo1Subclass1 TerrainSGeo1Subclass2 TerrainSGeo1Subclass3 "
               "TerrainSGeo2Qualifier TerrainSGeo2Subtype TerrainSGeo2Subclass1 TerrainSGeo2Subclass2 "
               "TerrainSGeo2Subclass3 TerrainSGeo3Qualifier TerrainSGeo3Subtype TerrainSGeo3Subclass1 "
               "TerrainSGeo3Subclass2 TerrainSGeo3Subclass3 TerrainProcess")},
        {"tblOrganicHorizons", "tmpEX_tblOrganicHorizons", "tblOrganicHorizons",
         split("PlotNumber pHOrganic DepthUpper DepthLower Comment RootsSize RootsAbundance FecalAbundance "
               "MycelAbundance vonPost StructureDegree StructureKind Horizon")},
        {"tblMineralHorizons", "tmpEx_tblMineralHorizons", "tblMineralHorizons",
         split("PlotNumber PercentCoarseFragsGravel PercentCoarseFragsCobbles PercentCoarseFragsStones "
               "PercentCoarseFragsTotal DepthUpper DepthLower Comments StructureGrade StructureKind StructureClass "
               "RootsSize RootsAbundance PercentCoarseFragsShape Texture ColourAspect Colour Horizon")},
        {"tblMensuration", "tmpEx_tblMensuration", "tblMensuration",
         split("PlotNumber TreeNUM DBH SlopeTop SlopeBottom SlopeDistance Slope HorizontalDistance Height Height2DBH "
               "TotalHtCalc AgeBH TreeSiteIndex Conks BlindConks Scars ForkOrCrook FrostCrack Mistletoe RottenBranch "
               "DeadOrBrokenTop CrownClass TreeSiteSeries DamageSeverity DamageType Suppression TreeSpp Pathogen "
               "SummaryDataFlag")},
        {"LayerSpecies", "tmpEx_LaySpp", "tblVegSpecies", split("ProjectName PlotNumber Layer Species Cover")},
        {"tblTreeAttributesWildlife", "tmpEx_tblTreeAttributesWildlife", "tblTreeAttributesWildlife",
         split("PlotNumber TreeNum TreeSpp StandingFallen DBH MeasuredOrEstimatedDBH RemainingBark TopPercent "
               "BottomPercent BottomPosition SlopeDistance TreeLength CrownClass Ht2LiveCrown Appearance "
               "CrownCondition BarkRetention WoodCondition LichenLoading WildLifeUse")},
        {"tblCWDList", "tmpEX_tblCWDList", "tblCWDList",
         split("PlotNumber TreeSpp Diameter DecayClass Angle Length PieceNumber Volume AngleGround HeightOfEnd "
               "TransectNum")},
        {"tblCWDPile", "tmpEX_tblCWDPile", "tblCWDPile",
         split("PlotNumber PileNumber PileSizeLength PileSizeWidth PileSizeHeight PileDiameter PileInterSpace")},
        {"tblWildlifeHabitatList", "tmpEx_tblWildlifeHabitatList", "tblWildlifeHabitatList",
         split("PlotNumber WildlifeSpecies HabitatUse Season PlotTypeFood PlotTypeSecurity PlotTypeThermal "
               "PlotTypeComments ContextHabitatFeature1 ContextConfidence1 ContextDistance1 ContextFC_LR1 "
               "ContextImpact1 ContextHabitatFeature2 ContextConfidence2 ContextDistance2 ContextFC_LR2 "
               "ContextImpact2 ContextFood ContextSecurity ContextThermal ContextSuitability ContextComments "
               "CommentsFlag")},
        {"tblWildlifeHabitatUse", "tmpEx_tblWildlifeHabitatUse", "tblWildlifeHabitatUse",
         split("PlotNumber UseSpecies PlotSex PlotLifeStage PlotActivity PlotDescriptor PlotNumberCount "
               "PlotUseComments EUSex1 EULifeStage1 EUActivity1 EUDescriptor1 EUNumberCount1 EuSex2 EULifeStage2 "
               "EUActivity2 EUDescriptor2 EUNumberCount2 EUComments")},
        {"tblWildlifeManagement", "tmpEx_tblWildlifeManagement", "tblWildlifeManagement",
         split("PlotNumber ManagementSpecies ManagementUse ManagementSeason ManagementFC_LR ManagementCapability "
               "ManagementTechniques ManagementFeasibility ManagementComments")},
    };
}

}  // namespace

const std::vector<WorkbookSheet>& ProjectWorkbookSheets()
{
    static const std::vector<WorkbookSheet> sheets = makeSheets();
    return sheets;
}

const WorkbookSheet& WorkbookSheetNamed(const QString& name)
{
    for (const WorkbookSheet& sheet : ProjectWorkbookSheets())
        if (sheet.name == name) return sheet;
    Q_UNREACHABLE();
}

}  // namespace kalto::exchange
