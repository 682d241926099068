#include "forms/trees/CoarseWoodyForm.h"

#include "forms/trees/WoodyDebrisReport.h"
#include "forms/trees/WoodyDebrisVolume.h"
#include "platform/db/NumberText.h"
#include "forms/trees/WoodyDebrisReportWindow.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace kalto::trees {

namespace {

using ui::placeInTwips;

const QColor kLightYellow(255, 255, 192);
constexpr int kTopBand = 600;
constexpr int kBottomBand = 1020;
constexpr int kBoxHeight = 315;
constexpr int kGridTop = 720;    // in a transect frame, under its lengths
// The nominal length of a transect when the plot has none.
constexpr int kNominalLength = 24;

PlotFormDefinition coarseWoodyDefinition()
{
    return PlotFormDefinition{
        .formName = kCoarseWoodyFormName,
        .formKey = QStringLiteral("CWD"),
        .firstField = QStringLiteral("Text1(1)"),
        .notesField = QStringLiteral("CWDComments"),
        .width = kCoarseWoodyFormWidth,
        .height = kCoarseWoodyFormHeight,
        .keyedFirst = {QStringLiteral("Text1(1)"), QStringLiteral("MaskEdBox1")},
    };
}

void whiteText(QWidget* w)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(palette);
}

// A box of the form and the caption before it: frame -1 is the top band,
// 0 and 1 the transect frames; places in twips within their parent.
struct HeaderBox {
    int index;  // Text1(index); 0 for the date box, -1 for the plot number
    const char* field;
    int frame;
    const char* caption;
    int captionLeft;
    int captionWidth;
    int boxWidth;
    const char* unit;  // the caption after the box, if any
};
constexpr HeaderBox kHeaderBoxes[] = {
    {1, "CWDSurveyor", -1, "Surveyor ", 120, 780, 2040, nullptr},
    {0, "CWDDate", -1, "Date  (mm/dd/yyyy)", 3060, 1440, 1140, nullptr},
    {3, "TotalLineLengthObserved", -1, "Total Length of Transect ", 5760, 1860, 660, "m."},
    {-1, "PlotNumber", -1, "Plot Number ", 8760, 1020, 1800, nullptr},
    {4, "T1LineLengthObserved1", 0, "Line Length Observed ", 120, 1740, 540, nullptr},
    {5, "T1LineLengthObserved2", 0, "m. of ", 2430, 450, 540, "m."},
    {6, "T1Azimuth", 0, "Azimuth 1 ", 3840, 780, 540, nullptr},
    {7, "T2LineLengthObserved1", 1, "Line Length Observed ", 120, 1740, 540, nullptr},
    {8, "T2LineLengthObserved2", 1, "m. of ", 2430, 450, 540, "m."},
    {9, "T2Azimuth", 1, "Azimuth 2 ", 3840, 780, 540, nullptr},
};
constexpr int kHeaderRowTop = 120;  // the top band's boxes
constexpr int kFrameRowTop = 300;   // the boxes of a transect frame
constexpr int kUnitWidth = 240;

// The columns of a piece grid, in order: field, heading (empty: hidden),
// width in twips, display format.
struct PieceColumn {
    const char* field;
    const char* heading;
    int width;
    const char* format;
};
constexpr PieceColumn kPieceColumns[] = {
    {"PlotID", "", 0, ""},
    {"TransectNum", "", 0, ""},
    {"TreeSpp", "Species", 750, ""},
    {"Diameter", "Dia. (cm)", 720, "##0.0"},
    {"DecayClass", "Decay Class", 690, ""},
    {"Angle", "Tilt Angle", 660, ""},
    {"Length", "Length (m)", 780, "##0.0"},
    {"HeightOfEnd", "Height Of End", 900, ""},
    {"AngleGround", "Angle grnd", 690, ""},
    {"PieceNumber", "", 0, ""},
};

// The pile grid: group heading, field, heading (empty: hidden), width, format.
struct PileColumn {
    const char* group;
    const char* field;
    const char* heading;
    int width;
    const char* format;
};
constexpr PileColumn kPileColumns[] = {
    {"Pile", "PlotID", "", 0, ""},
    {"Pile", "PileNumber", "#", 450, ""},
    {"Size of Pile (m)", "PileSizeLength", "length", 660, "##0.0"},
    {"Size of Pile (m)", "PileSizeWidth", "width", 660, "##0.0"},
    {"Size of Pile (m)", "PileSizeHeight", "height", 660, "##0.0"},
    {"Diam", "PileDiameter", "(cm)", 600, ""},
    {"Inter", "PileInterSpace", "spac", 600, ""},
};

// The space between the pieces of a pile; the codes never change.
const char* const kInterSpaceRows[] = {
    "s\tsmall\tMost interstitial spaces are the size of, or smaller than, a squirrel",
    "m\tmedium\tMost interstitial spaces are the size of a lynx",
    "l\tlarge\tMost interstitial spaces are the size of, or larger than the average bleak bear",
};

bool emptyCell(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

void refuseCell(const QString& message)
{
    ui::MsgBox(message, ui::vbOKOnly | ui::vbCritical, kInvalidDataEntryTitle);
}

QString mustHaveValue(const QString& heading)
{
    return QStringLiteral("The '") + heading + QStringLiteral("' column must contain a value.");
}

// "The 'Tilt Angle' column must contain a number from 0 to 89."
QString mustHaveNumber(const QString& heading, const QString& field)
{
    const std::optional<NumberField> meaning = NumberFieldMeaning(field);
    if (!meaning || meaning->kind != NumberFieldKind::Ranged)
        return mustHaveValue(heading);
    QString range = RangeText(meaning->range);
    range.replace(QStringLiteral("numbers "), QStringLiteral("a number "));
    return QStringLiteral("The '") + heading + QStringLiteral("' column must contain ") + range + QLatin1Char('.');
}

}  // namespace

// --- Building the window ------------------------------------------------------------------

CoarseWoodyForm::CoarseWoodyForm() : PlotForm(coarseWoodyDefinition())
{
    setWindowTitle(QStringLiteral("CWD"));
    // The notes window writes back into txtNotes for this tag.
    ui::setTag(this, QStringLiteral("CWD"));
    lblLoading()->setObjectName(QStringLiteral("Label1"));

    buildTopBand();
    for (int index = 0; index < 2; ++index)
        buildTransect(index);
    buildPiles();
    buildButtons();
    // Only the frames' captions are bold.
    for (QGroupBox* frame : m_frames)
        for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setFont(ui::sansFont());
    placeControls();
}

CoarseWoodyForm::~CoarseWoodyForm() = default;

void CoarseWoodyForm::buildTopBand()
{
    for (int index = 0; index < 2; ++index) {
        auto* frame = new QGroupBox(QStringLiteral("COARSE WOODY DEBRIS TRANSECT %1").arg(index + 1), this);
        frame->setObjectName(index == 0 ? QStringLiteral("fraMiddleLeft") : QStringLiteral("fraMiddleRight"));
        QFont bold = frame->font();
        bold.setBold(true);
        frame->setFont(bold);
        whiteText(frame);
        // Tab finishes one transect, lengths and pieces, before the next.
        ui::setTabBlock(frame);
        m_frames[size_t(index)] = frame;
    }

    for (const HeaderBox& item : kHeaderBoxes) {
        QWidget* parent = item.frame < 0 ? static_cast<QWidget*>(this) : m_frames[size_t(item.frame)];
        auto* caption = new QLabel(QString::fromLatin1(item.caption), parent);
        whiteText(caption);
        m_captions.push_back(caption);
        QWidget* box = nullptr;
        if (item.index == 0) {
            m_date = new ui::DateBox(parent);
            m_date->setObjectName(QStringLiteral("MaskEdBox1"));
            ui::setTag(m_date, QString::fromLatin1(item.field));
            addField(m_date);
            box = m_date;
        } else if (item.index < 0) {
            m_plotNumber = addPlotNumberBox(QStringLiteral("txtPlotNum"));
            box = m_plotNumber;
        } else {
            auto* text = new QLineEdit(parent);
            text->setObjectName(ui::controlName(QStringLiteral("Text1"), item.index));
            ui::setTag(text, QString::fromLatin1(item.field));
            ui::selectAllOnFocus(text);
            addField(text);
            m_text1[size_t(item.index)] = text;
            box = text;
        }
        caption->setBuddy(box);
        caption->setObjectName(box->objectName() + QStringLiteral("Caption"));
        // The two transects' boxes read alike: each is called by its transect.
        if (item.frame >= 0)
            box->setAccessibleName(QStringLiteral("Transect %1 ").arg(item.frame + 1) +
                                   QString::fromLatin1(item.caption).simplified());
        if (item.unit) {
            auto* unit = new QLabel(QString::fromLatin1(item.unit), parent);
            unit->setObjectName(box->objectName() + QStringLiteral("Unit"));
            whiteText(unit);
            m_captions.push_back(unit);
        }
    }
    // The total is computed from the observed lengths, never typed.
    QLineEdit* total = m_text1[3];
    total->setReadOnly(true);
    QPalette palette = total->palette();
    palette.setColor(QPalette::Base, kLightYellow);
    total->setPalette(palette);
}

void CoarseWoodyForm::buildTransect(int index)
{
    if (index == 0) {
        // The drop-downs both piece grids share.
        m_ddwnSpecies = new ui::DropDown(this);
        m_ddwnSpecies->setObjectName(QStringLiteral("ddwnWildCode"));
        m_ddwnSpecies->setColumns({QStringLiteral("Code"), QStringLiteral("Scientific Name"), QStringLiteral("Common Name")});
        fillFromList(m_ddwnSpecies, gListCwdTreeSpecies, QStringLiteral("\t(blank)"));
        m_ddwnDecay = new ui::DropDown(this);
        m_ddwnDecay->setObjectName(QStringLiteral("ddwn"));
        m_ddwnDecay->setColumns({QStringLiteral("Code")});
        fillFromList(m_ddwnDecay, gListCwdDecayClass);
    }

    auto* grid = new ui::DataGrid(m_frames[size_t(index)]);
    grid->setObjectName(ui::controlName(QStringLiteral("grid"), index));
    grid->setAccessibleName(QStringLiteral("Pieces of transect %1").arg(index + 1));
    for (const PieceColumn& c : kPieceColumns) {
        const QString heading = QString::fromLatin1(c.heading);
        ui::GridColumn* column = grid->addColumn(QString::fromLatin1(c.field), heading);
        if (heading.isEmpty()) {
            column->setVisible(false);
            continue;
        }
        column->setWidth(c.width);
        column->setNumberFormat(QString::fromLatin1(c.format));
    }
    // Seven columns side by side in half the window: captions on two lines.
    grid->setCaptionLines(2);
    grid->column(QStringLiteral("TreeSpp"))->setDropDown(m_ddwnSpecies);
    grid->column(QStringLiteral("DecayClass"))->setDropDown(m_ddwnDecay);
    grid->setAllowAddNew(false);  // until it shows a plot
    connect(grid, &ui::DataGrid::beforeUpdate, this, [this, index](bool& cancel) { pieceRowUpdate(index, cancel); });
    addGrid(grid);
    m_grids[size_t(index)] = grid;
}

void CoarseWoodyForm::buildPiles()
{
    m_ddwnInterSpace = new ui::DropDown(this);
    m_ddwnInterSpace->setObjectName(QStringLiteral("ddwnInterial"));
    m_ddwnInterSpace->setColumns({QStringLiteral("Code"), QStringLiteral("Class"), QStringLiteral("Description")});
    for (const char* row : kInterSpaceRows)
        m_ddwnInterSpace->addItem(QString::fromLatin1(row));

    m_piles = new ui::DataGrid(m_frames[1]);
    m_piles->setObjectName(QStringLiteral("SSDBGrid1"));
    m_piles->setCaption(QStringLiteral("Degree and Type of Piling"));
    QString group;
    int groupIndex = -1;
    for (const PileColumn& c : kPileColumns) {
        if (group != QLatin1String(c.group)) {
            group = QString::fromLatin1(c.group);
            groupIndex = m_piles->addGroup(group);
        }
        const QString heading = QString::fromLatin1(c.heading);
        ui::GridColumn* column = m_piles->addColumn(QString::fromLatin1(c.field), heading);
        column->setGroup(groupIndex);
        if (heading.isEmpty()) {
            column->setVisible(false);
            continue;
        }
        column->setWidth(c.width);
        column->setNumberFormat(QString::fromLatin1(c.format));
    }
    // The window numbers a pile whose number is 0 or unset; a number can
    // be typed and corrected like any other cell.
    m_piles->column(QStringLiteral("PileInterSpace"))->setDropDown(m_ddwnInterSpace);
    m_piles->setAllowAddNew(false);
    connect(m_piles, &ui::DataGrid::beforeUpdate, this, [this](bool& cancel) { pileRowUpdate(cancel); });
    addGrid(m_piles);
}

void CoarseWoodyForm::buildButtons()
{
    cmdMovePrevious()->setText(QStringLiteral("&<"));
    cmdMoveNext()->setText(QStringLiteral("&>"));
    m_cmdReport = addButton(QStringLiteral("cmdReport"), QStringLiteral("&Report"));
    connectAction(m_cmdReport, [this] { showReport(); });
}

void CoarseWoodyForm::placeControls()
{
    const int formWidth = std::max(kCoarseWoodyFormWidth, width() * ui::kTwipsPerPixel);
    const int formHeight = std::max(kCoarseWoodyFormHeight, height() * ui::kTwipsPerPixel);

    // The header boxes with their captions, in the top band and the frames.
    size_t caption = 0;
    for (const HeaderBox& item : kHeaderBoxes) {
        const int top = item.frame < 0 ? kHeaderRowTop : kFrameRowTop;
        QWidget* box = item.index == 0 ? static_cast<QWidget*>(m_date)
                                       : item.index < 0 ? static_cast<QWidget*>(m_plotNumber) : m_text1[size_t(item.index)];
        placeInTwips(m_captions[caption++], item.captionLeft, top + 30, item.captionWidth, 255);
        const int boxLeft = item.captionLeft + item.captionWidth;
        placeInTwips(box, boxLeft, top, item.boxWidth, kBoxHeight);
        if (item.unit)
            placeInTwips(m_captions[caption++], boxLeft + item.boxWidth + 30, top + 30, kUnitWidth, 255);
    }

    // The transect frames side by side between the bands; the second
    // transect's pieces above the piles.
    const int frameTop = kTopBand;
    const int frameHeight = formHeight - kTopBand - kBottomBand;
    const int frameWidth = (formWidth - 180) / 2;
    placeInTwips(m_frames[0], 60, frameTop, frameWidth, frameHeight);
    placeInTwips(m_frames[1], 60 + frameWidth + 60, frameTop, frameWidth, frameHeight);
    const int gridWidth = frameWidth - 120;
    placeInTwips(m_grids[0], 60, kGridTop, gridWidth, frameHeight - kGridTop - 60);
    const int upperHeight = (frameHeight - kGridTop) / 2 - 60;
    placeInTwips(m_grids[1], 60, kGridTop, gridWidth, upperHeight);
    placeInTwips(m_piles, 60, kGridTop + upperHeight + 60, gridWidth, frameHeight - kGridTop - upperHeight - 120);

    // The bottom band: the form's commands on the left, the switch buttons
    // on the right in two rows.
    const int row1 = formHeight - kBottomBand + 90;
    const int row2 = row1 + 450;
    placeInTwips(cmdNotes(), 120, row1, 840, 375);
    placeInTwips(lblNotes(), 990, row1, 375, 375);
    placeInTwips(Command1(), 1410, row1, 1020, 375);
    placeInTwips(lblValidation(), 2460, row1, 480, 375);
    placeInTwips(cmdMoveFirst(), 3000, row1, 420, 375);
    placeInTwips(cmdMovePrevious(), 3450, row1, 420, 375);
    placeInTwips(lblDataNavigator(), 3900, row1, 1800, 375);
    placeInTwips(cmdMoveNext(), 5730, row1, 420, 375);
    placeInTwips(cmdMoveLast(), 6180, row1, 420, 375);
    placeInTwips(cmdCopy(), 120, row2, 1020, 375);
    placeInTwips(cmdPaste(), 1170, row2, 1020, 375);
    placeInTwips(lblCopy(), 2220, row2, 1200, 375);
    placeInTwips(m_cmdReport, 3450, row2, 900, 375);
    placeInTwips(Label1(), 4380, row2, 2220, 375);

    const int switchLeft = 6720;
    const int switchWidth = 960;
    const char* const upper[] = {"frmSite1", "frmVeg1", "frmWild1998", "frmTreeAttributes"};
    const char* const lower[] = {"frmSoil", "frmMensuration", "frmCoarseWoody"};
    for (int i = 0; i < 4; ++i)
        if (QPushButton* b = switchButton(QString::fromLatin1(upper[i])))
            placeInTwips(b, switchLeft + i * switchWidth, row1, switchWidth - 60, 375);
    placeInTwips(cmdFind(), switchLeft + 4 * switchWidth, row1, switchWidth - 60, 375);
    for (int i = 0; i < 3; ++i)
        if (QPushButton* b = switchButton(QString::fromLatin1(lower[i])))
            placeInTwips(b, switchLeft + i * switchWidth, row2, switchWidth - 60, 375);
    placeInTwips(cmdMainMenu(), switchLeft + 3 * switchWidth, row2, 2 * switchWidth - 60, 375);
}

void CoarseWoodyForm::resizeEvent(QResizeEvent* event)
{
    PlotForm::resizeEvent(event);
    if (m_cmdReport)
        placeControls();
}

QLineEdit* CoarseWoodyForm::Text1(int index) const
{
    return index >= 0 && index < int(m_text1.size()) ? m_text1[size_t(index)] : nullptr;
}

ui::DataGrid* CoarseWoodyForm::grid(int index) const
{
    return index == 0 || index == 1 ? m_grids[size_t(index)] : nullptr;
}

QString CoarseWoodyForm::findDefault() const
{
    return m_plotNumber->text();
}

// --- The plot's boxes -----------------------------------------------------------------------

void CoarseWoodyForm::readOwnFields(bool hasRow)
{
    if (!hasRow)
        return;
    showObservedLength(m_text1[4]);
    showNominalLength(m_text1[5]);
    showObservedLength(m_text1[7]);
    showNominalLength(m_text1[8]);
}

void CoarseWoodyForm::showObservedLength(QLineEdit* box)
{
    // Nothing observed shows as 0; the stored Null stays until the user
    // enters a length.
    try {
        if (plots()->value(ui::tag(box)).isNull())
            showAsStored(box, QStringLiteral("0"));
    } catch (const db::DbError&) {
    }
}

void CoarseWoodyForm::showNominalLength(QLineEdit* box)
{
    // A transect without a nominal length has the standard one, stored as
    // the plot is shown. Where it cannot be stored the box shows what is.
    db::Recordset* rs = plots();
    const QString field = ui::tag(box);
    try {
        if (!rs->value(field).isNull())
            return;
        rs->writeField(field, kNominalLength);
        showAsStored(box, QString::number(kNominalLength));
    } catch (const db::DbError&) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
    }
}

void CoarseWoodyForm::entrySaved(QWidget* control)
{
    // Only a changed observed length changes the total: the wildlife form
    // keeps its own sampled length in the same column.
    if (control == m_text1[4] || control == m_text1[7])
        recomputeTotal();
}

void CoarseWoodyForm::recomputeTotal()
{
    const std::optional<QString> sum = ObservedLineLengthTotal(m_text1[4]->text(), m_text1[7]->text());
    if (!sum)
        return;  // a length that is no number leaves the total as it was
    const QString total = *sum;
    db::Recordset* rs = plots();
    const QString field = ui::tag(m_text1[3]);
    try {
        rs->writeField(field, total.toDouble());
        showAsStored(m_text1[3], total);
    } catch (const db::DbError& e) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
        reportRefusedSave(field, e);
    }
}

// --- The grids ------------------------------------------------------------------------------

qint64 CoarseWoodyForm::plotShown() const
{
    bool ok = false;
    const qint64 id = txtPlotID()->text().toLongLong(&ok);
    return ok ? id : 0;
}

std::optional<db::DbError> CoarseWoodyForm::bindTransects(qint64 plot)
{
    std::optional<db::DbError> failure;
    for (int index = 0; index < 2; ++index) {
        ui::DataGrid* grid = m_grids[size_t(index)];
        bool bound = false;
        if (plot != 0 && gUserDatabase) {
            ui::RecordSource source;
            source.database = gUserDatabase;
            // The wildlife form's tallied pieces carry the species "U".
            source.sql = QStringLiteral("SELECT * FROM tblCWDList WHERE PlotID = ? AND TransectNum = ? AND TreeSpp <> 'U' "
                                        "ORDER BY PieceNumber, CwdListID");
            source.params = {plot, index + 1};
            source.baseTable = QStringLiteral("tblCWDList");
            try {
                grid->setRecordSource(source);
                bound = true;
            } catch (const db::DbError& e) {
                if (!failure)
                    failure = e;
            }
        }
        if (!bound)
            grid->clearRecordSource();
        grid->setAllowAddNew(bound);
    }
    m_pieceNumbers.reset(std::max(m_pieceNumbers.lastNumberIn(*m_grids[0]), m_pieceNumbers.lastNumberIn(*m_grids[1])));
    return failure;
}

std::optional<db::DbError> CoarseWoodyForm::bindPiles(qint64 plot)
{
    std::optional<db::DbError> failure;
    bool bound = false;
    if (plot != 0 && gUserDatabase) {
        ui::RecordSource source;
        source.database = gUserDatabase;
        source.sql = QStringLiteral("SELECT * FROM tblCWDPile WHERE PlotID = ? ORDER BY PileNumber, PileID");
        source.params = {plot};
        source.baseTable = QStringLiteral("tblCWDPile");
        try {
            m_piles->setRecordSource(source);
            bound = true;
        } catch (const db::DbError& e) {
            failure = e;
        }
    }
    if (!bound)
        m_piles->clearRecordSource();
    m_piles->setAllowAddNew(bound);
    m_pileNumbers.load(*m_piles);
    return failure;
}

void CoarseWoodyForm::LoadCoarseWoody()
{
    if (const std::optional<db::DbError> failure = bindTransects(plotShown()))
        ui::ShowDbError(*failure, QStringLiteral("The woody debris pieces of the plot could not be read."));
}

void CoarseWoodyForm::LoadCWDPile()
{
    if (const std::optional<db::DbError> failure = bindPiles(plotShown()))
        ui::ShowDbError(*failure, QStringLiteral("The woody debris piles of the plot could not be read."));
}

void CoarseWoodyForm::loadChildGrids(qint64 plotId)
{
    // Every grid follows the plot, whatever another one met; a grid that
    // cannot be read shows nothing rather than the plot before's rows.
    ui::BusyCursor busy;
    const std::optional<db::DbError> pieces = bindTransects(plotId);
    const std::optional<db::DbError> piles = bindPiles(plotId);
    if (pieces || piles)
        ui::ShowDbError(pieces ? *pieces : *piles, QStringLiteral("The woody debris of the plot could not be read."));
}

void CoarseWoodyForm::gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant&, bool& cancel)
{
    if (grid == m_piles) {
        if (!m_pileNumbers.numberCurrentRow(*grid))
            cancel = true;
        return;
    }
    const ui::GridColumn* column = grid->column(col);
    const QString field = column ? column->name() : QString();
    if (!ValidationToolActive()) {
        if (field == u"TreeSpp" && emptyCell(column->value())) {
            refuseCell(mustHaveValue(column->caption()));
            cancel = true;
            return;
        }
        // The shared check has already refused an angle outside its range;
        // 0 (a piece lying level) is an angle like any other. An empty one
        // would leave the piece out of the volume, so it is asked for.
        if ((field == u"Angle" || field == u"AngleGround") && emptyCell(column->value())) {
            refuseCell(mustHaveNumber(column->caption(), field));
            cancel = true;
            return;
        }
    }
    if (!m_pieceNumbers.numberCurrentRow(*grid))
        cancel = true;
}

void CoarseWoodyForm::pieceRowUpdate(int index, bool& cancel)
{
    ui::DataGrid* grid = m_grids[size_t(index)];
    if (!ValidationToolActive()) {
        for (const char* field : {"TreeSpp", "DecayClass"}) {
            const ui::GridColumn* column = grid->column(QString::fromLatin1(field));
            if (emptyCell(column->value())) {
                refuseCell(mustHaveValue(column->caption()));
                cancel = true;
                grid->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    grid->column(QStringLiteral("PlotID"))->setValue(plotShown());
    grid->column(QStringLiteral("TransectNum"))->setValue(index + 1);
}

void CoarseWoodyForm::pileRowUpdate(bool&)
{
    m_piles->column(QStringLiteral("PlotID"))->setValue(plotShown());
}

// --- Commands -------------------------------------------------------------------------------

void CoarseWoodyForm::showReport()
{
    if (!commitPendingEntry())
        return;
    OpenWoodyDebrisReport(plotShown(), m_plotNumber->text());
    hideForm();
}

// --- Registration -----------------------------------------------------------------------------

void RegisterCoarseWoodyForm()
{
    RegisterPlotForm(kCoarseWoodyFormName, [] { return new CoarseWoodyForm; });
}

CoarseWoodyForm* LoadedCoarseWoodyForm()
{
    return qobject_cast<CoarseWoodyForm*>(LoadedPlotForm(kCoarseWoodyFormName));
}

}  // namespace kalto::trees
