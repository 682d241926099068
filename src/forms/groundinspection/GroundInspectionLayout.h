#pragma once
// What page 1 of the ground inspection form (frmORLANTI) is made of, as
// data: the controls of its scrolling sheet Frame1 (each with its name, kind,
// the tblPlotData column in its tag, its caption and place) and the twelve
// option sets with their codes. The form builds its widgets from these
// tables; places are in twips, relative to the sheet.

#include <QString>
#include <QStringList>

#include <vector>

namespace kalto::gif {

inline const QString kPage1Name = QStringLiteral("frmORLANTI");
inline const QString kPage1Caption = QStringLiteral("ORLANTI");
// Both pages share one validation switch.
inline const QString kGroundInspectionKey = QStringLiteral("Orlanti");
// The page 2 window's name, and gCurrentFormName while it is in front.
inline const QString kPage2Name = QStringLiteral("frmOrlanti2");

// The sheet and the window as drawn.
inline constexpr int kSheetWidth = 6300;
inline constexpr int kScrollBarWidth = 285;
inline constexpr int kPage1Width = 10320;
inline constexpr int kPage1Height = 7020;
// Left edge of everything right of the sheet.
inline constexpr int kRightColumn = 6720;

enum class SheetKind {
    Caption,  // a label naming the control on its right (or a column head)
    Heading,  // a light green section heading
    TextBox,  // Text1(n), txtTerrain(n)
    DateBox,  // MaskEdBox1
    Combo,    // SSDBCombo1(n)
    Options,  // SSDBOptSet1(n)
    CheckBox, // chkSiteSeriesFlag
    Button,   // cmdBuildTerrain, cmdMapUnitBuilder, cmdMoreSiteSeries
};

// The look of a locked box.
enum class BoxLook { Plain, Project, PlotNumber, Classification, Terrain };

struct SheetControl {
    SheetKind kind = SheetKind::Caption;
    QString name;  // "Text1(18)", "SSDBOptSet1(2)", "Label1(4)"
    QString tag;   // the tblPlotData column it edits; empty: a display or no field
    QString text;  // a caption's, heading's or button's text
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    BoxLook look = BoxLook::Plain;
    // The name a reader hears for a box that shares its caption.
    QString accessibleName;
};

// Every control of the sheet, row by row, left to right.
const std::vector<SheetControl>& sheetControls();
// The sheet's height: its last row and a margin.
int sheetHeight();

struct Option {
    QString code;
    QString caption;
};

struct OptionSetLayout {
    int index;            // n of SSDBOptSet1(n)
    QString field;        // its column
    std::vector<Option> options;
    bool blankButton;     // ends in a button with the empty code
    int rows;             // the rows its buttons are laid out in
};

// Sets 0 (G/V) to 11 (species listing), by index.
const std::vector<OptionSetLayout>& optionSets();

// The columns the page shows in boxes that have no tag: filled from the
// row, never written by the page (the builders write them).
struct ShownColumn {
    QString box;    // "Text1(20)"
    QString field;  // "Zone"
};
const std::vector<ShownColumn>& shownColumns();

}  // namespace kalto::gif
