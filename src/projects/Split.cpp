#include "projects/Split.h"

#include "platform/db/DbError.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/ProjectChoices.h"
#include "projects/ProjectManager.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kalto {

namespace {

constexpr int kContentWidth = 9480;
constexpr int kContentHeight = 5640;
constexpr int kMaxProjectName = 20;
constexpr int kGaugeMaximum = 30;

const QString kWorkTables[2] = {QStringLiteral("TmpSplit1"), QStringLiteral("TmpSplit2")};
const QString kWorkColumns = QStringLiteral("PlotID, PlotNumber, QELUnit, Zone, SubZone, SiteSeries, StructuralStage");
const QString kInformationRequired = QStringLiteral("Information Required");
const QString kNameUsed = QStringLiteral("Project Name Already Used");

// The sort columns, in the order of the two sort lists' items.
const char* const kSortColumns[5] = {"QELUnit", "PlotNumber", "SubZone", "SiteSeries", "StructuralStage"};
const char* const kSortCaptions[5] = {"&QEL Unit", "&Plot Number", "S&ub Zone", "S&ite Series", "S&tructural Stage"};

const std::pair<const char*, int> kColumnWidths[] = {{"PlotNumber", 1230}, {"QELUnit", 1500}, {"Zone", 600},
                                                     {"SubZone", 840}, {"SiteSeries", 960}, {"StructuralStage", 1440}};


QString number(qint64 value) { return QString::number(value); }

std::vector<db::ColumnDef> workTableColumns()
{
    return {{QStringLiteral("PlotID"), QStringLiteral("LONG")},
            {QStringLiteral("PlotNumber"), QStringLiteral("VARCHAR(15)")},
            {QStringLiteral("QELUnit"), QStringLiteral("VARCHAR(30)")},
            {QStringLiteral("Zone"), QStringLiteral("VARCHAR(4)")},
            {QStringLiteral("SubZone"), QStringLiteral("VARCHAR(8)")},
            {QStringLiteral("SiteSeries"), QStringLiteral("VARCHAR(5)")},
            {QStringLiteral("StructuralStage"), QStringLiteral("VARCHAR(6)")}};
}

}  // namespace

// --- The split --------------------------------------------------------------------

void ConCatQEL(db::Database& db)
{
    // An empty or missing zone or subzone adds nothing. Only the plots whose
    // unit changes are written.
    const QString unit = QStringLiteral(
        "coalesce(Zone, '') || coalesce(SubZone, '') || CASE WHEN SiteSeries <> '' THEN '/' || SiteSeries ELSE '' END");
    db.execute(QStringLiteral("UPDATE tblPlotData SET QELUnit = %1 WHERE QELUnit IS NOT %1").arg(unit));
}

std::vector<CopyStep> SplitSteps(db::Database& db, qint64 sourceProject, const QString& workTable, qint64 newProject)
{
    std::vector<CopyStep> steps;
    RowCopy plots;
    plots.target = plots.source = QStringLiteral("tblPlotData");
    plots.foreignKey = QStringLiteral("ProjectID");
    plots.newParentKey = number(newProject);
    plots.carriesKey = true;
    // Each plot once, and only plots of the project split, whatever the work
    // table holds.
    plots.where = QStringLiteral("WHERE s.ProjectID = %1 AND s.PlotID IN (SELECT PlotID FROM %2) ORDER BY s.PlotID")
                      .arg(number(sourceProject), db::Database::quoteName(workTable));
    steps.push_back(copyStep(db, plots));
    for (const KeyTreeLevel& level : kPlotDescendants) {
        if (QLatin1String(level.table) == u"tblWildlifeHabitatList")
            steps.push_back({QStringLiteral("tblValidation"),
                             QStringLiteral("INSERT INTO tblValidation (ProjectID, Status, Form) SELECT %1, Status, Form "
                                            "FROM tblValidation WHERE ProjectID = %2 ORDER BY ValidationID")
                                 .arg(number(newProject), number(sourceProject)),
                             QString()});
        steps.push_back(copyStep(db, childCopy(level)));
    }
    return steps;
}

std::pair<qint64, qint64> SplitProject(db::Database& db, qint64 sourceProject, const QString& leftName,
                                       const QString& rightName, const std::function<void()>& onProgress)
{
    const auto progress = [&] {
        if (onProgress)
            onProgress();
    };
    db::Transaction tx(db);
    const auto source = db.query(
        QStringLiteral("SELECT ProjectType, StemAnalysis, ProjectDate, Agency, TerrainSubTypeList, TerrainSubTypeListNonGeo "
                       "FROM tblProjectManager WHERE ProjectID = ?"),
        {sourceProject});
    if (source.empty())
        throw db::DbError(db::errGeneric, QStringLiteral("The project is no longer in the database."));
    qint64 made[2] = {};
    const QString names[2] = {leftName, rightName};
    for (int i = 0; i < 2; ++i) {
        // The second project's rows join only to its own new plots.
        ClearTMPfields(db);
        progress();
        // The plots' terrain subtype codes keep their meaning: both halves
        // carry the source's subtype lists and agency.
        db.execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType, StemAnalysis, ProjectDate, Agency, "
                                  "TerrainSubTypeList, TerrainSubTypeListNonGeo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {names[i], source[0][0], source[0][1], source[0][2], source[0][3], source[0][4], source[0][5]});
        made[i] = db.lastInsertId();
        for (const CopyStep& step : SplitSteps(db, sourceProject, kWorkTables[i], made[i])) {
            runCopyStep(db, step);
            // The vegetation levels go by without a step of the bar.
            if (!step.table.startsWith(QLatin1String("tblVeg")))
                progress();
        }
    }
    // The next copy then finds nothing to clear.
    ClearTMPfields(db);
    // Twins split apart are each found by their number again.
    for (const qint64 project : made)
        TrimStoredPlotNumbers(db, project);
    tx.commit();
    return {made[0], made[1]};
}

// --- The window -------------------------------------------------------------------

frmSplit::frmSplit(qint64 projectId, const QString& projectName, QWidget* parent)
    : QDialog(parent), m_projectId(projectId), m_projectName(projectName)
{
    setObjectName(QStringLiteral("frmSplit"));
    setWindowTitle(QStringLiteral("Split a Project"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    ui::setWindowColours(this, QColor(0, 128, 0));
    buildControls();
    buildMenus();
    ui::applyWindowRules(this);
}

frmSplit::~frmSplit() = default;

QPushButton* frmSplit::cmdSplit() const { return m_cmdSplit; }

void frmSplit::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(m_menuBar);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(ui::twipsToPixels(kContentWidth), ui::twipsToPixels(kContentHeight));
    layout->addWidget(content);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* selected = new QLabel(QStringLiteral("Project Selected:"), content);
    selected->setObjectName(QStringLiteral("Label2"));
    ui::placeInTwips(selected, 120, 150, 1560, 285);
    m_lblProjectName = new QLabel(content);
    m_lblProjectName->setObjectName(QStringLiteral("lblProjectName"));
    m_lblProjectName->setFont(ui::sansFont(ui::kProgramPointSize, true));
    QPalette green = m_lblProjectName->palette();
    green.setColor(QPalette::WindowText, QColor(0, 255, 0));
    m_lblProjectName->setPalette(green);
    ui::placeInTwips(m_lblProjectName, 1740, 150, 4000, 285);

    const int nameLeft[2] = {120, 5160};
    for (int i = 0; i < 2; ++i) {
        auto* prompt = new QLabel(QStringLiteral("Enter New Project Name"), content);
        prompt->setObjectName(ui::controlName(QStringLiteral("Label1"), i + 1));
        ui::placeInTwips(prompt, nameLeft[i], 555, 1980, 285);
        m_text[i] = new QLineEdit(content);
        m_text[i]->setObjectName(ui::controlName(QStringLiteral("Text1"), i));
        ui::placeInTwips(m_text[i], nameLeft[i] + 2040, 510, 2160, 345);
        ui::selectAllOnFocus(m_text[i]);
        prompt->setBuddy(m_text[i]);

        auto* grid = new ui::DataGrid(content);
        grid->setObjectName(ui::controlName(QStringLiteral("SSDBGrid1"), i));
        grid->setAllowAddNew(false);
        grid->setAllowUpdate(false);
        grid->setRecordSelectors(true);
        // The key decides what is copied; the user sees the plots by their
        // number and unit, which fit the list, the other columns beside them.
        connect(grid, &ui::DataGrid::initColumnProps, this, [grid] {
            if (ui::GridColumn* id = grid->column(QStringLiteral("PlotID")))
                id->setVisible(false);
            for (const auto& [name, twips] : kColumnWidths)
                if (ui::GridColumn* column = grid->column(QLatin1String(name)))
                    column->setWidth(twips);
        });
        connect(grid, &ui::DataGrid::afterDelete, this, [this] { LoadGrids(); });
        ui::placeInTwips(grid, nameLeft[i], 990, 4200, 3870);
        m_grid[i] = grid;
    }

    const auto arrow = [content](const QString& name, const QString& caption, int top) {
        auto* b = new QPushButton(caption, content);
        b->setObjectName(name);
        b->setFont(ui::sansFont(13.5, true));
        b->setAutoDefault(false);
        ui::placeInTwips(b, 4395, top, 690, 495);
        return b;
    };
    m_moveRight = arrow(QStringLiteral("Command2"), QStringLiteral("=>"), 2220);
    m_moveLeft = arrow(QStringLiteral("Command1"), QStringLiteral("<="), 2880);
    m_moveRight->setAccessibleName(QStringLiteral("Move the selected plots to the right"));
    m_moveLeft->setAccessibleName(QStringLiteral("Move the selected plots to the left"));
    connect(m_moveRight, &QPushButton::clicked, this, [this] { moveRows(0); });
    connect(m_moveLeft, &QPushButton::clicked, this, [this] { moveRows(1); });

    auto* hint = new QLabel(QStringLiteral("Hold the shift button to select more than one Plot Number"), content);
    hint->setObjectName(QStringLiteral("Label3"));
    ui::placeInTwips(hint, 120, 4950, 4920, 285);
    m_gauge = new QProgressBar(content);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setRange(0, kGaugeMaximum);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(false);
    m_gauge->setAccessibleName(QStringLiteral("Progress of the split"));
    ui::placeInTwips(m_gauge, 120, 5280, 4920, 240);

    m_cmdSplit = new ui::ActionButton(QStringLiteral("&Split"), content);
    m_cmdSplit->setObjectName(QStringLiteral("cmdSplit"));
    m_cmdSplit->setAutoDefault(false);
    m_cmdSplit->setFont(ui::sansFont(ui::kProgramPointSize, true));
    ui::placeInTwips(m_cmdSplit, 5880, 5010, 1500, 465);
    connect(m_cmdSplit, &QPushButton::clicked, this, [this] {
        if (!m_cmdSplit->takeRefusedClick())
            cmdSplit_Click();
    });
    m_cmdReturn = new QPushButton(QStringLiteral("&Return"), content);
    m_cmdReturn->setObjectName(QStringLiteral("cmdReturn"));
    m_cmdReturn->setAutoDefault(false);
    m_cmdReturn->setFont(ui::sansFont(ui::kProgramPointSize, true));
    ui::placeInTwips(m_cmdReturn, 7560, 5010, 1500, 465);
    connect(m_cmdReturn, &QPushButton::clicked, this, [this] { close(); });
}

void frmSplit::buildMenus()
{
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_fileSplit = file->addAction(QStringLiteral("&Split"), this, [this] { cmdSplit_Click(); });
    m_fileSplit->setObjectName(QStringLiteral("mnuFileSplit"));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    exit->setObjectName(QStringLiteral("mnuFileExit"));

    QMenu* tools = m_menuBar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    QMenu* sort = tools->addMenu(QStringLiteral("&Sort"));
    sort->setObjectName(QStringLiteral("mnuToolsSort"));
    // One mark for both lists: the grids are sorted by one column, one way.
    auto* marks = new QActionGroup(this);
    marks->setExclusive(true);
    const char* const listNames[2] = {"mnuToolsSortAscBy", "mnuToolsSortDescBy"};
    QMenu* lists[2] = {sort->addMenu(QStringLiteral("&Ascending by")), sort->addMenu(QStringLiteral("&Descending by"))};
    lists[0]->setObjectName(QStringLiteral("mnuToolsSortAsc"));
    lists[1]->setObjectName(QStringLiteral("mnuToolsSortDesc"));
    for (int list = 0; list < 2; ++list) {
        for (int item = 0; item < 5; ++item) {
            QAction* action = lists[list]->addAction(QLatin1String(kSortCaptions[item]));
            action->setObjectName(ui::controlName(QLatin1String(listNames[list]), item));
            action->setCheckable(true);
            marks->addAction(action);
            connect(action, &QAction::triggered, this, [this] {
                ui::BusyCursor busy;
                LoadGrids();
            });
            m_sort[list][item] = action;
        }
    }
    m_sort[0][0]->setChecked(true);
    m_refresh = tools->addAction(QStringLiteral("&Refresh"), this, [this] {
        ui::BusyCursor busy;
        LoadGrids();
    });
    m_refresh->setObjectName(QStringLiteral("mnuToolsRefresh"));
    tools->addSeparator();
    m_sepKO = tools->addAction(QStringLiteral("&Auto-separate KALTO && ORLANTI"), this, [this] { autoSeparate(); });
    m_sepKO->setObjectName(QStringLiteral("mnuToolsSepKO"));
    tools->addSeparator();
    m_reload = tools->addAction(QStringLiteral("Re&load"), this, [this] { reload(); });
    m_reload->setObjectName(QStringLiteral("mnuToolsReload"));
}

bool frmSplit::runAction(const std::function<void()>& action, const QString& whatFailed)
{
    try {
        action();
        return true;
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, whatFailed);
        return false;
    }
}

bool frmSplit::activate()
{
    m_captionPrefix = QStringLiteral("Delete all unwanted Plots");
    m_lblProjectName->setText(m_projectName);
    if (!gUserDatabase)
        return false;
    ui::BusyCursor busy;
    return runAction(
        [this] {
            ConCatQEL(*gUserDatabase);
            InitializeTmpSplit(false);
            LoadGrids();
        },
        QStringLiteral("The plots of the project could not be listed."));
}

void frmSplit::InitializeTmpSplit(bool autoSeparate)
{
    // The grids let go of the work tables before they are made again.
    for (ui::DataGrid* grid : m_grid)
        grid->clearRecordSource();
    db::Database& db = *gUserDatabase;
    db::Transaction tx(db);
    for (const QString& table : kWorkTables) {
        if (db.tableExists(table))
            db.dropTable(table);
        db.createTable(table, workTableColumns());
        // The lists read the rows they show, and move plots, by plot.
        db.execute(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (PlotID)")
                       .arg(db::Database::quoteName(table + QStringLiteral("_PlotID")), db::Database::quoteName(table)));
    }
    const QString fill = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM tblPlotData WHERE ProjectID = ? %3 ORDER BY PlotID");
    // A plot whose kind is not set counts as a full plot, so every plot lands in a list.
    if (!autoSeparate) {
        db.execute(fill.arg(kWorkTables[0], kWorkColumns, QString()), {m_projectId});
    } else {
        db.execute(fill.arg(kWorkTables[0], kWorkColumns, QStringLiteral("AND coalesce(Orlanti, 0) = 0")), {m_projectId});
        db.execute(fill.arg(kWorkTables[1], kWorkColumns, QStringLiteral("AND Orlanti <> 0")), {m_projectId});
    }
    tx.commit();
}

QString frmSplit::orderClause() const
{
    for (int list = 0; list < 2; ++list)
        for (int item = 0; item < 5; ++item)
            if (m_sort[list][item]->isChecked())
                return QStringLiteral("ORDER BY %1%2").arg(QLatin1String(kSortColumns[item]),
                                                            list == 1 ? QStringLiteral(" DESC") : QString());
    return {};
}

void frmSplit::loadGrid(int index)
{
    ui::DataGrid* grid = m_grid[index];
    ui::RecordSource source;
    source.database = gUserDatabase;
    source.sql = QStringLiteral("SELECT * FROM %1 %2").arg(kWorkTables[index], orderClause());
    source.baseTable = kWorkTables[index];
    // A plot is in a list once: its key is the row's.
    source.keyColumn = QStringLiteral("PlotID");
    grid->setRecordSource(source);
    const QString caption = m_captionPrefix + QStringLiteral(" ( ") + QString::number(grid->rows()) + QStringLiteral(" Plots )");
    grid->setCaption(caption);
    grid->setAccessibleName(caption);
}

void frmSplit::LoadGrids()
{
    runAction(
        [this] {
            loadGrid(0);
            loadGrid(1);
        },
        QStringLiteral("The lists of plots could not be read."));
}

void frmSplit::moveRows(int from)
{
    ui::DataGrid* grid = m_grid[from];
    QStringList ids;
    {
        ui::BusyCursor busy;
        const ui::GridColumn* id = grid->column(QStringLiteral("PlotID"));
        for (int row : grid->selectedRows())
            if (id && !id->cellValue(row).isNull())
                ids << QString::number(id->cellValue(row).toLongLong());
        grid->clearSelection();
    }
    if (ids.isEmpty() || !gUserDatabase)
        return;
    const QString source = kWorkTables[from];
    const QString target = kWorkTables[1 - from];
    const QString chosen = QStringLiteral("WHERE PlotID IN (SELECT value FROM json_each(?))");
    const QString list = QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
    ui::BusyCursor busy;
    runAction(
        [&] {
            db::Transaction tx(*gUserDatabase);
            gUserDatabase->execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 %4")
                                       .arg(target, kWorkColumns, source, chosen),
                                   {list});
            gUserDatabase->execute(QStringLiteral("DELETE FROM %1 %2").arg(source, chosen), {list});
            tx.commit();
        },
        QStringLiteral("The plots could not be moved."));
    LoadGrids();
}

void frmSplit::autoSeparate()
{
    const QString question = QStringLiteral(
        "This action will repopulate both grids.  The left grid will contain KALTO plots and the right grid will "
        "contain ORLANTI plots.  Any changes made to the contents of either grid will be lost.\n\n"
        "Are you sure you wish to continue?");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("Auto-Separate KALTO & ORLANTI")) != ui::vbYes)
        return;
    ui::BusyCursor busy;
    if (!runAction([this] { InitializeTmpSplit(true); }, QStringLiteral("The plots could not be separated.")))
        return;
    LoadGrids();
    m_text[0]->setText(QStringLiteral("KALTO_Plots"));
    m_text[1]->setText(QStringLiteral("ORLANTI_Plots"));
    m_text[0]->setFocus(Qt::OtherFocusReason);
}

void frmSplit::reload()
{
    const QString question = QStringLiteral(
        "This action will repopulate the left grid and clear the right grid.\n\nAre you sure you wish to continue?");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("Reload Grids")) != ui::vbYes)
        return;
    ui::BusyCursor busy;
    if (runAction([this] { InitializeTmpSplit(false); }, QStringLiteral("The plots could not be listed again.")))
        LoadGrids();
}

bool frmSplit::namesAccepted()
{
    const auto refuse = [this](int box, const QString& text, int flags, const QString& title) {
        ui::MsgBox(text, flags, title);
        m_text[box]->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // The blanks around a name are no part of it.
    const QString names[2] = {TypedKey(m_text[0]->text()), TypedKey(m_text[1]->text())};
    for (int i = 0; i < 2; ++i)
        if (m_text[i]->text().trimmed().isEmpty())
            return refuse(i, QStringLiteral("Please make sure that both projects are given a name."),
                          ui::vbOKOnly | ui::vbInformation, kInformationRequired);
    for (int i = 0; i < 2; ++i)
        if (names[i].size() > kMaxProjectName)
            return refuse(i, QStringLiteral("Please limit your Project Name to a maximum of 20 characters."), ui::vbOKOnly,
                          QString());
    for (int i = 0; i < 2; ++i)
        if (ShowsAsNoName(m_text[i]->text()))
            return refuse(i, NoNameRefusedMessage(m_text[i]->text()), ui::vbOKOnly | ui::vbInformation,
                          kInformationRequired);
    // Names are unique however they are written; the first project in the
    // list that either name matches decides which box is named. Each is
    // looked up through the index on names.
    const KeyCondition left = SameKeyCondition(*gUserDatabase, QStringLiteral("ProjectName"), names[0]);
    const KeyCondition right = SameKeyCondition(*gUserDatabase, QStringLiteral("ProjectName"), names[1]);
    const QVariant used = gUserDatabase->scalar(
        QStringLiteral("SELECT ProjectName FROM tblProjectManager WHERE %1 OR %2 ORDER BY rowid LIMIT 1").arg(left.sql, right.sql),
        left.params + right.params);
    if (!used.isNull()) {
        const int box = SameKey(names[0], used.toString()) ? 0 : 1;
        return refuse(box,
                      QStringLiteral("The project name \"%1\" already exist.  Please make sure that both project names are new.")
                          .arg(names[box]),
                      ui::vbOKOnly | ui::vbInformation, kNameUsed);
    }
    if (SameKey(names[0], names[1]))
        return refuse(1, QStringLiteral("Please give the two new projects different names."),
                      ui::vbOKOnly | ui::vbInformation, kNameUsed);
    return true;
}

void frmSplit::cmdSplit_Click()
{
    if (!gUserDatabase)
        return;
    try {
        if (!namesAccepted())
            return;
        if (gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager WHERE ProjectID = ?"), {m_projectId})
                .toInt() == 0) {
            ui::MsgBox(QStringLiteral("An error has occured. Please try again."));
            return;
        }
        ui::BusyCursor busy;
        m_gauge->setValue(0);
        SplitProject(*gUserDatabase, m_projectId, TypedKey(m_text[0]->text()), TypedKey(m_text[1]->text()), [this] {
            m_gauge->setValue(std::min(m_gauge->value() + 1, m_gauge->maximum()));
            repaint();
        });
    } catch (const CopyRefused& e) {
        m_gauge->setValue(0);
        ui::ShowDbError(e, QStringLiteral("The project could not be split: the rows for %1 could not be copied. "
                                          "Nothing was changed.")
                               .arg(e.table()));
        return;
    } catch (const db::DbError& e) {
        m_gauge->setValue(0);
        ui::ShowDbError(e, QStringLiteral("The project could not be split. Nothing was changed."));
        return;
    }
    m_split = true;
    close();
}

void ShowSplit(qint64 projectId, const QString& projectName, frmProjectManager* manager, QWidget* parent)
{
    bool split = false;
    {
        frmSplit window(projectId, projectName, parent);
        if (!window.activate())
            return;
        window.adjustSize();
        ui::centreOnScreen(&window);
        window.exec();
        split = window.split();
    }
    if (!split)
        return;
    ui::MsgBox(QStringLiteral("Project was successfully split."), ui::vbOKOnly | ui::vbInformation,
               QStringLiteral("Splitting a Project"));
    if (manager)
        manager->LoadListBox();
}

}  // namespace kalto
