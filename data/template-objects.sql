-- Field catalogue of the XML export: one row per form field, by form group.
-- Dates are listed as Date/Time: the XML export never writes a date.

-- Site: tblPlotData
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Region', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Zone', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SubZone', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeries', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeries2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeries3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeriesRange', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeriesFlag', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeriesPrcnt', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeries2Prcnt', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeries3Prcnt', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSeriesSymbol', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteModifier1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteModifier2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'MapUnit', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'UTMZone', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'UTMNorthing', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'UTMEasting', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'XCoord', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'YCoord', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Date', 'Date/Time');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'FieldNumber', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteSurveyor', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Location', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'NtsMapSheet', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'LatitudeDegree', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'LatitudeMinute', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'LatitudeSecond', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'LongitudeDegree', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'LongitudeMinute', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'LongitudeSecond', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'AirPhotoNum', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'PlotRepresenting', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'QelUnitFlag', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'TransDistrib', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Ecosection', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'MoistureRegime', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'MoistureRegimeSub', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'MoistureRegimeRange', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'MoistureRegimeFlag', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'NutrientRegime', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'NutrientRegimeRange', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SuccessionalStatus', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'StructuralStage', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'RealmClass', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteDisturbance1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteDisturbance2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteDisturbance3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Elevation', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SlopeGradient', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Aspect', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'MesoSlopePosition', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SurfaceTopography', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SurfaceSize', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SurfaceType', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'Exposure', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'PhotoRollNum', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'PhotoFrameNum', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SubstrateDecWood', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SubstrateBedrock', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SubstrateRocks', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SubstrateMineralSoil', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SubstrateOrganicMatter', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SubstrateWater', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'SiteNotes', 'Memo');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Site', 'tblPlotData', 'PolygonMapUnit', 'Text');

-- Soil: tblPlotData
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'BedrockGeology', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'BedrockGeology2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'BedrockGeology3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'CoarseFragLith', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'CoarseFragLith2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'CoarseFragLith3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'SoilSurveyor', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSurficial', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUnderlying', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'SoilClassGroup', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'SoilClassSubGroup', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'HumusForm', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'HydroGeo', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'HydroGeoSub', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'RootingDepth', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'RootZoneParticleSize', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'RootZoneParticleSize2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'RootRestrictingDepth', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'RootRestrictingType', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'WaterSource', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'SeepageDepth', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'SoilDrainage', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'FloodingRegime', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'pHMethodCodeOrganic', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'pHMethodCodeMineral', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'SoilMoistureSubClass', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'SoilNotes', 'Memo');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSTexture1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterial1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSExpression1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterialStatus1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeoStatus1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUTexture1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterial1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUExpression1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUGeo1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterialStatus1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUGeoStatus1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSTexture2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterial2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSExpression2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterialStatus2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeoStatus2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUTexture2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterial2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUExpression2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUGeo2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterialStatus2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUGeoStatus2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSTexture3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterial3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSExpression3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterialStatus3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeoStatus3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUTexture3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterial3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUExpression3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUGeo3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterialStatus3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUGeoStatus3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainMoreGeoInNotesFlag', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterialQualifier', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSMaterialSubtype', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterialQualifier', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainUMaterialSubtype', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo1Qualifier', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo1Subtype', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo1Subclass1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo1Subclass2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo1Subclass3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo2Qualifier', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo2Subtype', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo2Subclass1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo2Subclass2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo2Subclass3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo3Qualifier', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo3Subtype', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo3Subclass1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo3Subclass2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainSGeo3Subclass3', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainPartialCoverFlag', 'Yes/No');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblPlotData', 'TerrainProcess', 'Text');

-- Soil: tblOrganicHorizons
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'pHOrganic', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'DepthUpper', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'DepthLower', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'Comment', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'RootsSize', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'RootsAbundance', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'FecalAbundance', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'MycelAbundance', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'vonPost', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'StructureDegree', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'StructureKind', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblOrganicHorizons', 'Horizon', 'Text');

-- Soil: tblMineralHorizons
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'PercentCoarseFragsGravel', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'PercentCoarseFragsCobbles', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'PercentCoarseFragsStones', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'PercentCoarseFragsTotal', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'DepthUpper', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'DepthLower', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'Comments', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'StructureGrade', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'StructureKind', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'StructureClass', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'RootsSize', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'RootsAbundance', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'PercentCoarseFragsShape', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'Texture', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'ColourAspect', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'Colour', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'Horizon', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Soil', 'tblMineralHorizons', 'pHMineral', 'Number');

-- Vegetation: tblPlotData
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblPlotData', 'StrataCoverHerb', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblPlotData', 'StrataCoverMoss', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblPlotData', 'StrataCoverShrub', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblPlotData', 'StrataCoverTree', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblPlotData', 'VegSurveyor', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblPlotData', 'SppListing', 'Yes/No');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblPlotData', 'VegNotes', 'Memo');

-- Vegetation: tblVegLayer
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblVegLayer', 'Layer', 'Text');

-- Vegetation: tblVegSpecies
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblVegSpecies', 'Species', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblVegSpecies', 'Cover', 'Number');

-- Vegetation: tblVegExtraInfo
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblVegExtraInfo', 'VegExtraInfoCode', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Vegetation', 'tblVegExtraInfo', 'ValueCode', 'Text');

-- Mensuration: tblPlotData
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblPlotData', 'MensurationSurveyor', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblPlotData', 'MensurationComments', 'Memo');

-- Mensuration: tblMensuration
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'TreeNUM', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'DBH', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'SlopeTop', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'SlopeBottom', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'SlopeDistance', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Slope', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'HorizontalDistance', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Height', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Height2DBH', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'TotalHtCalc', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'AgeBH', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'TreeSiteIndex', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Conks', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'BlindConks', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Scars', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'ForkOrCrook', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'FrostCrack', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Mistletoe', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'RottenBranch', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'DeadOrBrokenTop', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'CrownClass', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'TreeSiteSeries', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'DamageSeverity', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'DamageType', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Suppression', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'TreeSpp', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'Pathogen', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Mensuration', 'tblMensuration', 'SummaryDataFlag', 'Yes/No');

-- TreeAttributes: tblPlotData
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblPlotData', 'BasalAreaFactor', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblPlotData', 'TreeAttributesComments', 'Memo');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblPlotData', 'TreeAttributesDate', 'Date/Time');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblPlotData', 'TreeAttributesWildlifeSurveyor', 'Text');

-- TreeAttributes: tblTreeAttributesWildlife
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'TreeNum', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'TreeSpp', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'StandingFallen', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'DBH', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'MeasuredOrEstimatedDBH', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'RemainingBark', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'TopPercent', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'BottomPercent', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'BottomPosition', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'SlopeDistance', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'TreeLength', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'CrownClass', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'Ht2LiveCrown', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'Appearance', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'CrownCondition', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'BarkRetention', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'WoodCondition', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'LichenLoading', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('TreeAttributes', 'tblTreeAttributesWildlife', 'WildLifeUse', 'Text');

-- CWD: tblPlotData
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'CWDSurveyor', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'CWDDate', 'Date/Time');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'CWDComments', 'Memo');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'T1Azimuth', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'T2Azimuth', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'T1LineLengthObserved1', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'T1LineLengthObserved2', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'T2LineLengthObserved1', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'T2LineLengthObserved2', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblPlotData', 'TotalLineLengthObserved', 'Number');

-- CWD: tblCWDList
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'TreeSpp', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'Diameter', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'DecayClass', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'Angle', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'Length', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'PieceNumber', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'Volume', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'AngleGround', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'HeightOfEnd', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDList', 'TransectNum', 'Number');

-- CWD: tblCWDPile
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDPile', 'PileNumber', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDPile', 'PileSizeLength', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDPile', 'PileSizeWidth', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDPile', 'PileSizeHeight', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDPile', 'PileDiameter', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('CWD', 'tblCWDPile', 'PileInterSpace', 'Text');

-- Wildlife: tblPlotData (the habitat plot columns under 'Wildlfe', the
-- wildlife tree columns under 'Wildlife', as the XML export groups them)
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'NonHabitatDistance1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'NonHabitatDistance2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'NonHabitatType1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'NonHabitatType2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'WildlifeHabitatSurveyor', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'WHAComments', 'Memo');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'WHADate', 'Date/Time');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeArea', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeMinDBH', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeNoTrees', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeNoOfDead', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeNoOfLive', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeAvDBH', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeAvLength', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeAvLichenLoading', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblPlotData', 'WildlifeTreeComments', 'Memo');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlfe', 'tblPlotData', 'WhaCWDNotes', 'Memo');

-- Wildlife: tblWildlifeHabitatList
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'WildlifeSpecies', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'HabitatUse', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'Season', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'PlotTypeFood', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'PlotTypeSecurity', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'PlotTypeThermal', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'PlotTypeComments', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextHabitatFeature1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextConfidence1', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextDistance1', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextFC_LR1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextImpact1', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextHabitatFeature2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextConfidence2', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextDistance2', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextFC_LR2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextImpact2', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextFood', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextSecurity', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextThermal', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextSuitability', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'ContextComments', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatList', 'CommentsFlag', 'Number');

-- Wildlife: tblWildlifeHabitatUse
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'UseSpecies', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'PlotSex', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'PlotLifeStage', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'PlotActivity', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'PlotDescriptor', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'PlotNumberCount', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'PlotUseComments', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUSex1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EULifeStage1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUActivity1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUDescriptor1', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUNumberCount1', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EuSex2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EULifeStage2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUActivity2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUDescriptor2', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUNumberCount2', 'Number');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeHabitatUse', 'EUComments', 'Text');

-- Wildlife: tblWildlifeManagement
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementSpecies', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementUse', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementSeason', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementFC_LR', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementCapability', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementTechniques', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementFeasibility', 'Text');
INSERT INTO tmpObjectDefinition (Form, "Table", Field, "Type") VALUES ('Wildlife', 'tblWildlifeManagement', 'ManagementComments', 'Text');
