/*
 * Builds a small plot form out of the program's own controls, and the surroundings a test needs to
 * drive it with keys and clicks. SetUp fills the program's globals (databases, code lists, current
 * project, plot recordset) and registers the one form class under two names with different
 * definitions. A test then opens a form by name, waits for its timer, sends input events, and
 * reads the outcome back with SQL. Most input goes to whichever widget has the focus, so the
 * window must be active first. The globals and registrations outlive a test, so TearDown has to
 * undo them.
 */
#include "frame_test_form.h"
#include "support/ModalDialog.h"

#include "platform/registry/Registry.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/OptionSet.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectPlots.h"
#include "shell/CodeLists.h"
#include "shell/CopyBuffer.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/Program.h"
#include "shell/UtilitiesMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>

namespace kalto::test {

PlotFormDefinition soilLikeDefinition()
{
    PlotFormDefinition d;
    d.formName = QStringLiteral("frmSoil");
    d.formKey = QStringLiteral("Soil");
    d.firstField = QStringLiteral("txtSurveyor");
    d.notesField = QStringLiteral("SiteNotes");
    return d;
}

// Starts from the Soil definition and overrides what differs, so the notes field stays SiteNotes
// here too, and a change to the Soil definition reaches this one unless it is overridden below.
PlotFormDefinition siteLikeDefinition()
{
    PlotFormDefinition d = soilLikeDefinition();
    d.formName = QStringLiteral("frmSite1");
    d.formKey = QStringLiteral("Site");
    d.firstField = QStringLiteral("txtElevation");
    d.refillOnActivate = false;
    d.disablesUtilities = false;
    d.focusFirstFieldAfterMove = true;
    d.skipNotesWhileAddingPlot = true;
    return d;
}

// The code lists must be loaded before a form is built, because the combo and the drop-down are
// filled here from the global lists. SetUp loads them before it registers the factories.
FrameTestForm::FrameTestForm(const PlotFormDefinition& definition) : PlotForm(definition)
{
    // Lays controls out on a grid of 220 by 40 pixels: row 1, column 1 gives x = 20 + 220 = 240
    // and y = 80 + 40 = 120.
    const auto place = [](QWidget* w, int row, int column) { w->setGeometry(20 + column * 220, 80 + row * 40, 200, 28); };

    txtSurveyor = new QLineEdit(this);
    txtSurveyor->setObjectName(QStringLiteral("txtSurveyor"));
    ui::setTag(txtSurveyor, QStringLiteral("SiteSurveyor"));
    place(txtSurveyor, 0, 0);

    txtElevation = new QLineEdit(this);
    txtElevation->setObjectName(QStringLiteral("txtElevation"));
    ui::setTag(txtElevation, QStringLiteral("Elevation"));
    place(txtElevation, 0, 1);

    cboModifier = new ui::DataCombo(this);
    cboModifier->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), 7));
    ui::setTag(cboModifier, QStringLiteral("SiteModifier1"));
    cboModifier->setColumns({QStringLiteral("Group"), QStringLiteral("Code"), QStringLiteral("Description")});
    cboModifier->setValueColumn(1);
    place(cboModifier, 0, 2);

    dateBox = new ui::DateBox(this);
    dateBox->setObjectName(QStringLiteral("MaskEdBox1"));
    ui::setTag(dateBox, QStringLiteral("Date"));
    place(dateBox, 1, 0);

    chkQelUnit = new QCheckBox(QStringLiteral("QEL"), this);
    chkQelUnit->setObjectName(QStringLiteral("chkQelUnit"));
    ui::setTag(chkQelUnit, QStringLiteral("QelUnitFlag"));
    place(chkQelUnit, 1, 1);

    optMeso = new ui::OptionSet(this);
    optMeso->setObjectName(ui::controlName(QStringLiteral("SSDBOptSet1"), 0));
    ui::setTag(optMeso, QStringLiteral("MesoSlopePosition"));
    optMeso->addOption(QStringLiteral("CR"), QStringLiteral("Crest"));
    optMeso->addOption(QStringLiteral("MD"), QStringLiteral("Mid"));
    optMeso->addOption(QStringLiteral("LW"), QStringLiteral("Lower"));
    // The same spot as row 1, column 2 of the layout above, but set by hand because three options
    // need 300 pixels, not 200.
    optMeso->setGeometry(20 + 2 * 220, 120, 300, 28);

    // The list's type is spelled out because the pointers have different classes, from which a
    // plain braced list could not deduce one. Each control has its tag by the time it is added.
    for (QWidget* w : std::initializer_list<QWidget*>{txtSurveyor, txtElevation, cboModifier, dateBox, chkQelUnit, optMeso})
        addField(w);
    fillFromList(cboModifier, gListSiteModifiers);

    ddwnMycel = new ui::DropDown(this);
    ddwnMycel->setObjectName(QStringLiteral("ddwnMycel"));
    ddwnMycel->setColumns({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("More")});
    fillFromList(ddwnMycel, gListMycelAb);

    grdOrganic = new ui::DataGrid(this);
    grdOrganic->setObjectName(ui::controlName(QStringLiteral("grid"), 0));
    grdOrganic->addColumn(QStringLiteral("Horizon"));
    grdOrganic->addColumn(QStringLiteral("pHOrganic"));
    grdOrganic->addColumn(QStringLiteral("MycelAbundance"))->setDropDown(ddwnMycel);
    grdOrganic->addColumn(QStringLiteral("PlotID"))->setVisible(false);
    grdOrganic->setGeometry(20, 180, 600, 200);
    // PlotID is a hidden column, so nobody can key it; it is filled in just before the row is
    // written. Rows already stored keep the PlotID they have.
    connect(grdOrganic, &ui::DataGrid::beforeUpdate, this, [this](bool&) {
        // A new horizon belongs to the plot shown.
        if (grdOrganic->isAddRow())
            if (ui::GridColumn* c = grdOrganic->column(QStringLiteral("PlotID")))
                c->setValue(txtPlotID()->text().toLongLong());
    });
    addGrid(grdOrganic);

    resize(900, 500);
}

bool FrameTestForm::leaveCheck()
{
    // Counted before the answer is given, so a refused leave counts as well.
    ++leaveChecks;
    return allowLeave;
}

void FrameTestForm::loadChildGrids(qint64 plotId)
{
    // Noted before the early return, so a call with plot 0 leaves "0" in the list and a test can
    // see every call in order.
    grids << QString::number(plotId);
    // With no plot or no database there is nothing to query; the grid is emptied so that it does
    // not go on showing the previous plot's horizons.
    if (plotId == 0 || !gUserDatabase) {
        grdOrganic->clearRecordSource();
        return;
    }
    ui::RecordSource source;
    source.database = gUserDatabase;
    source.sql = QStringLiteral("SELECT * FROM tblOrganicHorizons WHERE PlotID = ? ORDER BY OrgHrzID");
    source.params = {plotId};
    source.baseTable = QStringLiteral("tblOrganicHorizons");
    grdOrganic->setRecordSource(source);
}

// --- Fixture ----------------------------------------------------------------------

void FrameTest::SetUp()
{
    // The key is created before the two switches are written under it.
    registry::RegistryCreateKey(registry::kValidationKey);
    setSwitch(QStringLiteral("Soil"), QStringLiteral("1"));
    setSwitch(QStringLiteral("Site"), QStringLiteral("1"));

    gSystemDatabase = db::Database::open(install.systemDatabasePath());
    LoadSiteLists();
    LoadSoilLists();
    // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so it
    // must cope with a fixture that is only partly built.
    ASSERT_GT(gListSiteModifiers.size(), 2);
    ASSERT_GT(gListMycelAb.size(), 2);

    gUserDatabase = install.openNewUserDatabase();
    gUserDatabase->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Frame', 0)");
    projectId = gUserDatabase->lastInsertId();
    gCurrentProjectID = projectId;
    gCurrentProjectName = QStringLiteral("Frame");
    gCurrentProjectType = 0;
    for (int i = 1; i <= 12; ++i) {
        // Gives P01 to P11, padded to two digits, and then O'Hara as the twelfth, whose apostrophe
        // would break any SQL that pastes the number in unquoted.
        const QString number = i == 12 ? QStringLiteral("O'Hara") : QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)",
                               {projectId, number});
    }
    // A few stored values; everything else is Null.
    gUserDatabase->execute(
        "UPDATE tblPlotData SET SiteSurveyor = 'Ann', Elevation = 1200, \"Date\" = '2004-03-15', "
        "SiteModifier1 = 'j', QelUnitFlag = 1, MesoSlopePosition = 'MD' WHERE PlotNumber = 'P01'");
    gUserDatabase->execute("UPDATE tblPlotData SET SiteSurveyor = 'Ben', SiteNotes = 'old notes' WHERE PlotNumber = 'P02'");
    // P03 holds empty texts where the plots left alone hold Null, so tests can tell the two apart.
    gUserDatabase->execute("UPDATE tblPlotData SET SiteSurveyor = '', SiteNotes = '' WHERE PlotNumber = 'P03'");
    gUserDatabase->execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon, pHOrganic) VALUES (?, 'LF', 4.5)",
                           {plotId(QStringLiteral("P01"))});
    // Opened after the inserts so that the count covers all twelve plots.
    gFullPlots = OpenFullPlots(gUserDatabase, projectId);
    gFullPlotCount = gFullPlots->recordCount();
    ASSERT_EQ(gFullPlotCount, 12);

    main = std::make_unique<MdiForm>();
    main->resize(1000, 700);
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(kalto::test::activateWindow(main.get()));
    main->mnuUtilities()->setEnabled(true);
    main->Picture(1)->hide();  // as when a form button has opened a form

    // These callbacks capture the fixture, so they must not outlive it; TearDown clears them.
    validationToolTargets().showNotInList = [this](const QString& text) { toolShown << text; };
    validationToolTargets().show = [this] { ++toolMadeVisible; };
    RegisterPlotForm(QStringLiteral("frmSoil"), [] { return new FrameTestForm(soilLikeDefinition()); });
    RegisterPlotForm(QStringLiteral("frmSite1"), [] { return new FrameTestForm(siteLikeDefinition()); });
    for (const char* name : {"frmSoil", "frmSite1"})
        RegisterFormCopy(QString::fromLatin1(name), [this, name] { copies << QString::fromLatin1(name); });
}

void FrameTest::TearDown()
{
    // Forms go first, while the main window and the databases still exist. A form inside an MDI
    // subwindow is deleted through that subwindow, which owns it; otherwise the form itself is
    // deleted.
    for (const char* name : {"frmSoil", "frmSite1"}) {
        if (PlotForm* f = LoadedPlotForm(QString::fromLatin1(name))) {
            QWidget* window = f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f;
            delete window;
        }
        UnregisterPlotForm(QString::fromLatin1(name));
        RegisterFormCopy(QString::fromLatin1(name), {});
    }
    validationToolTargets() = {};
    plotNumberTargets() = {};
    main.reset();
    ForgetCurrentProject();
    UpdateUtilitiesMenu();  // as the program does when it forgets a project
    gUserDatabase.reset();
    gSystemDatabase.reset();
    ClearProgramEnding();
}

FrameTestForm* FrameTest::open(const QString& formName)
{
    // Gives nullptr when the form did not open or is of another class.
    return qobject_cast<FrameTestForm*>(openForm(formName));
}

PlotForm* FrameTest::openForm(const QString& formName)
{
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT; a
    // failure is recorded and the caller still has to check for nullptr.
    EXPECT_TRUE(OpenPlotForm(formName));
    PlotForm* f = LoadedPlotForm(formName);
    if (f)
        letTimerRun(f);
    return f;
}

bool FrameTest::showPlotOn(PlotForm* form, const QLineEdit* plotNumberBox, const QString& plotNumber)
{
    // The bound stops the loop when the plot is never reached. With 12 plots it makes at most 13
    // clicks; going from P01 to P04 takes three.
    for (int i = 0; i <= gFullPlotCount; ++i) {
        if (plotNumberBox->text() == plotNumber)
            return true;
        click(form->cmdMoveNext());
    }
    return plotNumberBox->text() == plotNumber;
}

void FrameTest::letTimerRun(PlotForm* f)
{
    // qWaitFor sleeps between rounds, so a 1 ms timer fires even on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([f] { return !f->Timer1()->isActive(); }, kalto::test::kStateBoundMs));
}

void FrameTest::setSwitch(const QString& key, const QString& value)
{
    registry::RegistryWrite(registry::kValidationKey, key, value, registry::kRegSz);
}

// The offscreen platform does not give the activation back to the main
// window after a modal dialog, as a desktop does; a user's click would.
static void activateWindowOf(QWidget* w)
{
    // Does nothing when the window is already active, so repeated clicks and keys cause no extra
    // activation changes.
    QWidget* window = w->window();
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
        (void)kalto::test::activateWindow(window);
    }
}

void FrameTest::focus(QWidget* w)
{
    activateWindowOf(w);
    w->setFocus(Qt::OtherFocusReason);
}

void FrameTest::typeInto(QWidget* w, const QString& text)
{
    focus(w);
    // The keys go to the widget that really got the focus, which may be an editor inside a
    // compound control rather than w itself. It is looked up once, so all the text goes there even
    // if the focus moves on. An empty text just clears the field.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
}

void FrameTest::key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

void FrameTest::click(QWidget* button)
{
    activateWindowOf(button);
    // A check box takes clicks on its box and caption only.
    const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

void FrameTest::clickCell(ui::DataGrid* grid, int row, int col)
{
    // The click itself gives the grid the focus, as the user's does; a cell
    // out of sight is scrolled to first.
    activateWindowOf(grid);
    QTableView* view = grid->view();
    // Scrolling comes before cellRect is asked, because the cell's place in the viewport depends
    // on the scroll position.
    view->scrollTo(view->model()->index(row, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
}

void FrameTest::typeCell(ui::DataGrid* grid, int row, int col, const QString& text)
{
    clickCell(grid, row, col);
    if (grid->row() != row || grid->col() != col)
        return;  // the grid kept the user where a refusal left them
    // With no character to type, nothing would open the editor, so F2 opens it and its content is
    // selected and deleted. The focus is looked up again after F2 because the editor now holds it.
    if (text.isEmpty()) {
        keyIn(Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        keyIn(Qt::Key_Delete);
        return;
    }
    // Each key goes where the focus is: the first opens the cell's editor.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void FrameTest::keyIn(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}

void FrameTest::typeInCell(ui::DataGrid* grid, int row, const QString& column, const QString& text)
{
    // The column must exist, as its pointer is used unchecked. A failed ASSERT below leaves only
    // this helper, and the calling test goes on unless it checks for it.
    const int col = grid->column(column)->index();
    clickCell(grid, row, col);
    ASSERT_EQ(grid->row(), row);
    ASSERT_EQ(grid->col(), col);
    grid->editCell(text);
}

void FrameTest::type(const QString& text)
{
    // Each key goes where the focus is now: the first one typed into a grid
    // cell opens its editor.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

bool FrameTest::popsEditMenu(QWidget* control)
{
    QMenu* edit = main->mnuEdit();
    if (!control || !edit)
        return false;
    // Sent straight to the control, so the handler has finished when sendEvent returns; whether
    // the menu is up is read before it is hidden again.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control, &event);
    const bool popped = edit->isVisible();
    edit->hide();
    return popped;
}

void FrameTest::reopenReadOnly(PlotForm* shownOn)
{
    // Path and bookmark are taken first, since both come from objects about to be closed. The
    // recordset is released before its database closes, and the bookmark is put back on the new
    // recordset so the same plot is current. With a null form only the globals are renewed.
    const QString path = gUserDatabase->path();
    const qint64 shown = gFullPlots->bookmark();
    gFullPlots.reset();
    gUserDatabase->close();
    gUserDatabase = db::Database::openReadOnly(path);
    gFullPlots = OpenFullPlots(gUserDatabase, projectId);
    gFullPlots->setBookmark(shown);
    if (shownOn)
        shownOn->ReadGlobalRec();
}

QVariant FrameTest::stored(const QString& field, const QString& plotNumber)
{
    // A column name cannot be bound as a parameter, so it is quoted into the SQL; the plot number
    // is bound, so O'Hara needs no escaping. The raw QVariant lets the caller tell Null from an
    // empty text.
    return gUserDatabase->scalar(QStringLiteral("SELECT %1 FROM tblPlotData WHERE PlotNumber = ?").arg(db::Database::quoteName(field)),
                                 {plotNumber});
}

qint64 FrameTest::plotId(const QString& plotNumber)
{
    // An unknown plot number gives 0, the value loadChildGrids treats as no plot.
    return gUserDatabase->scalar(QStringLiteral("SELECT PlotID FROM tblPlotData WHERE PlotNumber = ?"), {plotNumber})
        .toLongLong();
}

QString FrameTest::dump()
{
    QStringList lines;
    // A fixed order makes two dumps comparable as plain strings. Values are put in quotes here, so
    // P03's empty notes read "" while a Null reads <null>.
    for (const db::Row& row : gUserDatabase->query(QStringLiteral("SELECT * FROM tblPlotData ORDER BY PlotID"))) {
        QStringList cells;
        for (const QVariant& v : row.values())
            cells << (v.isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + v.toString() + QLatin1Char('"'));
        lines << cells.join(u',');
    }
    // Horizon rows follow the plots, without quotes: an empty text shows as nothing between two
    // commas.
    for (const db::Row& row : gUserDatabase->query(QStringLiteral("SELECT * FROM tblOrganicHorizons ORDER BY OrgHrzID"))) {
        QStringList cells;
        for (const QVariant& v : row.values())
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        lines << cells.join(u',');
    }
    return lines.join(u'\n');
}

QString FrameTest::navigator() const
{
    // open() does not set the form member; a test must assign it, and until then this gives an
    // empty text.
    return form ? form->lblDataNavigator()->text() : QString();
}

}  // namespace kalto::test
