/*
 * Builds a test window over a small database of plots, horizons and species, and wires its
 * controls to handlers that behave like a data form's. The constructor fills the tables, creates
 * the controls and connects the handlers, but leaves both grids without rows; loadHorizons and
 * loadTreeShrub supply those afterwards. The handlers write what they see to log in the order it
 * happens, so a test can act on a control and then compare the entries. They read validationOn,
 * maxDepth, refuseRowWithoutHorizon and currentPlot when a signal arrives, so a changed switch
 * takes effect from the next signal on.
 */
#include "ui_test_window.h"

#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QGridLayout>

namespace kalto::test {

using ui::ColumnStyle;

void showActive(QWidget* window)
{
    // The window has to be visible before it is activated, because Qt gives the keyboard focus
    // only to visible widgets of the active window.
    window->show();
    QApplication::setActiveWindow(window);
}

ControlsTestWindow::ControlsTestWindow()
{
    setObjectName(QStringLiteral("frmControls"));
    // The database file lies in this window's own temporary directory, so each window starts from
    // a fresh fixture and tests cannot see each other's rows.
    db = db::Database::open(m_dir.filePath(QStringLiteral("controls.db")), true);
    db->createTable(QStringLiteral("tblPlot"), {{QStringLiteral("PlotNumber"), QStringLiteral("VARCHAR(15)")}}, true,
                    QStringLiteral("PlotID"));
    db->createTable(QStringLiteral("tblHorizon"),
                    {{QStringLiteral("PlotID"), QStringLiteral("LONG")},
                     {QStringLiteral("Horizon"), QStringLiteral("VARCHAR(10)")},
                     {QStringLiteral("DepthUpper"), QStringLiteral("SINGLE")},
                     {QStringLiteral("DepthLower"), QStringLiteral("SINGLE")},
                     {QStringLiteral("Roots"), QStringLiteral("VARCHAR(5)")},
                     {QStringLiteral("Comment"), QStringLiteral("VARCHAR(50)")},
                     {QStringLiteral("Measured"), QStringLiteral("YESNO"), false, QStringLiteral("0")}},
                    true, QStringLiteral("HorizonID"));
    // The species insert below names no columns, so its three values must keep the order Code,
    // LatinName, CommonName given here. A column added to this table would need a value there too.
    db->createTable(QStringLiteral("tblSpecies"),
                    {{QStringLiteral("Code"), QStringLiteral("VARCHAR(8)")},
                     {QStringLiteral("LatinName"), QStringLiteral("VARCHAR(60)")},
                     {QStringLiteral("CommonName"), QStringLiteral("VARCHAR(60)")}});
    db->execute(QStringLiteral("INSERT INTO tblPlot (PlotNumber) VALUES ('P1')"));
    // The id has to be read before the second plot is inserted, as that insert replaces it. The
    // horizon rows and the tests refer to plots by these ids, not by assumed numbers.
    plot1 = db->lastInsertId();
    db->execute(QStringLiteral("INSERT INTO tblPlot (PlotNumber) VALUES ('P2')"));
    plot2 = db->lastInsertId();
    const QString horizon = QStringLiteral(
        "INSERT INTO tblHorizon (PlotID, Horizon, DepthUpper, DepthLower, Roots, Comment) VALUES (?, ?, ?, ?, ?, ?)");
    db->execute(horizon, {plot1, QStringLiteral("LF"), 0, 5, QStringLiteral("F"), QVariant()});
    // The only fixture row with a comment: after loading plot 1, its NotesButton cell shows "Y"
    // while those of LF and Bm stay empty.
    db->execute(horizon, {plot1, QStringLiteral("Ah"), 5, 12.5, QStringLiteral("P"), QStringLiteral("dark")});
    db->execute(horizon, {plot1, QStringLiteral("Bm"), 12.5, 40, QVariant(), QVariant()});
    db->execute(horizon, {plot2, QStringLiteral("Ae"), 0, 8, QStringLiteral("X"), QVariant()});
    for (const auto& [code, latin, common] : {std::tuple{"Fd", "Pseudotsuga menziesii", "Douglas-fir"},
                                              std::tuple{"Sw", "Picea glauca", "white spruce"},
                                              std::tuple{"Sx", "Picea engelmannii x glauca", "hybrid spruce"}})
        db->execute(QStringLiteral("INSERT INTO tblSpecies VALUES (?, ?, ?)"),
                    {QString::fromLatin1(code), QString::fromLatin1(latin), QString::fromLatin1(common)});

    // The layout and the controls below get this window as their parent, so Qt deletes them with
    // it; the raw pointers in the class must not be deleted by hand.
    auto* layout = new QGridLayout(this);

    cboCode = new ui::DataCombo(this);
    cboCode->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), 7));
    ui::setTag(cboCode, QStringLiteral("SiteModifier1"));
    cboCode->setColumns({QStringLiteral("Group"), QStringLiteral("Code"), QStringLiteral("Description")});
    cboCode->setColumnWidth(0, 900);
    cboCode->setColumnWidth(1, 900);
    cboCode->setColumnWidth(2, 3000);
    // Column 1, Code, supplies the combo's value, not the Group column in front of it. Rows are
    // tab-separated in column order, so "A\tj\tgully" has the value "j", and the (blank) row,
    // whose first two parts are empty, has an empty one.
    cboCode->setValueColumn(1);
    cboCode->addItem(QStringLiteral("\t\t(blank)"));
    cboCode->addItem(QStringLiteral("A\tj\tgully"));
    cboCode->addItem(QStringLiteral("A\tk\tcold air"));
    // This code differs from the "k" above only in case, so a lookup that ignored case would mix
    // up "cold air" and "coarse fragments".
    cboCode->addItem(QStringLiteral("B\tK\tcoarse fragments"));
    cboCode->addItem(QStringLiteral("B\tq\tsteep slope"));
    layout->addWidget(cboCode, 0, 0);

    dateBox = new ui::DateBox(this);
    dateBox->setObjectName(QStringLiteral("MaskEdBox1"));
    ui::setTag(dateBox, QStringLiteral("Date"));
    layout->addWidget(dateBox, 0, 1);

    // The forms' date rule: a text that is no date is questioned, and unless
    // the user goes on the focus goes back to the box.
    connect(dateBox, &ui::DateBox::lostFocus, this, [this] {
        const QString text = dateBox->text();
        // An empty box passes without a question, so a date can be left out.
        if (!text.isEmpty() && !dateBox->isDate()) {
            const int answer = ui::MsgBox(QStringLiteral("The entry:") + text
                                              + QStringLiteral(" Does not appear to be a correct date format.\r\n Do you want to continue ?"),
                                          ui::vbYesNo + ui::vbCritical + ui::vbDefaultButton2, QStringLiteral("Date Problem"));
            // Only Yes lets the entry stand. The box opens with its second button, No, as the
            // default, so pressing Enter without reading sends the focus back.
            if (answer != ui::vbYes)
                ui::refuseFocus(dateBox);
        }
        // Logged on each loss of focus, also when the entry has just been refused. Text that
        // yields no ISO date is logged as "date -".
        log << QStringLiteral("date %1").arg(dateBox->isoDate().value_or(QStringLiteral("-")));
    });

    optSet = new ui::OptionSet(this);
    optSet->setObjectName(ui::controlName(QStringLiteral("SSDBOptSet1"), 1));
    optSet->addOption(QStringLiteral("CR"), QStringLiteral("Crest"));
    optSet->addOption(QStringLiteral("UP"), QStringLiteral("Upper slope"));
    optSet->addOption(QStringLiteral("MD"), QStringLiteral("Mid slope"));
    optSet->addOption(QStringLiteral("LW"), QStringLiteral("Lower slope"));
    optSet->addOption(QString(), QString());  // the blank button: no choice
    optSet->setRows(2);
    layout->addWidget(optSet, 0, 2);

    txtOther = new QLineEdit(this);
    txtOther->setObjectName(QStringLiteral("txtOther"));
    layout->addWidget(txtOther, 0, 3);
    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOK"));
    layout->addWidget(cmdOk, 0, 4);

    // Drop-downs: roots codes typed in at design time, species from a recordset.
    ddwnRoots = new ui::DropDown(this);
    ddwnRoots->setObjectName(QStringLiteral("dwnRootsAB"));
    ddwnRoots->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    // Each row is a code, a tab and a description. The first has no code and the last no
    // description, so the list covers both halves being empty.
    for (const char* row : {"\t(blank)", "X\tNone", "F\tFew", "P\tPlentiful", "A\tAbundant", "F/P\t"})
        ddwnRoots->addItem(QString::fromLatin1(row));
    ddwnSpecies = new ui::DropDown(this);
    ddwnSpecies->setObjectName(QStringLiteral("ddwnShrub"));
    // The query runs after the species inserts above, so that it finds all three rows.
    m_species = db::Recordset::snapshot(db, QStringLiteral("SELECT Code, LatinName, CommonName FROM tblSpecies ORDER BY Code"));
    ddwnSpecies->setRecordset(m_species);
    for (ui::DropDown* dd : {ddwnRoots, ddwnSpecies}) {
        // The answer goes back through the passed reference, which works because the signal calls
        // this handler directly, within the emitting thread.
        connect(dd, &ui::DropDown::validateList, this, [this, dd](const QString& text, bool& passed) {
            log << QStringLiteral("validateList %1 %2").arg(dd->objectName(), text);
            // With validation off, or for an empty text, passed keeps the value the drop-down gave
            // it. The log entry is already written by then, so a test can still see that
            // validation was asked for.
            if (!validationOn || text.isEmpty())
                return;
            // Walk the rows as the forms do; the drop-down puts its row back.
            passed = false;
            dd->moveFirst();
            // i only counts; columnText reads the drop-down's current row, so moveNext must
            // advance together with i. The comparison is exact and respects case: with Code as the
            // value column, "F" matches at i = 2, while "f" runs through all six roots rows and is
            // refused. An empty list refuses any text.
            for (int i = 0; i < dd->rows(); ++i, dd->moveNext())
                if (dd->columnText(dd->valueColumn()) == text) {
                    passed = true;
                    return;
                }
        });
    }

    // The bound horizon grid: designed columns under groups.
    grdHorizon = new ui::DataGrid(this);
    grdHorizon->setObjectName(ui::controlName(QStringLiteral("grid"), 0));
    const int gHor = grdHorizon->addGroup(QStringLiteral("Hor/"));
    const int gDepth = grdHorizon->addGroup(QStringLiteral("Depth"));
    const int gRoots = grdHorizon->addGroup(QStringLiteral("Roots"));
    const int gComments = grdHorizon->addGroup(QStringLiteral("Comments"));
    const int gNotes = grdHorizon->addGroup(QStringLiteral("Notes"));
    grdHorizon->addColumn(QStringLiteral("HorizonID"), QStringLiteral("ID"))->setGroup(gHor);
    grdHorizon->addColumn(QStringLiteral("PlotID"))->setGroup(gHor);
    // PlotNumber is no field of tblHorizon; it comes from the join with tblPlot in loadHorizons.
    grdHorizon->addColumn(QStringLiteral("PlotNumber"), QStringLiteral("Plot"))->setGroup(gHor);
    grdHorizon->addColumn(QStringLiteral("Horizon"), QStringLiteral("Layer"))->setGroup(gHor);
    grdHorizon->addColumn(QStringLiteral("DepthUpper"), QStringLiteral("Upper"))->setGroup(gDepth);
    grdHorizon->addColumn(QStringLiteral("DepthLower"), QStringLiteral("Lower"))->setGroup(gDepth);
    grdHorizon->addColumn(QStringLiteral("Roots"), QStringLiteral("AB."))->setGroup(gRoots);
    grdHorizon->addColumn(QStringLiteral("Measured"), QStringLiteral("M"))->setGroup(gRoots);
    grdHorizon->addColumn(QStringLiteral("Comment"))->setGroup(gComments);
    // No field of the query stands behind this column, so its text has to be set by hand, in
    // rowLoaded and again in buttonClicked.
    grdHorizon->addUnboundColumn(QStringLiteral("NotesButton"), QStringLiteral(""))->setGroup(gNotes);
    // Hiding the group takes Comment out of sight only. The column must stay in the grid, because
    // rowLoaded and buttonClicked read it by name.
    grdHorizon->setGroupVisible(gComments, false);
    grdHorizon->setCaption(QStringLiteral("HORIZONS"));
    layout->addWidget(grdHorizon, 1, 0, 1, 5);

    // Connected here, before loadHorizons first gives the grid a record source, so that column
    // set-up triggered by loading already finds its handler.
    connect(grdHorizon, &ui::DataGrid::initColumnProps, this, [this] {
        log << QStringLiteral("initColumnProps");
        grdHorizon->column(QStringLiteral("HorizonID"))->setVisible(false);
        // Hidden but still needed: beforeUpdate writes the plot's id into this column.
        grdHorizon->column(QStringLiteral("PlotID"))->setVisible(false);
        grdHorizon->column(QStringLiteral("PlotNumber"))->setBackColor(QColor(0, 255, 0));
        grdHorizon->column(QStringLiteral("Roots"))->setDropDown(ddwnRoots);
        // Three decimals are always shown, so the fixture's 12.5 appears as 12.500.
        grdHorizon->column(QStringLiteral("DepthLower"))->setNumberFormat(QStringLiteral("##0.000"));
        grdHorizon->column(QStringLiteral("Measured"))->setStyle(ColumnStyle::CheckBox);
        grdHorizon->column(QStringLiteral("NotesButton"))->setStyle(ColumnStyle::Button);
        grdHorizon->column(QStringLiteral("Horizon"))->setWidth(1000);
    });
    connect(grdHorizon, &ui::DataGrid::rowLoaded, this, [this](int row) {
        const QString comment = grdHorizon->column(QStringLiteral("Comment"))->text();
        grdHorizon->column(QStringLiteral("NotesButton"))->setText(comment.isEmpty() ? QString() : QStringLiteral("Y"));
        log << QStringLiteral("rowLoaded %1").arg(row);
    });
    connect(grdHorizon, &ui::DataGrid::beforeColUpdate, this, [this](int col, const QVariant& old, bool& cancel) {
        ui::GridColumn* c = grdHorizon->column(col);
        // Logged before the value is changed below, so the entry shows the text as typed: "ah" is
        // logged as "ah" although the cell ends up with "AH".
        log << QStringLiteral("beforeColUpdate %1 %2->%3").arg(c->name(), old.toString(), c->text());
        // The limit itself is allowed: with maxDepth at 500, 500 passes and 500.5 is refused. Text
        // that is no number converts to 0 and so passes this test.
        if (c->name() == u"DepthUpper" && c->value().toDouble() > maxDepth) {
            ui::MsgBox(QStringLiteral("Depth too large."), ui::vbCritical, QStringLiteral("Invalid Data Entry"));
            cancel = true;
        }
        if (c->name() == u"Horizon")
            c->setText(c->text().toUpper());
    });
    connect(grdHorizon, &ui::DataGrid::afterColUpdate, this,
            [this](int col) { log << QStringLiteral("afterColUpdate %1").arg(grdHorizon->column(col)->name()); });
    // The cancel argument is left unnamed and untouched, so this handler never refuses a new row.
    connect(grdHorizon, &ui::DataGrid::beforeInsert, this, [this](bool&) { log << QStringLiteral("beforeInsert"); });
    connect(grdHorizon, &ui::DataGrid::afterInsert, this, [this] { log << QStringLiteral("afterInsert"); });
    // The last stop before a row is written. A refused row returns early and gets no PlotID; an
    // accepted one is tied to currentPlot here, since the user cannot fill in the hidden column.
    // That is why loadHorizons must not change currentPlot while a typed row is still pending.
    connect(grdHorizon, &ui::DataGrid::beforeUpdate, this, [this](bool& cancel) {
        log << QStringLiteral("beforeUpdate");
        if (refuseRowWithoutHorizon && grdHorizon->column(QStringLiteral("Horizon"))->text().isEmpty()) {
            ui::MsgBox(QStringLiteral("Please enter a Horizon first."), ui::vbOKOnly, QStringLiteral("Soil Form"));
            cancel = true;
            return;
        }
        grdHorizon->column(QStringLiteral("PlotID"))->setValue(currentPlot);
    });
    connect(grdHorizon, &ui::DataGrid::afterUpdate, this, [this] { log << QStringLiteral("afterUpdate"); });
    connect(grdHorizon, &ui::DataGrid::beforeDelete, this, [this](ui::DeleteEvent& e) {
        log << QStringLiteral("beforeDelete");
        // Copied out of the event so that a test can check the rows after the deletion is over.
        deletedRows = e.rows;
    });
    connect(grdHorizon, &ui::DataGrid::afterDelete, this, [this] { log << QStringLiteral("afterDelete"); });
    connect(grdHorizon, &ui::DataGrid::buttonClicked, this, [this](int col) {
        log << QStringLiteral("buttonClicked %1").arg(grdHorizon->column(col)->name());
        // The notes window stands in for an input box here.
        const std::optional<QString> text =
            ui::InputBox(QStringLiteral("Comment"), QStringLiteral("Notes"), grdHorizon->column(QStringLiteral("Comment"))->text());
        // No value means the input box was cancelled, which leaves the comment alone. An empty
        // text is a real answer: it clears the comment and, below, the "Y" mark.
        if (!text)
            return;
        grdHorizon->column(QStringLiteral("Comment"))->setText(*text);
        // The same rule as in rowLoaded, applied here so that the mark follows the new comment
        // without the row being loaded again.
        grdHorizon->column(col)->setText(text->isEmpty() ? QString() : QStringLiteral("Y"));
    });
    connect(grdHorizon, &ui::DataGrid::headClicked, this,
            [this](int col) { log << QStringLiteral("headClicked %1").arg(col); });
    connect(grdHorizon, &ui::DataGrid::groupHeadClicked, this,
            [this](int group) { log << QStringLiteral("groupHeadClicked %1").arg(grdHorizon->groupCaption(group)); });
    connect(grdHorizon, &ui::DataGrid::gotFocus, this, [this] { log << QStringLiteral("grid gotFocus"); });
    connect(grdHorizon, &ui::DataGrid::lostFocus, this, [this] { log << QStringLiteral("grid lostFocus"); });

    // The unbound tree and shrub grid, rows separated by ':'.
    grdTree = new ui::DataGrid(this);
    grdTree->setObjectName(QStringLiteral("grdTreeShrub"));
    grdTree->setCaption(QStringLiteral("Tree / Shrub Layer"));
    // The separator splits each row given to addItem into the columns below in order: "Fd:10:5:x"
    // puts Fd in Species, 10 in A1, 5 in A2 and x in Attr.
    grdTree->setFieldSeparator(QStringLiteral(":"));
    grdTree->addColumn(QStringLiteral("Species"))->setDropDown(ddwnSpecies);
    grdTree->addColumn(QStringLiteral("A1"));
    grdTree->addColumn(QStringLiteral("A2"));
    grdTree->addColumn(QStringLiteral("Attr"), QStringLiteral("Attributes"))->setStyle(ColumnStyle::Button);
    grdTree->column(QStringLiteral("Species"))->setWidth(1200);
    layout->addWidget(grdTree, 2, 0, 1, 5);
    connect(grdTree, &ui::DataGrid::beforeUpdate, this, [this](bool& cancel) {
        const QString species = grdTree->column(QStringLiteral("Species"))->text();
        // The names of the changed columns are run together: "changed:A1A2" when both were edited,
        // "changed:A2" for the second alone and "changed:" for neither. Logging comes before the
        // species check, so a refused row leaves an entry too.
        log << QStringLiteral("tree beforeUpdate %1 changed:%2%3")
                   .arg(species)
                   .arg(grdTree->column(QStringLiteral("A1"))->dataChanged() ? QStringLiteral("A1") : QString())
                   .arg(grdTree->column(QStringLiteral("A2"))->dataChanged() ? QStringLiteral("A2") : QString());
        // Unlike the horizon check, this refusal has no switch: a tree row without a species is
        // always cancelled.
        if (species.isEmpty()) {
            ui::MsgBox(QStringLiteral("Please enter a Species first."), ui::vbOKOnly, QStringLiteral("Vegetation Form"));
            cancel = true;
        }
    });
    connect(grdTree, &ui::DataGrid::rowLoaded, this, [this](int row) { log << QStringLiteral("tree rowLoaded %1").arg(row); });

    resize(900, 600);
}

ControlsTestWindow::~ControlsTestWindow() = default;

// Shows the horizons of one plot and makes it the plot that new rows are saved to. If a row typed
// on plot1 is pending when plot2 is asked for, updateRow runs while currentPlot still holds plot1,
// so beforeUpdate gives the row the right owner.
void ControlsTestWindow::loadHorizons(qint64 plotId)
{
    // A row being typed is written for the plot it was typed on before the
    // window names another plot (the grid's reload would write it with the
    // window's new plot).
    if (grdHorizon->dataChanged())
        grdHorizon->updateRow();
    currentPlot = plotId;
    ui::RecordSource source;
    source.database = db;
    // The id is bound to the placeholder through params. Sorting by DepthUpper lists a profile
    // from the top down: plot 1 gives LF at 0, Ah at 5 and Bm at 12.5.
    source.sql = QStringLiteral(
        "SELECT tblHorizon.*, tblPlot.PlotNumber FROM tblPlot INNER JOIN tblHorizon ON tblPlot.PlotID = tblHorizon.PlotID"
        " WHERE tblHorizon.PlotID = ? ORDER BY tblHorizon.DepthUpper");
    source.params = {plotId};
    // The query joins two tables, so the one that the grid's rows belong to is named explicitly;
    // tblPlot only lends the plot number.
    source.baseTable = QStringLiteral("tblHorizon");
    grdHorizon->setRedraw(false);
    grdHorizon->setRecordSource(source);
    grdHorizon->setRedraw(true);
}

// Replaces the grid's rows instead of adding to them, so repeated calls do not pile up and an
// empty list leaves the grid empty. Redraw is off during the change and must be switched on again
// at the end.
void ControlsTestWindow::loadTreeShrub(const QStringList& rows)
{
    grdTree->setRedraw(false);
    grdTree->removeAll();
    for (const QString& r : rows)
        grdTree->addItem(r);
    grdTree->setRedraw(true);
}

}  // namespace kalto::test
