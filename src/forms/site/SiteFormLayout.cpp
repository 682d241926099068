#include "forms/site/SiteFormLayout.h"

#include "shell/CodeLists.h"

#include <tuple>

namespace kalto::site {

namespace {

using Kind = SiteControlKind;

// Heights of a caption line and of a box.
constexpr int kCaptionHeight = 225;
constexpr int kBoxHeight = 315;

const QColor kWhite{255, 255, 255};
const QColor kRed{255, 0, 0};

class Builder {
public:
    std::vector<SiteControl> controls;

    SiteControl& add(SiteControl c)
    {
        controls.push_back(std::move(c));
        return controls.back();
    }

    // What every data control of the table has: name, kind, caption, tooltip,
    // fill step, row and place; it is emptied by ClearTxts.
    static SiteControl dataControl(const QString& name, Kind kind, const QString& caption, const QString& tip,
                                   int step, int row, TwipsRect at)
    {
        SiteControl c;
        c.name = name;
        c.kind = kind;
        c.fieldCaption = caption;
        c.toolTip = tip;
        c.readStep = step;
        c.cleared = true;
        c.layoutRow = row;
        c.place = at;
        return c;
    }

    // A text box of the table: tag, caption, tooltip, fill step.
    SiteControl& text(int index, const QString& tag, const QString& caption, const QString& tip, int step, int row,
                      TwipsRect at)
    {
        SiteControl c = dataControl(QStringLiteral("Text1(%1)").arg(index), Kind::TextBox, caption, tip, step, row, at);
        c.tag = tag;
        c.popsEditMenu = true;
        return add(c);
    }

    // A locked box that the map unit builder fills.
    SiteControl& mapUnitBox(int index, const QString& tag, const QString& caption, const QString& tip, int step,
                            int row, TwipsRect at)
    {
        SiteControl& c = text(index, tag, caption, tip, step, row, at);
        c.locked = true;
        c.background = kLockedYellow;
        c.opens = SiteOpens::MapUnitBuilder;
        return c;
    }

    SiteControl& combo(int index, const QString& tag, const QString& caption, const QString& tip, int step, int row,
                       TwipsRect at, const char* listName, QStringList* list)
    {
        SiteControl c = dataControl(QStringLiteral("SSDBCombo1(%1)").arg(index), Kind::Combo, caption, tip, step, row, at);
        c.tag = tag;
        c.popsEditMenu = true;
        c.codeList = CodeListBinding{QString::fromLatin1(listName), list,
                                     {QStringLiteral("Code"), QStringLiteral("Description")}, 0};
        return add(c);
    }

    SiteControl& check(const QString& name, const QString& column, const QString& caption, const QString& tip,
                       int step, int row, TwipsRect at)
    {
        SiteControl c = dataControl(name, Kind::CheckBox, caption, tip, step, row, at);
        c.column = column;
        c.background = kCheckIdleGrey;
        return add(c);
    }

    SiteControl& substrate(int index, const QString& tag, const QString& caption, const QString& tip, int step,
                           TwipsRect at)
    {
        SiteControl c = dataControl(QStringLiteral("txtSubstrate(%1)").arg(index), Kind::TextBox, caption, tip, step, 9, at);
        c.tag = tag;
        c.substrateIndex = index;
        return add(c);
    }

    // The captions on the form make up the Label1 array, numbered in order.
    SiteControl& caption(const QString& text, int row, TwipsRect at)
    {
        SiteControl c;
        c.name = QStringLiteral("Label1(%1)").arg(m_nextCaption++);
        c.kind = Kind::Label;
        c.text = text;
        c.layoutRow = row;
        c.place = at;
        c.foreground = kWhite;
        c.popsEditMenu = true;
        return add(c);
    }

    SiteControl& heading(const QString& text, int row, TwipsRect at)
    {
        SiteControl& c = caption(text, row, at);
        c.bold = true;
        c.centred = true;
        return c;
    }

    SiteControl& button(const QString& name, const QString& text, TwipsRect at, std::optional<QColor> colour = {})
    {
        SiteControl c;
        c.name = name;
        c.kind = Kind::Button;
        c.text = text;
        c.layoutRow = 10;
        c.place = at;
        c.background = colour;
        return add(c);
    }

    SiteControl& switchButton(const QString& name, const QString& text, int left, QColor colour,
                              const QString& target, const QString& focus)
    {
        SiteControl& c = button(name, text, {left, 7080, 1200, 420}, colour);
        c.switchTo = SwitchTarget{target, focus};
        c.leaveCheck = true;
        return c;
    }

    SiteControl& label(const QString& name, const QString& text, TwipsRect at)
    {
        SiteControl c;
        c.name = name;
        c.kind = Kind::Label;
        c.text = text;
        c.layoutRow = 10;
        c.place = at;
        return add(c);
    }

private:
    int m_nextCaption = 0;
};

// A caption line over its boxes at `top`, the boxes under it.
TwipsRect cap(int left, int top, int width) { return {left, top, width, kCaptionHeight}; }
TwipsRect box(int left, int top, int width) { return {left, top, width, kBoxHeight}; }

std::vector<SiteControl> buildControls()
{
    Builder b;
    const auto s = [](const char* t) { return QString::fromUtf8(t); };

    // --- The data controls, in the order ReadGlobalRec fills them. ---------

    {
        SiteControl c;
        c.name = s("txtPlotID");
        c.kind = Kind::TextBox;
        c.column = s("PlotID");
        c.text = s("txtPlotID");
        c.readStep = 1;
        c.layoutRow = 10;
        c.place = {120, 6660, 900, 285};
        c.visible = false;
        b.add(c);
    }
    {
        SiteControl c;
        c.name = s("MaskEdBox1");
        c.kind = Kind::DateBox;
        c.tag = s("Date");
        c.fieldCaption = s("Date (mm/dd/yyyy)");
        c.toolTip = s("Date");
        c.readStep = 2;
        c.cleared = true;
        c.layoutRow = 2;
        c.place = box(120, 1200, 1500);
        b.add(c);
    }
    {
        SiteControl& c = b.text(23, s("PlotNumber"), s("Plot Number"), s("Plot Number"), 3, 1, {9000, 300, 2400, 360});
        c.locked = true;
        c.background = kPlotNumberYellow;
        c.bold = true;
        c.centred = true;
        c.opens = SiteOpens::PlotNumberDialog;
    }
    b.text(10, s("FieldNumber"), s("Field No."), s("Field No."), 4, 2, box(7260, 1200, 1800));
    b.text(1, s("SiteSurveyor"), s("Surveyor"), s("Surveyor"), 5, 2, box(9180, 1200, 2400));
    b.text(3, s("Location"), s("General Location"), s("General Location"), 6, 2, box(1740, 1200, 5400));
    b.mapUnitBox(28, s("Region"), s("Forest Region"), s("Forest Region"), 7, 3, box(120, 1860, 1200));
    b.text(4, s("NtsMapSheet"), s("Map Sheet"), s("Map Sheet"), 8, 3, box(1440, 1860, 1200));
    b.text(7, s("UTMZone"), s("UTM Zone"), s("UTM Zone"), 9, 3, box(2760, 1860, 900));
    b.text(8, s("UTMEasting"), s("Easting"), s("Easting"), 10, 3, box(5100, 1860, 1200));
    b.text(9, s("UTMNorthing"), s("Northing"), s("Northing"), 11, 3, box(3780, 1860, 1200));
    b.text(5, s("LatitudeDegree"), s("Latitude"), s("Latitude Degree"), 12, 3, box(6420, 1860, 450)).lengthLimit = 2;
    b.text(32, s("LatitudeMinute"), s("Latitude"), s("Latitude Minute"), 13, 3, box(6930, 1860, 450)).lengthLimit = 2;
    // The tooltip's spelling is what the form copy shows.
    b.text(33, s("LatitudeSecond"), s("Latitude"), s("Latitude Second"), 14, 3, box(7440, 1860, 900));
    b.text(6, s("LongitudeDegree"), s("Longitude"), s("Longitude Degree"), 15, 3, box(8520, 1860, 540)).lengthLimit = 3;
    b.text(34, s("LongitudeMinute"), s("Longitude"), s("Longitude Minute"), 16, 3, box(9120, 1860, 450)).lengthLimit = 2;
    b.text(35, s("LongitudeSecond"), s("Longitude"), s("Longitude Second"), 17, 3, box(9630, 1860, 900));
    b.text(11, s("AirPhotoNum"), s("Air Photo No."), s("Air Photo No."), 18, 4, box(120, 2520, 1500));
    b.text(12, s("XCoord"), s("X Coordinate"), s("X Coordinate"), 19, 4, box(1740, 2520, 1300));
    b.text(13, s("YCoord"), s("Y Coordinate"), s("Y Coordinate"), 20, 4, box(3160, 2520, 1300));
    b.mapUnitBox(14, s("MapUnit"), s("Map Unit"), s("Map Unit"), 21, 4, box(4580, 2520, 3000));
    b.mapUnitBox(2, s("SiteSeriesSymbol"), s("Site Series Symbol"), s("Site Series Symbol"), 22, 4,
                 box(7700, 2520, 1500));
    // Both modifier boxes carry the same tooltip.
    b.mapUnitBox(16, s("SiteModifier1"), s("Site Modifiers"), s("1: Site Modifier"), 23, 4, box(9320, 2520, 1000));
    b.mapUnitBox(30, s("SiteModifier2"), s("Site Modifiers"), s("1: Site Modifier"), 24, 4, box(10440, 2520, 1000));
    b.text(15, s("PlotRepresenting"), s("Plot Representing"), s("Plot Representing"), 25, 5, box(1740, 3240, 9840));
    b.mapUnitBox(25, s("Zone"), s("Biogeoclimatic Unit"), s("Zone"), 26, 6, box(120, 3900, 800));
    b.mapUnitBox(26, s("SubZone"), s("Biogeoclimatic Unit"), s("Subzone"), 27, 6, box(960, 3900, 700));
    // Step 28 normalises the three flags in the record; no control.
    // The flag boxes stand at the right end of their captions, reaching down
    // to the boxes' line, so that Tab reaches them with the row they flag.
    b.check(s("chkBio"), s("QelUnitFlag"), s("Biogeoclimatic Unit"), s("Extra QEL Unit"), 29, 6,
            {1680, 3795, 240, kCaptionHeight});
    b.check(s("chkMoisture"), s("MoistureRegimeFlag"), s("Moisture Regime"), s("Moisture Regime Flag"), 30, 7,
            {1500, 4455, 240, kCaptionHeight});
    b.mapUnitBox(27, s("SiteSeries"), s("Site Series "), s("Site Series"), 31, 6, box(2100, 3900, 900));
    b.check(s("chkSite"), s("SiteSeriesFlag"), s("Site Series "), s("Site Series Flag"), 32, 6,
            {3060, 3795, 240, kCaptionHeight});
    b.combo(17, s("TransDistrib"), s("Trans / Distrib."), QString(), 33, 6, box(4980, 3900, 1300),
            "gListTransDistrib", &gListTransDistrib);
    {
        SiteControl& c = b.combo(6, s("Ecosection"), s("Ecosection"), s("Ecosection"), 34, 6, box(6420, 3900, 1300),
                                 "gListEcosection", &gListEcosection);
        c.codeList->columns = {s("Ecoregion"), s("Code"), s("Description")};
        c.codeList->valueColumn = 1;
    }
    b.combo(7, s("MoistureRegime"), s("Moisture Regime"), s("Moisture Regime"), 35, 7, box(120, 4560, 1320),
            "gListMoisture", &gListMoisture);
    b.combo(9, s("NutrientRegime"), s("Nutrient Regime/range"), s("Nutrient Regime"), 36, 7, box(3360, 4560, 900),
            "gListNutrient", &gListNutrient);
    b.text(17, s("NutrientRegimeRange"), s("Nutrient Regime/range"), s("Nutrient Range"), 37, 7,
           box(4320, 4560, 900))
        .upperCase = true;
    b.combo(10, s("SuccessionalStatus"), s("Succ. Status"), s("Succ. Status"), 38, 7, box(5340, 4560, 1000),
            "gListSuccessional", &gListSuccessional);
    b.mapUnitBox(29, s("StructuralStage"), s("Struct. Stage"), s("Struct Stage"), 39, 7, box(6420, 4560, 1000));
    b.combo(12, s("RealmClass"), s("Realm/Class"), QString(), 40, 7, box(7500, 4560, 1000), "gListRealm",
            &gListRealm);
    b.combo(13, s("SiteDisturbance1"), s("Site Disturbance"), s("1: Site Disturbance"), 41, 7, box(8580, 4560, 960),
            "gListSiteDisturbance", &gListSiteDisturbance);
    b.combo(14, s("SiteDisturbance2"), s("Site Disturbance"), s("2: Site Disturbance"), 42, 7, box(9600, 4560, 960),
            "gListSiteDisturbance", &gListSiteDisturbance);
    b.combo(1, s("SiteDisturbance3"), s("Site Disturbance"), s("3: Site Disturbance"), 43, 7, box(10620, 4560, 960),
            "gListSiteDisturbance", &gListSiteDisturbance);
    b.text(19, s("Elevation"), s("Elevation (m.)"), s("Elevation"), 44, 8, box(120, 5220, 1100)).numeric = true;
    b.text(20, s("SlopeGradient"), s("Slope %"), s("Slope %"), 45, 8, box(1360, 5220, 800)).numeric = true;
    b.text(21, s("Aspect"), s("Aspect "), s("Aspect"), 46, 8, box(2300, 5220, 700)).numeric = true;
    b.combo(15, s("MesoSlopePosition"), s("Meso Slope Pos."), s("Meso Slope Pos."), 47, 8, box(3140, 5220, 1300),
            "gListMeso", &gListMeso);
    b.combo(0, s("SurfaceTopography"), s("Surface Topography"), s("1: Surface Topography"), 48, 8,
            box(4580, 5220, 900), "gListSurfaceShape", &gListSurfaceShape);
    b.combo(18, s("SurfaceSize"), s("Surface Topography"), s("2: Surface Topography"), 49, 8, box(5540, 5220, 900),
            "gListSurfaceSize", &gListSurfaceSize);
    b.combo(19, s("SurfaceType"), s("Surface Topography"), s("3: Surface Topography"), 50, 8, box(6500, 5220, 900),
            "gListSurfaceType", &gListSurfaceType);
    b.combo(16, s("Exposure"), s("Exposure"), s("Exposure"), 51, 8, box(7540, 5220, 1000), "gListExposure",
            &gListExposure);
    b.text(18, s("PhotoRollNum"), s("Photo Roll Num"), s("Photo Roll Number"), 52, 8, box(8680, 5220, 1400));
    b.text(24, s("PhotoFrameNum"), s("Frame Numbers"), s("Frame Numbers"), 53, 8, box(10200, 5220, 1380));
    b.substrate(0, s("SubstrateOrganicMatter"), s("Org.Matter"), s("Substrate Organic Matter"), 54,
                box(8400, 5900, 720));
    b.substrate(1, s("SubstrateRocks"), s("Rocks"), s("Substrate Rocks"), 55, box(10440, 5900, 720));
    b.substrate(2, s("SubstrateDecWood"), s("Dec.Wood"), s("Substrate Dec. Wood"), 56, box(8400, 6260, 720));
    b.substrate(3, s("SubstrateMineralSoil"), s("Mineral Soil"), s("Substrate Mineral Soil"), 57,
                box(10440, 6260, 720));
    b.substrate(4, s("SubstrateBedrock"), s("Bedrock"), s("Substrate Bedrock"), 58, box(8400, 6620, 720));
    b.substrate(5, s("SubstrateWater"), s("Water"), s("Substrate Water"), 59, box(10440, 6620, 720));
    {
        SiteControl c;
        c.name = s("txtNotes");
        c.kind = Kind::TextBox;
        c.column = s("SiteNotes");
        c.readStep = 60;
        c.cleared = true;
        c.layoutRow = 10;
        c.place = {1080, 6660, 900, 285};
        c.visible = false;
        b.add(c);
    }

    // --- Data-model controls that ReadGlobalRec does not fill. -------------

    {
        SiteControl& c = b.text(22, s("PolygonMapUnit"), s("Polygon Map Symbol"), QString(), 0, 5,
                                box(1740, 3240, 3000));
        c.visible = false;
    }
    {
        SiteControl c;
        c.name = s("SSDBCombo1(5)");
        c.kind = Kind::Combo;
        c.fieldCaption = s("multiple SS");
        c.layoutRow = 6;
        c.place = {4260, 3900, 690, kBoxHeight};
        c.popsEditMenu = true;
        c.opens = SiteOpens::MultipleSiteSeries;
        c.gate = DialogGate{s("chkSite"), s("No multiple Site Series exist for this plot number.\n\n"
                                            "Click the check box to add multiple Site Series.")};
        b.add(c);
    }
    {
        SiteControl c;
        c.name = s("SSDBCombo1(8)");
        c.kind = Kind::Combo;
        c.fieldCaption = s("multi. SMR");
        c.layoutRow = 7;
        c.place = {2640, 4560, 690, kBoxHeight};
        c.popsEditMenu = true;
        c.opens = SiteOpens::SubdominantMoisture;
        c.gate = DialogGate{s("chkMoisture"), s("No multiple Soil Moisture Regime exist for this plot number.\n\n"
                                                "Click the check box to add multiple Soil Moisture Regime.")};
        b.add(c);
    }

    // --- The captions (the Label1 array) in rows. ---------------------------

    {
        SiteControl& c = b.caption(s("ECOSYSTEM FIELD FORM"), 1, {120, 120, 4500, 360});
        c.bold = true;
        c.pointSize = 12;
    }
    b.caption(s("Plot Number"), 1, cap(9000, 60, 2400));
    b.caption(s("Date (mm/dd/yyyy)"), 2, cap(120, 960, 1500));
    b.heading(s("LOCATION"), 2, cap(1740, 720, 9840));
    b.caption(s("General Location"), 2, cap(1740, 960, 5400));
    b.caption(s("Field No."), 2, cap(7260, 960, 1800));
    b.caption(s("Surveyor"), 2, cap(9180, 960, 2400));
    b.caption(s("Forest Region"), 3, cap(120, 1620, 1200));
    b.caption(s("Map Sheet"), 3, cap(1440, 1620, 1200));
    b.caption(s("UTM Zone"), 3, cap(2760, 1620, 900));
    b.caption(s("Northing"), 3, cap(3780, 1620, 1200));
    b.caption(s("Easting"), 3, cap(5100, 1620, 1200));
    b.caption(s("Latitude"), 3, cap(6420, 1620, 1920));
    b.caption(s("Longitude"), 3, cap(8520, 1620, 2010));
    b.caption(s("Air Photo No."), 4, cap(120, 2280, 1500));
    b.caption(s("X Coordinate"), 4, cap(1740, 2280, 1300));
    b.caption(s("Y Coordinate"), 4, cap(3160, 2280, 1300));
    b.caption(s("Map Unit"), 4, cap(4580, 2280, 3000));
    b.caption(s("Site Series Symbol"), 4, cap(7700, 2280, 1500));
    b.caption(s("Site Modifiers"), 4, cap(9320, 2280, 2120));
    b.heading(s("SITE INFORMATION"), 5, cap(120, 2940, 11460));
    b.caption(s("Plot Representing"), 5, cap(120, 3285, 1500));
    b.caption(s("Polygon Map Symbol"), 5, cap(120, 3285, 1500)).visible = false;
    b.caption(s("Biogeoclimatic Unit"), 6, cap(120, 3660, 1540));
    b.caption(s("Site Series "), 6, cap(2100, 3660, 900));
    b.caption(s("multiple SS"), 6, cap(3420, 3945, 840));
    b.caption(s("Trans / Distrib."), 6, cap(4980, 3660, 1300));
    b.caption(s("Ecosection"), 6, cap(6420, 3660, 1300));
    b.caption(s("Moisture Regime"), 7, cap(120, 4320, 1320));
    b.caption(s("multi. SMR"), 7, cap(1800, 4605, 840));
    b.caption(s("Nutrient Regime/range"), 7, cap(3360, 4320, 1860));
    b.caption(s("Succ. Status"), 7, cap(5340, 4320, 1000));
    b.caption(s("Struct. Stage"), 7, cap(6420, 4320, 1000));
    b.caption(s("Realm/Class"), 7, cap(7500, 4320, 1000));
    b.caption(s("Site Disturbance"), 7, cap(8580, 4320, 3000));
    b.caption(s("Elevation (m.)"), 8, cap(120, 4980, 1100));
    b.caption(s("Slope %"), 8, cap(1360, 4980, 800));
    b.caption(s("Aspect "), 8, cap(2300, 4980, 700));
    b.caption(s("Meso Slope Pos."), 8, cap(3140, 4980, 1300));
    b.caption(s("Surface Topography"), 8, cap(4580, 4980, 2820));
    b.caption(s("Exposure"), 8, cap(7540, 4980, 1000));
    b.caption(s("Photo Roll Num"), 8, cap(8680, 4980, 1400));
    b.caption(s("Frame Numbers"), 8, cap(10200, 4980, 1380));
    b.heading(s("SUBSTRATE (%)"), 9, cap(7260, 5640, 4320));
    b.caption(s("Org.Matter"), 9, cap(7260, 5945, 1140));
    b.caption(s("Rocks"), 9, cap(9300, 5945, 1140));
    b.caption(s("Dec.Wood"), 9, cap(7260, 6305, 1140));
    b.caption(s("Mineral Soil"), 9, cap(9300, 6305, 1140));
    b.caption(s("Bedrock"), 9, cap(7260, 6665, 1140));
    b.caption(s("Water"), 9, cap(9300, 6665, 1140));

    // --- Commands along the bottom edge. ------------------------------------

    for (auto [name, text, left] : {std::tuple{"cmdMoveFirst", "|<", 120}, {"cmdMovePrevious", "&<", 660},
                                    {"cmdMoveNext", "&>", 3060}, {"cmdMoveLast", ">|", 3600}}) {
        SiteControl& c = b.button(s(name), s(text), {left, 5700, 480, 375});
        c.bold = true;
        c.pointSize = 9.75;
    }
    {
        SiteControl& c = b.label(s("lblDataNavigator"), QString(), {1200, 5745, 1800, 285});
        c.background = kWhite;
        c.centred = true;
    }
    b.button(s("cmdFind"), s("&Find"), {4260, 5700, 1000, 375}).leaveCheck = true;
    b.button(s("cmdNotes"), s("&Notes"), {5400, 5700, 900, 375});
    {
        SiteControl& c = b.label(s("lblNotes"), s("N"), {6360, 5700, 360, 375});
        c.background = kWhite;
        c.fontFamily = s("Times New Roman");
        c.pointSize = 14.25;
        c.bold = true;
        c.centred = true;
        c.bordered = true;
    }
    b.button(s("Command1"), s("V&alidation"), {120, 6180, 1200, 375});
    {
        SiteControl& c = b.label(s("lblValidation"), QString(), {1380, 6225, 600, 285});
        c.foreground = kWhite;
        c.bold = true;
    }
    b.button(s("cmdCopy"), s("Copy Form"), {2100, 6180, 1200, 375});
    b.button(s("cmdPaste"), s("Paste Form"), {3420, 6180, 1200, 375}).enabled = false;
    // Alt+A is "V&alidation"'s; one key does one thing.
    b.button(s("cmdNewPlot"), s("Add a New &Plot Number"), {4740, 6180, 2400, 375}, QColor(0, 255, 255))
        .popsEditMenu = true;
    {
        SiteControl& c = b.button(s("cmdMapUnitBuilder"), s("Map &Unit Builder"), {9480, 3660, 2100, 555});
        c.layoutRow = 6;
        c.opens = SiteOpens::MapUnitBuilder;
        c.popsEditMenu = true;
    }
    {
        SiteControl& c = b.label(s("lblCopy"), QString(), {120, 6660, 4500, 285});
        c.background = kRed;
        c.bold = true;
        c.pointSize = 9.75;
        c.centred = true;
        c.visible = false;
    }
    {
        SiteControl& c = b.label(s("Label2"), s("Loading drop downs."), {4740, 6660, 2400, 285});
        c.foreground = kWhite;
    }
    b.button(s("cmdSite"), s("&Site"), {120, 7080, 1200, 420}, QColor(255, 192, 192)).enabled = false;
    b.switchButton(s("cmdSoil"), s("S&oil"), 1380, {255, 224, 192}, s("frmSoil"), s("cbo1(0)"));
    b.switchButton(s("cmdVeg"), s("&Veg"), 2640, {192, 255, 192}, s("frmVeg1"), s("txtTree"));
    b.switchButton(s("cmdMW"), s("M&en"), 3900, {192, 255, 255}, s("frmMensuration"), s("txtMenSurveyor"));
    b.switchButton(s("cmdTreeAttributes"), s("&Tree"), 5160, {0, 255, 0}, s("frmTreeAttributes"),
                   s("txtWildSurveyor"));
    b.switchButton(s("cmdCWD"), s("&CWD"), 6420, {255, 192, 255}, s("frmCoarseWoody"), s("Text1(1)"));
    b.switchButton(s("WHA"), s("&WHA"), 7680, {255, 255, 192}, s("frmWild1998"), s("Text1(0)"));
    b.button(s("cmdMainMenu"), s("&Main Menu"), {9480, 7080, 2100, 420}, QColor(192, 192, 255)).leaveCheck = true;
    {
        SiteControl c;
        c.name = s("Timer1");
        c.kind = Kind::Timer;
        c.visible = false;
        b.add(c);
    }
    // Where one caption on the form stands over several boxes, each box is
    // called by what it holds, as the crew reads the paper form.
    const std::pair<const char*, const char*> ownNames[] = {
        {"Text1(5)", "Latitude Degree"},          {"Text1(32)", "Latitude Minute"},
        {"Text1(33)", "Latitude Second"},         {"Text1(6)", "Longitude Degree"},
        {"Text1(34)", "Longitude Minute"},        {"Text1(35)", "Longitude Second"},
        {"Text1(16)", "Site Modifier 1"},         {"Text1(30)", "Site Modifier 2"},
        {"Text1(25)", "Zone"},                    {"Text1(26)", "Subzone"},
        {"chkBio", "Extra QEL Unit"},             {"SSDBCombo1(7)", "Moisture Regime"},
        {"chkMoisture", "Multiple Moisture Regimes"}, {"Text1(27)", "Site Series"},
        {"chkSite", "Multiple Site Series"},      {"SSDBCombo1(9)", "Nutrient Regime"},
        {"Text1(17)", "Nutrient Range"},          {"SSDBCombo1(13)", "Site Disturbance 1"},
        {"SSDBCombo1(14)", "Site Disturbance 2"}, {"SSDBCombo1(1)", "Site Disturbance 3"},
        {"SSDBCombo1(0)", "Surface Topography 1"}, {"SSDBCombo1(18)", "Surface Topography 2"},
        {"SSDBCombo1(19)", "Surface Topography 3"},
    };
    for (const auto& [control, name] : ownNames)
        for (SiteControl& c : b.controls)
            if (c.name == QLatin1String(control))
                c.accessibleName = QString::fromLatin1(name);
    return b.controls;
}

}  // namespace

const std::vector<SiteControl>& siteFormControls()
{
    static const std::vector<SiteControl> controls = buildControls();
    return controls;
}

const SiteControl* siteControl(const QString& name)
{
    for (const SiteControl& c : siteFormControls())
        if (c.name == name) return &c;
    return nullptr;
}

const std::vector<int>& siteListComboOrder()
{
    static const std::vector<int> order{0, 1, 13, 14, 6, 7, 9, 10, 12, 15, 16, 17, 18, 19};
    return order;
}

QString blankRow(const CodeListBinding& binding)
{
    QStringList cells;
    for (int i = 0; i < binding.columns.size(); ++i)
        cells << (i == binding.valueColumn ? QString() : QStringLiteral("(blank)"));
    return cells.join(QLatin1Char('\t'));
}

QStringList comboRows(const CodeListBinding& binding)
{
    QStringList rows{blankRow(binding)};
    if (binding.list) rows += *binding.list;
    return rows;
}

}  // namespace kalto::site
