#include "forms/trees/WoodyDebrisReportWindow.h"

#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/WoodyDebrisReport.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QResizeEvent>

namespace kalto::trees {

namespace {

using ui::twipsToPixels;

const QColor kReportGreen(0, 192, 0);
const QColor kPlotNumberYellow(255, 255, 0);
constexpr int kDesignWidth = 9000;   // twips: the whole table and the button
constexpr int kDesignHeight = 4500;
constexpr int kGridTop = 600;
constexpr int kNoteHeight = 900;  // three lines of the note

QPointer<WoodyDebrisReportWindow>& openReport()
{
    static QPointer<WoodyDebrisReportWindow> report;
    return report;
}

struct PlotPieces {
    std::vector<DebrisPiece> pieces;
    QVariant transect1Observed;
    QVariant transect2Observed;
};

PlotPieces readPieces(db::Database& database, qint64 plotId)
{
    PlotPieces plot;
    for (const db::Row& row : database.query(
             QStringLiteral("SELECT TreeSpp, Diameter, DecayClass, Angle, PieceNumber, TransectNum FROM tblCWDList"
                            " WHERE PlotID = ? ORDER BY TransectNum, PieceNumber, CwdListID"),
             {plotId}))
        plot.pieces.push_back({row[0], row[1], row[2], row[3], row[4], row[5]});
    const std::vector<db::Row> lengths = database.query(
        QStringLiteral("SELECT T1LineLengthObserved1, T2LineLengthObserved1 FROM tblPlotData WHERE PlotID = ?"), {plotId});
    if (!lengths.empty()) {
        plot.transect1Observed = lengths.front()[0];
        plot.transect2Observed = lengths.front()[1];
    }
    return plot;
}

// The work table made again, with its seed row, and given the table's rows
// (none when the plot had no piece: the seed row stays), all at once.
void writeWorkTable(db::Database& database, const std::vector<VolumeWorkRow>& rows)
{
    db::Transaction tx(database);
    if (database.tableExists(kWorkTable))
        database.dropTable(kWorkTable);
    std::vector<db::ColumnDef> columns{{QStringLiteral("Diameter Class"), QStringLiteral("LONG")}};
    for (int decay = 1; decay <= 5; ++decay)
        columns.push_back({QString::number(decay), QStringLiteral("DOUBLE")});
    database.createTable(kWorkTable, columns);
    const QString insert = QStringLiteral("INSERT INTO TmpCWDrpt (\"Diameter Class\", \"1\", \"2\", \"3\", \"4\", \"5\") "
                                          "VALUES (?, ?, ?, ?, ?, ?)");
    database.execute(insert, {0, 0.1, 0.1, 0.1, 0.1, 0.1});
    if (!rows.empty()) {
        database.execute(QStringLiteral("DELETE FROM TmpCWDrpt"));
        for (const VolumeWorkRow& row : rows) {
            QVariantList values{row.diameterClass};
            for (const std::optional<double>& v : row.decay)
                values << (v ? QVariant(*v) : QVariant());
            database.execute(insert, values);
        }
    }
    tx.commit();
}

}  // namespace

WoodyDebrisReportWindow::WoodyDebrisReportWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(kWoodyDebrisReportName);
    setWindowTitle(QStringLiteral("Coarse Woody Debris"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kReportGreen);
    setPalette(palette);
    setMinimumSize(twipsToPixels(kDesignWidth), twipsToPixels(kDesignHeight));

    m_plotNumber = new QLineEdit(this);
    m_plotNumber->setObjectName(QStringLiteral("txtPlotNumber"));
    m_plotNumber->setAccessibleName(QStringLiteral("Plot Number"));
    m_plotNumber->setReadOnly(true);
    m_plotNumber->setFocusPolicy(Qt::NoFocus);
    QPalette yellow = m_plotNumber->palette();
    yellow.setColor(QPalette::Base, kPlotNumberYellow);
    yellow.setColor(QPalette::Text, Qt::black);
    m_plotNumber->setPalette(yellow);

    m_return = new QPushButton(QStringLiteral("&Return"), this);
    m_return->setObjectName(QStringLiteral("Command1"));
    connect(m_return, &QPushButton::clicked, this, [this] { returnToForm(); });

    // Unbound: the table's rows come as text, values separated by commas,
    // and nothing typed into it is kept.
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Woody debris volume (m3/ha)"));
    m_grid->setFieldSeparator(QStringLiteral(","));
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    m_grid->setAllowUpdate(false);
    for (const ReportColumn& c : ReportColumns()) {
        ui::GridColumn* column = m_grid->addColumn(c.caption, c.caption);
        column->setWidth(c.width);
        column->setNumberFormat(c.numberFormat);
    }

    // The pieces the table cannot count, named under it.
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(QStringLiteral("lblLeftOut"));
    m_leftOut->setWordWrap(true);
    m_leftOut->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette black = m_leftOut->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_leftOut->setPalette(black);
    m_leftOut->hide();

    resize(minimumSize());
    placeControls();
    ui::applyWindowRules(this);
}

WoodyDebrisReportWindow::~WoodyDebrisReportWindow() = default;

void WoodyDebrisReportWindow::placeControls()
{
    const int width = std::max(kDesignWidth, this->width() * ui::kTwipsPerPixel);
    const int height = std::max(kDesignHeight, this->height() * ui::kTwipsPerPixel);
    ui::placeInTwips(m_plotNumber, 120, 120, 1800, 375);
    const int buttonWidth = 1200;
    ui::placeInTwips(m_return, width - buttonWidth - 100, 120, buttonWidth, 375);
    const int noteHeight = m_leftOut->isVisibleTo(this) ? kNoteHeight : 0;
    ui::placeInTwips(m_grid, 0, kGridTop, width - 75, height - (kGridTop + 500 + noteHeight));
    ui::placeInTwips(m_leftOut, 120, height - (500 + noteHeight), width - 240, noteHeight);
}

void WoodyDebrisReportWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void WoodyDebrisReportWindow::computeFor(qint64 plotId)
{
    ui::BusyCursor busy;
    m_grid->removeAll();
    if (!gUserDatabase)
        return;
    PlotPieces plot;
    try {
        plot = readPieces(*gUserDatabase, plotId);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The woody debris of the plot could not be read."));
        return;
    }
    const QString leftOut = LeftOutPiecesNote(plot.pieces);
    m_leftOut->setText(leftOut);
    m_leftOut->setVisible(!leftOut.isEmpty());
    placeControls();
    const DebrisCrosstab crosstab = PieceCrosstab(plot.pieces, plot.transect1Observed, plot.transect2Observed);
    const std::vector<VolumeWorkRow> rows = WorkRows(crosstab);
    // The work table is the report's own scratch copy, read by nothing
    // else: a database that cannot take it still shows the table.
    if (!gUserDatabase->isReadOnly()) {
        try {
            writeWorkTable(*gUserDatabase, rows);
        } catch (const db::DbError&) {
        }
    }
    if (crosstab.rows.empty()) {
        ui::MsgBox(QStringLiteral("No records found in report."), ui::vbOKOnly, QStringLiteral("Kalto"));
        return;
    }

    m_grid->setRedraw(false);
    for (const QString& line : ReportGridRows(ClassRows(rows)))
        m_grid->addItem(line);
    m_grid->setRedraw(true);
}

void WoodyDebrisReportWindow::returnToForm()
{
    if (PlotForm* form = LoadedCoarseWoodyForm())
        form->showForm();
    if (m_subWindow)
        m_subWindow->close();
    else
        close();
}

WoodyDebrisReportWindow* LoadedWoodyDebrisReport()
{
    return openReport();
}

WoodyDebrisReportWindow* OpenWoodyDebrisReport(qint64 plotId, const QString& plotNumber)
{
    QPointer<WoodyDebrisReportWindow>& report = openReport();
    if (report) {
        // One report at a time: the one still up goes.
        QWidget* old = report->m_subWindow ? static_cast<QWidget*>(report->m_subWindow) : report.data();
        delete old;
    }
    report = new WoodyDebrisReportWindow;
    report->computeFor(plotId);
    report->m_plotNumber->setText(plotNumber);
    if (MdiForm* main = frmMdiForm()) {
        main->showMaximisedChild(report, report->m_subWindow);
    } else {
        report->setAttribute(Qt::WA_DeleteOnClose);
        report->show();
    }
    return report;
}

}  // namespace kalto::trees
