#include "exchange/projects/UpgradeWizard.h"

#include "exchange/projects/ImportTally.h"
#include "exchange/projects/Release22Load.h"
#include "exchange/projects/Release22Numbers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/Linking.h"
#include "shell/UtilitiesMenu.h"

#include <QLabel>
#include <algorithm>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

namespace kalto::exchange {

using db::DbError;

namespace {

const QColor kTeal(0, 128, 128);
const QColor kLockedYellow(255, 255, 0);
constexpr int kFinalStep = 22;
const QString kRowKey = QStringLiteral("RowKey");

QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

QString AutoFixDate(const QString& value)
{
    if (value.size() != 8) return value;
    bool ok = false;
    const int twoDigits = value.right(2).toInt(&ok);
    if (!ok || !value.at(6).isDigit() || !value.at(7).isDigit()) return value;
    const int year = twoDigits + (twoDigits <= 2 ? 2000 : 1900);
    return value.mid(3, 2) + QLatin1Char('/') + value.left(2) + QLatin1Char('/') + QString::number(year);
}

struct frmUpgrade::Step {
    enum Kind { Numeric, Depth, Longitude, Latitude, Date };
    int number;
    Kind kind;
    QString table;
    QString field;        // the field tested
    QStringList shown;    // the columns selected before it
    QString label;
    int next;
};

namespace {

const QString kCwdLabel = QStringLiteral("Validating Field: EntryDat_CWD2.DecayClass must be numeric.");

}  // namespace

// The requirements in the order one press runs them; 14 was never used.
static const std::vector<frmUpgrade::Step>& steps()
{
    using S = frmUpgrade::Step;
    static const std::vector<S> all = [] {
        std::vector<S> s;
        const QStringList tree = words("ProjectName Plotnumber TreeNUM Species");
        const QStringList plot = words("ProjectName Plotnumber");
        s.push_back({1, S::Numeric, "TmpCWD2", "DecayClass", words("ProjectName PlotNumber TransectNum Species"),
                     kCwdLabel, 2});
        int n = 2;
        for (const char* field : {"BlConk", "Conk", "DorBTop", "FCrack", "ForC", "Mistle", "RBran", "Scar"}) {
            s.push_back({n, S::Numeric, "TmpMensuration", field, tree,
                         QStringLiteral("Validating Field: EntryDat_Mensuration.%1 must be numeric.").arg(field), n + 1});
            ++n;
        }
        s.push_back({10, S::Depth, "TmpMineral", {}, {},
                     "Validating Field: EntryDat_Mineral.Upper and Lower Depth must be numeric", 11});
        s.push_back({11, S::Depth, "TmpHumus", {}, {},
                     "Validating Field: EntryDat_Humus.Upper and Lower Depth must be numeric. Blanks should be Zero's.",
                     12});
        s.push_back({12, S::Numeric, "TmpEnv", "BaHa", plot, "Validating Field: EntryDat_Env.BaHa must be numeric.", 13});
        s.push_back({13, S::Longitude, "TmpEnv", "Longitude", plot,
                     "Validating Fields: (Longitude) Degree, Minute and Seconds must be numeric.", 15});
        s.push_back({15, S::Latitude, "TmpEnv", "Latitude", plot,
                     "Validating Fields: (Latitude) Degree, Minute and Seconds must be numeric.", 16});
        n = 16;
        for (const auto& [field, name] : std::vector<std::pair<const char*, const char*>>{
                 {"Appear", "Appear"}, {"Bark", "Bark"}, {"CrCIDCIS", "CrCIDCIS (Crown Condition)"},
                 {"Lichen", "Lichen"}, {"Wood", "Wood"}}) {
            s.push_back({n, S::Numeric, "TmpWildLifeTree", field, plot,
                         QStringLiteral("Validating Field: TmpWildLifeTree.%1 must be numeric.").arg(name), n + 1});
            ++n;
        }
        s.push_back({21, S::Date, "TmpEnv", "Date", plot, "Validating Field: Date must be MM/DD/YYYY.", kFinalStep});
        return s;
    }();
    return all;
}

frmUpgrade::frmUpgrade(db::DatabasePtr database, QWidget* parent) : QDialog(parent), m_db(std::move(database))
{
    setObjectName(QStringLiteral("frmUpgrade"));
    setWindowTitle(QStringLiteral("Upgrade from Kalto 2.2"));
    setModal(true);
    setSizeGripEnabled(true);
    ui::setWindowColours(this, kTeal);
    resize(ui::twipsToPixels(kUpgradeWidth), ui::twipsToPixels(kUpgradeHeight));

    m_label = new QLabel(QStringLiteral("Validating Field: ______ requirement"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setFont(ui::sansFont(9.75, true));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette labelColours = m_label->palette();
    labelColours.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(labelColours);
    ui::placeInTwips(m_label, 90, 60, 7335, 615);

    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    ui::placeInTwips(m_cancel, 7440, 30, 1065, 375);
    m_next = new QPushButton(QStringLiteral("&Next"), this);
    m_next->setObjectName(QStringLiteral("cmdNext"));
    m_next->setAutoDefault(false);
    ui::placeInTwips(m_next, 7440, 420, 1065, 375);
    m_flipDate = new QPushButton(QStringLiteral("Auto Fix Date"), this);
    m_flipDate->setObjectName(QStringLiteral("cmdFlipDate"));
    m_flipDate->setAutoDefault(false);
    ui::placeInTwips(m_flipDate, 4980, 570, 1455, 315);
    m_flipDate->hide();

    m_intro = new QListWidget(this);
    m_intro->setObjectName(QStringLiteral("List1"));
    QPalette listColours = m_intro->palette();
    listColours.setColor(QPalette::Base, QColor(255, 255, 192));
    m_intro->setPalette(listColours);
    ui::placeInTwips(m_intro, 1350, 840, 5235, 3375);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    ui::placeInTwips(m_grid, 0, 900, 8235, 3645);
    m_grid->hide();

    showLabel(m_label->text());
    for (QWidget* w : std::initializer_list<QWidget*>{m_cancel, m_next, m_flipDate, m_intro, m_grid})
        w->setAccessibleName(w == m_intro || w == m_grid ? w->objectName() : ui::controlText(w).remove(QLatin1Char('&')));
    setTabOrder(m_cancel, m_next);
    setTabOrder(m_next, m_flipDate);
    setTabOrder(m_flipDate, m_intro);
    setTabOrder(m_intro, m_grid);

    connect(m_next, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(m_flipDate, &QPushButton::clicked, this, [this] { cmdFlipDate_Click(); });
    connect(m_grid, &ui::DataGrid::beforeColUpdate, this,
            [this](int col, const QVariant&, bool& cancel) { onBeforeColUpdate(col, cancel); });
    connect(m_grid, &ui::DataGrid::afterColUpdate, this, [this](int col) { onAfterColUpdate(col); });
    connect(m_grid, &ui::DataGrid::lostFocus, this, [this] {
        if (m_grid->isBound() && m_grid->dataChanged()) m_grid->updateRow();
    });
    HoldUtilitiesMenuWhileVisible(this);
    ui::applyWindowRules(this);
}

void frmUpgrade::setSource(const QString& file, const db::JetValuesEmptied& emptied)
{
    m_file = file;
    m_emptied = emptied;
}

void frmUpgrade::showLabel(const QString& text)
{
    m_label->setText(text);
    m_label->setAccessibleName(text);
}

void frmUpgrade::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_introShown) return;
    m_introShown = true;
    ui::centreOnScreen(this);
    m_grid->hide();
    m_intro->show();
    m_intro->addItems({QStringLiteral("1. This form will step you through the required fields that must"),
                       QStringLiteral("    be correct before the data can come in."),
                       QStringLiteral("2. Please refer to the Validating Field requirements and make "),
                       QStringLiteral("    changes in the data in the grid."),
                       QStringLiteral("3. When data is corrected please click Next and the program "),
                       QStringLiteral("    will test the next field."),
                       QStringLiteral("4. Fields will be skipped if there is no non-valid data."),
                       QStringLiteral("5. Please click next to continue.")});
    m_next->setEnabled(true);
    m_cancel->setText(QStringLiteral("&Cancel"));
}

void frmUpgrade::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    const int margin = ui::twipsToPixels(100);
    for (QPushButton* b : {m_cancel, m_next}) b->move(std::max(0, width - b->width() - margin), b->y());
    // The step label ends where the buttons begin.
    m_label->resize(std::clamp(m_cancel->x() - m_label->x(), 0, ui::twipsToPixels(7335)), m_label->height());
    m_grid->resize(std::max(0, width - ui::twipsToPixels(75)),
                   std::max(0, height - m_grid->y() - ui::twipsToPixels(500)));
}

void frmUpgrade::done(int result)
{
    // The links lead to a working copy that goes with the import.
    if (m_db) DetachTables(*m_db);
    QDialog::done(result);
}

void frmUpgrade::cmdCancel_Click() { reject(); }

void frmUpgrade::bindGrid(const QString& table, const QString& sql)
{
    ui::RecordSource source;
    source.database = m_db;
    source.sql = sql;
    source.baseTable = table;
    source.keyColumn = kRowKey;
    m_grid->setRecordSource(source);
    if (ui::GridColumn* key = m_grid->column(kRowKey)) key->setVisible(false);
}

bool frmUpgrade::runStep(const Step& step)
{
    const QString q = db::Database::quoteName(step.field);
    QStringList hidden{QStringLiteral("TMP")};
    QStringList locked = step.shown;
    QString sql;
    switch (step.kind) {
    case Step::Numeric:
        sql = QStringLiteral("SELECT %1, %2, IsNumeric(%2) AS TMP, rowid AS %3 FROM %4 "
                             "WHERE nullif(trim(%2), '') IS NOT NULL AND IsNumeric(%2) = 0 ORDER BY rowid")
                  .arg(step.shown.join(QStringLiteral(", ")), q, kRowKey, step.table);
        break;
    case Step::Depth:
        hidden = words("TMP1 TMP2");
        locked = words("ProjectName Plotnumber Depth");
        sql = QStringLiteral("SELECT ProjectName, Plotnumber, Depth, UpperDepth, LowerDepth, IsNumeric(LowerDepth) AS "
                             "TMP1, IsNumeric(UpperDepth) AS TMP2, rowid AS %1 FROM %2 WHERE Depth <> '' AND "
                             "(IsNumeric(LowerDepth) = 0 OR IsNumeric(UpperDepth) = 0) ORDER BY rowid")
                  .arg(kRowKey, step.table);
        break;
    case Step::Longitude:
    case Step::Latitude: {
        // Degrees, minutes and seconds as the old release wrote them: "123 45.30", "49 12.05".
        const bool lon = step.kind == Step::Longitude;
        const QString name = lon ? QStringLiteral("Longitude") : QStringLiteral("Latitude");
        const int degrees = lon ? 3 : 2;
        m_db->execute(QStringLiteral("UPDATE TmpEnv SET %1Degree = substr(%1, 1, %2), %1Minute = substr(%1, %3, 2), "
                                     "%1Second = CASE WHEN length(%1) > %4 THEN substr(%1, CASE WHEN "
                                     "instr(substr(%1, 5), '.') > 0 THEN instr(substr(%1, 5), '.') + 4 ELSE 0 END + 1, "
                                     "2) ELSE 0 END WHERE %1 IS NOT NULL")
                          .arg(name)
                          .arg(degrees)
                          .arg(degrees + 2)
                          .arg(degrees + 3));
        hidden.clear();
        locked << name;
        sql = QStringLiteral("SELECT ProjectName, Plotnumber, %1, %1Degree, %1Minute, %1Second, rowid AS %2 "
                             "FROM TmpEnv WHERE %1 IS NOT NULL ORDER BY rowid")
                  .arg(name, kRowKey);
        break;
    }
    case Step::Date:
        hidden.clear();
        sql = QStringLiteral("SELECT ProjectName, Plotnumber, \"Date\", rowid AS %1 FROM TmpEnv ORDER BY rowid").arg(kRowKey);
        break;
    }
    bindGrid(step.table, sql);
    for (const QString& name : hidden)
        if (ui::GridColumn* c = m_grid->column(name)) c->setVisible(false);
    for (const QString& name : locked)
        if (ui::GridColumn* c = m_grid->column(name)) c->setLocked(true);

    const bool review = step.kind == Step::Longitude || step.kind == Step::Latitude || step.kind == Step::Date;
    if (m_grid->rows() == 0) {
        m_step = step.next;
        return false;
    }
    showLabel(step.label);
    if (step.kind == Step::Date) m_flipDate->show();
    m_grid->show();
    if (review) m_step = step.next;
    return true;
}

void frmUpgrade::cmdNext_Click()
{
    // A correction not yet written goes first; refused, the user stays on it.
    if (!m_grid->isHidden() && m_grid->isBound() && m_grid->dataChanged() && !m_grid->updateRow()) return;
    m_grid->hide();
    m_flipDate->hide();
    if (m_step == 0) {
        m_intro->hide();
        m_step = 1;
    }
    try {
        InstallRelease22Numbers(*m_db);
        while (m_step != kFinalStep) {
            const auto& all = steps();
            const auto step = std::find_if(all.begin(), all.end(), [&](const Step& s) { return s.number == m_step; });
            if (step == all.end()) {
                m_step = kFinalStep;
                break;
            }
            if (runStep(*step)) break;
        }
    } catch (const DbError& e) {
        m_grid->hide();
        m_flipDate->hide();
        if (m_grid->isBound()) m_grid->clearRecordSource();
        ui::ShowDbError(e, QStringLiteral("The staged data could not be checked."));
        return;
    }
    if (!m_grid->isHidden()) {
        for (int i = 0; i < m_grid->columnCount(); ++i)
            if (m_grid->column(i)->locked()) m_grid->column(i)->setBackColor(kLockedYellow);
        return;
    }
    if (m_step == kFinalStep) finalQuestion();
}

void frmUpgrade::finalQuestion()
{
    // A name or code its column cannot hold would lose every row under it:
    // the import refuses such a file when it stages it, and the load is
    // never started on one.
    QStringList unfit;
    try {
        unfit = Release22KeysThatDoNotFit(*m_db);
    } catch (const DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The staged data could not be checked."));
        return;
    }
    if (!unfit.isEmpty()) {
        m_grid->hide();
        ShowRelease22KeysRefused(m_file, unfit);
        notImported();
        return;
    }
    const int answer = ui::MsgBox(QStringLiteral("The tables have passed the critrea to come in. Press Yes to bring data "
                                                 "in or No to stop import"),
                                  ui::vbYesNo | ui::vbDefaultButton2);
    m_grid->hide();
    if (answer == ui::vbYes) {
        ImportK2Data();
        return;
    }
    m_step = 0;
    cmdCancel_Click();
}

void frmUpgrade::ImportK2Data()
{
    const auto caption = [this](const QString& text) {
        showLabel(text);
        m_label->repaint();
    };
    bool kept = false;
    qint64 leftOut = 0;
    qint64 leftEmpty = 0;
    try {
        const ui::BusyCursor busy;
        kept = LoadRelease22(*m_db, caption, m_emptied, m_file, &leftOut, &leftEmpty);
    } catch (const DbError& e) {
        notImported();
        ui::ShowDbError(e, QStringLiteral("The data could not be imported. Nothing was added to the database."));
        return;
    }
    if (!kept) {
        notImported();
        return;
    }
    m_loaded = true;
    // "Complete" only when every row of the file found its plot with every
    // value it held.
    QStringList losses;
    if (leftOut > 0) losses << QStringLiteral("%1 of the file left out").arg(CountOf(leftOut, "row", "rows"));
    if (leftEmpty > 0) losses << CountOf(leftEmpty, "value left empty", "values left empty");
    caption(losses.isEmpty() ? QStringLiteral("Import is complete.")
                             : QStringLiteral("Import has ended with %1, as listed.").arg(losses.join(QStringLiteral(" and "))));
    m_next->setEnabled(false);
    m_cancel->setText(QStringLiteral("&Finished"));
    m_cancel->setAccessibleName(QStringLiteral("Finished"));
}

void frmUpgrade::notImported()
{
    showLabel(QStringLiteral("The data was not imported."));
    m_label->repaint();
    // Another press would only ask the same again: Cancel is the way on.
    m_next->setEnabled(false);
    m_cancel->setFocus(Qt::OtherFocusReason);
}

void frmUpgrade::cmdFlipDate_Click()
{
    if (ui::MsgBox(QStringLiteral("This tool is assuming that the current format is DD/MM/YY and will change the "
                                  "format to MM/DD/YYYY. Do you want to continue?"),
                   ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes)
        return;
    ui::GridColumn* date = m_grid->column(QStringLiteral("Date"));
    if (!date || !m_grid->isBound()) return;
    m_grid->setRedraw(false);
    for (int row = 0; row < m_grid->rows(); ++row) {
        if (!m_grid->setRow(row)) break;
        const QString text = date->text();
        const QString fixed = AutoFixDate(text);
        if (fixed != text) m_grid->setCellText(QStringLiteral("Date"), fixed);
    }
    m_grid->updateRow();
    m_grid->moveFirst();
    m_grid->setRedraw(true);
}

void frmUpgrade::onBeforeColUpdate(int col, bool& cancel)
{
    const ui::GridColumn* column = m_grid->column(col);
    if (!column) return;
    const QString name = column->name();
    if (name.compare(QLatin1String("Depth"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return;
    const QVariant value = column->value();
    if (value.isNull() || value.toString().trimmed().isEmpty() || IsRelease22Number(value)) return;
    cancel = true;
    ui::MsgBox(QStringLiteral("Value must numeric."));
}

void frmUpgrade::onAfterColUpdate(int)
{
    if (m_step != 10 && m_step != 11) return;
    ui::GridColumn* depth = m_grid->column(QStringLiteral("Depth"));
    const ui::GridColumn* upper = m_grid->column(QStringLiteral("UpperDepth"));
    const ui::GridColumn* lower = m_grid->column(QStringLiteral("LowerDepth"));
    if (!depth || !upper || !lower) return;
    QString text = upper->text();
    if (!lower->text().isEmpty()) text += QLatin1Char('-') + lower->text();
    depth->setValue(text);
}

}  // namespace kalto::exchange
