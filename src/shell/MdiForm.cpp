#include "shell/MdiForm.h"

#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"
#include "platform/db/SchemaCheck.h"
#include "platform/files/UserFiles.h"
#include "platform/registry/Registry.h"
#include "platform/text/CharactersShown.h"
#include "platform/ui/ChildWindowAccess.h"
#include "platform/ui/ContextMenus.h"
#include "platform/ui/TextAccess.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/AboutForm.h"
#include "shell/CodeLists.h"
#include "shell/Compaction.h"
#include "shell/CopyBuffer.h"
#include "shell/FileFolders.h"
#include "shell/GridCommands.h"
#include "shell/Globals.h"
#include "shell/ValidationSwitches.h"
#include "shell/InstallationFiles.h"
#include "shell/ShellWidgets.h"
#include "shell/UserDatabase.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <optional>

namespace kalto {

using ui::twipsToPixels;

namespace {

MdiForm* s_mainWindow = nullptr;

const QColor kDarkGreen(0, 64, 0);

QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

QFont boldFont(double points) { return ui::sansFont(points, true); }

void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, colour);
    w->setPalette(palette);
}

// The client area of the main window: the bands aligned to the top and the
// bottom take their heights first. The main panel, while it is shown, fills
// the rest and scrolls when the window is smaller than what it holds;
// otherwise the child-window area gets the rest.
class BandFrame : public QWidget {
public:
    explicit BandFrame(QWidget* parent) : QWidget(parent), m_panelScroll(new QScrollArea(this))
    {
        m_panelScroll->setObjectName(QStringLiteral("Picture1Scroll"));
        m_panelScroll->setFrameShape(QFrame::NoFrame);
        m_panelScroll->setFocusPolicy(Qt::NoFocus);
        m_panelScroll->setWidgetResizable(true);
        m_panelScroll->hide();
    }

    void setParts(QWidget* top, QWidget* panel, QWidget* bottom, QWidget* area)
    {
        m_top = top;
        m_panel = panel;
        m_bottom = bottom;
        m_area = area;
        m_panel->setMinimumSize(panelExtent());
        const bool shown = !panel->isHidden();
        m_panelScroll->setWidget(panel);
        panel->setVisible(shown);
        m_panelScroll->setVisible(shown);
        for (QWidget* w : {top, panel, bottom}) w->installEventFilter(this);
        relayout();
    }

    // What the main panel's controls cover, from its top left corner.
    QSize panelExtent() const
    {
        QRect extent;
        for (QWidget* w : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) extent |= w->geometry();
        return {extent.right() + 1, extent.bottom() + 1};
    }

    void relayout()
    {
        if (!m_area) return;
        const int w = width();
        int y = 0;
        m_top->setGeometry(0, 0, w, m_top->height());
        if (!m_top->isHidden()) y += m_top->height();
        const int bottomTop = height() - m_bottom->height();
        m_bottom->setGeometry(0, bottomTop, w, m_bottom->height());
        const int end = m_bottom->isHidden() ? height() : bottomTop;
        if (!m_panel->isHidden()) {
            m_panelScroll->setGeometry(0, y, w, std::max(0, end - y));
            y = std::max(y, end);
        }
        m_area->setGeometry(0, y, w, std::max(0, end - y));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        relayout();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (watched == m_panel) m_panelScroll->setVisible(!m_panel->isHidden());
            [[fallthrough]];
        case QEvent::Resize:
            if (!m_inLayout && (watched != m_panel || event->type() != QEvent::Resize)) {
                m_inLayout = true;
                relayout();
                m_inLayout = false;
            }
            break;
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QScrollArea* m_panelScroll;
    QWidget* m_top = nullptr;
    QWidget* m_panel = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_area = nullptr;
    bool m_inLayout = false;
};

struct ButtonDef {
    const char* name;
    const char* caption;
    int left, top, width, height;
    bool wraps;
};

const ButtonDef kFormButtons[] = {
    {"cmdSite", "&Site", 855, 1335, 1815, 465, false},
    {"cmdSoil", "S&oil", 840, 1920, 1815, 465, false},
    {"cmdVeg", "&Veg", 840, 2520, 1815, 465, false},
    {"cmdMensuration", "&Mensuration", 840, 3120, 1815, 465, false},
    {"cmdTreeAttributes", "T&ree Attributes    for Wildlife", 2880, 1320, 1815, 698, true},
    {"cmdCWD", "&Coarse Woody        Debris", 2880, 2040, 1815, 698, true},
    {"cmdWildlifeHabitat", "&Wildlife   Habitat", 2880, 2760, 1815, 698, true},
    {"cmdOrlanti", "&GIF", 7095, 1920, 1815, 698, true},
};

// The entry being typed in the form that gCurrentFormName names (the form
// the Edit popup was opened on) through its form's check and save; false
// when the form refused it.
bool commitCurrentFormEntry(QMdiArea* area)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == gCurrentFormName)
            return CommitWindowEntry(sub->widget());
    return true;
}

}  // namespace

MdiForm* frmMdiForm() { return s_mainWindow; }

QWidget* ActiveForm()
{
    QWidget* active = QApplication::activeWindow();
    if (auto* main = qobject_cast<MdiForm*>(active)) {
        if (QMdiSubWindow* sub = main->mdiArea()->activeSubWindow()) return sub->widget();
    }
    return active;
}

MdiForm::MdiForm()
{
    setObjectName(QStringLiteral("frmMdiForm"));
    setWindowTitle(QStringLiteral("Kalto 5"));
    setWindowIcon(ProgramIcon());
    resize(twipsToPixels(10290), twipsToPixels(7275));
    buildPanel();
    buildMenus();
    ui::applyWindowRules(this);
    // A window that goes leaves the keys with the window in front; here,
    // with the form in front, else the main panel's first form button.
    ui::keepFocusInFrontWindow();
    ui::setFirstControl(this, [this]() -> QWidget* {
        if (QMdiSubWindow* sub = m_mdiArea->activeSubWindow(); sub && sub->isVisible() && sub->widget())
            if (QWidget* first = ui::firstControl(sub->widget()))
                return first;
        for (const ButtonDef& def : kFormButtons)
            if (QPushButton* b = button(QString::fromLatin1(def.name)); b && b->isVisible() && b->isEnabled())
                return b;
        return cmdProjectManager();
    });
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1);
    connect(m_timer1, &QTimer::timeout, this, &MdiForm::timer1Tick);
    if (!s_mainWindow) s_mainWindow = this;
}

void MdiForm::showMaximisedChild(QWidget* window, QPointer<QMdiSubWindow>& subWindow)
{
    if (!subWindow) {
        subWindow = m_mdiArea->addSubWindow(window, Qt::FramelessWindowHint);
        subWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    subWindow->showMaximized();
    m_mdiArea->setActiveSubWindow(subWindow);
}

MdiForm::~MdiForm()
{
    // QWidget's destructor moves the focus away from the children it deletes;
    // the window that would be told of it is by then half destroyed.
    disconnect(m_focusConnection);
    if (s_mainWindow == this) s_mainWindow = nullptr;
}

void MdiForm::buildPanel()
{
    auto* frame = new BandFrame(this);
    setCentralWidget(frame);

    m_mdiArea = new QMdiArea(frame);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(QColor(0, 128, 0));
    // A form larger than the window is scrolled, never cut off, and the
    // control that takes the focus is scrolled into view.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { revealInArea(now); });

    for (int i = 0; i < 5; ++i) {
        m_pictures[i] = new PictureBox(frame);
        m_pictures[i]->setObjectName(QStringLiteral("Picture%1").arg(i + 1));
        m_pictures[i]->setBackColor(kDarkGreen);
    }
    PictureBox* panel = m_pictures[0];
    panel->resize(panel->width(), twipsToPixels(6825));
    m_pictures[1]->resize(m_pictures[1]->width(), twipsToPixels(1590));
    m_pictures[2]->resize(m_pictures[2]->width(), 0);
    // The small pictures sit on the main panel.
    m_pictures[3]->setParent(panel);
    m_pictures[3]->setGeometry(twipsRect(75, 4275, 4065, 915));
    m_pictures[3]->setAutoSize(true);
    m_pictures[4]->setParent(panel);
    m_pictures[4]->setGeometry(twipsRect(5175, 4275, 3915, 915));
    m_pictures[4]->setAutoSize(true);

    // The outlines first, so that the buttons lie above them.
    m_shapes[0] = new ShapeBox(Qt::white, 2, panel);
    m_shapes[0]->setObjectName(QStringLiteral("Shape1"));
    m_shapes[0]->setGeometry(twipsRect(600, 720, 4335, 3135));
    m_shapes[1] = new ShapeBox(Qt::white, 2, panel);
    m_shapes[1]->setObjectName(QStringLiteral("Shape2"));
    m_shapes[1]->setGeometry(twipsRect(6900, 960, 2175, 1935));

    m_txtPlotID = new QLineEdit(QStringLiteral("Text1"), panel);
    m_txtPlotID->setObjectName(QStringLiteral("txtPlotID"));
    m_txtPlotID->move(twipsToPixels(6885), twipsToPixels(2790));
    m_txtPlotID->hide();

    auto* manager = new QPushButton(QStringLiteral("&Project Manager"), panel);
    manager->setObjectName(QStringLiteral("cmdProjectManager"));
    manager->setGeometry(twipsRect(8910, 0, 1320, 420));
    QPalette palette = manager->palette();
    palette.setColor(QPalette::Button, QColor(0, 255, 0));
    manager->setPalette(palette);
    manager->setAutoFillBackground(true);

    for (const ButtonDef& def : kFormButtons) {
        QPushButton* b = def.wraps ? new WrapButton(panel) : new QPushButton(panel);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setText(QString::fromLatin1(def.caption));
        b->setGeometry(twipsRect(def.left, def.top, def.width, def.height));
        b->setFont(boldFont(9.75));
    }
    connect(button(QStringLiteral("cmdOrlanti")), &QPushButton::clicked, this, &MdiForm::GroundInspection);

    struct LabelDef {
        int left, top, width, height;
        QColor colour;
        double points;
        Qt::Alignment alignment;
        const char* text;
    };
    const LabelDef labels[] = {
        {1275, 225, 2925, 450, QColor(192, 255, 192), 13.5, Qt::AlignLeft | Qt::AlignVCenter,
         "Ecosystem Field Plots"},
        {2625, 5325, 4500, 375, Qt::white, 8.25, Qt::AlignCenter,
         "Used by field crews to record their ecosystem plot forms"},
        // Within its frame (Shape2), not on its line.
        {6960, 1020, 2055, 900, Qt::white, 12, Qt::AlignHCenter | Qt::AlignTop, "GROUND INSPECTION FORM"},
        {480, 840, 4485, 300, Qt::white, 12, Qt::AlignHCenter | Qt::AlignTop, "QM417 ECOSYSTEM FIELD FORM"},
    };
    for (int i = 0; i < 4; ++i) {
        const LabelDef& def = labels[i];
        auto* label = new QLabel(QString::fromLatin1(def.text), panel);
        label->setObjectName(ui::controlName(QStringLiteral("Label"), i));
        label->setGeometry(twipsRect(def.left, def.top, def.width, def.height));
        label->setFont(boldFont(def.points));
        label->setAlignment(def.alignment);
        label->setWordWrap(true);
        setTextColour(label, def.colour);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_labels[i] = label;
    }
    m_labels[2]->hide();

    // Placed where it would sit on the main panel, but on the client area
    // itself: the panel is hidden while the lists load, and the message must
    // be seen.
    m_loadingLabel = new QLabel(QStringLiteral("Loading drop downs. Please wait"), frame);
    m_loadingLabel->setObjectName(QStringLiteral("Label1"));
    m_loadingLabel->setGeometry(twipsRect(5475, 3075 + 1590, 3615, 315));
    m_loadingLabel->setFont(boldFont(9.75));
    QPalette loading = m_loadingLabel->palette();
    loading.setColor(QPalette::Window, QColor(128, 255, 128));
    m_loadingLabel->setPalette(loading);
    m_loadingLabel->setAutoFillBackground(true);
    m_loadingLabel->hide();

    frame->setParts(m_pictures[1], m_pictures[0], m_pictures[2], m_mdiArea);
    m_loadingLabel->raise();
    m_panelExtent = frame->panelExtent();
}

void MdiForm::buildMenus()
{
    const auto item = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        m_actions[a->objectName()] = a;
        return a;
    };
    const auto submenu = [this](const char* name, const char* caption) {
        auto* menu = new QMenu(QString::fromLatin1(caption), this);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        m_actions[menu->objectName()] = menu->menuAction();
        return menu;
    };

    QMenu* file = submenu("mnuFile", "&File");
    menuBar()->addMenu(file);
    connect(item(file, "mnuCreateNewDatabase", "&Create a New Database"), &QAction::triggered, this,
            &MdiForm::CreateNewDatabase);
    connect(item(file, "mnuOpenDatabase", "&Open Database"), &QAction::triggered, this, &MdiForm::OpenDatabase);
    connect(item(file, "mnuCompactDatabase", "Com&pact a Database"), &QAction::triggered, this,
            &MdiForm::CompactDatabase);
    QMenu* print = submenu("mnuPrint", "P&rint");
    file->addMenu(print);
    connect(item(print, "mnuPrintGrid", "Print &Grid"), &QAction::triggered, this, [] { PrintGrid(); });
    item(print, "mnuIncludeRowShading", "&Include Row Shading")->setCheckable(true);
    print->menuAction()->setEnabled(false);
    QAction* toExcel = item(file, "mnuExportToExcel", "Export Grid to &Excel");
    toExcel->setEnabled(false);
    connect(toExcel, &QAction::triggered, this, [] { ExportGridToExcel(); });
    // "P&rint" has R; one key does one thing in a menu too.
    QAction* toFile = item(file, "mnuExportGridToFile", "Export Grid to &File");
    toFile->setEnabled(false);
    connect(toFile, &QAction::triggered, this, [] { ExportGridToFile(); });
    connect(item(file, "mnuExit", "E&xit"), &QAction::triggered, this, &MdiForm::Exit);

    QMenu* utilities = submenu("mnuUtilities", "&Utilities");
    menuBar()->addMenu(utilities);
    item(utilities, "mnuDeletePlot", "&Delete Plot");
    item(utilities, "mnuRenamePlot", "&Rename Plot");
    connect(item(utilities, "mnuTableEntryTool", "&Table Entry Tool"), &QAction::triggered, this,
            &MdiForm::TableEntryTool);
    utilities->addSeparator();
    item(utilities, "mnuRenameSpeciesCode", "Rename S&pecies Code");
    utilities->addSeparator();
    item(utilities, "mnuValidateData", "&Validate Data");
    utilities->addSeparator();
    item(utilities, "mnuReportingTool", "Reportin&g Tool");
    utilities->addSeparator();
    QMenu* bramtor = submenu("mnuBramtor", "&Bramtor");
    utilities->addMenu(bramtor);
    connect(item(bramtor, "mnuImportSiteIndex", "I&mport Site Index"), &QAction::triggered, this,
            &MdiForm::ImportSiteIndex);
    connect(item(bramtor, "mnuExportToBramtor", "E&xport to Bramtor"), &QAction::triggered, this,
            &MdiForm::ExportToBramtor);
    QAction* allProjects = item(bramtor, "mnuExportAllProjects", "Export &All Projects");
    allProjects->setCheckable(true);
    connect(allProjects, &QAction::triggered, this, &MdiForm::ExportAllProjects);
    utilities->menuAction()->setEnabled(false);

    QMenu* help = submenu("mnuHelp", "&Help");
    menuBar()->addMenu(help);
    connect(item(help, "mnuLookup", "Lookup Lists"), &QAction::triggered, this, &MdiForm::LookupLists);
    connect(item(help, "mnuAbout", "&About"), &QAction::triggered, this, &MdiForm::ShowAbout);

    m_editMenu = submenu("mnuEdit", "Edit");
    // Popped up over the forms, never from the bar: found on the
    // accessibility bus by its own name while it is up.
    m_editMenu->setAccessibleName(ui::captionText(m_editMenu->title()));
    ui::exposeContextMenus();
    ui::exposeTextsToAccessibility();
    ui::exposeChildWindowsToAccessibility();
    ui::openContextMenusByKeyboard();
    connect(item(m_editMenu, "mnuCopy", "Copy Form"), &QAction::triggered, this, [this] {
        // As the form's own button does: the entry being typed is saved
        // first, and a refused one stops the copy.
        if (commitCurrentFormEntry(m_mdiArea))
            CopyCurrentForm();
    });
    item(m_editMenu, "mnuPaste", "Paste Form")->setEnabled(false);

    // In a child window the window's own access keys win over the menus'.
    ui::installMenuAccessKeys(menuBar(), [this](QWidget* focus) -> QWidget* {
        for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
            if (sub->widget() && sub->widget()->isAncestorOf(focus)) return sub->widget();
        return nullptr;
    });
}

QWidget* MdiForm::Picture(int number) const
{
    return number >= 1 && number <= 5 ? m_pictures[number - 1] : nullptr;
}

QLabel* MdiForm::Label(int index) const { return index >= 0 && index < 4 ? m_labels[index] : nullptr; }

// Looked up among the main window's own controls and menus only: the data
// forms in its client area have buttons of the same names.
QPushButton* MdiForm::button(const QString& name) const { return ui::findControl<QPushButton>(this, name); }

QAction* MdiForm::action(const QString& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

bool MdiForm::Load(const StartupOptions& options)
{
    HideMainButtons();

    m_lock = InstanceLock::acquire(options.lockPath.isEmpty() ? DefaultLockPath() : options.lockPath);
    if (!m_lock) {
        ui::MsgBox(QStringLiteral("Cannot load program again."), ui::vbExclamation,
                   QStringLiteral("The requested application is already open"));
        EndProgram(0);
        return false;
    }

    std::optional<ui::BusyCursor> busy(std::in_place);
    QString location = registry::RegistryRead(registry::kKaltoKey, QStringLiteral("Location"));
    if (location.isEmpty()) {
        busy.reset();
        QString text = QStringLiteral("Kalto cannot be found in your windows registry.  ") +
                       QStringLiteral("Please install the program again, or ask the person who installed it "
                                      "on this computer for help.");
        // A file that is there but cannot be read is no matter of installing.
        if (const QString unreadable = registry::RegistryUnreadableReason(); !unreadable.isEmpty())
            text += QStringLiteral("\n\nThe settings file %1 cannot be read: %2.")
                        .arg(PathShown(registry::registryFilePath()), unreadable);
        ui::MsgBox(text, ui::vbInformation, QStringLiteral("Missing Initialization File"));
        m_lock.reset();
        EndProgram(0);
        return false;
    }
    if (!location.endsWith(u'/')) location += u'/';
    gInstallFolder = location;
    // A compaction killed part way left its copy beside its database, most
    // likely in the folder a database was last chosen in.
    QStringList compactionFolders = {gInstallFolder + QStringLiteral("system/"), StartFolder(file_kind::kDatabase)};
    if (const QString last = registry::RegistryRead(registry::kKaltoKey, QStringLiteral("Startup")); !last.isEmpty())
        compactionFolders << QFileInfo(last).absolutePath();
    compactionFolders.removeDuplicates();
    for (const QString& folder : compactionFolders) SweepCompactionLeftovers(folder);
    RemoveBackupLeftover();
    gSystemDatabasePath = InstallationFile(QStringLiteral("system.mdb"));
    // A log beside the installation's databases, which may be another
    // database's, is read with them: said as at every opening.
    for (const QString& file : {gSystemDatabasePath, InstallationFile(QStringLiteral("template.mdb"))})
        if (const std::optional<QString> log =
                LogReadWith(file, files::WritableHere(file) ? LogReading::TakenIn : LogReading::LeftAsTheyAre))
            ui::Tell(*log, ui::vbExclamation);
    try {
        ReadTellingWhatWasSetAside([] { db::Database::setSystemDatabasePath(gSystemDatabasePath); });
    } catch (const db::DbError&) {
        // A missing system database is reported by the relinking below.
    }

    if (!RelinkSystemTables(InstallationFile(QStringLiteral("template.mdb")))) {
        m_lock.reset();
        return false;
    }
    // Every user database is a copy of the template: what it holds of the
    // template's definitions is not read again at each opening.
    db::KnowDefinitionsOf(InstallationFile(QStringLiteral("template.mdb")));
    try {
        // A journal or copy beside it set aside is told, and it opens as it was.
        ReadTellingWhatWasSetAside([&] { gSystemDatabase = db::Database::open(gSystemDatabasePath); });
    } catch (const db::DbError& e) {
        busy.reset();
        ui::MsgBox(QStringLiteral("%1 (Error #%2)").arg(e.description()).arg(e.number()), ui::vbCritical,
                   QStringLiteral("Error"));
        m_lock.reset();
        EndProgram(1);
        return false;
    }
    UpdateSystemLists(*gSystemDatabase);
    busy.reset();

    m_loadingLabel->show();
    m_timer1->start();
    loadPictures();
    m_pictures[0]->hide();
    return true;
}

void MdiForm::loadPictures()
{
    static const char* const files[] = {"forest.jpg", "Resource.jpg", "forests.jpg", "SmallResource.jpg",
                                        "Smallforests.jpg"};
    // A missing picture leaves its box plain; the program works without it.
    for (int i = 0; i < 5; ++i) {
        const QString path = gInstallFolder + QStringLiteral("system/") + QString::fromLatin1(files[i]);
        if (!m_pictures[i]->loadPicture(path)) qWarning("kalto5: cannot load the picture %s", qPrintable(path));
    }
}

void MdiForm::timer1Tick()
{
    m_timer1->stop();
    try {
        LoadDropDownLists();
    } catch (const db::DbError& e) {
        ui::MsgBox(QStringLiteral("%1 (Error #%2)").arg(e.description()).arg(e.number()), ui::vbCritical,
                   QStringLiteral("Error"));
        EndProgram(1);
    }
    m_loadingLabel->hide();
}

void MdiForm::HideMainButtons()
{
    for (const char* name : {"cmdTreeAttributes", "cmdCWD", "cmdWildlifeHabitat", "cmdSite", "cmdVeg", "cmdSoil",
                             "cmdMensuration", "cmdOrlanti"})
        button(QString::fromLatin1(name))->hide();
    for (int i : {0, 1, 3, 2}) m_labels[i]->hide();
    m_shapes[0]->hide();
    m_shapes[1]->hide();
    cmdProjectManager()->hide();
}

void MdiForm::ShowMainButtons()
{
    for (const char* name : {"cmdSite", "cmdVeg", "cmdSoil", "cmdMensuration", "cmdOrlanti"})
        button(QString::fromLatin1(name))->show();
    for (int i : {0, 1, 3, 2}) m_labels[i]->show();
    m_shapes[0]->show();
    m_shapes[1]->show();
    cmdProjectManager()->show();
    // Site-index projects have no tree-attribute, woody-debris or wildlife forms.
    gWildlifeFormsHidden = gCurrentProjectType != 0;
    for (QPushButton* b : {cmdTreeAttributes(), cmdCWD(), cmdWildlifeHabitat()}) b->setVisible(!gWildlifeFormsHidden);
}

void MdiForm::revealInArea(QWidget* control)
{
    if (!control || !m_mdiArea->isAncestorOf(control)) return;
    QWidget* viewport = m_mdiArea->viewport();
    const QRect room = viewport->rect();
    const QRect at(control->mapTo(viewport, QPoint(0, 0)), control->size());
    // The least scrolling that shows the control, its top left corner first.
    const auto shift = [](int low, int high, int roomLow, int roomHigh) {
        if (low < roomLow) return low - roomLow;
        if (high > roomHigh) return std::min(high - roomHigh, low - roomLow);
        return 0;
    };
    if (const int dx = shift(at.left(), at.right(), room.left(), room.right()))
        m_mdiArea->horizontalScrollBar()->setValue(m_mdiArea->horizontalScrollBar()->value() + dx);
    if (const int dy = shift(at.top(), at.bottom(), room.top(), room.bottom()))
        m_mdiArea->verticalScrollBar()->setValue(m_mdiArea->verticalScrollBar()->value() + dy);
}

void MdiForm::makeRoomFor(const QSize& formSize) { m_largestForm = m_largestForm.expandedTo(formSize); }

QSize MdiForm::openingSize() const
{
    const QSize content = m_panelExtent.expandedTo(m_largestForm);
    return {content.width(), menuBar()->sizeHint().height() + m_pictures[1]->height() + content.height() +
                                 m_pictures[2]->height()};
}

void MdiForm::showAtOpeningSize()
{
    // Room for a title bar and borders that the window system adds.
    const QSize frame(16, 48);
    const QSize wanted = openingSize();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(QPoint(), wanted + frame);
    // The program's first window takes the keys, whatever the window
    // system does with a window that was not clicked.
    if (wanted.width() + frame.width() > room.width() || wanted.height() + frame.height() > room.height()) {
        showMaximized();
        activateWindow();
        return;
    }
    resize(wanted);
    show();
    ui::centreOnScreen(this);
    activateWindow();
}

void MdiForm::saveValidationIfProjectOpen()
{
    if (gCurrentProjectID == 0 || !gUserDatabase || !gUserDatabase->isOpen() || !gSaveValidationSettingsHook) return;
    try {
        gSaveValidationSettingsHook();
    } catch (const db::DbError& e) {
        // Leaving the program is not stopped by a failed save.
        ui::ShowDbError(e, SwitchesNotSavedMessage());
    }
}

void MdiForm::ShowAbout() { frmAbout()->exec(); }

void MdiForm::AddMissingTerrainFields()
{
    if (gUserDatabase && gUserDatabase->isOpen()) kalto::AddMissingTerrainFields(*gUserDatabase);
}

}  // namespace kalto
