#pragma once
// The reporting window through the program's own wiring: a database with a
// project "Alpha" (and a project "Beta" beside it) whose plots each test
// adds before the program starts; the database opened through "&Open
// Database", "Alpha" through the project manager, and "Reportin&g Tool"
// from the "&Utilities" menu.

#include "reports/ReportsWindow.h"
#include "shell/ShellFixture.h"
#include "support/QtPrinters.h"

#include <QVariantMap>

class QAbstractButton;

namespace kalto::test {

class ReportsTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A plot of "Alpha" (or of another project) with its unit and more
    // columns; before startWithAlpha().
    void addPlot(const QString& number, const QVariant& zone, const QVariant& subZone, const QVariant& siteSeries,
                 const QVariantMap& more = {}, qint64 projectId = 0);
    // Species rows of a plot, so that the plot has vegetation.
    void addSpecies(const QString& number, const QString& layer, const QString& species, double cover);

    // A statement on the test's database, and a plot's key.
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant plotId(const QString& number);
    // Three plots of "Alpha" with wildlife habitat ratings, evidence of use
    // and management rows; before startWithAlpha().
    void addWildlife();
    // "WHA" with one of its kinds (the index of Option2), run; the messages
    // it showed, each answered OK when `answers` says so.
    std::vector<QString> runWha(int kind, int answers = 0);

    // The program started, the database opened and "Alpha" opened.
    void startWithAlpha();
    // The database opened in the program started, and "Alpha" opened.
    void openAlpha();
    // "Reportin&g Tool".
    reports::frmReportsA* openReports();
    reports::frmReportsA* window() const { return reports::LoadedReportsWindow(); }

    // An entry picked from a combo's list with the mouse; false when the
    // list has no such entry.
    bool pick(ui::DataCombo* combo, const QString& entry);
    void click(QAbstractButton* button);
    // A report chosen in STEP 1 and a data type in STEP 2.
    void choose(const QString& report, int dataType = 2);
    // A filter row: the variable picked, the operator picked, the value typed.
    void setRow(int row, const QString& variable, const QString& op, const QString& value);
    // A button's access key pressed, and its click waited for.
    void pressAccessKey(Qt::Key key, QAbstractButton* button);
    // "R&un" by its access key.
    void run();

    // The File menu opened with a click on the menu bar, then the item's
    // access key: E for the workbook, F for the text file; the boxes shown.
    std::vector<ui::ShownBox> fromFileMenu(Qt::Key item, const QString& path, bool cancel = false, int answers = 0);

    // The grid's column captions, and the cells of a column by caption.
    QStringList gridColumns() const;
    QStringList gridColumn(const QString& caption) const;
    QString cell(const QString& field, const QString& caption) const;

    QString databasePath;
    qint64 alphaId = 0;
    qint64 betaId = 0;
};

}  // namespace kalto::test
