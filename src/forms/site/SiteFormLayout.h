#pragma once
// What the Site form frmSite1 is made of, as data: one entry per control
// with its object name, kind, the tblPlotData column it stands for, its
// captions and tooltip, place, colours, the form's own entry rules and the
// code list that fills it. The form builds its widgets from this table, and
// the form copy relies on the tags and tooltips given here.
//
// Places are in twips (ui::twipsToPixels). The layout follows the nine rows
// of the paper form, top to bottom and left to right, with the commands
// along the bottom edge.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kalto::site {

inline const QString kSiteFormName = QStringLiteral("frmSite1");
inline const QString kSiteFormCaption = QStringLiteral("Site");
// The title of the form's own messages about substrate and the dialog combos.
inline const QString kSiteFormTitle = QStringLiteral("Site Form");
inline constexpr int kSiteFormWidth = 11700;   // twips
inline constexpr int kSiteFormHeight = 7620;   // twips

inline const QColor kFormGreen{0, 128, 0};
inline const QColor kLockedYellow{255, 255, 192};
inline const QColor kPlotNumberYellow{255, 255, 0};
inline const QColor kCheckFocusGreen{0, 255, 0};  // a flag box while it has the focus
inline const QColor kCheckIdleGrey{192, 192, 192};

enum class SiteControlKind {
    TextBox,   // QLineEdit (Text1 array, txtSubstrate array, the hidden boxes)
    DateBox,   // MaskEdBox1
    Combo,     // SSDBCombo1 array: a code-list drop-down or a narrow dialog combo
    CheckBox,  // the three site flags
    Label,     // captions, headings and the form's labels
    Button,
    Timer,
};

// What a control opens by itself.
enum class SiteOpens {
    Nothing,
    MapUnitBuilder,      // a double click or key press in a locked map-unit box
    PlotNumberDialog,    // a double click or key press in the plot number box
    MultipleSiteSeries,  // dropping down "multiple SS"
    SubdominantMoisture, // dropping down "multi. SMR"
};

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// The code list a drop-down combo is filled from.
struct CodeListBinding {
    QString listName;           // "gListMoisture", a name of codeListDescriptions()
    const QStringList* list;    // that list
    QStringList columns;        // the combo's column captions, in entry order
    int valueColumn = 0;        // the column whose value fills the box
};

// The target of a switch button.
struct SwitchTarget {
    QString form;          // also the value of gCurrentFormName
    QString focusControl;  // the target's field that takes the focus
};

// A narrow combo opens its dialog only while its flag box is checked.
struct DialogGate {
    QString checkBox;  // "chkSite"
    QString message;   // shown under kSiteFormTitle when it is not checked
};

struct SiteControl {
    QString name;  // the objectName: "Text1(23)", "SSDBCombo1(6)", "MaskEdBox1"
    SiteControlKind kind = SiteControlKind::TextBox;
    // The tblPlotData column in the control's tag; empty for none.
    QString tag;
    // The column a control without tag stands for (txtPlotID, the three flag
    // boxes, txtNotes); its handlers name it. Empty for the others.
    QString column;
    // The text of a label, button or heading; empty for boxes.
    QString text;
    // The caption on the form that names a data control's field.
    QString fieldCaption;
    QString toolTip;
    // What a screen reader calls the control where the caption on the form
    // names several ("Site Disturbance 2"); empty: the caption.
    QString accessibleName;
    // Where ReadGlobalRec fills the control, in order; 0 when it does not.
    int readStep = 0;
    // Emptied by ClearTxts.
    bool cleared = false;
    // The row of the paper form the control stands in (1 to 9); 10 for the
    // commands along the bottom edge; 0 for what has no place (the timer).
    int layoutRow = 0;
    TwipsRect place;
    bool visible = true;
    bool enabled = true;
    bool locked = false;
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    QString fontFamily;       // empty: the form's font
    double pointSize = 0;     // 0: the form's size
    bool bold = false;
    bool centred = false;
    bool bordered = false;
    // The form's own entry rules, checked when the box loses the focus.
    int lengthLimit = 0;      // more characters are refused; 0 for none
    bool upperCase = false;   // the text is turned into upper case, then saved
    bool numeric = false;     // a text that is no number is refused
    // 0 to 5 for the substrate boxes, whose total is checked on leaving them.
    int substrateIndex = -1;
    std::optional<CodeListBinding> codeList;
    SiteOpens opens = SiteOpens::Nothing;
    std::optional<DialogGate> gate;
    std::optional<SwitchTarget> switchTo;
    // Runs the leave check (TestSlopeAspect) before doing anything.
    bool leaveCheck = false;
    // A right button press pops up the main window's Edit menu.
    bool popsEditMenu = false;
};

// Every control of the form, data controls first in the order ReadGlobalRec
// fills them, then the controls without a column, the captions, the
// commands and the labels.
const std::vector<SiteControl>& siteFormControls();

// The entry with this object name; nullptr when there is none.
const SiteControl* siteControl(const QString& name);

// The combo indices whose lists are emptied and given their "(blank)" row,
// in the order the form does it.
const std::vector<int>& siteListComboOrder();

// The "(blank)" row of a list: an empty value column and "(blank)" in every
// other column, TAB-separated.
QString blankRow(const CodeListBinding& binding);
// Every row of a list combo: its "(blank)" row, then each element of the
// code list, the trailing empty element included.
QStringList comboRows(const CodeListBinding& binding);

}  // namespace kalto::site
