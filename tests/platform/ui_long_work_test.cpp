// The wait window of a statement that runs long, as the user meets it: it
// comes up framed, centred and modal to the whole program, names what is
// happening, and its Cancel (clicked, Escape, or the window closed) stops
// the statement, which fails in plain words and leaves nothing.
#include "platform/db/Database.h"
#include "platform/db/LongWork.h"
#include "platform/ui/LongWorkWindow.h"
#include "platform/ui/Notice.h"
#include "support/LongWorkWindow.h"
#include "support/ModalDialog.h"
#include "support/AccessibleEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace kalto;

namespace {

const QString kEndless = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) SELECT count(*) FROM c");

}  // namespace

TEST(LongWorkWindow, ItsCancelStopsTheStatementHoweverGiven)
{
    QTemporaryDir dir;
    const db::DatabasePtr database = db::Database::open(dir.filePath(QStringLiteral("plots.mdb")), true);
    database->execute(QStringLiteral("CREATE TABLE tblPlot (PlotID INTEGER PRIMARY KEY, Elevation INTEGER)"));
    database->execute(QStringLiteral("INSERT INTO tblPlot (Elevation) VALUES (100)"));

    // Another window, which must not take keys while the wait window is up.
    QLineEdit other;
    other.setObjectName(QStringLiteral("other"));
    other.show();
    ASSERT_TRUE(test::activateWindow(&other));

    const struct {
        const char* how;
        std::function<void(ui::LongWorkWindow*)> cancel;
    } cases[] = {
        {"clicked", [](ui::LongWorkWindow* w) { QTest::mouseClick(w->cmdCancel(), Qt::LeftButton); }},
        {"space on the focused button", [](ui::LongWorkWindow* w) { QTest::keyClick(w->cmdCancel(), Qt::Key_Space); }},
        {"escape", [](ui::LongWorkWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"closed", [](ui::LongWorkWindow* w) { w->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const test::LongWorkWindowInstalled installed;
        struct Seen {
            bool up = false;
            QString name, caption, title, cancelName;
            bool appModal = false, framed = false, centred = false, blocksOthers = false, focusOnCancel = false;
        } seen;
        test::whenLongWorkWindowUp([&](QWidget* shown) {
            auto* w = static_cast<ui::LongWorkWindow*>(shown);
            seen.up = true;
            seen.name = w->objectName();
            seen.title = w->windowTitle();
            seen.caption = w->lblCaption()->text();
            // What a screen reader reads: the button's caption.
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w->cmdCancel()))
                seen.cancelName = a->text(QAccessible::Name);
            seen.appModal = w->windowModality() == Qt::ApplicationModal && QApplication::activeModalWidget() == w;
            seen.framed = w->frameShape() != QFrame::NoFrame;
            const QRect screen = w->screen()->geometry();
            seen.centred = (w->frameGeometry().center() - screen.center()).manhattanLength() <= 2;
            seen.blocksOthers = QGuiApplication::modalWindow() == w->windowHandle() && other.windowHandle() &&
                                QGuiApplication::modalWindow() != other.windowHandle();
            seen.focusOnCancel = w->cmdCancel()->hasFocus() || QApplication::focusWidget() == w->cmdCancel();
            // A key typed at the other window, as the window system hands it over.
            if (other.windowHandle())
                QTest::keyClick(other.windowHandle(), Qt::Key_A);
            c.cancel(w);
        });
        std::optional<db::DbError> failure;
        try {
            database->query(kEndless);
        } catch (const db::DbError& e) {
            failure = e;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), db::errCancelled);
        EXPECT_EQ(failure->plainText(), "The action was cancelled, and nothing of it was kept.");
        ASSERT_TRUE(seen.up);
        EXPECT_EQ(seen.name, "frmStatementWait");
        EXPECT_TRUE(seen.title.contains(QLatin1String("taking longer than usual"))) << seen.title.toStdString();
        EXPECT_TRUE(seen.caption.contains(QLatin1String("Cancel stops it"))) << seen.caption.toStdString();
        EXPECT_EQ(seen.cancelName.toStdString(), "Cancel");
        EXPECT_TRUE(seen.appModal);
        EXPECT_TRUE(seen.framed);
        EXPECT_TRUE(seen.centred);
        EXPECT_TRUE(seen.blocksOthers);
        EXPECT_TRUE(seen.focusOnCancel);
        EXPECT_FALSE(ui::longWorkWindow()->isVisible()) << "the window is gone when the statement has failed";
        EXPECT_TRUE(other.text().isEmpty()) << "the other window took a key while the wait window was up";
        db::endLongWorkAction();
        EXPECT_EQ(database->scalar(QStringLiteral("SELECT count(*) FROM tblPlot")).toInt(), 1);
    }
}

// The event loop waiting for the user ends the action: a window shown for a
// statement that ended well goes, and the next action is timed afresh.
TEST(LongWorkWindow, GoesWhenTheEventLoopWaitsForTheUser)
{
    QTemporaryDir dir;
    const db::DatabasePtr database = db::Database::open(dir.filePath(QStringLiteral("plots.mdb")), true);
    const test::LongWorkWindowInstalled installed;
    EXPECT_EQ(database
                  ->scalar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                                          "300000) SELECT count(*) FROM c"))
                  .toInt(),
              300000);
    ASSERT_TRUE(ui::longWorkWindow()->isVisible()) << "shown past the threshold, and up until the action ends";

    // A real wait of the event loop (as the program's own between two
    // actions), bounded, ended as soon as the window is gone.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(test::kStateBoundMs);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!ui::longWorkWindow()->isVisible())
            loop.quit();
    });
    look.start(10);
    loop.exec();
    EXPECT_FALSE(ui::longWorkWindow()->isVisible())
        << "waited " << test::kStateBoundMs << " ms for the wait window to go once the event loop waited";
}

// With a screen reader listening, the window is read as it comes up: the
// reader's questions, each asked a moment after the last answer, are all
// answered while the work waits, not one by one between slices of the
// work.
TEST(LongWorkWindow, AScreenReaderReadsItWhileTheWorkWaits)
{
    QTemporaryDir dir;
    const db::DatabasePtr database = db::Database::open(dir.filePath(QStringLiteral("plots.mdb")), true);
    const test::LongWorkWindowInstalled installed;
    test::AccessibleEvents heard;
    constexpr int kQuestions = 10;
    int answered = 0;
    int looksAtFirst = -1;
    int looksAtLast = -1;
    test::whenLongWorkWindowUp([&](QWidget* shown) {
        auto* w = static_cast<ui::LongWorkWindow*>(shown);
        looksAtFirst = w->looks();
        // The reader: a question, its answer, and the next question a few
        // milliseconds later.
        auto ask = std::make_shared<std::function<void()>>();
        *ask = [&, w, ask] {
            ++answered;
            if (answered < kQuestions) {
                QTimer::singleShot(5, w, *ask);
                return;
            }
            looksAtLast = w->looks();
            QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
        };
        QTimer::singleShot(5, w, *ask);
    });
    std::optional<db::DbError> failure;
    try {
        database->query(kEndless);
    } catch (const db::DbError& e) {
        failure = e;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), db::errCancelled);
    EXPECT_EQ(answered, kQuestions);
    ASSERT_GE(looksAtFirst, 0);
    EXPECT_LE(looksAtLast - looksAtFirst, 1) << "the questions were answered within the look that read the window";
    db::endLongWorkAction();
}

// When the work is over and the window goes, the window the user was in is
// active again with the focus where it was, and that focus is said; then
// the end of the wait itself, or what the work said of its end while the
// window was up (said once the window has gone, where it cannot be cut
// short by the window's going).
TEST(LongWorkWindow, ItsGoingGivesTheKeysBackAndIsHeard)
{
    struct Case {
        const char* name;
        const char* saidDuringTheWork;  // nullptr: nothing
        const char* heardAtTheEnd;
    };
    const Case cases[] = {
        {"the work says nothing of its end", nullptr, "The action has ended."},
        {"the work says its end", "Project Road deleted.", "Project Road deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const db::DatabasePtr database = db::Database::open(dir.filePath(QStringLiteral("plots.mdb")), true);
        QLineEdit other;
        other.setObjectName(QStringLiteral("other"));
        other.setAccessibleName(QStringLiteral("Plot Number"));
        other.show();
        ASSERT_TRUE(test::activateWindow(&other));
        other.setFocus();
        const test::LongWorkWindowInstalled installed;
        test::AccessibleEvents heard;
        EXPECT_EQ(database
                      ->scalar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                                              "300000) SELECT count(*) FROM c"))
                      .toInt(),
                  300000);
        ASSERT_TRUE(ui::longWorkWindow()->isVisible());
        heard.clear();
        if (c.saidDuringTheWork)
            ui::sayNoticeWhereKeysAre(&other, QString::fromLatin1(c.saidDuringTheWork));
        // A real wait of the event loop, as the program's own between two
        // actions, bounded: the action ends there.
        QEventLoop loop;
        QTimer::singleShot(test::kStateBoundMs, &loop, &QEventLoop::quit);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (!ui::longWorkWindow()->isVisible() && QApplication::activeWindow() == &other && other.hasFocus() &&
                heard.lastFocus().name == "Plot Number")
                loop.quit();
        });
        look.start(10);
        loop.exec();
        EXPECT_FALSE(ui::longWorkWindow()->isVisible()) << "the wait window gone once the event loop waits";
        EXPECT_EQ(QApplication::activeWindow(), &other) << "the window the user was in is active again";
        EXPECT_TRUE(other.hasFocus()) << "with its box focused";
        EXPECT_EQ(heard.lastFocus().name.toStdString(), "Plot Number") << "and said";
        ASSERT_TRUE(test::waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); },
                                  QStringLiteral("the end of the wait said")));
        EXPECT_EQ(heard.of(QStringLiteral("notice")), QStringList{QString::fromLatin1(c.heardAtTheEnd)});
        const QStringList lines = heard.heard();
        EXPECT_GT(lines.lastIndexOf(QStringLiteral("notice: ") + QString::fromLatin1(c.heardAtTheEnd)),
                  lines.lastIndexOf(QStringLiteral("focus: Plot Number")))
            << "after the focus it gives back: " << lines.join(u'|').toStdString();
    }
}
