#include "projects/Merge.h"

#include "platform/db/DbError.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/ProjectChoices.h"
#include "projects/ProjectManager.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"

#include <QLabel>
#include <QLineEdit>

namespace kalto {

namespace {

constexpr int kWindowWidth = 5685;
constexpr int kWindowHeight = 4980;
constexpr int kMaxProjectName = 20;
// The combos' hidden column that holds each entry's ProjectID.
constexpr int kProjectIdColumn = 1;


QString number(qint64 value) { return QString::number(value); }

// The captions of the levels below the plots, as the window shows them.
QString stepCaption(const KeyTreeLevel& level)
{
    const QString table = QLatin1String(level.table);
    if (table == u"tblWildlifeManagement")
        return QStringLiteral("Appending tblWildlifeHabitatManagement");
    return QStringLiteral("Appending ") + table;
}

}  // namespace

// --- The merge --------------------------------------------------------------------

std::vector<CopyStep> MergeSteps(db::Database& db, qint64 projectA, qint64 projectB, qint64 newProject)
{
    std::vector<CopyStep> steps;
    // A form key is ON in the new project only where both projects have it ON.
    const QString onIn = QStringLiteral("EXISTS (SELECT 1 FROM tblValidation AS v WHERE v.ProjectID = %1 "
                                        "AND v.Form = f.Form AND v.Status <> 0)");
    steps.push_back({QStringLiteral("tblValidation"),
                     QStringLiteral("INSERT INTO tblValidation (ProjectID, Status, Form) "
                                    "SELECT %1, CASE WHEN %2 AND %3 THEN 1 ELSE 0 END, f.Form "
                                    "FROM (SELECT Form FROM tblValidation WHERE ProjectID IN (%4, %5) GROUP BY Form) AS f")
                         .arg(number(newProject), onIn.arg(projectA), onIn.arg(projectB), number(projectA),
                              number(projectB)),
                     QString()});

    RowCopy plots;
    plots.target = plots.source = QStringLiteral("tblPlotData");
    plots.foreignKey = QStringLiteral("ProjectID");
    plots.newParentKey = number(newProject);
    plots.carriesKey = true;
    plots.where = QStringLiteral("WHERE s.ProjectID = %1 ORDER BY s.PlotID").arg(projectA);
    steps.push_back(copyStep(db, plots, QStringLiteral("Appending Project A to tblPlotData")));
    // A plot of B whose number A holds stays behind with its rows; numbers
    // compare as the crew reads them (however they are written), each found
    // through the index on project and number, and a plot without a number
    // matches one without a number (a project merged with itself comes
    // across once).
    plots.where = QStringLiteral("WHERE s.ProjectID = %1 AND s.PlotID NOT IN (SELECT B FROM (%3)) AND NOT (s.PlotNumber "
                                 "IS NULL AND EXISTS (SELECT 1 FROM tblPlotData AS a WHERE a.ProjectID = %2 AND "
                                 "a.PlotNumber IS NULL)) ORDER BY s.PlotID")
                      .arg(number(projectB), number(projectA),
                           PlotPairsOfOneNumberSql(db, number(projectA), number(projectB)));
    steps.push_back(copyStep(db, plots, QStringLiteral("Appending Project B to tblPlotData")));

    for (const KeyTreeLevel& level : kPlotDescendants)
        steps.push_back(copyStep(db, childCopy(level), stepCaption(level)));
    return steps;
}

qint64 MergeProjects(db::Database& db, qint64 projectA, qint64 projectB, const QString& newName,
                     const std::function<void(const QString& caption)>& onStep, QStringList* differing)
{
    db::Transaction tx(db);
    // Numbers an opening could not store clean are stored so first: fewer
    // to compare one by one.
    CleanStoredKeysFirst(db);
    const QString carried = QStringLiteral("StemAnalysis, ProjectDate, Agency, TerrainSubTypeList, TerrainSubTypeListNonGeo");
    const auto a = db.query(QStringLiteral("SELECT %1 FROM tblProjectManager WHERE ProjectID = ?").arg(carried), {projectA});
    const auto b = db.query(QStringLiteral("SELECT %1 FROM tblProjectManager WHERE ProjectID = ?").arg(carried), {projectB});
    if (a.empty() || b.empty())
        throw db::DbError(db::errGeneric, QStringLiteral("One of the two projects is no longer in the database."));
    // The plots' terrain subtype codes 1 to 9 mean what the project's lists
    // say: the merged project takes A's lists and agency, and the caller
    // hears where B's differ.
    if (differing) {
        differing->clear();
        const char* const kCarried[] = {"Agency", "TerrainSubTypeList", "TerrainSubTypeListNonGeo"};
        for (const char* column : kCarried) {
            const QVariant va = a[0].value(QLatin1String(column));
            const QVariant vb = b[0].value(QLatin1String(column));
            const bool same = (va.isNull() && vb.isNull()) ||
                              (!va.isNull() && !vb.isNull() && va.toString() == vb.toString());
            if (!same)
                *differing << QLatin1String(column);
        }
    }
    db.execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType, %1) VALUES (?, 0, ?, ?, ?, ?, ?)")
                   .arg(carried),
               {newName, a[0][0], a[0][1], a[0][2], a[0][3], a[0][4]});
    const qint64 newProject = db.lastInsertId();
    ClearTMPfields(db);
    for (const CopyStep& step : MergeSteps(db, projectA, projectB, newProject)) {
        if (onStep && !step.caption.isEmpty())
            onStep(step.caption);
        runCopyStep(db, step);
    }
    // The next copy then finds nothing to clear.
    ClearTMPfields(db);
    // The copied numbers stored as typed keys are, but twins, as everywhere.
    TrimStoredPlotNumbers(db, newProject);
    tx.commit();
    return newProject;
}

QStringList DuplicatePlotNumbers(db::Database& db, qint64 projectA, qint64 projectB)
{
    db::Transaction tx(db);
    // The two saved queries stay for whoever looks at the database later.
    db.createQuery(QStringLiteral("Project1qry"), QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID=") +
                                                      number(projectA));
    db.createQuery(QStringLiteral("Project2qry"), QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID=") +
                                                      number(projectB));
    // As the merge compares them: every pair of plots of one number, A's
    // number as A stores it, and plots without a number alike.
    CleanStoredKeysFirst(db);
    QStringList duplicates;
    db.forEachRow(QStringLiteral("SELECT Number FROM (%1) UNION ALL SELECT Project1qry.PlotNumber FROM Project1qry INNER JOIN Project2qry "
                                 "ON Project1qry.PlotNumber IS NULL AND Project2qry.PlotNumber IS NULL")
                      .arg(PlotPairsOfOneNumberSql(db, number(projectA), number(projectB))),
                  {}, [&](const db::Row& row) { duplicates << row[0].toString(); });
    tx.commit();
    return duplicates;
}

// --- The window -------------------------------------------------------------------

frmMerge::frmMerge(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMerge"));
    setWindowTitle(QStringLiteral("Merge 2 Projects"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    ui::setWindowColours(this, QColor(0, 192, 0));
    setFixedSize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kWindowHeight));
    buildControls();
    Form_Load();
    ui::applyWindowRules(this);
}

frmMerge::~frmMerge() = default;

QPushButton* frmMerge::cmdTest() const { return m_cmdTest; }
QPushButton* frmMerge::cmdMerge() const { return m_cmdMerge; }

void frmMerge::buildControls()
{
    const auto label = [this](const QString& name, const QString& caption, double points) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        l->setFont(ui::sansFont(points, true));
        l->setWordWrap(true);
        return l;
    };
    ui::placeInTwips(label(ui::controlName(QStringLiteral("Label1"), 0), QStringLiteral("Step 1: Select both Projects to Merge"),
                ui::kProgramPointSize),
          240, 180, 3315, 285);
    QLabel* letters[2] = {label(ui::controlName(QStringLiteral("Label2"), 0), QStringLiteral("A"), 13.5),
                          label(ui::controlName(QStringLiteral("Label2"), 1), QStringLiteral("B"), 13.5)};
    ui::placeInTwips(letters[0], 60, 480, 195, 315);
    ui::placeInTwips(letters[1], 2790, 480, 195, 315);
    for (int i = 0; i < 2; ++i) {
        auto* combo = new ui::DataCombo(this);
        combo->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), i));
        combo->setColumns({QStringLiteral("ProjectName"), QStringLiteral("ProjectID")});
        combo->setColumnWidth(0, 2355);
        combo->setColumnWidth(kProjectIdColumn, 0);
        combo->setListOnly(true);
        letters[i]->setBuddy(combo);
        // Every change of A or B needs a new test; a name typed stands for
        // whichever project it names, not the one picked before.
        connect(combo, &ui::DataCombo::textChanged, this, [this, combo, i] {
            if (!combo->picking())
                m_picked[i] = 0;
            projectChosen();
        });
        // A row picked is that row's project, however the lists show it.
        connect(combo, &ui::DataCombo::picked, this,
                [this, combo, i] { m_picked[i] = combo->columnText(kProjectIdColumn).toLongLong(); });
        m_combo[i] = combo;
    }
    ui::placeInTwips(m_combo[0], 300, 480, 2355, 345);
    ui::placeInTwips(m_combo[1], 3000, 480, 2355, 345);

    ui::placeInTwips(label(ui::controlName(QStringLiteral("Label1"), 1), QStringLiteral("Step 2:Test for Duplicate Plot Numbers"),
                ui::kProgramPointSize),
          210, 1050, 3345, 315);
    m_cmdTest = new ui::ActionButton(QStringLiteral("&Test"), this);
    m_cmdTest->setObjectName(QStringLiteral("cmdTest"));
    ui::placeInTwips(m_cmdTest, 3750, 990, 945, 345);
    connect(m_cmdTest, &QPushButton::clicked, this, [this] {
        if (!m_cmdTest->takeRefusedClick())
            cmdTest_Click();
    });

    QLabel* step3 = label(ui::controlName(QStringLiteral("Label1"), 3), QStringLiteral("Step 3: Choose a new Project Name"),
                          ui::kProgramPointSize);
    ui::placeInTwips(step3, 180, 1470, 1905, 465);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    ui::placeInTwips(m_text, 2370, 1470, 2295, 375);
    ui::selectAllOnFocus(m_text);
    step3->setBuddy(m_text);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    m_grid->addUnboundColumn(QStringLiteral("PlotNumber"), QStringLiteral("Duplicate Plot Numbers"))->setWidth(2000);
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    m_grid->setAllowUpdate(false);
    m_grid->setAccessibleName(QStringLiteral("Duplicate Plot Numbers"));
    m_grid->setEnabled(false);
    ui::placeInTwips(m_grid, 3060, 2040, 2445, 2895);

    ui::placeInTwips(label(ui::controlName(QStringLiteral("Label1"), 2),
                QStringLiteral("Step 4: Merge (Duplicate Plot Numbers in B will not be added to the new Project.)"),
                ui::kProgramPointSize),
          150, 2460, 2475, 675);
    m_cmdMerge = new ui::ActionButton(QStringLiteral("&Merge"), this);
    m_cmdMerge->setObjectName(QStringLiteral("cmdMerge"));
    ui::placeInTwips(m_cmdMerge, 120, 3150, 1455, 465);
    m_cmdMerge->setEnabled(false);
    connect(m_cmdMerge, &QPushButton::clicked, this, [this] {
        if (!m_cmdMerge->takeRefusedClick())
            cmdMerge_Click();
    });

    m_lblGauge = new QLabel(this);
    m_lblGauge->setObjectName(QStringLiteral("lblGauge"));
    m_lblGauge->setWordWrap(true);
    ui::placeInTwips(m_lblGauge, 180, 3690, 2625, 645);

    // Esc is the dialog's own way out; Enter presses nothing by itself.
    m_cmdReturn = new QPushButton(QStringLiteral("&Return"), this);
    m_cmdReturn->setObjectName(QStringLiteral("cmdReturn"));
    m_cmdReturn->setAutoDefault(false);
    ui::placeInTwips(m_cmdReturn, 4350, 30, 1335, 345);
    connect(m_cmdReturn, &QPushButton::clicked, this, [this] { close(); });
    for (QPushButton* b : {static_cast<QPushButton*>(m_cmdTest), static_cast<QPushButton*>(m_cmdMerge)})
        b->setAutoDefault(false);
}

void frmMerge::Form_Load()
{
    if (!gUserDatabase)
        return;
    try {
        // Each project once, in the project list's order, twins told apart.
        for (const ProjectChoice& project : ProjectChoices(*gUserDatabase)) {
            const QStringList entry{ProjectShown(project), QString::number(project.projectId)};
            m_combo[0]->addRow(entry);
            m_combo[1]->addRow(entry);
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The projects could not be listed."));
    }
}

std::optional<qint64> frmMerge::chosenProject(int index)
{
    if (m_picked[index] != 0)
        return m_picked[index];
    ui::DataCombo* combo = m_combo[index];
    const QString text = combo->text();
    // Typed as one entry shows it: that entry's project.
    std::vector<qint64> entries;
    for (int row = 0; row < combo->rows(); ++row)
        if (combo->list().value(row) == text)
            entries.push_back(combo->list().cell(row, kProjectIdColumn).toLongLong());
    if (entries.size() == 1)
        return entries.front();
    if (TypedKey(text).isEmpty() || !gUserDatabase)
        return 0;
    return OneProjectNamed(*gUserDatabase, text, combo);
}

void frmMerge::projectChosen()
{
    m_grid->removeAll();
    m_grid->setEnabled(false);
    m_cmdMerge->setEnabled(false);
    m_testedA = m_testedB = 0;
}

void frmMerge::cmdTest_Click()
{
    std::optional<qint64> a, b;
    try {
        a = chosenProject(0);
        if (a)
            b = chosenProject(1);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The projects could not be read."));
        return;
    }
    if (!a || !b)
        return;
    // Typed text that names no project chooses none.
    if (*a == 0 || *b == 0) {
        ui::MsgBox(QStringLiteral("Please choose both Project to be Merged."));
        return;
    }
    if (!gUserDatabase)
        return;
    // The same row twice, or a name typed for the project picked beside it:
    // a project is never merged with itself.
    if (*a == *b) {
        QString shown;
        try {
            for (const ProjectChoice& project : ProjectChoices(*gUserDatabase))
                if (project.projectId == *a)
                    shown = QStringLiteral(": %1, %2").arg(ProjectNameShown(project.name), ProjectPlace(project));
        } catch (const db::DbError&) {
            // The refusal stands without the project's place.
        }
        ui::MsgBox(QStringLiteral("Project A and Project B are one project%1. A project cannot be merged with itself: "
                                  "please choose two different projects.")
                       .arg(shown));
        m_combo[1]->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_grid->setEnabled(true);
    m_grid->removeAll();
    QStringList duplicates;
    try {
        ui::BusyCursor busy;
        duplicates = DuplicatePlotNumbers(*gUserDatabase, *a, *b);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot numbers of the two projects could not be compared."));
        return;
    }
    for (const QString& duplicate : duplicates)
        m_grid->addItem(duplicate);
    ui::MsgBox(duplicates.empty()
                   ? QStringLiteral("There are no duplicate Plot Numbers.")
                   : QStringLiteral("There are duplicate Plot Numbers you may continue but the duplicates will not be merged."));
    m_testedA = *a;
    m_testedB = *b;
    m_cmdMerge->setEnabled(true);
}

void frmMerge::cmdMerge_Click()
{
    // The blanks around a name are no part of it.
    const QString name = TypedKey(m_text->text());
    if (m_text->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please choose a new Project Name."));
        m_text->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (name.size() > kMaxProjectName) {
        ui::MsgBox(QStringLiteral("Please limit your Project Name to a maximum of 20 characters."));
        m_text->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (ShowsAsNoName(m_text->text())) {
        ui::MsgBox(NoNameRefusedMessage(m_text->text()));
        m_text->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!gUserDatabase || m_testedA == 0 || m_testedB == 0 || m_testedA == m_testedB)
        return;
    qint64 created = 0;
    QStringList differing;
    try {
        if (ProjectNameInUse(*gUserDatabase, name)) {
            ui::MsgBox(QStringLiteral("Project Name already exists. Please choose a new Project Name."));
            m_text->setFocus(Qt::OtherFocusReason);
            return;
        }
        ui::BusyCursor busy;
        created = MergeProjects(
            *gUserDatabase, m_testedA, m_testedB, name,
            [this](const QString& caption) {
                m_lblGauge->setText(caption);
                m_lblGauge->repaint();
            },
            &differing);
    } catch (const CopyRefused& e) {
        m_lblGauge->clear();
        ui::ShowDbError(e, QStringLiteral("The projects could not be merged: the rows for %1 could not be copied. "
                                          "Nothing was changed.")
                               .arg(e.table()));
        return;
    } catch (const db::DbError& e) {
        m_lblGauge->clear();
        ui::ShowDbError(e, QStringLiteral("The projects could not be merged. Nothing was changed."));
        return;
    }
    if (created != 0)
        m_created << name;
    QString done = QStringLiteral("Merge complete.");
    if (!differing.isEmpty()) {
        QStringList kept;
        if (differing.contains(QStringLiteral("Agency")))
            kept << QStringLiteral("agency");
        if (differing.contains(QStringLiteral("TerrainSubTypeList")))
            kept << QStringLiteral("process subtype list");
        if (differing.contains(QStringLiteral("TerrainSubTypeListNonGeo")))
            kept << QStringLiteral("material subtype list");
        done += QStringLiteral("\n\nThe two projects differ in their %1; the new project has those of Project A.")
                    .arg(kept.join(QStringLiteral(", ")));
    }
    ui::MsgBox(done);
    m_lblGauge->clear();
}

void ShowMerge(frmProjectManager* manager, QWidget* parent)
{
    QStringList created;
    {
        frmMerge dialog(parent);
        ui::centreOnScreen(&dialog);
        dialog.exec();
        created = dialog.createdProjects();
    }
    // The new projects are listed with their keys, as every other entry.
    if (!created.isEmpty() && manager)
        manager->LoadListBox();
}

}  // namespace kalto
