// The program ends in any state a crew can leave it in: an entry a form's
// check refuses, being typed or with its refusal up; a grid row; a form left
// behind the Table Entry Tool with an entry; the notes window, the
// validation tool or a file dialog open.
//
// The desktop ends it (SIGTERM at log-out, SIGHUP): the program ends by
// itself within a bound, nobody clicking anything: what can be stored is,
// the validation switches are saved, and each dropped entry is named on
// standard error. Each case runs the program in a child process (this
// binary, one test) with the real boxes and dialogs, since one that waits
// would never end in the test itself; the child prints a line once the
// state is reached.
//
// The user leaves it (File > Exit by the mouse or by keys, the close box,
// the window manager's close): a refused entry is shown on screen first and the program stays up
// until the user answers; going back keeps the entry, with the focus on it;
// leaving without it ends the program with the entry not stored.
#include "app/Startup.h"
#include "forms/PlotForm.h"
#include "forms/soil/SoilForm.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "app/ProgramOnNorth.h"
#include "forms/site/SiteForm.h"
#include "support/CoveredForm.h"
#include "support/UserLeaving.h"
#include "shell/NotesForm.h"
#include "shell/Program.h"
#include "support/ForeignLock.h"
#include "support/HeldAddressSpace.h"

#include <QTableView>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <type_traits>

namespace kalto::test {

namespace {

const char* const kReady = "state-reached";
// How long the program may take to end once asked, on a loaded machine.
constexpr int kEndBoundMs = 20000;

// Keys typed one by one into whatever has the keyboard: the first key in a
// grid's cell opens its editor, which takes the rest.
void typeKeys(const QString& keys)
{
    for (const QChar key : keys)
        QTest::keyClicks(QApplication::focusWidget(), QString(key));
}

// A click into a grid's cell, then keys typed into it.
void typeIntoCell(ui::DataGrid* grid, int row, const QString& column, const QString& keys)
{
    const int col = grid->column(column)->index();
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
    typeKeys(keys);
}

soil::SoilForm* openSoil(MdiForm& main)
{
    QTest::mouseClick(main.cmdSoil(), Qt::LeftButton);
    soil::SoilForm* soil = soil::LoadedSoilForm();
    if (!soil || !waitFor([soil] { return !soil->Label2()->isVisible(); }, QStringLiteral("the soil lists filled"), kStateBoundMs))
        return nullptr;
    return soil;
}

trees::CoarseWoodyForm* openCwd(MdiForm& main)
{
    QTest::mouseClick(main.cmdCWD(), Qt::LeftButton);
    trees::CoarseWoodyForm* cwd = trees::LoadedCoarseWoodyForm();
    if (!cwd || !waitFor([cwd] { return cwd->isVisible() && !cwd->Timer1()->isActive(); },
                         QStringLiteral("the woody debris form shown"), kStateBoundMs))
        return nullptr;
    return cwd;
}

// Presses Tab a moment later, from the event loop: a box it brings up waits
// there as it does for a user.
void tabLater()
{
    QTimer::singleShot(0, qApp, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); });
}

enum class Then { Stay, Tab };

// A case's way in: the form opened, `keys` typed into one of its boxes, and
// with Then::Tab the box left (its check then answers from the event loop).
template <typename Form>
std::function<bool(MdiForm&)> typed(Form* (*open)(MdiForm&), std::type_identity_t<QLineEdit* (*)(Form*)> box,
                                    const char* keys, Then then)
{
    return [open, box, keys, then](MdiForm& main) {
        Form* form = open(main);
        if (!form) return false;
        typeInto(box(form), QString::fromLatin1(keys));
        if (then == Then::Tab) tabLater();
        return true;
    };
}

// The Site form left behind the Table Entry Tool with `keys` typed in one
// of its boxes, unchecked.
std::function<bool(MdiForm&)> underTheTool(QLineEdit* (*box)(site::SiteForm*), const char* keys)
{
    return [box, keys](MdiForm& main) {
        site::SiteForm* site = openSiteForm(main);
        if (!site) return false;
        typeInto(box(site), QString::fromLatin1(keys));
        return putToolOverTheForm(main);
    };
}

QLineEdit* elevation(site::SiteForm* site) { return site->Text1(19); }
QLineEdit* aspect(site::SiteForm* site) { return site->Text1(21); }
QLineEdit* humusForm(soil::SoilForm* soil) { return soil->cbo1(6)->lineEdit(); }
QLineEdit* rootingDepth(soil::SoilForm* soil) { return soil->Text1(0); }
QLineEdit* cwdDate(trees::CoarseWoodyForm* cwd) { return cwd->MaskEdBox1(); }

// A row of the soil form's mineral grid: horizon Ae, its upper depth being
// typed.
std::function<bool(MdiForm&)> mineralRow(const char* depth)
{
    return [depth](MdiForm& main) {
        soil::SoilForm* soil = openSoil(main);
        if (!soil) return false;
        typeIntoCell(soil->grid(1), 0, QStringLiteral("Horizon"), QStringLiteral("Ae"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeKeys(QString::fromLatin1(depth));
        return true;
    };
}

template <typename Window>
bool modalUp()
{
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    return window && window->isVisible();
}

bool validationToolUp()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == u"frmValidation" && modal->isVisible();
}

// The state a case leaves the program in, reached by keys; `ready` holds
// once it stands (a box brought up from the event loop is up).
struct State {
    const char* name;
    std::function<bool(MdiForm&)> enter;  // false: the state could not be reached
    std::function<bool()> ready;
    // What the database holds afterwards: a query and its value as text.
    const char* query;
    const char* stored;
    // Named on standard error; empty when nothing is dropped.
    QStringList named;
};

bool always() { return true; }

const std::vector<State>& states()
{
    static const std::vector<State> all = {
        {"CodeNotInListBeingTyped", typed(openSoil, humusForm, "zz", Then::Stay),
         always, "SELECT IFNULL(HumusForm, '(null)') FROM tblPlotData", "(null)", {"plot N1", "Humus Form = zz"}},
        {"CodeNotInListWithTheToolUp", typed(openSoil, humusForm, "zz", Then::Tab),
         validationToolUp, "SELECT IFNULL(HumusForm, '(null)') FROM tblPlotData", "(null)", {"plot N1", "zz"}},
        {"NumberOutOfRangeBeingTyped", typed(openSoil, rootingDepth, "-5", Then::Stay),
         always, "SELECT IFNULL(RootingDepth, '(null)') FROM tblPlotData", "(null)", {"plot N1", "Rooting Depth (cm) = -5"}},
        {"NumberOutOfRangeWithItsBoxUp", typed(openSoil, rootingDepth, "-5", Then::Tab),
         modalUp<QMessageBox>, "SELECT IFNULL(RootingDepth, '(null)') FROM tblPlotData", "(null)", {"plot N1", "-5"}},
        {"NoDateBeingTyped", typed(openCwd, cwdDate, "junk", Then::Stay),
         always, "SELECT IFNULL(CWDDate, '(null)') FROM tblPlotData", "(null)", {"plot N1", "= junk"}},
        {"NoDateWithItsQuestionUp", typed(openCwd, cwdDate, "junk", Then::Tab),
         modalUp<QMessageBox>, "SELECT IFNULL(CWDDate, '(null)') FROM tblPlotData", "(null)", {"plot N1", "junk"}},
        {"GridRowRefused", mineralRow("-5"),
         always, "SELECT COUNT(*) FROM tblMineralHorizons", "0", {"plot N1", "Ae", "-5"}},
        {"GridRowBeingTyped", mineralRow("12"),
         always, "SELECT Horizon || ' ' || CAST(DepthUpper AS INTEGER) FROM tblMineralHorizons", "Ae 12", {}},
        {"NotesWindowOpen",
         [](MdiForm& main) {
             soil::SoilForm* soil = openSoil(main);
             if (!soil) return false;
             QTimer::singleShot(0, soil, [soil] { QTest::mouseClick(soil->cmdNotes(), Qt::LeftButton); });
             return true;
         },
         [] {
             auto* notes = qobject_cast<NotesForm*>(QApplication::activeModalWidget());
             if (!notes || !notes->isVisible())
                 return false;
             // Typed once the window is up.
             if (notes->Text(0)->toPlainText().isEmpty())
                 QTest::keyClicks(notes->Text(0), QStringLiteral("Wet pocket"));
             return true;
         },
         "SELECT SoilNotes FROM tblPlotData", "Wet pocket", {}},
        {"ValidationToolBeside",
         [](MdiForm& main) {
             soil::SoilForm* soil = openSoil(main);
             if (!soil) return false;
             typeInto(soil->txtSurveyor(), QStringLiteral("Ada"));
             QTest::mouseClick(soil->Command1(), Qt::LeftButton);  // "V&alidation"
             return true;
         },
         [] {
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (window->objectName() == u"frmValidation" && window->isVisible() && !window->isModal())
                     return true;
             return false;
         },
         "SELECT SoilSurveyor FROM tblPlotData", "Ada", {}},
        {"ValidEntryUnderTheTool", underTheTool(elevation, "1300"),
         always, "SELECT IFNULL(Elevation, '(null)') FROM tblPlotData", "1300", {}},
        {"RefusedEntryUnderTheTool", underTheTool(aspect, "500"),
         always, "SELECT IFNULL(Aspect, '(null)') FROM tblPlotData", "(null)", {"plot N1", "= 500"}},
        {"FileDialogOpen",
         [](MdiForm& main) {
             QTimer::singleShot(0, &main, [&main] { main.mnuOpenDatabase()->trigger(); });
             return true;
         },
         modalUp<QFileDialog>, "SELECT COUNT(*) FROM tblPlotData", "1", {}},
    };
    return all;
}

// The desktop's ways of ending the program.
enum class Way { Terminate, HangUp };

}  // namespace

class EndingInAnyState : public ProgramOnNorth, public ::testing::WithParamInterface<std::tuple<std::size_t, Way>> {
protected:
    void child(const State& state);
};

void EndingInAnyState::child(const State& state)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    validationTool.setEnabled(false);  // the cases open it themselves
    ASSERT_TRUE(state.enter(*main)) << "the state was reached";

    // From here on the program's own boxes and dialogs, as a user has them.
    ui::setFailureHandler({});
    MdiForm* window = main.get();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        if (!state.ready())
            return;
        poll.stop();
        printMarker(kReady);
    });
    poll.start(50);
    EXPECT_EQ(RunMainWindow(std::move(main)), 0);
    ui::setFailureHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    EXPECT_TRUE(ProgramEnding());
}

TEST_P(EndingInAnyState, TheProgramEndsAloneStoringWhatItCanAndNamingWhatItDrops)
{
    const State& state = states()[std::get<0>(GetParam())];
    const Way way = std::get<1>(GetParam());
    if (qEnvironmentVariableIsSet(kChildDatabase)) {
        child(state);
        return;
    }
    ChildTestProcess program;
    if (!program.startUntilMarker({{QString::fromLatin1(kChildDatabase), path}}, kReady, QStringLiteral("the state"),
                                  4 * kStateBoundMs))
        return;
    ASSERT_TRUE(program.signal(way == Way::Terminate ? SIGTERM : SIGHUP));
    if (!program.endsWithin(kEndBoundMs, way == Way::Terminate ? QStringLiteral("SIGTERM") : QStringLiteral("SIGHUP")))
        return;
    const QString errors = program.errors();

    EXPECT_EQ(valueAfter("SELECT Status FROM tblValidation WHERE Form = 'Wildlife'"), "0") << "the switches were saved";
    EXPECT_EQ(valueAfter(state.query), QString::fromLatin1(state.stored)) << state.query;
    for (const QString& part : state.named) {
        EXPECT_TRUE(errors.contains(QStringLiteral("The program ended without storing")) && errors.contains(part))
            << "the dropped entry is named: " << part.toStdString() << "\n" << errors.toStdString();
    }
    if (state.named.isEmpty()) {
        EXPECT_FALSE(errors.contains(QStringLiteral("The program ended without storing"))) << errors.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, EndingInAnyState,
    ::testing::Combine(::testing::Range<std::size_t>(0, states().size()), ::testing::Values(Way::Terminate, Way::HangUp)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, Way>>& info) {
        return std::string(states()[std::get<0>(info.param)].name)
               + (std::get<1>(info.param) == Way::Terminate ? "_Terminate" : "_HangUp");
    });

}  // namespace kalto::test

namespace kalto::test {

namespace {

// An entry refused at the user's leaving: how it is reached (the widget
// that holds it), the window's own box as leaving that box shows it (none:
// the validation tool comes up instead) with the answer that keeps the
// entry, what the question names, and the stored value, which stays.
struct Refused {
    const char* name;
    std::function<QWidget*(MdiForm&)> enter;
    const char* ownTitle;
    int ownAnswer;
    const char* typed;  // still in its box; nullptr: a grid's row
    const char* named;
    const char* query;
    const char* stored;
};

template <typename Form>
std::function<QWidget*(MdiForm&)> typedIn(Form* (*open)(MdiForm&), std::type_identity_t<QLineEdit* (*)(Form*)> box,
                                          const char* keys)
{
    return [open, box, keys](MdiForm& main) -> QWidget* {
        Form* form = open(main);
        if (!form) return nullptr;
        typeInto(box(form), QString::fromLatin1(keys));
        return box(form);
    };
}

QWidget* mineralRowRefused(MdiForm& main)
{
    if (!mineralRow("-5")(main)) return nullptr;
    return soil::LoadedSoilForm()->grid(1);
}

const std::vector<Refused>& refusedCases()
{
    static const std::vector<Refused> all = {
        {"CodeNotInList", typedIn(openSoil, humusForm, "zz"), nullptr, 0, "zz", "plot N1: Humus Form = zz",
         "SELECT IFNULL(HumusForm, '(null)') FROM tblPlotData", "(null)"},
        {"NumberOutOfRange", typedIn(openSoil, rootingDepth, "-5"), "Invalid Data Entry", ui::vbOK, "-5",
         "plot N1: Rooting Depth (cm) = -5", "SELECT IFNULL(RootingDepth, '(null)') FROM tblPlotData", "(null)"},
        {"NoDate", typedIn(openCwd, cwdDate, "junk"), "Date Problem", ui::vbNo, "junk", "= junk",
         "SELECT IFNULL(CWDDate, '(null)') FROM tblPlotData", "(null)"},
        {"GridRow", mineralRowRefused, "Invalid Data Entry", ui::vbOK, nullptr, "-5",
         "SELECT COUNT(*) FROM tblMineralHorizons", "0"},
    };
    return all;
}

// The entry still where it was typed, with the focus on it.
bool keptWithTheFocus(QWidget* holder, const char* typed)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != holder && !holder->isAncestorOf(focus)))
        return false;
    if (typed)
        return static_cast<QLineEdit*>(holder)->text() == QString::fromLatin1(typed);
    auto* grid = static_cast<ui::DataGrid*>(holder);
    return grid->dataChanged() || grid->cellEditPending();
}

}  // namespace

class LeavingWithARefusedEntry : public ProgramOnNorth,
                                 public ::testing::WithParamInterface<std::tuple<std::size_t, UserWay>> {};

TEST_P(LeavingWithARefusedEntry, TheRefusalIsShownAndTheUserGoesBackOrLeavesWithoutIt)
{
    const Refused& c = refusedCases()[std::get<0>(GetParam())];
    const UserWay way = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(openNorth());
    QWidget* holder = c.enter(*main);
    ASSERT_NE(holder, nullptr) << "the entry was typed";

    const auto leave = [&](int question) {
        const int toolShown = validationTool.modalShowings();
        ui::TestScript script;
        if (c.ownTitle)
            script.answerMsgBox(c.ownAnswer);
        script.answerMsgBox(question);
        const bool ended = leaveBy(*main, way);
        EXPECT_EQ(script.failures(), 0);
        const std::vector<ui::ShownBox>& shown = script.shown();
        if (c.ownTitle) {
            EXPECT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown.front().title, QString::fromLatin1(c.ownTitle)) << "the refusal, as on leaving the box";
        } else {
            EXPECT_EQ(validationTool.modalShowings(), toolShown + 1) << "the validation tool's question";
        }
        if (!shown.empty()) {
            const ui::ShownBox& asked = shown.back();
            EXPECT_EQ(asked.title, kLeavingTitle);
            EXPECT_TRUE(asked.text.contains(QString::fromLatin1(c.named))) << asked.text.toStdString();
            EXPECT_EQ(asked.captions, QStringList({"&Leave Without It", "&Go Back"}));
        }
        return ended;
    };

    EXPECT_FALSE(leave(ui::vbNo)) << "\"Go Back\": the program stays up";
    EXPECT_FALSE(ProgramEnding());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(keptWithTheFocus(holder, c.typed)) << "the entry is still there, with the focus";
    // The program inactive and active again, as a window manager makes it
    // around a close it handles and the box that answers it.
    for (const QEvent::Type type : {QEvent::ApplicationDeactivate, QEvent::ApplicationActivate}) {
        QEvent event(type);
        QCoreApplication::sendEvent(qApp, &event);
    }
    EXPECT_TRUE(keptWithTheFocus(holder, c.typed)) << "the entry is still there once the window is active again";
    EXPECT_EQ(valueAfter(c.query), QString::fromLatin1(c.stored));

    EXPECT_TRUE(leave(ui::vbYes)) << "\"Leave Without It\" ends the program";
    EXPECT_TRUE(ProgramEnding());
    EXPECT_EQ(valueAfter(c.query), QString::fromLatin1(c.stored)) << "the entry was not stored";
    EXPECT_EQ(valueAfter("SELECT Status FROM tblValidation WHERE Form = 'Wildlife'"), "0") << "the switches were saved";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LeavingWithARefusedEntry,
    ::testing::Combine(::testing::Range<std::size_t>(0, refusedCases().size()),
                       ::testing::ValuesIn(kUserWays)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, UserWay>>& info) {
        return std::string(refusedCases()[std::get<0>(info.param)].name) + "_" + nameOf(std::get<1>(info.param));
    });

// Another program holds the file as the user closes the main window with a
// box still being typed: said once on screen, with what was not stored; a
// try again once the file is free stores it.
TEST_F(ProgramOnNorth, ALockAtLeavingIsSaidAndATryAgainStoresTheEntry)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    soil::SoilForm* soil = openSoil(*main);
    ASSERT_NE(soil, nullptr);
    typeInto(soil->txtSurveyor(), QStringLiteral("Ada"));
    ForeignLock lock(path, ForeignLock::Keeps::Writers);
    ASSERT_TRUE(lock.held());
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes, [&lock] { lock.release(); });  // "&Try Again"
        EXPECT_TRUE(leaveBy(*main, UserWay::CloseBox));
        ASSERT_EQ(script.shown().size(), 1u) << "one box says it";
        const ui::ShownBox& asked = script.shown()[0];
        EXPECT_TRUE(asked.text.startsWith(QStringLiteral("The database is in use by another program.")))
            << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(QStringLiteral("plot N1: Surveyor = Ada"))) << asked.text.toStdString();
    }
    EXPECT_TRUE(ProgramEnding());
    EXPECT_EQ(valueAfter("SELECT SoilSurveyor FROM tblPlotData"), "Ada");
}

// A dialog waiting for its answer when the window manager closes the main
// window: the program stays up with the dialog and what is typed in it.
TEST_F(ProgramOnNorth, ADialogUpKeepsTheProgramUpUntilItIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    soil::SoilForm* soil = openSoil(*main);
    ASSERT_NE(soil, nullptr);
    bool closed = true;
    whenModal<NotesForm>([&](NotesForm* notes) {
        QTest::keyClicks(notes->Text(0), QStringLiteral("Wet pocket"));
        closed = leaveBy(*main, UserWay::WindowManager);
        EXPECT_TRUE(notes->isVisible()) << "the notes window stays";
        EXPECT_EQ(notes->Text(0)->toPlainText(), "Wet pocket");
        notes->close();
    });
    QTest::mouseClick(soil->cmdNotes(), Qt::LeftButton);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(ProgramEnding());
    EXPECT_EQ(valueAfter("SELECT SoilNotes FROM tblPlotData"), "Wet pocket");

    ui::TestScript quiet;  // nothing left to ask about
    EXPECT_TRUE(leaveBy(*main, UserWay::WindowManager));
    EXPECT_TRUE(ProgramEnding());
}

}  // namespace kalto::test
