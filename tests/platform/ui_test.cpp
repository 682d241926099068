#include "platform/ui/Ui.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <functional>

namespace ui = kalto::ui;

namespace {

TEST(UiScript, ScriptedMessageBoxReturnsAnswerAndLogsIt)
{
    ui::TestScript script;
    script.answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);

    EXPECT_EQ(ui::MsgBox("Delete this plot?", ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                         "Confirm Delete"),
              ui::vbNo);
    EXPECT_EQ(ui::MsgBox("Saved."), ui::vbOK);

    ASSERT_EQ(script.shown().size(), 2u);
    const ui::ShownBox& first = script.shown()[0];
    EXPECT_EQ(first.kind, ui::BoxKind::Message);
    EXPECT_EQ(first.title, "Confirm Delete");
    EXPECT_EQ(first.text, "Delete this plot?");
    EXPECT_EQ(first.buttons, ui::vbYesNo);
    EXPECT_EQ(first.icon, ui::vbQuestion);
    EXPECT_EQ(first.defaultButton, ui::vbDefaultButton2);
    EXPECT_TRUE(first.scripted);
    const ui::ShownBox& second = script.shown()[1];
    EXPECT_EQ(second.title, "Kalto 5") << "a box given no title shows the program's";
    EXPECT_EQ(second.buttons, ui::vbOKOnly);
    EXPECT_EQ(second.icon, 0);
    EXPECT_EQ(script.failures(), 0);
}

// An unscripted box must not wait for a user: it fails the test and gives the
// answer that does least.
TEST(UiScript, UnscriptedMessageBoxFailsAtOnceWithSafeAnswer)
{
    const std::pair<int, int> cases[] = {
        {ui::vbOKOnly, ui::vbOK},           {ui::vbOKCancel, ui::vbCancel},
        {ui::vbAbortRetryIgnore, ui::vbAbort}, {ui::vbYesNoCancel, ui::vbCancel},
        {ui::vbYesNo, ui::vbNo},            {ui::vbRetryCancel, ui::vbCancel},
    };
    for (const auto& [buttons, safe] : cases) {
        SCOPED_TRACE(buttons);
        ui::TestScript script;
        int result = 0;
        EXPECT_NONFATAL_FAILURE(
            result = ui::MsgBox("Overwrite?", buttons + ui::vbDefaultButton1, "Title"),
            "Unscripted message box \"Title\": Overwrite?");
        EXPECT_EQ(result, safe);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(script.shown()[0].scripted);
        EXPECT_EQ(script.failures(), 1);
    }
}

TEST(UiScript, BoxOutsideAnyScriptFails)
{
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = ui::MsgBox("Quit?", ui::vbYesNo),
                            "no TestScript active");
    EXPECT_EQ(result, ui::vbNo);
    std::optional<QString> name = QString("x");
    EXPECT_NONFATAL_FAILURE(name = ui::InputBox("Name?"), "no TestScript active");
    EXPECT_FALSE(name.has_value());
}

TEST(UiScript, AnswerForAnotherKindOfBoxIsNotTaken)
{
    ui::TestScript script;
    script.answerInput("Plot 7");
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = ui::MsgBox("Continue?", ui::vbOKCancel),
                            "(next queued: input box answer \"Plot 7\")");
    EXPECT_EQ(result, ui::vbCancel);
    EXPECT_EQ(ui::InputBox("Plot?"), QString("Plot 7")) << "the answer stays for its box";
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST(UiScript, AnswerThatIsNotAButtonOfTheBoxFails)
{
    ui::TestScript script;
    script.answerMsgBox(ui::vbYes);
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = ui::MsgBox("Retry?", ui::vbRetryCancel),
                            "Scripted answer 6 is not a button");
    EXPECT_EQ(result, ui::vbCancel);
}

TEST(UiScript, InputBoxAnswersCancelAndLogsPromptAndDefault)
{
    ui::TestScript script;
    script.answerInput("").answerInput("12").cancelInput();

    const std::optional<QString> empty = ui::InputBox("Plot number:", "New Plot", "1");
    ASSERT_TRUE(empty.has_value()) << "OK on an empty box is not Cancel";
    EXPECT_EQ(*empty, "");
    EXPECT_EQ(ui::InputBox("Again:"), QString("12"));
    EXPECT_EQ(ui::InputBox("Once more:"), std::nullopt);

    ASSERT_EQ(script.shown().size(), 3u);
    const ui::ShownBox& first = script.shown()[0];
    EXPECT_EQ(first.kind, ui::BoxKind::Input);
    EXPECT_EQ(first.title, "New Plot");
    EXPECT_EQ(first.text, "Plot number:");
    EXPECT_EQ(first.defaultText, "1");
    EXPECT_EQ(script.shown()[1].title, "Kalto 5");
}

TEST(UiScript, FileDialogsAnswerCancelAndLogOptions)
{
    ui::TestScript script;
    script.answerFile("/tmp/new.mdb").cancelFile();

    ui::FileDialogOptions save;
    save.title = "Enter Name of New Database to Create";
    save.filter = "Access database (*.mdb)|*.mdb";
    save.initialDir = "/opt/k5/";
    save.fileName = "*.mdb";
    save.defaultExtension = "mdb";
    save.overwritePrompt = true;
    EXPECT_EQ(ui::SaveFileDialog(save), QString("/tmp/new.mdb"));

    ui::FileDialogOptions open;
    open.title = "Click on an Existing Database to Compact";
    open.fileMustExist = true;
    EXPECT_EQ(ui::OpenFileDialog(open), std::nullopt);

    ASSERT_EQ(script.shown().size(), 2u);
    const ui::ShownBox& s = script.shown()[0];
    EXPECT_EQ(s.kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(s.title, save.title);
    EXPECT_EQ(s.filter, save.filter);
    EXPECT_EQ(s.initialDir, save.initialDir);
    EXPECT_EQ(s.fileName, "*.mdb");
    EXPECT_EQ(s.defaultExtension, "mdb");
    EXPECT_EQ(script.shown()[1].kind, ui::BoxKind::OpenFile);
}

TEST(UiScript, LeftoverAnswersAreReported)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbYes).cancelFile();
            ui::MsgBox("Sure?", ui::vbYesNo);
        },
        "1 scripted answer(s) left unused: file dialog cancel");
}

TEST(UiScript, InnerScriptAnswersThenOuterResumes)
{
    ui::TestScript outer;
    outer.answerMsgBox(ui::vbRetry);
    {
        ui::TestScript inner;
        inner.answerMsgBox(ui::vbIgnore);
        EXPECT_EQ(ui::MsgBox("Disk?", ui::vbAbortRetryIgnore), ui::vbIgnore);
    }
    EXPECT_EQ(ui::MsgBox("Disk?", ui::vbAbortRetryIgnore), ui::vbRetry);
}

TEST(UiFilter, DescriptionPatternPairsBecomeQtFilters)
{
    const std::pair<QString, QString> cases[] = {
        {"Access database (*.mdb)|*.mdb", "Access database (*.mdb)"},
        {"Kalto(*.mdb)|*.mdb", "Kalto(*.mdb)"},
        {"Databases|*.mdb;*.accdb", "Databases (*.mdb *.accdb)"},
        {"Data (*.mdb;*.accdb)|*.mdb;*.accdb|All files|*.*", "Data (*.mdb *.accdb);;All files (*.*)"},
        {"Excel file (*.xls)|*.csv", "Excel file (*.xls) (*.csv)"},
        {"Images (*.png *.jpg);;All (*)", "Images (*.png *.jpg);;All (*)"},
        {"", ""},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(ui::toQtFilter(given), expected) << qPrintable(given);
}

// Real dialogs, answered by clicking their buttons once they are up.
class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override { ui::setFailureHandler({}); }
    void TearDown() override
    {
        ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }

    // Runs `act` on the first modal dialog to come up while `show` runs.
    template <typename Dialog>
    static void whenShown(std::function<void(Dialog*)> act)
    {
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
                    return act(d);
            ADD_FAILURE() << "no dialog came up";
        });
    }
};

TEST_F(RealDialogs, MessageBoxShowsTitleIconButtonsAndDefault)
{
    struct Case {
        int flags;
        QString title;
        QString shownTitle;
        QMessageBox::Icon icon;
        std::vector<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton click;
        int result;
    };
    const Case cases[] = {
        {ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, "Confirm", "Confirm",
         QMessageBox::Question, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No,
         QMessageBox::Yes, ui::vbYes},
        {ui::vbAbortRetryIgnore + ui::vbCritical + ui::vbDefaultButton3, "", "Kalto 5",
         QMessageBox::Critical, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
         QMessageBox::Ignore, QMessageBox::Retry, ui::vbRetry},
        {ui::vbOKCancel + ui::vbExclamation + ui::vbDefaultButton3, "T", "T",
         QMessageBox::Warning, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok,
         QMessageBox::Cancel, ui::vbCancel},
        {ui::vbInformation, "I", "I", QMessageBox::Information, {QMessageBox::Ok},
         QMessageBox::Ok, QMessageBox::Ok, ui::vbOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        whenShown<QMessageBox>([&c](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), c.shownTitle);
            EXPECT_EQ(box->text(), "Text");
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->buttons().size(), qsizetype(c.buttons.size()));
            for (QMessageBox::StandardButton b : c.buttons)
                EXPECT_NE(box->button(b), nullptr) << b;
            EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
            if (QAbstractButton* b = box->button(c.click))
                b->click();
            else
                box->done(0);
        });
        EXPECT_EQ(ui::MsgBox("Text", c.flags, c.title), c.result);
    }
}

// A message taller than the screen (thousands of rows an import left out):
// the box fits the screen with its question and buttons in sight, what
// happened and the question stay its words, the list between them scrolls
// in a text that can be selected and copied, and Return answers with the
// default button. A message that fits is shown as it is.
TEST_F(RealDialogs, ALongMessageFitsTheScreenWithItsQuestionAndButtons)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("    plot \"P%1\" of project \"South\": 1 row").arg(i);
    const QString list = QStringLiteral("tblVegSpecies: 3000 rows left out\n") + lines.join(u'\n');
    const QString text = QStringLiteral("Some of the data could not be imported:\n\n") + list +
                         QStringLiteral("\n\nKeep what could be imported?");
    whenShown<QMessageBox>([&](QMessageBox* box) {
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->frameGeometry().height() << " high";
        EXPECT_EQ(box->text(), QStringLiteral("Some of the data could not be imported:"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Keep what could be imported?"));
        for (QAbstractButton* button : box->buttons())
            EXPECT_TRUE(button->isVisible() && screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                << button->text().toStdString();
        auto* shown = box->findChild<QPlainTextEdit*>();
        EXPECT_NE(shown, nullptr);
        if (shown) {
            EXPECT_TRUE(shown->isVisible() && screen.contains(QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size())));
            EXPECT_EQ(shown->toPlainText(), list);
            EXPECT_FALSE(shown->accessibleName().isEmpty());
            shown->selectAll();
            shown->copy();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), list) << "the whole list, copied";
        }
        EXPECT_EQ(box->focusWidget(), box->defaultButton()) << "Return answers as the box's default";
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    EXPECT_EQ(ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, "Import Projects"), ui::vbNo);

    const QString fits = QStringLiteral("Some of the data could not be imported:\n\n") + lines.mid(0, 5).join(u'\n') +
                         QStringLiteral("\n\nKeep what could be imported?");
    whenShown<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->text(), fits);
        EXPECT_EQ(box->findChild<QPlainTextEdit*>(), nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(ui::MsgBox(fits, ui::vbYesNo | ui::vbQuestion, "Import Projects"), ui::vbYes);
}

TEST_F(RealDialogs, InputBoxReturnsTextOrCancel)
{
    whenShown<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Kalto 5");
        EXPECT_EQ(d->labelText(), "Name:");
        EXPECT_EQ(d->textValue(), "old");
        d->setTextValue("new");
        d->accept();
    });
    EXPECT_EQ(ui::InputBox("Name:", "", "old"), QString("new"));

    whenShown<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_EQ(ui::InputBox("Name:", "T", "old"), std::nullopt);
}

// A long question, such as the one that asks which of several plots of one
// number to go to, wraps within the screen instead of running off it.
TEST_F(RealDialogs, InputBoxWrapsALongPromptWithinTheScreen)
{
    const QString prompt = QStringLiteral(
        "More than one Long Form plot of this project is numbered r1 (blanks around a number, characters that cannot "
        "be seen in it, the kind of blank between its characters and its letter case do not tell numbers apart): "
        "Plots 3, 4, 5 of 6 on this form. Please enter the place of the one to go to (3, 4 or 5).");
    whenShown<QInputDialog>([&](QInputDialog* d) {
        EXPECT_EQ(d->labelText(), prompt);
        EXPECT_LE(d->width(), 800) << "the dialog is wider than a small screen";
        d->reject();
    });
    EXPECT_EQ(ui::InputBox(prompt, "Find"), std::nullopt);
}

TEST(UiHelpers, CentredPositionHalvesWholePixels)
{
    struct Case {
        QRect screen;
        QSize window;
        QPoint expected;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {400, 300}, {312, 234}},
        {{0, 0, 1025, 769}, {400, 300}, {312, 234}},    // odd differences cut down
        {{0, 0, 800, 600}, {1001, 701}, {-100, -50}},   // larger than the screen
        {{1920, 0, 1280, 1024}, {686, 485}, {2217, 269}},  // a second screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::centredPosition(c.screen, c.window), c.expected)
            << c.window.width() << "x" << c.window.height();
}

TEST(UiHelpers, CentreOnScreenPutsWindowMidScreen)
{
    QWidget w;
    w.resize(ui::twipsToPixels(10290), ui::twipsToPixels(7275));
    EXPECT_EQ(w.size(), QSize(686, 485));
    ui::centreOnScreen(&w);
    const QRect screen = w.screen()->geometry();
    const QRect frame = w.frameGeometry();
    EXPECT_LE(std::abs((frame.left() - screen.left()) - (screen.right() - frame.right())), 1);
    EXPECT_LE(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())), 1);
}

TEST(UiHelpers, ControlArrayNamesTagsAndLookup)
{
    QWidget form;
    auto* edit = new QLineEdit(new QWidget(&form));
    edit->setObjectName(ui::controlName("Text1", 23));
    EXPECT_EQ(edit->objectName(), "Text1(23)");
    ui::setTag(edit, "PlotID");

    EXPECT_EQ(ui::findControl<QLineEdit>(&form, "Text1(23)"), edit) << "found in a nested panel";
    EXPECT_EQ(ui::findControl<QComboBox>(&form, "Text1(23)"), nullptr);
    EXPECT_EQ(ui::findControl<QLineEdit>(&form, "Text1(2)"), nullptr);
    EXPECT_EQ(ui::tag(edit), "PlotID");
    EXPECT_EQ(ui::tag(&form), "");
}

TEST(UiHelpers, BusyCursorRestoresPointer)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        ui::BusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace

// The real file dialog (no script: what a user gets), its list's column
// widths remembered narrow from an earlier use: Size, Type and Date still
// read whole, the name taking the rest.
TEST(UiFileDialog, SizeTypeAndDateColumnsReadWholeWhateverWasRemembered)
{
    QTemporaryDir dir, settings;
    ASSERT_TRUE(dir.isValid() && settings.isValid());
    for (const char* name : {"a season of plots with a long file name.mdb", "b.mdb"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(123456, 'x'));
    }
    // The dialog's remembered state goes to a settings folder of the test's own.
    const QString userSettings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    {
        QStandardItemModel columns(0, 4);
        QTreeView narrow;
        narrow.setModel(&columns);
        for (int column = 0; column < 4; ++column)
            narrow.header()->resizeSection(column, 30);
        QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
            .setValue(QStringLiteral("FileDialog/treeViewHeader"), narrow.header()->saveState());
    }

    ui::setFailureHandler({});
    QStringList cut;
    kalto::test::whenModal<QFileDialog>([&cut](QFileDialog* dialog) {
        QTreeView* list = dialog->findChild<QTreeView*>();
        if (!list) {
            cut << QStringLiteral("no list in the dialog");
        } else if (kalto::test::waitFor([list] { return list->model()->rowCount(list->rootIndex()) == 2; },
                                        QStringLiteral("the two files listed"))) {
            QApplication::processEvents();
            const QHeaderView* header = list->header();
            for (int column = 1; column < header->count(); ++column) {
                const int needed = std::max(static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column),
                                            header->sectionSizeHint(column));
                if (header->sectionSize(column) < needed)
                    cut << list->model()->headerData(column, Qt::Horizontal).toString();
            }
        }
        dialog->reject();
    });
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Open");
    options.filter = QStringLiteral("Database (*.mdb)|*.mdb");
    options.initialDir = dir.path();
    options.fileMustExist = true;
    const std::optional<QString> chosen = ui::OpenFileDialog(options);
    ui::setFailureHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings);

    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.join(QStringLiteral(", ")).toStdString();
}
