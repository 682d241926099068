/*
 * Builds page 2 of the ground inspection form and runs it, apart from its code lists and grids.
 * The constructor lays out the top rows, makes five section frames stacked in one place and fills
 * them; the option buttons then show one frame at a time. Bound fields are handed to the base form
 * through addField(), while the plot number in the caption and the tree count are read separately
 * for each row. Leaving goes through mainMenu(), which commits the pending entry, hands the plot
 * to page 1 and unloads this page.
 */
#include "forms/groundinspection/GroundInspectionPage2.h"

#include "forms/FormControls.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/wildlife/HabitatGrids.h"
#include "forms/wildlife/WildlifePages.h"
#include "forms/wildlife/WildlifeSummary.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ScreenReaderGate.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/UtilitiesMenu.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>

namespace kalto::gif {

namespace {

using ui::twipsToPixels;

const QColor kFormGreen(0, 128, 0);
const QColor kOptionGreen(192, 255, 192);

// Where the sections stand.
constexpr int kSectionTop = 1200;
constexpr int kSectionLeft = 90;
// Fixed, because this section holds boxes and no grid that could use more height. Its comments row
// stands at 1500, so it must stay above that by at least a button's height.
constexpr int kTreeSectionHeight = 2000;
// Kept free below the sections that grow with the window. At the smallest page height they get
// 7620 - 1200 - 1500 = 4920 twips.
constexpr int kSectionFoot = 1500;
constexpr int kGridMargin = 200;

const QString kCaptionStart = QStringLiteral("Page 2 --Plot Number: ");

PlotFormDefinition page2Definition()
{
    return PlotFormDefinition{
        .formName = kPage2Name,
        .formKey = kGroundInspectionKey,
        .kind = PlotKind::GroundInspection,
        .switchButtons = false,
        .width = kPage2Width,
        .height = kPage2Height,
    };
}

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}


// The notes of the sections: the window's tag while the notes window edits
// them, and their field.
struct NotesEntry {
    const char* tag;
    const char* field;
};
// The position here is the n of cmdNotes(n), lblNotes(n) and txtNotes(n). The builders put 0 in
// the tree section and 1 in the woody debris section by number, so the order must hold.
constexpr NotesEntry kNotes[] = {
    {"TreeAttributesOrlanti", "WildlifeTreeComments"},
    {"CWDOrlanti", "WhaCWDNotes"},
};

// The option buttons as they read left to right, with their sections.
struct OptionEntry {
    int section;
    const char* caption;
};
// The order is that of the screen and differs from the section numbers: "WHA" stands first but is
// section 2. buildTop() pairs each entry with a left edge and a width by position.
constexpr OptionEntry kOptions[] = {
    {RatingsSection, "WHA"},
    {UseSection, "Evidence of Use"},
    {TreeAttributesSection, "Tree Attributes"},
    {WoodyDebrisSection, "CWD"},
    {TreesSection, "Mensuration"},
};

}  // namespace

// The order of the steps matters. The frames must exist before anything is put in them, the tree
// section makes the comment controls that the woody debris section places, and the grids take the
// drop-downs as they are built. Placing comes last, when there are grids to place.
GroundInspectionPage2::GroundInspectionPage2() : PlotForm(page2Definition())
{
    setWindowTitle(kCaptionStart);
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, kFormGreen);
    buildTop();
    buildSections();
    buildTreeAttributesSection();
    buildWoodyDebrisSection();
    buildDropDowns();
    buildGrids();
    for (int section = 0; section < kPage2Sections; ++section)
        placeSection(section);
    showSection(RatingsSection);
    ui::applyWindowRules(this);
}

GroundInspectionPage2::~GroundInspectionPage2() = default;

// --- Building ----------------------------------------------------------------------------

void GroundInspectionPage2::buildTop()
{
    placeNavigationRow(this, 60);
    m_plotNumber = addPlotNumberBox(QStringLiteral("txtPlotNumber"));
    // No caption stands beside it to name it for a screen reader.
    m_plotNumber->setAccessibleName(QStringLiteral("Plot Number"));
    place(m_plotNumber, 5280, 60, 1500, 375);
    placeInBand(this, cmdFind(), 4260, 60, 900);
    placeInBand(this, Command1(), 6900, 60, 1100);
    placeInBand(this, lblValidation(), 8040, 60, 600);
    place(lblLoading(), 8760, 60, 2800, 375);
    lblLoading()->setObjectName(QStringLiteral("Label1"));

    // The switcher on the left of the second row, the buttons on its right.
    m_options = new QGroupBox(QStringLiteral("Choose Option"), this);
    m_options->setObjectName(QStringLiteral("Frame2"));
    m_options->setAutoFillBackground(true);
    setColour(m_options, QPalette::Window, kOptionGreen);
    place(m_options, 120, 480, 6700, 660);
    // Both arrays run parallel to kOptions, so a new or moved option needs its entry in all three.
    // The last one ends at 5160 + 1440 = 6600, just inside the 6700 wide group box.
    const int lefts[] = {120, 900, 2580, 4200, 5160};
    const int widths[] = {720, 1620, 1560, 900, 1440};
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        const int section = kOptions[i].section;
        auto* option = new QRadioButton(QString::fromLatin1(kOptions[i].caption), m_options);
        option->setObjectName(ui::controlName(QStringLiteral("Option1"), section));
        // The option shows a part of the page; that part's grid bears the same caption.
        option->setAccessibleName(QString::fromLatin1(kOptions[i].caption) + QStringLiteral(" page"));
        place(option, lefts[i], 270, widths[i], 300);
        // Stored by section number, not by place on screen: "WHA" is built first and goes into
        // slot 2.
        m_optionButtons[size_t(section)] = option;
        // A change of option toggles two buttons, the one going off and the one coming on; only
        // the latter may choose the section.
        track(connect(option, &QRadioButton::toggled, this, [this, section](bool on) {
            if (on)
                showSection(section);
        }));
    }
    // The base form's main menu button serves as the way back to page 1, so a click ends in this
    // page's mainMenu().
    QPushButton* back = cmdMainMenu();
    back->setObjectName(QStringLiteral("cmdReturn"));
    back->setText(QStringLiteral("&Page 1 ..."));
    placeInBand(this, back, 6900, 600, 1200);
    placeInBand(this, cmdCopy(), 8160, 600, 1100);
    placeInBand(this, cmdPaste(), 9360, 600, 1100);
    // Has the same left edge, top and width as the loading label, so the two messages share one
    // spot.
    placeInBand(this, lblCopy(), 8760, 60, 2800);
}

void GroundInspectionPage2::buildSections()
{
    for (int section = 0; section < kPage2Sections; ++section)
        m_sections[size_t(section)] = wildlife::MakeOptionPage(this, section);
}

void GroundInspectionPage2::buildTreeAttributesSection()
{
    QFrame* section = m_sections[TreeAttributesSection];
    m_summary = wildlife::MakeSummaryBoxes(section);
    for (QLineEdit* box : m_summary)
        box->installEventFilter(this);
    // The tree count is not bound as a field: readOwnFields() fills it and entrySaved() has it
    // stored after an entry in one of the nine boxes.
    for (int i = 0; i < 9; ++i)
        if (i != wildlife::kTreeCountBox)
            addField(m_summary[size_t(i)]);

    // Makes both sets of comment controls. The first takes over the base form's notes button and
    // marker, the second needs its own, with the marker's look set to match.
    for (int i = 0; i < 2; ++i) {
        QPushButton* button = i == 0 ? PlotForm::cmdNotes() : addButton(QString(), QStringLiteral("Comments"));
        QLabel* marker = i == 0 ? PlotForm::lblNotes() : new QLabel(QStringLiteral("N"), this);
        button->setText(QStringLiteral("Comments"));
        button->setObjectName(ui::controlName(QStringLiteral("cmdNotes"), i));
        marker->setObjectName(ui::controlName(QStringLiteral("lblNotes"), i));
        if (i > 0) {
            marker->setAlignment(Qt::AlignCenter);
            marker->setFrameShape(QFrame::Box);
            marker->setFont(PlotForm::lblNotes()->font());
            setColour(marker, QPalette::WindowText, Qt::white);
        }
        QPlainTextEdit* box = addNotesBox(ui::controlName(QStringLiteral("txtNotes"), i), QString::fromLatin1(kNotes[i].field));
        m_notesButtons[size_t(i)] = button;
        m_notesMarkers[size_t(i)] = marker;
        m_notesBoxes[size_t(i)] = box;
        // The marker follows the text itself, so it turns to Y or N whether the text was typed or
        // came with another plot.
        track(connect(box, &QPlainTextEdit::textChanged, this,
                      [marker, box] { marker->setText(box->toPlainText().isEmpty() ? QStringLiteral("N") : QStringLiteral("Y")); }));
        // Only the added button is connected here; the base form's button has showNotes() for its
        // action.
        if (i > 0)
            connectAction(button, [this, i] {
                editNotes(m_notesBoxes[size_t(i)], m_notesButtons[size_t(i)], QString::fromLatin1(kNotes[i].tag));
            });
    }
    placeInBand(section, m_notesButtons[0], 120, 1500, 1100);
    placeInBand(section, m_notesMarkers[0], 1260, 1500, 375);
}

void GroundInspectionPage2::showNotes()
{
    editNotes(m_notesBoxes[0], m_notesButtons[0], QString::fromLatin1(kNotes[0].tag));
}

void GroundInspectionPage2::buildWoodyDebrisSection()
{
    QFrame* section = m_sections[WoodyDebrisSection];
    wildlife::MakeWhiteCaption(section, QStringLiteral("Sampled"), 120, 120, 750);
    // Besides being a field of the plot, this length is what the piece grid's volumes are worked
    // out with, and the grid asks for it on focus while it is empty.
    m_sampledLength = new QLineEdit(section);
    m_sampledLength->setObjectName(ui::controlName(QStringLiteral("Text3"), 0));
    ui::setTag(m_sampledLength, QStringLiteral("TotalLineLengthObserved"));
    place(m_sampledLength, 900, 120, 700, 315);
    ui::selectAllOnFocus(m_sampledLength);
    m_sampledLength->installEventFilter(this);
    addField(m_sampledLength);
    wildlife::MakeWhiteCaption(section, QStringLiteral("m of 30 m transect"), 1680, 120, 1800);

    // These two were made by buildTreeAttributesSection(), which must have run before.
    placeInBand(section, m_notesButtons[1], 3600, 90, 1100);
    placeInBand(section, m_notesMarkers[1], 4740, 90, 375);

    m_cmdCalculate = addButton(QStringLiteral("cmdCWDCalculate"), QStringLiteral("&Recalcuate all volumes"));
    placeInBand(section, m_cmdCalculate, 5400, 90, 2400);
    connectAction(m_cmdCalculate, [this] { recalculateVolumes(); });
}

// --- Sections and layout ---------------------------------------------------------------------

void GroundInspectionPage2::showSection(int section)
{
    placeSection(section);
    wildlife::ShowOnlyPage(m_sections, m_optionButtons, section);
}

int GroundInspectionPage2::shownSection() const
{
    // Read from the frames themselves, so there is no separate record of the section to keep in
    // step.
    return wildlife::ShownPage(m_sections);
}

void GroundInspectionPage2::placeSection(int section)
{
    if (section < 0 || section >= kPage2Sections)
        return;
    // Never smaller than drawn: the main window scrolls a smaller page.
    const int formWidth = std::max(kPage2Width, width() * ui::kTwipsPerPixel);
    // Pixels are turned into twips first, so that the drawn size and the window's size compare in
    // one unit.
    const int formHeight = std::max(kPage2Height, height() * ui::kTwipsPerPixel);
    const int sectionHeight = section == TreeAttributesSection ? kTreeSectionHeight : formHeight - kSectionTop - kSectionFoot;
    place(m_sections[size_t(section)], kSectionLeft, kSectionTop, formWidth - 200, sectionHeight);
    ui::DataGrid* grid = section == WoodyDebrisSection ? m_woodyGrid
                         : section == RatingsSection    ? m_habitatGrids[kRatingsGrid]
                         : section == UseSection        ? m_habitatGrids[kUseGrid]
                         : section == TreesSection      ? m_treeGrid
                                                        : nullptr;
    // The tree attributes have no grid; their frame is all there is to place.
    if (!grid)
        return;
    // The woody debris grid starts lower to clear the row with the length, comments and button. At
    // the smallest page it is 4920 - 600 - 200 = 4120 twips high, the other grids 4600.
    const int gridTop = section == WoodyDebrisSection ? 600 : 120;
    place(grid, 60, gridTop, formWidth - 300, sectionHeight - gridTop - kGridMargin);
}

void GroundInspectionPage2::resizeEvent(QResizeEvent* event)
{
    PlotForm::resizeEvent(event);
    // The tree grid is the last thing built, so while it is null a resize may arrive before the
    // frames exist, and place() would follow a null pointer. The constructor places the sections
    // itself.
    if (!m_treeGrid)
        return;
    for (int section = 0; section < kPage2Sections; ++section)
        placeSection(section);
}

// --- Controls ----------------------------------------------------------------------------------

QLineEdit* GroundInspectionPage2::Text2(int index) const
{
    // Like the other indexed accessors here, gives null for an index outside the set.
    return index >= 0 && index < int(m_summary.size()) ? m_summary[size_t(index)] : nullptr;
}

QRadioButton* GroundInspectionPage2::Option1(int index) const
{
    // The index is the section number: Option1(0) is "Tree Attributes", the third button from the
    // left.
    return index >= 0 && index < kPage2Sections ? m_optionButtons[size_t(index)] : nullptr;
}

QFrame* GroundInspectionPage2::frmOption(int index) const
{
    return index >= 0 && index < kPage2Sections ? m_sections[size_t(index)] : nullptr;
}

QPushButton* GroundInspectionPage2::cmdNotes(int index) const
{
    return index >= 0 && index < 2 ? m_notesButtons[size_t(index)] : nullptr;
}

QLabel* GroundInspectionPage2::lblNotes(int index) const
{
    return index >= 0 && index < 2 ? m_notesMarkers[size_t(index)] : nullptr;
}

QPlainTextEdit* GroundInspectionPage2::txtNotes(int index) const
{
    return index >= 0 && index < 2 ? m_notesBoxes[size_t(index)] : nullptr;
}

// --- Activation, the row and the boxes --------------------------------------------------------

void GroundInspectionPage2::activated()
{
    // Every visit starts on the habitat ratings.
    showSection(RatingsSection);
}

void GroundInspectionPage2::readOwnFields(bool hasRow)
{
    // Without a row the count is cleared, so the last plot's number does not linger.
    m_summary[wildlife::kTreeCountBox]->setText(hasRow ? wildlife::StoredTreeCount(plots()) : QString());
    QString plotNumber;
    if (hasRow) {
        try {
            const QVariant number = plots()->value(QStringLiteral("PlotNumber"));
            // A null number, like one that cannot be read, leaves the caption ending after "Plot
            // Number: ".
            plotNumber = number.isNull() ? QString() : number.toString();
        } catch (const db::DbError&) {
        }
    }
    // The caption names the plot shown, wherever the user has moved to.
    setWindowTitle(kCaptionStart + plotNumber);
}

void GroundInspectionPage2::entrySaved(QWidget* control)
{
    // Only the tree boxes bear on the count; a save from another control ends here.
    if (std::find(m_summary.begin(), m_summary.end(), control) == m_summary.end())
        return;
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return;
    // An empty result means nothing was refused. A refusal is reported under the count box's
    // column, not that of the box just edited.
    if (const std::optional<db::DbError> refused = wildlife::SaveTreeCount(m_summary, control, *rs))
        reportRefusedSave(ui::tag(m_summary[wildlife::kTreeCountBox]), *refused);
}

bool GroundInspectionPage2::eventFilter(QObject* watched, QEvent* event)
{
    // F2 and F3 page page 1's sheet, as they do there; this page does not scroll.
    if (event->type() == QEvent::KeyPress
        && (watched == m_sampledLength || std::find(m_summary.begin(), m_summary.end(), watched) != m_summary.end())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2 || key == Qt::Key_F3) {
            if (GroundInspectionForm* page1 = LoadedGroundInspectionForm())
                page1->ScrollUPandDown(key);
            // The key is used up even when page 1 is not loaded, so it goes no further.
            return true;
        }
    }
    return PlotForm::eventFilter(watched, event);
}

// --- Back to page 1 -----------------------------------------------------------------------------

void GroundInspectionPage2::mainMenu()
{
    // An entry that cannot be committed keeps the user on this page, with nothing changed yet.
    if (!commitPendingEntry())
        return;
    gCurrentFormName = kPage1Name;
    // Page 1 leaves "&Utilities" as it finds it: on again.
    SetUtilitiesMenuHeldByForm(false);
    // Page 2 goes as page 1 comes back: one change for a reader.
    ui::WindowsChanging changing;
    if (GroundInspectionForm* page1 = LoadedGroundInspectionForm()) {
        // The plot ID goes over first, so page 1 already holds this page's plot when it reads its
        // row and is shown.
        page1->txtPlotID()->setText(txtPlotID()->text());
        page1->ReadGlobalRec();
        page1->showForm();
        page1->sayPlotShown();
    }
    // Comes last because the plot ID above is read from this page, and it still falls within the
    // life of `changing`. It runs even if page 1 is not loaded.
    unloadForm();
}

// --- Registration ---------------------------------------------------------------------------------

void RegisterGroundInspectionPage2()
{
    // Registers only a way to make the page; nothing is built until the function is called.
    RegisterPlotForm(kPage2Name, [] { return new GroundInspectionPage2; });
}

GroundInspectionPage2* LoadedGroundInspectionPage2()
{
    // Null when no such page is loaded, so callers must check.
    return qobject_cast<GroundInspectionPage2*>(LoadedPlotForm(kPage2Name));
}

}  // namespace kalto::gif
