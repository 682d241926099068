// The rules every window follows (Tab in layout order, accessible names from
// the captions, a form's access keys before the menu bar's) and the layout
// check that every window's tests run, each on a small window made to show
// one fault.

#include "platform/ui/DataCombo.h"
#include "support/ModalDialog.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/WindowRules.h"
#include "shell/ShellWidgets.h"
#include "support/LayoutCheck.h"
#include "ui_test_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ui = kalto::ui;
using kalto::test::joined;
using kalto::test::layoutProblems;
using kalto::test::LayoutFits;

namespace {

template <typename T>
T* add(QWidget* parent, const char* name, QRect at, const QString& text = {})
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(at);
    if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>)
        w->setText(text);
    return w;
}

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The names of the controls the focus visits, pressing Tab from the first.
QStringList tabWalk(QWidget* first, int steps)
{
    first->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < steps; ++i) {
        QWidget* focus = QApplication::focusWidget();
        // A compound control holds the focus in one of its parts.
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        visited << (focus ? focus->objectName() : QStringLiteral("(none)"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return visited;
}

// A form made in an order that has nothing to do with its layout: the
// buttons first, the rows bottom up, a check box at the right end of its
// caption, a combo, and a hidden caption at a shown caption's place.
class ScrambledForm : public QWidget {
public:
    ScrambledForm()
    {
        setWindowTitle(QStringLiteral("Scrambled"));
        resize(420, 200);
        add<QPushButton>(this, "cmdOK", {300, 160, 100, 26}, QStringLiteral("OK"));
        add<QPushButton>(this, "cmdNext", {20, 160, 100, 26}, QStringLiteral("&Next"));
        // Row 2: caption over two boxes, then a box captioned on its left.
        add<QLabel>(this, "lblElevation", {20, 90, 150, 15}, QStringLiteral("Elevation (m.)"));
        add<QLineEdit>(this, "txtSlope", {100, 106, 70, 21});
        add<QLineEdit>(this, "txtElevation", {20, 106, 70, 21});
        add<QLabel>(this, "lblAspect", {190, 109, 50, 15}, QStringLiteral("Aspect"));
        add<QLineEdit>(this, "txtAspect", {244, 106, 60, 21});
        // Row 1: a combo, a box under its caption with a check box at the
        // caption's right end, level with the box, and a hidden caption
        // where a shown one stands.
        add<QLabel>(this, "lblSeries", {200, 20, 100, 15}, QStringLiteral("Site Series"));
        add<QLabel>(this, "lblHidden", {200, 20, 100, 15}, QStringLiteral("Polygon"))->hide();
        add<QLineEdit>(this, "txtSeries", {200, 36, 100, 21});
        add<QCheckBox>(this, "chkSite", {304, 30, 16, 16});
        add<QLabel>(this, "lblMoisture", {20, 20, 150, 15}, QStringLiteral("Moisture Regime"));
        add<ui::DataCombo>(this, "cboMoisture", {20, 36, 150, 21});
        // A label named as a buddy wins over where it stands.
        auto* buddy = add<QLabel>(this, "lblFrame", {330, 60, 80, 15}, QStringLiteral("&Frame No."));
        auto* frame = add<QLineEdit>(this, "txtFrame", {330, 36, 80, 21});
        buddy->setBuddy(frame);
        ui::applyWindowRules(this);
        kalto::test::showActive(this);
    }
    QWidget* child(const char* name) const { return findChild<QWidget*>(QString::fromLatin1(name)); }
};

TEST(WindowRules, TabRunsThroughTheDataRowByRowThenTheButtons)
{
    ScrambledForm form;
    const QStringList expected{"cboMoisture", "txtSeries", "chkSite", "txtFrame", "txtElevation",
                               "txtSlope",    "txtAspect", "cmdNext", "cmdOK",    "cboMoisture"};
    EXPECT_EQ(joined(tabWalk(form.child("cboMoisture"), int(expected.size()))), joined(expected));
}

TEST(WindowRules, AControlWithNoHeightKeepsItsPlaceInTheTabOrder)
{
    // A grid squeezed to nothing by a small window still ends its row.
    QWidget window;
    auto* flat = add<QLineEdit>(&window, "txtFlat", {10, 40, 100, 0});
    auto* top = add<QLineEdit>(&window, "txtTop", {10, 10, 100, 20});
    const std::vector<QWidget*> order = ui::layoutTabOrder(&window);
    EXPECT_EQ(order, (std::vector<QWidget*>{top, flat}));
}

TEST(WindowRules, AColumnMarkedAsATabBlockIsReadWhole)
{
    // Two columns whose boxes stand level with each other.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Columns"));
    window.resize(300, 140);
    auto* left = add<QWidget>(&window, "picLeft", {0, 0, 150, 140});
    auto* right = add<QWidget>(&window, "picRight", {150, 0, 150, 140});
    add<QLineEdit>(left, "txtRegion", {10, 10, 100, 21});
    add<QLineEdit>(left, "txtZone", {10, 50, 100, 21});
    add<QLineEdit>(right, "txtSymbol", {10, 10, 100, 21});
    add<QLineEdit>(right, "txtMapUnit", {10, 50, 100, 21});
    add<QPushButton>(right, "cmdOK", {10, 100, 100, 26}, QStringLiteral("OK"));
    ui::applyWindowRules(&window);
    kalto::test::showActive(&window);
    const QStringList rows{"txtRegion", "txtSymbol", "txtZone", "txtMapUnit", "cmdOK"};
    EXPECT_EQ(joined(tabWalk(window.findChild<QWidget*>("txtRegion"), 5)), joined(rows));

    ui::setTabBlock(left);
    ui::setTabBlock(right);
    ui::applyLayoutTabOrder(&window);
    const QStringList columns{"txtRegion", "txtZone", "txtSymbol", "txtMapUnit", "cmdOK"};
    EXPECT_EQ(joined(tabWalk(window.findChild<QWidget*>("txtRegion"), 5)), joined(columns));
}

TEST(WindowRules, EveryDataControlIsNamedByItsCaption)
{
    ScrambledForm form;
    const std::pair<const char*, const char*> names[] = {
        {"cboMoisture", "Moisture Regime"},  // caption above
        {"txtElevation", "Elevation (m.)"},  // one caption over two boxes
        {"txtSlope", "Elevation (m.)"},
        {"txtAspect", "Aspect"},             // caption on its left
        {"chkSite", "Site Series"},          // check box at the caption's end
        {"txtSeries", "Site Series"},        // the shown caption, not the hidden one
        {"txtFrame", "Frame No."},           // its buddy, access key taken off
        {"cmdNext", "Next"},                 // a button by its own caption
    };
    for (const auto& [control, name] : names)
        EXPECT_EQ(accessibleName(form.child(control)), QString::fromLatin1(name)) << control;
    // A screen reader reaches the combo's text box and drop button, not the combo.
    auto* combo = form.findChild<ui::DataCombo*>(QStringLiteral("cboMoisture"));
    EXPECT_EQ(accessibleName(combo->lineEdit()), QStringLiteral("Moisture Regime"));
    EXPECT_EQ(accessibleName(combo->dropButton()), QStringLiteral("Moisture Regime"));
}

TEST(WindowRules, ABoxThatOnlyShowsAValueIsNamedByItsCaption)
{
    // A form's plot number: read only and passed by Tab, yet read aloud.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Shown only"));
    window.resize(300, 60);
    add<QLabel>(&window, "lblPlot", {10, 13, 90, 15}, QStringLiteral("Plot Number "));
    auto* plot = add<QLineEdit>(&window, "txtPlotNumber", {104, 10, 120, 21});
    plot->setReadOnly(true);
    plot->setFocusPolicy(Qt::NoFocus);
    ui::applyWindowRules(&window);
    kalto::test::showActive(&window);
    EXPECT_EQ(accessibleName(plot), QStringLiteral("Plot Number"));
}

TEST(WindowRules, AComboKeepsItsPartsNamedWhenItsCaptionIsSetLater)
{
    // A dialog made with a stand-in caption that its opener sets before showing it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Later caption"));
    window.resize(300, 80);
    auto* caption = add<QLabel>(&window, "Label1(0)", {10, 10, 200, 15}, QStringLiteral("Label1"));
    auto* combo = add<ui::DataCombo>(&window, "SSDBCombo1(0)", {10, 28, 150, 21});
    ui::applyWindowRules(&window);
    caption->setText(QStringLiteral("Choose Project Name to Delete."));
    kalto::test::showActive(&window);
    EXPECT_EQ(accessibleName(combo), QStringLiteral("Choose Project Name to Delete."));
    EXPECT_EQ(accessibleName(combo->lineEdit()), QStringLiteral("Choose Project Name to Delete."));
    EXPECT_EQ(accessibleName(combo->dropButton()), QStringLiteral("Choose Project Name to Delete."));
}

TEST(WindowRules, AGridsTableCarriesTheGridsCaption)
{
    // The focus and a screen reader land on the grid's table, not on the grid.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Grid"));
    window.resize(300, 200);
    auto* grid = add<ui::DataGrid>(&window, "SSDBGrid1", {10, 10, 280, 180});
    grid->setCaption(QStringLiteral("Validation is ON when checked"));
    ui::applyWindowRules(&window);
    kalto::test::showActive(&window);
    EXPECT_EQ(accessibleName(grid->view()), QStringLiteral("Validation is ON when checked"));
}

TEST(WindowRules, AccessKeysOfCaptions)
{
    const std::tuple<const char*, QChar, const char*> captions[] = {
        {"&Find", u'F', "Find"},
        {"V&alidation", u'A', "Validation"},
        {"&<", u'<', "<"},
        {"Fish && &Chips", u'C', "Fish & Chips"},
        {"Lookup Lists", QChar(), "Lookup Lists"},
        {"R&&D", QChar(), "R&D"},
    };
    for (const auto& [caption, key, shown] : captions) {
        EXPECT_EQ(ui::accessKey(QString::fromLatin1(caption)), key) << caption;
        EXPECT_EQ(ui::captionText(QString::fromLatin1(caption)), QString::fromLatin1(shown)) << caption;
    }
}

// A main window whose menu bar and child form share Alt+F: inside the form
// the form's "&Find" takes it and "File" shows no access key; outside, the
// menu has it back. F10 opens the first menu.
TEST(WindowRules, AFormsAccessKeyWinsOverTheMenuBar)
{
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Main"));
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"));
    QMenu* help = main.menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About"));
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* form = new QWidget;
    auto* box = add<QLineEdit>(form, "txtBox", {10, 10, 100, 21});
    auto* find = add<QPushButton>(form, "cmdFind", {10, 40, 100, 26}, QStringLiteral("&Find"));
    int finds = 0;
    QObject::connect(find, &QPushButton::clicked, [&finds] { ++finds; });
    QMdiSubWindow* sub = area->addSubWindow(form);
    ui::installMenuAccessKeys(main.menuBar(), [area](QWidget* focus) -> QWidget* {
        for (QMdiSubWindow* s : area->subWindowList())
            if (s->widget() && s->widget()->isAncestorOf(focus))
                return s->widget();
        return nullptr;
    });
    main.resize(400, 300);
    kalto::test::showActive(&main);
    sub->showMaximized();

    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(file->title(), QStringLiteral("File"));
    EXPECT_EQ(help->title(), QStringLiteral("&Help"));
    // Shared with the menu bar, the key would only move the focus to "&Find".
    QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finds == 1; }, kalto::test::kStateBoundMs)) << "Alt+F presses Find";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finds == 2; }, kalto::test::kStateBoundMs)) << "every time";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "and opens no menu";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), file) << "F10 opens the first menu";
    QTest::keyClick(file, Qt::Key_Escape);
    if (QApplication::activePopupWidget())
        QApplication::activePopupWidget()->close();

    // Out of the form, the menu bar has its key again.
    main.menuBar()->setFocus();
    area->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->hasFocus(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(file->title(), QStringLiteral("&File"));
}

// A dialog, on its own or over the main window, draws a border of its own
// along every edge in a colour that stands out from its background, which
// it keeps; a form inside the main window draws none.
TEST(WindowRules, ADialogStandsOutWithABorderOfItsOwn)
{
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Main"));
    main.resize(500, 400);
    kalto::test::showActive(&main);
    struct Case {
        const char* name;
        QWidget* parent;
        QColor background;
        QColor border;
    };
    const Case cases[] = {
        {"a green dialog over the main window", &main, QColor(0, 128, 0), Qt::black},
        {"a grey dialog of its own", nullptr, QColor(192, 192, 192), Qt::black},
        {"a dark dialog", &main, QColor(0, 0, 64), Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog(c.parent);
        dialog.setWindowTitle(QStringLiteral("Dialog"));
        QPalette palette = dialog.palette();
        palette.setColor(QPalette::Window, c.background);
        dialog.setPalette(palette);
        add<QPushButton>(&dialog, "cmdReturn", {20, 20, 80, 26}, QStringLiteral("&Return"));
        dialog.resize(200, 120);
        ui::applyWindowRules(&dialog);
        dialog.show();
        const QImage shot = dialog.grab().toImage();
        for (const QPoint at : {QPoint(0, 0), QPoint(100, 1), QPoint(199, 60), QPoint(100, 118), QPoint(1, 119)})
            EXPECT_EQ(QColor(shot.pixel(at)), c.border) << at.x() << "," << at.y();
        EXPECT_EQ(QColor(shot.pixel(150, 80)), c.background) << "the dialog keeps its colour";
    }

    auto* form = new QWidget;
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    QMdiSubWindow* sub = area->addSubWindow(form);
    ui::applyWindowRules(form);
    sub->show();
    form->resize(200, 120);
    const QImage formShot = form->grab().toImage();
    EXPECT_EQ(QColor(formShot.pixel(0, 0)), QColor(formShot.pixel(100, 60))) << "a form draws no border";
}

// --- The layout check ----------------------------------------------------------

// A small window that passes, to which each case below adds one fault.
class CheckedWindow : public QWidget {
public:
    CheckedWindow()
    {
        setObjectName(QStringLiteral("frmChecked"));
        setWindowTitle(QStringLiteral("Checked"));
        resize(360, 200);
        add<QLabel>(this, "lblName", {10, 10, 150, 15}, QStringLiteral("Enter Project Name"));
        add<QLineEdit>(this, "txtName", {10, 26, 150, 21});
        add<QCheckBox>(this, "chkStem", {10, 56, 150, 20}, QStringLiteral("Stem Analysis"));
        add<QPushButton>(this, "cmdContinue", {10, 160, 100, 28}, QStringLiteral("C&ontinue"));
        add<QPushButton>(this, "cmdCancel", {120, 160, 100, 28}, QStringLiteral("&Cancel"));
    }
    void finish()
    {
        ui::applyWindowRules(this);
        kalto::test::showActive(this);
    }
};

TEST(LayoutCheck, AWindowThatFitsPasses)
{
    EXPECT_TRUE(ui::missingProgramFonts().isEmpty())
        << "install fonts-liberation2: " << ui::missingProgramFonts().join(u' ').toStdString();
    CheckedWindow w;
    w.finish();
    EXPECT_TRUE(LayoutFits(&w));
}

TEST(LayoutCheck, EachFaultIsReported)
{
    struct Case {
        const char* fault;
        std::function<void(QWidget*)> make;
        const char* reported;
    };
    const std::vector<Case> cases = {
        {"a caption cut short",
         [](QWidget* w) { add<QLabel>(w, "lblUnit", {200, 10, 60, 15}, QStringLiteral("Biogeoclimatic Unit")); },
         "frmChecked/lblUnit: \"Biogeoclimatic Unit\" needs"},
        {"a wrapped caption without room for its lines",
         [](QWidget* w) {
             add<QLabel>(w, "lblLong", {200, 40, 80, 15}, QStringLiteral("Data Entry Tool for field forms"))
                 ->setWordWrap(true);
         },
         "lblLong: \"Data Entry Tool for field forms\" needs"},
        {"a button caption cut short",
         [](QWidget* w) { add<QPushButton>(w, "cmdManager", {230, 160, 50, 28}, QStringLiteral("&Project Manager")); },
         "cmdManager: \"&Project Manager\" needs"},
        {"a wrapping button without room for its lines",
         [](QWidget* w) {
             auto* b = new kalto::WrapButton(QStringLiteral("T&ree Attributes    for Wildlife"), w);
             b->setObjectName(QStringLiteral("cmdTree"));
             b->setGeometry(230, 160, 60, 28);
         },
         "cmdTree: \"T&ree Attributes"},
        {"a check box caption cut short",
         [](QWidget* w) { add<QCheckBox>(w, "chkLong", {200, 80, 60, 20}, QStringLiteral("Stem Analysis")); },
         "chkLong: \"Stem Analysis\" needs"},
        {"a group box title cut short",
         [](QWidget* w) {
             auto* g = add<QGroupBox>(w, "Frame1", {200, 100, 50, 40});
             g->setTitle(QStringLiteral("Choose Plot type"));
         },
         "Frame1: \"Choose Plot type\" needs"},
        {"a control outside its parent",
         [](QWidget* w) { add<QLineEdit>(w, "txtOut", {300, 190, 100, 21})->setAccessibleName("Out"); },
         "frmChecked/txtOut: 100x21 at (300,190) is not inside its parent (360x200)"},
        {"two controls over one another",
         [](QWidget* w) { add<QPushButton>(w, "cmdOver", {40, 165, 50, 20}, QStringLiteral("Over")); },
         "frmChecked/cmdContinue and frmChecked/cmdOver overlap"},
        {"a control across an outline's line",
         [](QWidget* w) {
             auto* frame = new kalto::ShapeBox(Qt::white, 2, w);
             frame->setObjectName(QStringLiteral("Shape1"));
             frame->setGeometry(200, 60, 120, 80);
             add<QPushButton>(w, "cmdInside", {210, 70, 60, 24}, QStringLiteral("In"));
             add<QPushButton>(w, "cmdAcross", {290, 100, 60, 24}, QStringLiteral("Across"));
         },
         "frmChecked/cmdAcross crosses the line of frmChecked/Shape1"},
        {"a box too low for its text",
         [](QWidget* w) { add<QLineEdit>(w, "txtLow", {200, 10, 100, 10})->setAccessibleName("Low"); },
         "txtLow: 10 high"},
        {"a display-only box whose text is cut",
         [](QWidget* w) {
             auto* box = add<QLineEdit>(w, "txtProjectID", {200, 10, 60, 21});
             box->setAccessibleName("Project ID");
             box->setReadOnly(true);
             box->setText(QStringLiteral("North Ridge 2025"));
         },
         "txtProjectID: \"North Ridge 2025\" needs"},
        {"a disabled box whose text is cut",
         [](QWidget* w) {
             auto* box = add<QLineEdit>(w, "txtShown", {200, 10, 60, 21});
             box->setAccessibleName("Shown");
             box->setText(QStringLiteral("North Ridge 2025"));
             box->setEnabled(false);
         },
         "txtShown: \"North Ridge 2025\" needs"},
        {"a combo that is a sliver",
         [](QWidget* w) { add<ui::DataCombo>(w, "cboNarrow", {200, 10, 24, 21})->setAccessibleName("Narrow"); },
         "cboNarrow: its box"},
        {"two controls with one access key",
         [](QWidget* w) { add<QPushButton>(w, "cmdCopy", {230, 160, 60, 28}, QStringLiteral("&Copy")); },
         "Alt+C is the access key of frmChecked/cmdCancel, frmChecked/cmdCopy"},
        {"a box nobody names",
         [](QWidget* w) { add<QLineEdit>(w, "txtNameless", {200, 120, 100, 21}); },
         "frmChecked/txtNameless: no accessible name"},
        {"a font that is not installed",
         [](QWidget* w) {
             auto* l = add<QLabel>(w, "lblOld", {200, 10, 100, 15}, QStringLiteral("Old"));
             l->setFont(QFont(QStringLiteral("MS Sans Serif")));
         },
         "lblOld: the font \"MS Sans Serif\" is not installed"},
        {"a window without a caption", [](QWidget* w) { w->setWindowTitle(QString()); },
         "frmChecked: the window has no caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CheckedWindow w;
        c.make(&w);
        w.finish();
        const QStringList problems = layoutProblems(&w);
        ASSERT_EQ(problems.size(), 1) << joined(problems);
        EXPECT_TRUE(problems.first().contains(QString::fromLatin1(c.reported))) << problems.first().toStdString();
    }
}

// Hidden controls and a control within an outline are no fault; neither is
// a caption that fits only because it wraps.
TEST(LayoutCheck, HiddenControlsOutlinesAndWrappedCaptionsPass)
{
    CheckedWindow w;
    add<QPushButton>(&w, "cmdHidden", {60, 165, 80, 20}, QStringLiteral("&Cancelled"))->hide();
    auto* frame = new kalto::ShapeBox(Qt::white, 2, &w);
    frame->setObjectName(QStringLiteral("Shape1"));
    frame->setGeometry(195, 60, 160, 90);
    // Wider than the outline, but its text lies within.
    auto* heading = add<QLabel>(&w, "lblHeading", {190, 70, 170, 40}, QStringLiteral("GROUND INSPECTION"));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    heading->setWordWrap(true);
    w.finish();
    EXPECT_TRUE(LayoutFits(&w));
}

TEST(LayoutCheck, MenuItemsSharingAnAccessKeyAreReported)
{
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Main"));
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(QStringLiteral("P&rint"));
    file->addAction(QStringLiteral("Export G&rid to File"));
    main.setCentralWidget(new QWidget);
    kalto::test::showActive(&main);
    const QStringList problems = layoutProblems(&main);
    ASSERT_EQ(problems.size(), 1) << joined(problems);
    EXPECT_EQ(problems.first(), QStringLiteral("mnuFile: R is the access key of P&rint, Export G&rid to File"));
}

}  // namespace
