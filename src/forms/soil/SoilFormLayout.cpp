#include "forms/soil/SoilFormLayout.h"

#include "shell/CodeLists.h"

namespace kalto::soil {

namespace {

using Kind = SoilControlKind;

constexpr int kBoxHeight = 315;
// The rows of controls inside the frames: one in each titled frame, under
// its title; three in the untitled one.
constexpr int kTitledRow = 225;
constexpr int kFirstRow = 90;
constexpr int kSecondRow = 465;
constexpr int kThirdRow = 840;
// A row starts this far in; a field is followed by this gap.
constexpr int kRowStart = 120;
constexpr int kFieldGap = 120;
constexpr int kComboWidth = 840;
constexpr int kDepthWidth = 540;

const QStringList kCodeDescripton{QStringLiteral("Code"), QStringLiteral("Descripton")};
const QStringList kCodeDescription{QStringLiteral("Code"), QStringLiteral("Description")};

// Lays the controls of a frame's row out from left to right: a caption
// stands right before what it names, a gap follows each field.
class Builder {
public:
    std::vector<SoilControl> controls;

    void frame(int index, const QString& title, Place at)
    {
        SoilControl c;
        c.name = QStringLiteral("Frame2(%1)").arg(index);
        c.kind = Kind::Frame;
        c.text = title;
        c.place = at;
        controls.push_back(c);
    }

    void row(int frame, int top)
    {
        m_frame = frame;
        m_top = top;
        m_left = kRowStart;
    }

    // A caption, its text right-aligned against the field after it.
    void caption(const QString& text, int width)
    {
        SoilControl c;
        c.name = QStringLiteral("Label1(%1)").arg(m_nextCaption++);
        c.kind = Kind::Caption;
        c.frame = m_frame;
        c.text = text;
        c.place = {m_left, m_top, width, kBoxHeight};
        m_left += width;
        controls.push_back(c);
    }

    SoilControl& field(const QString& name, Kind kind, const QString& tag, const QString& tip, int width,
                       bool gapAfter = true)
    {
        SoilControl c;
        c.name = name;
        c.kind = kind;
        c.frame = m_frame;
        c.tag = tag;
        c.toolTip = tip;
        c.place = {m_left, m_top, width, kBoxHeight};
        m_left += width + (gapAfter ? kFieldGap : 0);
        controls.push_back(c);
        return controls.back();
    }

    SoilControl& combo(int index, const QString& tag, const QString& tip, const QStringList& list,
                       const QStringList& columns, int valueColumn, const QString& blank, bool gapAfter = true)
    {
        SoilControl& c = field(QStringLiteral("cbo1(%1)").arg(index), Kind::Combo, tag, tip, kComboWidth, gapAfter);
        c.codeList = SoilCodeList{&list, columns, valueColumn, blank};
        return c;
    }

    SoilControl& text(int index, const QString& tag, const QString& tip, int width)
    {
        return field(QStringLiteral("Text1(%1)").arg(index), Kind::TextBox, tag, tip, width);
    }

private:
    int m_nextCaption = 0;
    int m_frame = 0;
    int m_top = 0;
    int m_left = kRowStart;
};

std::vector<SoilControl> buildHeader()
{
    Builder b;
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    const QString rockBlank = s("\t(blank)");
    const QString blank = s("\t(blank)");

    b.frame(0, s("GEOLOGY"), {25, 0, 11450, 600});
    b.frame(1, s("TERRAIN"), {25, 615, 11450, 600});
    b.frame(2, QString(), {25, 1230, 11450, 1230});

    // GEOLOGY: bedrock and coarse-fragment lithology, the plot shown.
    b.row(0, kTitledRow);
    b.caption(s("Bedrock1"), 720);
    b.combo(0, s("BedrockGeology"), s("Bedrock1"), gListRockType, kCodeDescripton, 0, rockBlank);
    b.caption(s("Bedrock2"), 720);
    b.combo(12, s("BedrockGeology2"), s("Bedrock2"), gListRockType, kCodeDescripton, 0, rockBlank);
    b.caption(s("Bedrock3"), 720);
    b.combo(13, s("BedrockGeology3"), s("Bedrock3"), gListRockType, kCodeDescripton, 0, rockBlank);
    b.caption(s("C. F. Lith1"), 840);
    b.combo(1, s("CoarseFragLith"), s("C. F. Lith1"), gListRockType, kCodeDescripton, 0, rockBlank);
    b.caption(s("C. F. Lith2"), 840);
    b.combo(8, s("CoarseFragLith2"), s("C. F. Lith2"), gListRockType, kCodeDescripton, 0, rockBlank);
    b.caption(s("C. F. Lith3"), 840);
    b.combo(11, s("CoarseFragLith3"), s("C. F. Lith3"), gListRockType, kCodeDescripton, 0, rockBlank);

    // TERRAIN: the three strings the terrain builder makes.
    b.row(1, kTitledRow);
    b.caption(s("Surficial"), 660);
    b.field(s("txtTerrain(0)"), Kind::TextBox, QString(), s("Surficial"), 1800).locked = true;
    b.caption(s("Subsurface"), 840);
    b.field(s("txtTerrain(1)"), Kind::TextBox, QString(), s("Subsurface"), 1800).locked = true;
    b.caption(s("Process-"), 720);
    b.field(s("txtTerrain(2)"), Kind::TextBox, QString(), s("Process"), 1380).locked = true;
    b.field(s("Check1"), Kind::CheckBox, s("TerrainMoreGeoInNotesFlag"), s("more Terrain in Notes"), 2040).text =
        s("more Terrain in Notes");
    {
        SoilControl& c = b.field(s("cmdBuildTerrain"), Kind::Button, QString(), QString(), 1440);
        c.text = s("&Build Terrain");
        c.place.top -= 15;
        c.place.height = 345;
    }

    // The soil itself, in three rows.
    b.row(2, kFirstRow);
    b.caption(s("Soil Class "), 840);
    b.combo(4, s("SoilClassGroup"), s("Soil Class"), gListSoilGroup, {s("Order"), s("Code"), s("Description")}, 1,
            s("(blank)\t\t(blank)"), false);
    {
        // Its list is the chosen group's sub-groups, made when it gets the focus.
        SoilControl& c = b.field(s("cbo1(10)"), Kind::Combo, s("SoilClassSubGroup"), s("Soil Class Sub-group"), 1080);
        c.codeList = SoilCodeList{nullptr, kCodeDescription, 0, QString()};
        c.accessibleName = c.toolTip;
    }
    b.caption(s("Humus Form "), 1080);
    b.combo(6, s("HumusForm"), s("Humus Form"), gListHumus, kCodeDescription, 0, blank);
    b.caption(s("Hydrogeo. "), 900);
    b.combo(5, s("HydroGeo"), s("Hydrogeo."), gListHydroGeo, {s("Code"), s("System"), s("Description")}, 0,
            s("\t(blank)\t(blank)"));
    b.caption(s("Hydrogeo.Sub "), 1200);
    b.combo(15, s("HydroGeoSub"), s("Hydrogeo.Sub"), gListHydroGeoSub,
            {s("System"), s("Type"), s("Code"), s("Description")}, 2, s("(blank)\t(blank)\t\t(blank)"));
    b.caption(s("Rooting Depth (cm) "), 1590);
    b.text(0, s("RootingDepth"), s("Rooting Depth (cm)"), kDepthWidth);

    b.row(2, kSecondRow);
    b.caption(s("Root Restrict. Layer "), 1560);
    b.caption(s("Type "), 420);
    b.combo(9, s("RootRestrictingType"), s("Root Restrict. Layer Type"), gListRootRestrictingLayer, kCodeDescription,
            0, blank);
    b.caption(s("Depth (cm) "), 960);
    b.text(3, s("RootRestrictingDepth"), s("Root Restrict. Layer Depth (cm)"), kDepthWidth);
    b.caption(s("Water Source "), 1140);
    b.combo(7, s("WaterSource"), s("Water Source"), gListWaterSource, kCodeDescription, 0, blank);
    b.caption(s("Drainage "), 720);
    b.combo(2, s("SoilDrainage"), s("Drainage"), gListSoilDrain, kCodeDescription, 0, blank, false);
    b.combo(17, s("SoilMoistureSubClass"), s("Soil Moisture Subclass"), gListSoilMoistureSubClass,
            {s("Code"), s("Moisture Class"), s("Description"), s("Saturation"), s("Moist")}, 0, blank)
        .accessibleName = s("Soil Moisture Subclass");
    b.caption(s("Seepage (cm) "), 1200);
    b.text(1, s("SeepageDepth"), s("Seepage (cm)"), kDepthWidth);

    b.row(2, kThirdRow);
    b.caption(s("R. Z. Part. Size "), 1260);
    b.combo(3, s("RootZoneParticleSize"), s("R. Z. Part. Size"), gListFamPartSize, kCodeDescription, 0, blank, false);
    b.combo(16, s("RootZoneParticleSize2"), s("R. Z. Part. Size 2"), gListFamPartSize, kCodeDescription, 0, blank)
        .accessibleName = s("R. Z. Part. Size 2");
    b.caption(s("Flood Rg. "), 780);
    b.text(2, s("FloodingRegime"), s("Flood Rg."), kDepthWidth);
    b.caption(s("Surveyor "), 720);
    b.field(s("txtSurveyor"), Kind::TextBox, s("SoilSurveyor"), s("Surveyor"), 1500);
    b.caption(s("Plot Number "), 1080);
    // Read only: a click finds another plot.
    b.text(7, s("PlotNumber"), s("Plot Number"), 1800).locked = true;

    return b.controls;
}

// A column of a horizon grid; shown unless told, bound unless told.
HorizonColumn column(const QString& field, const QString& group, const QString& caption, int width, bool shown = true,
                     const QString& dropDown = {}, bool bound = true)
{
    HorizonColumn c;
    c.field = field;
    c.group = group;
    c.caption = caption;
    c.width = width;
    c.shown = shown;
    c.dropDown = dropDown;
    c.bound = bound;
    return c;
}

HorizonGrid organicGrid()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    HorizonGrid g;
    g.table = s("tblOrganicHorizons");
    g.key = s("OrgHrzID");
    g.captionTag = s("ORGANIC HORIZONS / LAYERS    pH Method:  ");
    g.commentField = s("Comment");
    g.groups = {{s("Hor/"), 1588},   {s("Depth"), 2064},  {s("Fabric"), 4445}, {s("Mycel."), 1244},
                {s("Fecal"), 1244},  {s("Roots"), 2646},  {s("pH"), 1244},     {s("Comments"), 2117, false},
                {s("Notes"), 1191}};
    g.columns = {
        column(s("PlotID"), s("Hor/"), s("Layer"), 714, false),
        column(s("Horizon"), s("Hor/"), s("Layer"), 1588),
        column(s("DepthUpper"), s("Depth"), s("Upper"), 1005),
        column(s("DepthLower"), s("Depth"), s("Lower"), 1058),
        column(s("HorizonThickness"), s("Depth"), s("HorizonThickness"), 926, false),
        column(s("StructureDegree"), s("Fabric"), s("Degree"), 1561, true, s("ddwn1(0)")),
        column(s("StructureKind"), s("Fabric"), s("Kind"), 1429, true, s("ddwn1(1)")),
        column(s("vonPost"), s("Fabric"), s("vPost"), 1455, true, s("ddwn1(2)")),
        column(s("MycelAbundance"), s("Mycel."), s("AB."), 1244, true, s("ddwnFecalAbundance")),
        column(s("FecalAbundance"), s("Fecal"), s("AB."), 1244, true, s("ddwnFecalAbundance")),
        column(s("RootsAbundance"), s("Roots"), s("AB."), 1191, true, s("dwnRootsAB")),
        column(s("RootsSize"), s("Roots"), s("Size"), 1455, true, s("dwnOrganicSize")),
        column(s("pHOrganic"), s("pH"), s(""), 1244),
        column(s("Comment"), s("Comments"), s(""), 2117, false),
        column(s("NotesButton"), s("Notes"), s(""), 1191, true, QString(), false),
    };
    return g;
}

HorizonGrid mineralGrid()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    HorizonGrid g;
    g.table = s("tblMineralHorizons");
    g.key = s("MinHrzID");
    g.captionTag = s("MINERAL HORIZONS / LAYERS    pH Method:  ");
    g.commentField = s("Comments");
    g.groups = {{s("Hor/"), 1058},      {s("Depth"), 2064}, {s("Colour"), 1693},
                {s("ASP"), 820},        {s("Text."), 979},  {s("% Coarse Fragments"), 3836},
                {s("Roots"), 2275},     {s("Structure"), 4630}, {s("pH"), 582},
                {s("Comments"), 1191, false}, {s("Notes"), 979}};
    g.columns = {
        column(s("PlotID"), s("Hor/"), s("PlotID"), 1191, false),
        column(s("Horizon"), s("Hor/"), s("Layer"), 1058),
        column(s("DepthUpper"), s("Depth"), s("Upper"), 979),
        column(s("DepthLower"), s("Depth"), s("Lower"), 1085),
        column(s("HorizonThickness"), s("Depth"), s("HorizonThickness"), 529, false),
        column(s("Colour"), s("Colour"), s(""), 1693),
        column(s("ColourAspect"), s("ASP"), s(""), 820, true, s("ddwn1(8)")),
        column(s("Texture"), s("Text."), s(""), 1111, true, s("ddwnTexture")),
        column(s("PercentCoarseFragsGravel"), s("% Coarse Fragments"), s("G"), 635),
        column(s("PercentCoarseFragsCobbles"), s("% Coarse Fragments"), s("C"), 609),
        column(s("PercentCoarseFragsStones"), s("% Coarse Fragments"), s("S"), 609),
        column(s("PercentCoarseFragsTotal"), s("% Coarse Fragments"), s("Total"), 873),
        column(s("PercentCoarseFragsShape"), s("% Coarse Fragments"), s("Shape"), 1111, true, s("ddwn1(5)")),
        column(s("RootsAbundance"), s("Roots"), s("AB."), 1085, true, s("dwnRootsAB")),
        column(s("RootsSize"), s("Roots"), s("Size"), 1191, true, s("dwnMineralSize")),
        column(s("StructureClass"), s("Structure"), s("Class"), 1482, true, s("ddwn1(7)")),
        column(s("StructureKind"), s("Structure"), s("Kind"), 1429, true, s("ddwn1(6)")),
        column(s("StructureGrade"), s("Structure"), s("Grade"), 1720, true, s("ddwn1(9)")),
        column(s("pHMineral"), s("pH"), s(""), 582),
        column(s("Comments"), s("Comments"), s(""), 1191, false),
        column(s("NotesButton"), s("Notes"), s(""), 979, true, QString(), false),
    };
    return g;
}

// "code\tdescription" for each code, a pair with no description.
QStringList fixedRows(std::initializer_list<std::pair<const char*, const char*>> codes, const QStringList& pairs)
{
    QStringList rows;
    for (const auto& [code, description] : codes)
        rows << QString::fromUtf8(code) + u'\t' + QString::fromUtf8(description);
    for (const QString& pair : pairs)
        rows << pair + u'\t';
    return rows;
}

// Every ordered pair "a/b" of the codes; with `same` also "a/a".
QStringList pairsOf(const QStringList& codes, bool same)
{
    QStringList out;
    for (const QString& a : codes)
        for (const QString& b : codes)
            if (same || a != b)
                out << a + u'/' + b;
    return out;
}

std::vector<HorizonDropDown> buildDropDowns()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    const QStringList codeDescription{s("Code"), s("Description")};
    const QStringList codeClassDescription{s("Code"), s("Class"), s("Description")};
    std::vector<HorizonDropDown> out;
    out.push_back({s("ddwn1(0)"), codeClassDescription, 0, &gListStructureDegree, s("\t(blank)\t(blank)"), {}});
    out.push_back({s("ddwn1(1)"), codeClassDescription, 0, &gListOrgHorStructureKind, s("\t(blank)\t(blank)"), {}});
    out.push_back({s("ddwn1(2)"), codeDescription, 0, &gListVonPost, s("\t(blank)"), {}});
    out.push_back({s("ddwn1(5)"), codeDescription, 0, &gListPCFShape, s("\t(blank)"), {}});
    out.push_back({s("ddwn1(6)"), {s("Code"), s("Kind"), s("Description")}, 0, &gListMinHorStructureKind,
                   s("\t(blank)\t(blank)"), {}});
    out.push_back({s("ddwn1(7)"), {s("Kind"), s("Class"), s("Description"), s("Size")}, 1, &gListStructureClass,
                   s("\t\t(blank)\t(blank)"), {}});
    out.push_back({s("ddwn1(8)"), codeDescription, 0, &gListAspect, s("\t(blank)"), {}});
    out.push_back({s("ddwn1(9)"), codeDescription, 0, &gListStructureGrade, s("\t(blank)"), {}});
    out.push_back({s("ddwnFecalAbundance"), {s("Code"), s("Class")}, 0, nullptr, QString(),
                   fixedRows({{"X", "None"}, {"F", "Few"}, {"C", "Common"}, {"A", "Abundant"}}, {})});
    out.push_back({s("dwnRootsAB"), codeDescription, 0, nullptr, QString(),
                   fixedRows({{"X", "None"}, {"F", "Few"}, {"P", "Plentiful"}, {"A", "Abundant"}},
                             pairsOf({s("F"), s("P"), s("A")}, true))});
    out.push_back({s("dwnOrganicSize"), codeDescription, 0, nullptr, QString(),
                   fixedRows({{"-", "No Roots present"},
                              {"V", "Very Fine"},
                              {"F", "Fine"},
                              {"M", "Medium"},
                              {"C", "Coarse"},
                              {"K", "Very Coarse"}},
                             pairsOf({s("V"), s("F"), s("M"), s("C"), s("K")}, false))});
    out.push_back({s("dwnMineralSize"), codeDescription, 0, nullptr, QString(),
                   fixedRows({{"-", "No Roots present"}, {"V", "Very Fine"}, {"F", "Fine"}, {"M", "Medium"}, {"C", "Coarse"}},
                             pairsOf({s("V"), s("F"), s("M"), s("C")}, false))});
    out.push_back({s("ddwnTexture"), codeDescription, 0, nullptr, QString(),
                   fixedRows({{"S", "Sand"},
                              {"LS", "Loamy Sand"},
                              {"SL", "Sandy Loam"},
                              {"FSL", "Fine Sandy Loam"},
                              {"SCL", "Sandy Clay Loam"},
                              {"SC", "Sandy Clay"},
                              {"Si", "Silt"},
                              {"SiL", "Silt Loam"},
                              {"L", "Loam"},
                              {"SiCL", "Silty Clay Loam"},
                              {"CL", "Clay Loam"},
                              {"SiC", "Silty Clay"},
                              {"C", "Clay"},
                              {"HC", "Heavy Clay"}},
                             {})});
    return out;
}

}  // namespace

const std::vector<SoilControl>& soilHeaderControls()
{
    static const std::vector<SoilControl> controls = buildHeader();
    return controls;
}

const SoilControl* soilHeaderControl(const QString& name)
{
    for (const SoilControl& c : soilHeaderControls())
        if (c.name == name)
            return &c;
    return nullptr;
}

const HorizonGrid& horizonGrid(Horizons which)
{
    static const HorizonGrid organic = organicGrid();
    static const HorizonGrid mineral = mineralGrid();
    return which == Horizons::Organic ? organic : mineral;
}

QString horizonQuery(Horizons which, bool ascending)
{
    const QString& table = horizonGrid(which).table;
    return QStringLiteral("SELECT * FROM %1 WHERE PlotID = ? ORDER BY DepthUpper%2, %3")
        .arg(table, ascending ? QString() : QStringLiteral(" DESC"), horizonGrid(which).key);
}

const std::vector<HorizonDropDown>& horizonDropDowns()
{
    static const std::vector<HorizonDropDown> dropDowns = buildDropDowns();
    return dropDowns;
}

}  // namespace kalto::soil
