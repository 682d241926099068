#include "forms/groundinspection/GroundInspectionLayout.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"

#include <QFontMetrics>

#include <algorithm>

namespace kalto::gif {

namespace {

constexpr int kBoxHeight = 315;
constexpr int kCaptionHeight = 225;
constexpr int kGap = 45;
constexpr int kMargin = 60;
constexpr int kInner = kSheetWidth - 2 * kMargin;  // the sheet's width inside its margins
constexpr int kHalf = (kInner - kGap) / 2;
constexpr int kRowGap = 60;
constexpr int kSectionGap = 150;
constexpr int kTwoRowSet = 630;

// Lays the sheet out row by row, each control right of the one before.
class Builder {
public:
    std::vector<SheetControl> controls;

    void row(int top)
    {
        m_top = top;
        m_left = kMargin;
        m_height = kBoxHeight;
    }
    // The next row, below the one before (whose height was `above`, a
    // box's by default) and `gap` further.
    void next(int gap = kRowGap, int above = -1)
    {
        row(m_top + (above >= 0 ? above : m_height) + gap);
    }
    void setRowHeight(int height) { m_height = height; }
    // Names the control placed last for a reader.
    void name(const QString& accessibleName) { controls.back().accessibleName = accessibleName; }
    int bottom() const { return m_top + m_height; }
    // The room left on the row, up to the sheet's right margin.
    int remaining() const { return kMargin + kInner - m_left; }
    void at(int left) { m_left = left; }

    // A caption as wide as its text at the program's font.
    static int captionWidth(const QString& text)
    {
        return (QFontMetrics(ui::sansFont()).horizontalAdvance(text) + 4) * ui::kTwipsPerPixel;
    }
    void caption(const QString& text, int width = 0)
    {
        if (width == 0)
            width = captionWidth(text);
        SheetControl c;
        c.kind = SheetKind::Caption;
        c.name = QStringLiteral("Label1(%1)").arg(m_label++);
        c.text = text;
        place(c, width, kCaptionHeight, (kBoxHeight - kCaptionHeight) / 2);
    }
    void heading(const QString& text, int width = kInner)
    {
        SheetControl c;
        c.kind = SheetKind::Heading;
        c.name = QStringLiteral("Label1(%1)").arg(m_label++);
        c.text = text;
        place(c, width, kCaptionHeight, 0);
    }
    void box(int index, const QString& tag, int width, BoxLook look = BoxLook::Plain)
    {
        named(SheetKind::TextBox, QStringLiteral("Text1(%1)").arg(index), tag, width, look);
    }
    void named(SheetKind kind, const QString& name, const QString& tag, int width, BoxLook look = BoxLook::Plain,
               int height = kBoxHeight)
    {
        SheetControl c;
        c.kind = kind;
        c.name = name;
        c.tag = tag;
        c.look = look;
        place(c, width, height, 0);
    }
    void combo(int index, const QString& tag, int width)
    {
        named(SheetKind::Combo, QStringLiteral("SSDBCombo1(%1)").arg(index), tag, width);
    }
    void options(int index, const QString& tag, int width, int height = 285)
    {
        named(SheetKind::Options, QStringLiteral("SSDBOptSet1(%1)").arg(index), tag, width, BoxLook::Plain, height);
    }
    void button(const QString& name, const QString& text, int width)
    {
        SheetControl c;
        c.kind = SheetKind::Button;
        c.name = name;
        c.text = text;
        place(c, width, kBoxHeight, 0);
    }

private:
    void place(SheetControl& c, int width, int height, int drop)
    {
        c.left = m_left;
        c.top = m_top + drop;
        c.width = width;
        c.height = height;
        m_left += width + kGap;
        controls.push_back(c);
    }

    int m_top = 0;
    int m_height = kBoxHeight;
    int m_left = kMargin;
    int m_label = 0;
};

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr int kEcLeft = 480;
constexpr int kTcLeft = 3720;

std::vector<SheetControl> buildSheet()
{
    Builder b;
    // Header, location and site.
    b.row(60);
    b.options(0, s("GroundVisual"), 1080, kBoxHeight);
    b.caption(s("PHOTO"));
    b.box(0, s("AirPhotoNum"), 1140);
    b.caption(s("DATE"));
    b.named(SheetKind::DateBox, s("MaskEdBox1"), s("Date"), 1110);
    b.caption(s("X:"));
    b.box(1, s("XCoord"), 1020);

    b.next();
    b.caption(s("Y:"));
    b.box(2, s("YCoord"), 900);
    b.caption(s("PROJECT ID"));
    // The project's name is shown, not typed: its box takes all the room
    // the row leaves, so that a name of the usual length shows whole.
    constexpr int kSurveyorBox = 1200;
    b.box(4, {}, b.remaining() - (kGap + Builder::captionWidth(s("SURVEYOR")) + kGap + kSurveyorBox), BoxLook::Project);
    b.caption(s("SURVEYOR"));
    b.box(5, s("SiteSurveyor"), kSurveyorBox);

    b.next();
    b.caption(s("MAP SHEET"));
    b.box(6, s("NtsMapSheet"), 1020);
    b.caption(s("PLOT #"));
    b.box(7, {}, 1350, BoxLook::PlotNumber);
    b.caption(s("POLY.#"));
    b.box(8, s("PolygonNumber"), 1020);

    b.next();
    b.caption(s("UTM ZONE"));
    b.box(9, s("UTMZone"), 450);
    b.caption(s("NORTH"));
    b.box(10, s("UTMNorthing"), 1200);
    b.caption(s("EAST"));
    b.box(11, s("UTMEasting"), 1200);

    b.next();
    // "M" and "S" stand twice on the line: each box is called in full.
    b.caption(s("LAT. DEG."));
    b.box(12, s("LatitudeDegree"), 420);
    b.name(s("Latitude Degree"));
    b.caption(s("M"));
    b.box(13, s("LatitudeMinute"), 420);
    b.name(s("Latitude Minute"));
    b.caption(s("S"));
    b.box(14, s("LatitudeSecond"), 570);
    b.name(s("Latitude Second"));
    b.caption(s("LONG. DEG."));
    b.box(15, s("LongitudeDegree"), 420);
    b.name(s("Longitude Degree"));
    b.caption(s("M"));
    b.box(16, s("LongitudeMinute"), 420);
    b.name(s("Longitude Minute"));
    b.caption(s("S"));
    b.box(17, s("LongitudeSecond"), 570);
    b.name(s("Longitude Second"));

    b.next();
    b.caption(s("ASPECT"));
    b.box(59, s("Aspect"), 450);
    b.caption(s("ELEVATION"));
    b.box(18, s("Elevation"), 600);
    b.caption(s("m"));
    b.caption(s("SLOPE"));
    b.box(19, s("SlopeGradient"), 450);
    b.caption(s("%"));
    b.caption(s("SMR"));
    b.combo(1, s("MoistureRegime"), 840);

    b.next();
    b.caption(s("SNR"));
    b.combo(2, s("NutrientRegime"), 840);
    b.caption(s("ECOSECTION"));
    b.combo(0, s("Ecosection"), 1050);
    b.caption(s("CROWN CLOSURE"));
    b.box(26, s("CrownClosure"), 450);
    b.caption(s("%"));

    // Soil, terrain and ecosystem: each option set under its heading.
    const auto section = [&b](const char* heading, int set, const char* field, int height) {
        b.next(kSectionGap);
        b.heading(s(heading));
        b.next(0, kCaptionHeight);
        b.options(set, s(field), kInner, height);
        b.setRowHeight(height);
    };
    section("MESO SLOPE POSTION (to clear press Delete)", 1, "MesoSlopePosition", kTwoRowSet);
    section("DRAINAGE MINERAL SOILS", 2, "SoilDrainage", kTwoRowSet);
    section("MOISTURE SUBCLASSES - ORGANIC SOILS", 3, "MoistureRegimeSub", kTwoRowSet);
    section("MINERAL SOIL TEXTURE", 4, "MineralSoilTexture", kTwoRowSet);

    b.next(kSectionGap);
    b.heading(s("ORGANIC SOIL TEXTURE"), kHalf);
    b.heading(s("ORGANIC HORIZON THICKNESS"), kHalf);
    b.next(0, kCaptionHeight);
    b.options(5, s("OrganicSoilTexture"), kHalf);
    b.options(6, s("OrganicHorizonThickness"), kHalf);

    b.next(kSectionGap);
    b.heading(s("HUMUS FORM"), kHalf);
    b.heading(s("ROOT RESTRICTING LAYER"), kHalf);
    b.next(0, kCaptionHeight);
    b.options(7, s("HumusForm"), kHalf);
    b.caption(s("DEPTH"));
    b.box(50, s("RootRestrictingDepth"), 450);
    b.caption(s("cm"));
    b.caption(s("TYPE"));
    b.combo(27, s("RootRestrictingType"), 900);

    section("COARSE FRAGMENT CONTENT", 8, "CoarseFragContent", kBoxHeight);

    b.next(kSectionGap);
    b.caption(s("TERRAIN COMPONENT:"));
    b.options(9, s("TerrainComponent"), 2400);
    b.button(s("cmdBuildTerrain"), s("&Build Terrain"), 1440);
    b.next();
    b.caption(s("ECOSYSTEM COMPONENT:"));
    b.options(10, s("EcosystemComponent"), 2400);

    b.next();
    b.caption(s("Surficial"));
    b.named(SheetKind::TextBox, s("txtTerrain(0)"), {}, 1050, BoxLook::Terrain);
    b.caption(s("Subsurface"));
    b.named(SheetKind::TextBox, s("txtTerrain(1)"), {}, 1050, BoxLook::Terrain);
    b.caption(s("Process-"));
    b.named(SheetKind::TextBox, s("txtTerrain(2)"), {}, 1050, BoxLook::Terrain);

    b.next(kSectionGap);
    b.caption(s("BGC UNIT"));
    b.box(20, {}, 600, BoxLook::Classification);
    b.box(49, {}, 600, BoxLook::Classification);
    b.name(s("BGC UNIT subzone"));
    b.caption(s("SITE SERIES"));
    b.box(21, {}, 600, BoxLook::Classification);
    b.button(s("cmdMoreSiteSeries"), s("M&ore"), 660);
    b.named(SheetKind::CheckBox, s("chkSiteSeriesFlag"), s("SiteSeriesFlag"), 255);

    b.next();
    b.caption(s("SITE MODIFIERS"));
    b.box(22, {}, 540, BoxLook::Classification);
    b.box(23, {}, 540, BoxLook::Classification);
    b.name(s("SITE MODIFIERS 2"));
    b.caption(s("STRUCTURAL STAGE"));
    b.box(24, {}, 540, BoxLook::Classification);
    b.button(s("cmdMapUnitBuilder"), s("Build &Unit"), 1020);

    // The two polygon summaries side by side.
    b.next(kSectionGap);
    b.heading(s("ECOSYSTEM POLYGON SUMMARY"), kTcLeft - 420 - kGap - kMargin - kGap);
    b.heading(s("TERRAIN POLYGON SUMMARY"), kInner + kMargin - (kTcLeft - 420 - kGap));
    b.next(0, kCaptionHeight);
    b.at(kEcLeft);
    b.caption(s("%"), 450);
    for (const char* head : {"SS", "SM", "ST"})
        b.caption(s(head), 600);
    b.at(kTcLeft);
    b.caption(s("%"), 450);
    b.caption(s("Classification"), 1230);
    const int ecBoxes[3][4] = {{27, 28, 31, 32}, {29, 30, 33, 38}, {34, 35, 36, 37}};
    const int tcBoxes[3][2] = {{39, 40}, {41, 42}, {43, 44}};
    for (int r = 0; r < 3; ++r) {
        const QString ec = QStringLiteral("EC%1").arg(r + 1);
        const QString tc = QStringLiteral("TC%1").arg(r + 1);
        b.next(r == 0 ? 0 : kGap);
        b.caption(ec, kEcLeft - kMargin - kGap);
        b.box(ecBoxes[r][0], ec + s("PercentCover"), 450);
        b.name(ec + s(" %"));
        b.box(ecBoxes[r][1], ec + s("SiteSeries"), 600);
        b.name(ec + s(" SS"));
        b.box(ecBoxes[r][2], ec + s("SiteModifier"), 600);
        b.name(ec + s(" SM"));
        b.box(ecBoxes[r][3], ec + s("StructuralStage"), 600);
        b.name(ec + s(" ST"));
        b.at(kTcLeft - 420 - kGap);
        b.caption(tc, 420);
        b.box(tcBoxes[r][0], tc + s("PercentCover"), 450);
        b.name(tc + s(" %"));
        b.box(tcBoxes[r][1], tc + s("Classification"), 1230);
        b.name(tc + s(" Classification"));
    }
    return b.controls;
}

}  // namespace

const std::vector<SheetControl>& sheetControls()
{
    static const std::vector<SheetControl> controls = buildSheet();
    return controls;
}

int sheetHeight()
{
    int bottom = 0;
    for (const SheetControl& c : sheetControls())
        bottom = std::max(bottom, c.top + c.height);
    return bottom + kMargin;
}

const std::vector<OptionSetLayout>& optionSets()
{
    static const std::vector<OptionSetLayout> sets = {
        {0, s("GroundVisual"), {{s("0"), s("G")}, {s("-1"), s("V")}}, false, 1},
        {1, s("MesoSlopePosition"),
         {{s("CR"), s("Crest")}, {s("UP"), s("Upper slope")}, {s("MD"), s("Mid slope")}, {s("LW"), s("Lower slope")},
          {s("TO"), s("Toe")}, {s("DP"), s("Depression")}, {s("LV"), s("Level")}},
         true, 2},
        {2, s("SoilDrainage"),
         {{s("x"), s("Very rapidly")}, {s("r"), s("Rapidly")}, {s("w"), s("Well")}, {s("m"), s("Mod. Well")},
          {s("i"), s("Imperfectly")}, {s("p"), s("Poorly")}, {s("v"), s("Very poorly")}},
         true, 2},
        {3, s("MoistureRegimeSub"),
         {{s("aq"), s("Aqueous")}, {s("pa"), s("Peraquic")}, {s("ac"), s("Aquic")}, {s("sa"), s("Subaquic")},
          {s("ph"), s("Perhumid")}, {s("hu"), s("Humid")}},
         true, 2},
        {4, s("MineralSoilTexture"),
         {{s("1"), s("Sandy (LS,S)")}, {s("2"), s("Loamy (SL,L,SCL,FSL)")}, {s("3"), s("Silty (SiL,Si)")},
          {s("4"), s("Clayey (SiCL,CL,SC,SiC,C)")}},
         true, 2},
        {5, s("OrganicSoilTexture"), {{s("1"), s("Fibric")}, {s("2"), s("Mesic")}, {s("3"), s("Humic")}}, true, 1},
        {6, s("OrganicHorizonThickness"), {{s("1"), s("0 - 40 cm")}, {s("2"), s("> 40 cm")}}, true, 1},
        // The codes are the humus form list's ("R" Mor, "L" Mull), which the
        // soil form, the checks and the reports read.
        {7, s("HumusForm"), {{s("R"), s("Mor")}, {s("D"), s("Moder")}, {s("L"), s("Mull")}}, true, 1},
        {8, s("CoarseFragContent"),
         {{s("1"), s("< 20 %")}, {s("2"), s("20 - 35%")}, {s("3"), s("35 - 70%")}, {s("4"), s("> 70%")}}, true, 1},
        {9, s("TerrainComponent"), {{s("1"), s("TC1")}, {s("2"), s("TC2")}, {s("3"), s("TC3")}}, true, 1},
        {10, s("EcosystemComponent"), {{s("1"), s("EC1")}, {s("2"), s("EC2")}, {s("3"), s("EC3")}}, true, 1},
        {11, s("SppListing"), {{s("0"), s("COMPLETE")}, {s("-1"), s("PARTIAL")}}, false, 1},
    };
    return sets;
}

const std::vector<ShownColumn>& shownColumns()
{
    static const std::vector<ShownColumn> columns = {
        {s("Text1(4)"), s("ProjectName")},       {s("Text1(7)"), s("PlotNumber")},
        {s("Text1(20)"), s("Zone")},             {s("Text1(49)"), s("SubZone")},
        {s("Text1(21)"), s("SiteSeries")},       {s("Text1(22)"), s("SiteModifier1")},
        {s("Text1(23)"), s("SiteModifier2")},    {s("Text1(24)"), s("StructuralStage")},
        {s("Text1(25)"), s("Region")},           {s("Text1(51)"), s("SiteSeriesSymbol")},
        {s("Text1(52)"), s("MapUnit")},          {s("txtTerrain(0)"), s("TerrainSurficial")},
        {s("txtTerrain(1)"), s("TerrainUnderlying")}, {s("txtTerrain(2)"), s("TerrainProcess")},
    };
    return columns;
}

}  // namespace kalto::gif
