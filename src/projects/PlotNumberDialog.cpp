#include "projects/PlotNumberDialog.h"

#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kalto {

const int frmPlotNumber::kPartWidths[kPartCount] = {2, 3, 1, 3, 3, 1, 2};
const char* const frmPlotNumber::kPartColumns[kPartCount] = {
    "PSPRegion", "PSPCompartment", "PSPCompartmentLetter", "PSPInstallation",
    "PSPSampleNumber", "PSPSampleType", "PSPPlotNumber"};

PlotNumberTargets& plotNumberTargets()
{
    static PlotNumberTargets targets;
    return targets;
}

namespace {

const char* const kPartCaptions[frmPlotNumber::kPartCount] = {
    "Region", "Compartment", "CL", "Installation", "Sample No.", "SampleType", "Plot Number"};

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

frmPlotNumber::frmPlotNumber(QWidget* mainWindow)
    : QDialog(mainWindow)
{
    setObjectName("frmPlotNumber");
    setWindowTitle("Plot Number Builder");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFixedSize(ui::twipsToPixels(7200), ui::twipsToPixels(3300));

    m_frame = new QGroupBox("Choose Plot type", this);
    m_frame->setObjectName("Frame1");
    m_frame->setGeometry(8, 4, 200, 44);
    m_psp = new QRadioButton("PSP", m_frame);
    m_psp->setObjectName(ui::controlName("Option1", 0));
    m_psp->setGeometry(10, 18, 80, 20);
    m_other = new QRadioButton("Other", m_frame);
    m_other->setObjectName(ui::controlName("Option1", 1));
    m_other->setGeometry(100, 18, 80, 20);
    connect(m_psp, &QRadioButton::clicked, this, [this] { choosePsp(true); });
    connect(m_other, &QRadioButton::clicked, this, [this] { choosePsp(false); });

    const QFont fixed = ui::fixedFont(ui::kProgramPointSize, true);
    // Each part under its caption, the cell as wide as the wider of the two.
    const QFontMetrics captions(font());
    const QFontMetrics digits(fixed);
    int x = 8;
    for (int i = 0; i < kPartCount; ++i) {
        const int width = 12 + (kPartWidths[i] + 1) * digits.horizontalAdvance(u'0');
        const int cell = std::max(width, captions.horizontalAdvance(QString::fromLatin1(kPartCaptions[i])) + 8);
        m_partLabels[i] = new QLabel(kPartCaptions[i], this);
        m_partLabels[i]->setObjectName(ui::controlName("Label1", i));
        m_partLabels[i]->setAlignment(Qt::AlignCenter);
        m_partLabels[i]->setGeometry(x, 56, cell, 18);
        m_parts[i] = new QLineEdit(this);
        m_parts[i]->setObjectName(ui::controlName("Text1", i));
        m_parts[i]->setFont(fixed);
        m_parts[i]->setAlignment(Qt::AlignCenter);
        m_parts[i]->setGeometry(x + (cell - width) / 2, 76, width, 24);
        ui::selectAllOnFocus(m_parts[i]);
        connect(m_parts[i], &QLineEdit::textEdited, this, [this, i] { partEdited(i); });
        x += cell + 4;
    }

    m_textLabel = new QLabel("Enter Plot Number", this);
    m_textLabel->setObjectName("lblPlotNumber");
    m_textLabel->setGeometry(8, 116, 130, 22);
    m_text = new QLineEdit(this);
    m_text->setObjectName("Text2");
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);
    m_text->setGeometry(140, 116, 200, 24);
    ui::selectAllOnFocus(m_text);

    m_addEdit = new QPushButton("&Add/Edit", this);
    m_addEdit->setObjectName("Command1");
    m_addEdit->setDefault(true);
    m_addEdit->setGeometry(120, 170, 100, 30);
    QPalette cyan = m_addEdit->palette();
    cyan.setColor(QPalette::Button, QColor(192, 255, 255));
    m_addEdit->setPalette(cyan);
    connect(m_addEdit, &QPushButton::clicked, this, &frmPlotNumber::onAddEdit);
    m_cancel = new QPushButton("&Cancel", this);
    m_cancel->setObjectName("cmdCancel");
    m_cancel->setGeometry(240, 170, 100, 30);
    connect(m_cancel, &QPushButton::clicked, this, &frmPlotNumber::reject);

    place(mainWindow);
    ui::applyWindowRules(this);

    // Load. A database that refuses the new plot, or cannot be read, leaves
    // the builder unready: it says why instead of showing.
    m_groundInspection = gPlotDialogGroundInspection;
    m_addNew = gPlotDialogAddNew;
    m_siteIndex = gCurrentProjectType == 1;
    m_plots = m_groundInspection ? gGroundInspectionPlots : gFullPlots;
    try {
        load();
    } catch (const db::DbError& e) {
        try {
            if (m_plots && m_plots->editing())
                m_plots->cancelUpdate();
        } catch (const db::DbError&) {
        }
        m_failure = e;
        m_plotId = 0;
    }
}

void frmPlotNumber::load()
{
    if (m_plots && m_addNew) {
        // A cancelled add goes back to the plot the forms were on.
        if (!m_plots->bof() && !m_plots->eof())
            m_cameFrom = m_plots->bookmark();
        m_plots->addNew();
        m_plots->setValue("ProjectID", gCurrentProjectID);
        m_plots->setValue("Orlanti", m_groundInspection);
        m_plots->update();
        m_plots->moveLast();
    }
    // The plot is fixed now: the builder edits this row even when the form
    // behind it moves to another plot meanwhile.
    if (m_plots && !m_plots->bof() && !m_plots->eof())
        m_plotId = m_plots->bookmark();

    const bool hasRow = m_plotId != 0;
    if (!m_siteIndex) {
        m_frame->hide();
        for (int i = 0; i < kPartCount; ++i) {
            m_parts[i]->hide();
            m_partLabels[i]->hide();
        }
        if (hasRow)
            m_text->setText(text(m_plots->value("PlotNumber")));
    } else if (hasRow && !text(m_plots->value("PSPPlotNumber")).isEmpty()) {
        for (int i = 0; i < kPartCount; ++i)
            m_parts[i]->setText(text(m_plots->value(kPartColumns[i])));
        m_psp->setChecked(true);
        choosePsp(true);
    } else {
        if (hasRow)
            m_text->setText(text(m_plots->value("PlotNumber")));
        m_other->setChecked(true);
        choosePsp(false);
    }
}

void frmPlotNumber::reportFailure()
{
    if (!m_failure || m_done)
        return;
    m_done = true;
    // As after a cancel: no plot was added, and the forms do not wait for one.
    gCurrentPlotID = 0;
    gPlotDialogAddNew = false;
    ui::ShowDbError(*m_failure, m_addNew ? QStringLiteral("The new plot could not be added.")
                                         : QStringLiteral("The plot number could not be read."));
}

int frmPlotNumber::exec()
{
    if (m_failure) {
        reportFailure();
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

frmPlotNumber::~frmPlotNumber() = default;

void frmPlotNumber::place(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    const QRect frame = mainWindow->frameGeometry();
    move(frame.left(), frame.top() + ui::twipsToPixels(1300));
}

int frmPlotNumber::entryMode() const
{
    if (!m_siteIndex)
        return 0;
    return m_psp->isChecked() ? 1 : 2;
}

void frmPlotNumber::choosePsp(bool psp)
{
    for (int i = 0; i < kPartCount; ++i) {
        m_parts[i]->setVisible(psp);
        m_partLabels[i]->setVisible(psp);
    }
    m_text->setVisible(!psp);
    m_textLabel->setVisible(!psp);
    if (psp)
        m_parts[0]->setFocus();
    else
        m_text->setFocus();
}

void frmPlotNumber::partEdited(int index)
{
    if (m_parts[index]->text().size() != kPartWidths[index])
        return;
    if (index + 1 < kPartCount)
        m_parts[index + 1]->setFocus();
    else
        m_addEdit->setFocus();
}

void frmPlotNumber::focusEntry()
{
    if (entryMode() == 1)
        m_parts[0]->setFocus();
    else
        m_text->setFocus();
}

void frmPlotNumber::onAddEdit()
{
    const int mode = entryMode();
    // Blanks around what was typed are no part of the number: "P1 " is P1.
    QString parts[kPartCount];
    bool allEmpty = TypedKey(m_text->text()).isEmpty();
    for (int i = 0; i < kPartCount; ++i) {
        parts[i] = TypedKey(m_parts[i]->text());
        allEmpty = allEmpty && parts[i].isEmpty();
    }
    if (allEmpty) {
        ui::MsgBox("You must have a value for the Plot Number. If you want to cancel, please choose Cancel.");
        return;
    }
    QString number;
    if (mode == 1)
        for (const QString& part : parts)
            number += part;
    else
        number = TypedKey(m_text->text());

    if (!m_plots || m_plotId == 0) {
        ui::MsgBox("There is no plot to number.", ui::vbExclamation);
        return;
    }
    // A plot number is unique among the project's plots of the same kind,
    // whether it is given to a new plot or to an existing one; a number
    // written otherwise (blanks around it, format characters in it, letter
    // case) is the same number. A plot keeps its own number, or changes
    // only how it is written, beside the twins an older file keeps of it:
    // only a number another plot holds as written is refused then.
    bool duplicate = false;
    bool keepsOwn = false;
    try {
        const auto position = m_plots->bookmark();
        const QString own = m_addNew ? QString()
                                     : m_plots->database()
                                           ->scalar(QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?"),
                                                    {m_plotId})
                                           .toString();
        if (!TypedKey(own).isEmpty() && SameKey(number, own)) {
            keepsOwn = number == TypedKey(own);
            if (keepsOwn)
                number = own;
            else
                duplicate = m_plots->findFirst(QStringLiteral("PlotNumber = ? COLLATE BINARY AND PlotID <> ?"),
                                               {number, m_plotId});
        } else {
            const KeyCondition same = SameKeyCondition(*m_plots->database(), QStringLiteral("PlotNumber"), number);
            duplicate =
                m_plots->findFirst(same.sql + QStringLiteral(" AND PlotID <> ?"), same.params + QVariantList{m_plotId});
        }
        m_plots->setBookmark(position);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, "The plot number could not be saved.");
        focusEntry();
        return;
    }
    if (duplicate) {
        ui::MsgBox("The Plot Number= " + number + "  already exists in the database. Please choose a different Plot Number.");
        focusEntry();
        return;
    }
    // A number too long, or a part longer than its column, cannot be
    // stored: the user is told and goes back to it, the text kept.
    if (!keepsOwn && number.size() > kMaxPlotNumber) {
        // Said so where composing its characters is what made it too long.
        QString typed = m_text->text();
        if (mode == 1) {
            typed.clear();
            for (const QLineEdit* part : m_parts)
                typed += part->text();
        }
        ui::MsgBox(QStringLiteral("Plot numbers can be at most %1 characters.").arg(kMaxPlotNumber) +
                   ComposedLongerWords(typed, kMaxPlotNumber));
        focusEntry();
        return;
    }
    if (mode == 1) {
        for (int i = 0; i < kPartCount; ++i)
            if (parts[i].size() > kPartWidths[i]) {
                ui::MsgBox(QStringLiteral("This part of the plot number can be at most %1 characters.").arg(kPartWidths[i]));
                m_parts[i]->setFocus();
                return;
            }
    }

    try {
        m_plots->setBookmark(m_plotId);
        m_plots->edit();
        m_plots->setValue("PlotNumber", number);
        // A free-text number leaves no parts behind.
        for (int i = 0; i < kPartCount; ++i)
            m_plots->setValue(kPartColumns[i], mode == 1 ? parts[i] : QString());
        m_plots->update();
    } catch (const db::DbError& e) {
        try {
            if (m_plots->editing())
                m_plots->cancelUpdate();
        } catch (const db::DbError&) {
        }
        // The builder stays open with the number typed, to try again or cancel.
        ui::ShowDbError(e, "The plot number could not be saved.");
        focusEntry();
        return;
    }
    if (!m_addNew && gUserDatabase) {
        // A number stored with blanks that only the old number stood for is
        // found by its number again; what cannot be written now is written
        // at the next opening of the file.
        try {
            TrimStoredPlotNumbers(*gUserDatabase, gCurrentProjectID);
        } catch (const db::DbError&) {
        }
    }
    gCurrentPlotID = m_plotId;
    if (m_groundInspection) {
        gGroundInspectionPlots = m_plots;
        if (m_addNew)
            ++gGroundInspectionPlotCount;
    } else {
        gFullPlots = m_plots;
        if (m_addNew)
            ++gFullPlotCount;
    }
    gPlotDialogAddNew = false;
    gNoPlotsYet = false;
    m_done = true;
    const PlotHandOver handOver{m_plotId, number, m_groundInspection, m_addNew};
    accept();
    if (plotNumberTargets().showSavedPlot)
        plotNumberTargets().showSavedPlot(handOver);
}

void frmPlotNumber::reject()
{
    if (m_done)
        return QDialog::reject();
    m_done = true;
    qint64 shown = 0;
    if (m_addNew && m_plots && m_plotId != 0) {
        try {
            m_plots->setBookmark(m_plotId);
            m_plots->remove();
            shown = returnToPlotBefore();
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, "The new plot could not be removed again; it is kept without a plot number.");
        }
        if (m_groundInspection)
            gGroundInspectionPlots = m_plots;
        else
            gFullPlots = m_plots;
    }
    gCurrentPlotID = 0;
    // Later notes edits must not take the form for one still adding a plot.
    gPlotDialogAddNew = false;
    QDialog::reject();
    if (shown != 0 && plotNumberTargets().showPlotAfterCancel)
        plotNumberTargets().showPlotAfterCancel(m_groundInspection, shown);
}

qint64 frmPlotNumber::returnToPlotBefore()
{
    if (m_plots->recordCount() == 0)
        return 0;
    if (m_cameFrom != 0) {
        try {
            m_plots->setBookmark(m_cameFrom);
            return m_cameFrom;
        } catch (const db::DbError&) {
            // That plot is gone meanwhile: the last one stands in for it.
        }
    }
    m_plots->moveLast();
    return m_plots->bookmark();
}

}  // namespace kalto
