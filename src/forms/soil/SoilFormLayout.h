#pragma once
// What the Soil form frmSoil is made of, as data: its header controls in
// their three frames (each with its name, kind, the tblPlotData column in its
// tag, its caption and place, and the code list that fills it), and the
// columns of its two horizon grids with their groups, widths and drop-downs.
// The form builds its widgets from these tables.
//
// Places are in twips (ui::twipsToPixels), relative to the frame that holds
// the control. The form is drawn at kSoilFormWidth x kSoilFormHeight; the
// grids and the frames follow the window's size (SoilForm's layout).

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kalto::soil {

inline const QString kSoilFormName = QStringLiteral("frmSoil");
inline const QString kSoilFormCaption = QStringLiteral("Soil");
// The main window's "S&oil" names the project in the caption.
inline const QString kSoilCaptionPrefix = QStringLiteral("Soil Form . Project = ");
inline constexpr int kSoilFormWidth = 11700;   // twips
inline constexpr int kSoilFormHeight = 7620;   // twips

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

enum class SoilControlKind {
    Frame,     // Frame2(0..2): the header frames
    Caption,   // a label naming the control on its right
    Combo,     // cbo1: a code combo
    TextBox,   // Text1, txtSurveyor, txtTerrain
    CheckBox,  // Check1
    Button,    // cmdBuildTerrain
};

// The code list a combo is filled from at every activation.
struct SoilCodeList {
    const QStringList* list = nullptr;  // a gList member
    QStringList columns;                // the combo's column captions
    int valueColumn = 0;                // the column whose value fills the box
    QString blankRow;                   // its first row, TAB-separated
};

struct SoilControl {
    QString name;   // "cbo1(0)", "Text1(7)", "Label1(3)", "Frame2(1)"
    SoilControlKind kind = SoilControlKind::TextBox;
    int frame = -1;  // the header frame holding it; -1 for a frame itself
    QString tag;     // the tblPlotData column; empty for none
    QString text;    // a frame's title, a caption's or a button's text
    QString toolTip; // what the form copy shows for a field
    // The name a reader hears for a field without a caption of its own.
    QString accessibleName;
    Place place;
    bool locked = false;
    std::optional<SoilCodeList> codeList;
};

// Every header control, frames first, then each frame's controls left to
// right, row by row.
const std::vector<SoilControl>& soilHeaderControls();
const SoilControl* soilHeaderControl(const QString& name);

// --- The horizon grids ----------------------------------------------------------

enum class Horizons { Organic = 0, Mineral = 1 };

struct HorizonColumn {
    QString field;     // the field of the horizon table; for the Notes column its own name
    QString group;     // the group header
    QString caption;   // the column header ("" for none)
    int width = 0;     // twips
    bool shown = true;
    QString dropDown;  // object name of the drop-down attached; empty for none
    bool bound = true; // false: a column of the grid's own (the Notes button)
};

struct HorizonGroup {
    QString caption;
    int width = 0;
    bool shown = true;
};

struct HorizonGrid {
    QString table;        // "tblOrganicHorizons"
    QString key;          // "OrgHrzID"
    QString captionTag;   // the caption's fixed start
    QString commentField; // "Comment" / "Comments"
    std::vector<HorizonGroup> groups;
    std::vector<HorizonColumn> columns;  // in index order; each names its group
};

const HorizonGrid& horizonGrid(Horizons which);

// The record source of a grid: the horizons of one plot ordered by their
// upper depth (the organic grid also descending).
QString horizonQuery(Horizons which, bool ascending);

// A drop-down of the grids: filled from a code list at every activation, or
// holding a fixed list.
struct HorizonDropDown {
    QString name;           // "ddwn1(0)", "dwnRootsAB"
    QStringList columns;    // column captions
    int valueColumn = 0;
    const QStringList* list = nullptr;  // a gList member; nullptr for a fixed list
    QString blankRow;       // the first row of a code list
    QStringList fixedRows;  // "code\tdescription" rows of a fixed list
};
const std::vector<HorizonDropDown>& horizonDropDowns();

}  // namespace kalto::soil
