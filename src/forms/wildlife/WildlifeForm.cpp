#include "forms/wildlife/WildlifeForm.h"

#include "forms/FormControls.h"
#include "forms/wildlife/WildlifePages.h"
#include "forms/wildlife/WildlifeSummary.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>

namespace kalto::wildlife {

namespace {

using ui::twipsToPixels;

const QColor kOptionGreen(192, 255, 192);

// Where the pages stand, and the bottom bar's place from the window's foot.
constexpr int kPageTop = 1500;
constexpr int kPageLeft = 60;
constexpr int kTreePageHeight = 2000;
constexpr int kBottomFromFoot = 1300;
constexpr int kBottomHeight = 1200;
constexpr int kGridMargin = 200;

const QString kWindowTag = QStringLiteral("Wild");

PlotFormDefinition wildlifeDefinition()
{
    return PlotFormDefinition{
        .formName = kWildlifeFormName,
        .formKey = QStringLiteral("Wildlife"),
        .firstField = QStringLiteral("Text1(0)"),
        .width = kWildlifeFormWidth,
        .height = kWildlifeFormHeight,
        .keyedFirst = {QStringLiteral("Text1(0)"), QStringLiteral("MaskEdBox1")},
    };
}

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The notes: button caption, the window's tag while the notes window edits
// them, and their field.
struct NotesEntry {
    const char* caption;
    const char* tag;
    const char* field;
};
constexpr NotesEntry kNotes[] = {
    {"&Notes", "WildMain", "WHAComments"},
    {"Comments", "TreeAttributes", "WildlifeTreeComments"},
    {"Comments", "CWDWHA", "WhaCWDNotes"},
};

// The option buttons as they read left to right, with their pages.
struct OptionEntry {
    int page;
    const char* caption;
};
constexpr OptionEntry kOptions[] = {
    {RatingsPage, "WHA"},
    {UsePage, "Evidence of Use"},
    {ManagementPage, "Management"},
    {TreeAttributesPage, "Tree Attributes for Wildlife"},
    {WoodyDebrisPage, "Simple Coarse Woody Debris"},
};

}  // namespace

WildlifeForm::WildlifeForm() : PlotForm(wildlifeDefinition())
{
    setWindowTitle(QStringLiteral("Wildlife Habitat Assessment"));
    ui::setTag(this, kWindowTag);
    lblLoading()->setObjectName(QStringLiteral("Label3"));

    buildHeader();
    buildOptions();
    buildTreeAttributesPage();
    buildWoodyDebrisPage();
    buildDropDowns();
    buildGrids();
    buildBottomBar();

    // The lists past the first tick: the record is drawn before they are all filled.
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(5);
    m_timer2->setSingleShot(true);
    track(connect(m_timer2, &QTimer::timeout, this, [this] { fillLaterLists(); }));

    placeBottomBar();
    // Every page at its place, so that Tab reads the controls of each where it stands.
    for (int page = 0; page < kPageCount; ++page)
        placePage(page);
    showPage(RatingsPage);
    ui::applyWindowRules(this);
}

WildlifeForm::~WildlifeForm() = default;

// --- Building ----------------------------------------------------------------------------

void WildlifeForm::buildHeader()
{
    MakeWhiteCaption(this, QStringLiteral("Surveyor "), 120, 100, 870);
    m_surveyor = new QLineEdit(this);
    m_surveyor->setObjectName(ui::controlName(QStringLiteral("Text1"), 0));
    ui::setTag(m_surveyor, QStringLiteral("WildlifeHabitatSurveyor"));
    place(m_surveyor, 1020, 100, 2600, 315);

    MakeWhiteCaption(this, QStringLiteral("Date (mm/dd/yyyy)"), 3780, 100, 1560);
    m_date = new ui::DateBox(this);
    m_date->setObjectName(QStringLiteral("MaskEdBox1"));
    ui::setTag(m_date, QStringLiteral("WHADate"));
    place(m_date, 5370, 100, 1200, 315);

    MakeWhiteCaption(this, QStringLiteral("Plot Number "), 6780, 100, 1080);
    m_plotNumber = addPlotNumberBox(QStringLiteral("txtPlotNumber"));
    place(m_plotNumber, 7890, 70, 1500, 375);
    place(lblLoading(), 9500, 70, 2100, 375);

    // The two non-habitat features: their types on one row, their distances below.
    MakeWhiteCaption(this, QStringLiteral("N-hab. Feature"), 120, 500, 1500);
    MakeWhiteCaption(this, QStringLiteral("Type "), 120, 820, 870);
    MakeWhiteCaption(this, QStringLiteral("Distance "), 120, 1150, 870);
    struct Combo {
        int index;
        const char* field;
        const char* name;  // the row's caption, numbered by the feature
        int left;
        int top;
    };
    const Combo combos[] = {
        {2, "NonHabitatType1", "Type 1", 1020, 790},
        {3, "NonHabitatType2", "Type 2", 2400, 790},
        {0, "NonHabitatDistance1", "Distance 1", 1020, 1120},
        {1, "NonHabitatDistance2", "Distance 2", 2400, 1120},
    };
    for (const Combo& c : combos) {
        auto* combo = new ui::DataCombo(this);
        combo->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), c.index));
        ui::setTag(combo, QString::fromLatin1(c.field));
        combo->setAccessibleName(QString::fromLatin1(c.name));
        combo->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
        combo->setColumnWidth(0, 700);
        combo->setColumnWidth(1, 3000);
        combo->setValueColumn(0);
        place(combo, c.left, c.top, 1300, 315);
        m_combos[size_t(c.index)] = combo;
        // Typing follows the validation label as it reads now.
        track(connect(combo, &ui::DataCombo::keyPressed, this, [this, combo] { combo->setListOnly(validationOn()); }));
    }

    // Tab and the refill go in the order the boxes stand.
    for (QWidget* w : std::initializer_list<QWidget*>{m_surveyor, m_date, m_combos[2], m_combos[3], m_combos[0], m_combos[1]})
        addField(w);
    for (int i : {2, 3})
        fillFromList(m_combos[size_t(i)], gListNonHabitatType);
    for (int i : {0, 1})
        fillFromList(m_combos[size_t(i)], gListNonHabitatDistance);
    ui::selectAllOnFocus(m_surveyor);
    // Only the pages, their summary boxes and grids offer the Edit menu.
    for (QWidget* w : std::initializer_list<QWidget*>{m_surveyor, m_date, m_combos[0], m_combos[1], m_combos[2], m_combos[3]})
        w->setContextMenuPolicy(Qt::PreventContextMenu);
}

void WildlifeForm::buildOptions()
{
    m_options = new QGroupBox(QStringLiteral("Select Option"), this);
    m_options->setObjectName(QStringLiteral("Frame1"));
    m_options->setAutoFillBackground(true);
    setColour(m_options, QPalette::Window, kOptionGreen);
    m_options->setContextMenuPolicy(Qt::PreventContextMenu);
    place(m_options, 3900, 470, 7680, 990);
    // Left to right, in two rows: the three grids, then the two other pages.
    const int lefts[] = {150, 1200, 3300, 150, 3300};
    const int tops[] = {240, 240, 240, 600, 600};
    const int widths[] = {900, 1950, 1650, 3000, 3000};
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        const int page = kOptions[i].page;
        auto* option = new QRadioButton(QString::fromLatin1(kOptions[i].caption), m_options);
        option->setObjectName(ui::controlName(QStringLiteral("Option1"), page));
        // The option shows a page; the page's grid bears the same caption.
        option->setAccessibleName(QString::fromLatin1(kOptions[i].caption) + QStringLiteral(" page"));
        place(option, lefts[i], tops[i], widths[i], 300);
        m_optionButtons[size_t(page)] = option;
        track(connect(option, &QRadioButton::toggled, this, [this, page](bool on) {
            if (on)
                showPage(page);
        }));
    }
    for (int page = 0; page < kPageCount; ++page)
        m_pages[size_t(page)] = MakeOptionPage(this, page);
}

void WildlifeForm::buildTreeAttributesPage()
{
    QFrame* page = m_pages[TreeAttributesPage];
    m_summary = MakeSummaryBoxes(page);
    for (int i = 0; i < 9; ++i)
        if (i != kTreeCountBox)
            addField(m_summary[size_t(i)]);

    for (int i = 0; i < 3; ++i) {
        QPushButton* button = i == 0 ? PlotForm::cmdNotes() : addButton(ui::controlName(QStringLiteral("cmdNotes"), i),
                                                                        QString::fromLatin1(kNotes[i].caption));
        QLabel* marker = i == 0 ? PlotForm::lblNotes() : new QLabel(QStringLiteral("N"), this);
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
        track(connect(box, &QPlainTextEdit::textChanged, this,
                      [marker, box] { marker->setText(box->toPlainText().isEmpty() ? QStringLiteral("N") : QStringLiteral("Y")); }));
        if (i > 0)
            connectAction(button, [this, i] { editNotes(m_notesBoxes[size_t(i)], m_notesButtons[size_t(i)], QString::fromLatin1(kNotes[i].tag)); });
    }
    m_notesButtons[1]->setParent(page);
    m_notesMarkers[1]->setParent(page);
    place(m_notesButtons[1], 120, 1500, 1100, 375);
    place(m_notesMarkers[1], 1260, 1500, 375, 375);
}

void WildlifeForm::showNotes()
{
    editNotes(m_notesBoxes[0], m_notesButtons[0], QString::fromLatin1(kNotes[0].tag));
}

void WildlifeForm::buildWoodyDebrisPage()
{
    QFrame* page = m_pages[WoodyDebrisPage];
    MakeWhiteCaption(page, QStringLiteral("Sampled"), 120, 120, 750);
    m_sampledLength = new QLineEdit(page);
    m_sampledLength->setObjectName(ui::controlName(QStringLiteral("Text3"), 0));
    ui::setTag(m_sampledLength, QStringLiteral("TotalLineLengthObserved"));
    place(m_sampledLength, 900, 120, 700, 315);
    ui::selectAllOnFocus(m_sampledLength);
    m_sampledLength->setContextMenuPolicy(Qt::PreventContextMenu);
    addField(m_sampledLength);
    MakeWhiteCaption(page, QStringLiteral("m of 30 m transect"), 1680, 120, 1800);

    m_notesButtons[2]->setParent(page);
    m_notesMarkers[2]->setParent(page);
    place(m_notesButtons[2], 3600, 90, 1100, 375);
    place(m_notesMarkers[2], 4740, 90, 375, 375);

    m_cmdCalculate = addButton(QStringLiteral("cmdCWDCalculate"), QStringLiteral("&Recalcuate all volumes"));
    m_cmdCalculate->setParent(page);
    place(m_cmdCalculate, 5400, 90, 2400, 375);
    connectAction(m_cmdCalculate, [this] { recalculateVolumes(); });
}

void WildlifeForm::buildBottomBar()
{
    m_fraBottom = new QFrame(this);
    m_fraBottom->setObjectName(QStringLiteral("fraBottom"));
    m_fraBottom->setContextMenuPolicy(Qt::PreventContextMenu);
    const auto put = [this](QWidget* w, int left, int top, int width) { placeInBand(m_fraBottom, w, left, top, width); };
    constexpr int firstRow = 60;
    constexpr int secondRow = 540;
    placeNavigationRow(m_fraBottom, firstRow);
    put(Command1(), 120, secondRow, 1100);
    put(lblValidation(), 1260, secondRow, 600);
    put(cmdCopy(), 1980, secondRow, 1100);
    put(cmdPaste(), 3120, secondRow, 1100);
    put(lblCopy(), 4260, secondRow, 1500);
    // The switch buttons in two rows of four, "&Main Menu" last.
    const char* const upper[] = {"frmSite1", "frmVeg1", "frmWild1998", "frmTreeAttributes"};
    const char* const lower[] = {"frmSoil", "frmMensuration", "frmCoarseWoody"};
    for (int i = 0; i < 4; ++i)
        if (QPushButton* b = switchButton(QString::fromLatin1(upper[i])))
            put(b, 6900 + i * 960, firstRow, 900);
    for (int i = 0; i < 3; ++i)
        if (QPushButton* b = switchButton(QString::fromLatin1(lower[i])))
            put(b, 6900 + i * 960, secondRow, 900);
    put(cmdMainMenu(), 6900 + 3 * 960, secondRow, 1200);
}

// --- Layout ----------------------------------------------------------------------------------

void WildlifeForm::showPage(int page)
{
    placePage(page);
    ShowOnlyPage(m_pages, m_optionButtons, page);
}

int WildlifeForm::shownPage() const
{
    return ShownPage(m_pages);
}

void WildlifeForm::placePage(int page)
{
    if (page < 0 || page >= kPageCount)
        return;
    const int formWidth = std::max(kWildlifeFormWidth, width() * ui::kTwipsPerPixel);
    const int formHeight = std::max(kWildlifeFormHeight, height() * ui::kTwipsPerPixel);
    const int pageHeight = page == TreeAttributesPage ? kTreePageHeight : formHeight - kPageTop - kBottomFromFoot - 200;
    const int pageWidth = formWidth - 200;
    place(m_pages[size_t(page)], kPageLeft, kPageTop, pageWidth, pageHeight);
    ui::DataGrid* grid = page == WoodyDebrisPage ? m_woodyGrid : page == TreeAttributesPage ? nullptr : m_grids[size_t(page - 1)];
    if (!grid)
        return;
    const int gridTop = page == WoodyDebrisPage ? 600 : 120;
    place(grid, 60, gridTop, formWidth - 300, pageHeight - gridTop - kGridMargin);
}

void WildlifeForm::placeBottomBar()
{
    const int formWidth = std::max(kWildlifeFormWidth, width() * ui::kTwipsPerPixel);
    const int formHeight = std::max(kWildlifeFormHeight, height() * ui::kTwipsPerPixel);
    place(m_fraBottom, 0, formHeight - kBottomFromFoot, formWidth, kBottomHeight);
}

void WildlifeForm::resizeEvent(QResizeEvent* event)
{
    PlotForm::resizeEvent(event);
    if (!m_fraBottom)
        return;
    placeBottomBar();
    for (int page = 0; page < kPageCount; ++page)
        placePage(page);
}

// --- Controls ---------------------------------------------------------------------------------

ui::DataCombo* WildlifeForm::SSDBCombo1(int index) const
{
    return index >= 0 && index < int(m_combos.size()) ? m_combos[size_t(index)] : nullptr;
}

QLineEdit* WildlifeForm::Text2(int index) const
{
    return index >= 0 && index < int(m_summary.size()) ? m_summary[size_t(index)] : nullptr;
}

QRadioButton* WildlifeForm::Option1(int index) const
{
    return index >= 0 && index < kPageCount ? m_optionButtons[size_t(index)] : nullptr;
}

QFrame* WildlifeForm::frmOption(int index) const
{
    return index >= 0 && index < kPageCount ? m_pages[size_t(index)] : nullptr;
}

QPushButton* WildlifeForm::cmdNotes(int index) const
{
    return index >= 0 && index < 3 ? m_notesButtons[size_t(index)] : nullptr;
}

QLabel* WildlifeForm::lblNotes(int index) const
{
    return index >= 0 && index < 3 ? m_notesMarkers[size_t(index)] : nullptr;
}

QPlainTextEdit* WildlifeForm::txtNotes(int index) const
{
    return index >= 0 && index < 3 ? m_notesBoxes[size_t(index)] : nullptr;
}

ui::DataGrid* WildlifeForm::SSDBGrid1(int index) const
{
    return index >= kUseGrid && index <= kRatingsGrid ? m_grids[size_t(index)] : nullptr;
}

ui::DropDown* WildlifeForm::SSDBDropDown1(int index) const
{
    return index >= 0 && index < int(m_dropDowns.size()) ? m_dropDowns[size_t(index)] : nullptr;
}

// --- Activation --------------------------------------------------------------------------------

void WildlifeForm::activated()
{
    // Every visit starts on the ratings.
    showPage(RatingsPage);
    lblLoading()->show();
    m_timer2->start();
}

void WildlifeForm::fillLaterLists()
{
    ReadGlobalRec();
    fillSecondTickLists();
    lblLoading()->hide();
}

void WildlifeForm::validationLabelChanged()
{
    const bool on = validationOn();
    for (ui::DataCombo* combo : m_combos)
        combo->setListOnly(on);
}

bool WildlifeForm::takeCodeNotInList(ui::DataCombo*)
{
    const int answer = ui::MsgBox(kNotInListText + QStringLiteral("\n\nWarning:  The validation for this form.\n\n") +
                                      QStringLiteral("Do you wish to turn the validation off?"),
                                  ui::vbYesNo | ui::vbQuestion, QStringLiteral("Data Validation"));
    if (answer != ui::vbYes)
        return false;
    ShowValidationToolModal();
    // Left ON in the tool, the code is still not one of the list's.
    return !validationOn();
}

QString WildlifeForm::findDefault() const
{
    return m_plotNumber->text();
}

// --- The plot's boxes ------------------------------------------------------------------------

void WildlifeForm::readOwnFields(bool hasRow)
{
    m_summary[kTreeCountBox]->setText(hasRow ? StoredTreeCount(plots()) : QString());
}

bool WildlifeForm::checkEntry(QWidget* control)
{
    if (std::find(m_summary.begin(), m_summary.end(), control) == m_summary.end())
        return true;
    // Leaving any summary box holds the lichen loading to its classes.
    if (LichenLoadingPasses(m_summary[kLichenBox]->text()))
        return true;
    ui::MsgBox(kLichenRangeMessage);
    refuseFocusTo(m_summary[kLichenBox]);
    return false;
}

void WildlifeForm::entrySaved(QWidget* control)
{
    if (std::find(m_summary.begin(), m_summary.end(), control) == m_summary.end())
        return;
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return;
    if (const std::optional<db::DbError> refused = SaveTreeCount(m_summary, control, *rs))
        reportRefusedSave(ui::tag(m_summary[kTreeCountBox]), *refused);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterWildlifeForm()
{
    RegisterPlotForm(kWildlifeFormName, [] { return new WildlifeForm; });
}

WildlifeForm* LoadedWildlifeForm()
{
    return qobject_cast<WildlifeForm*>(LoadedPlotForm(kWildlifeFormName));
}

}  // namespace kalto::wildlife
