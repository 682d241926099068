// Opening a project of many plots from the project manager, and each data
// form's first opening on it, through the program's own windows (started
// as a user starts it, offscreen), each timed until the window has painted,
// beside the least plain SQLite work for what it shows, in the same run,
// medians of the runs, at two sizes (a quarter of the plots, then all):
//
// - the project opened (the project manager's Open): plain SQLite reads the
//   project's full plots' keys in their order (the navigator counts them
//   and shows the first) and counts its ground inspection plots;
// - each data form opened for the first time in the run (its button on the
//   main window; the form is let go again between the runs): plain SQLite
//   reads the first plot's row whole.
//
// The project holds the plots and three trees a plot, with the rows of the
// other forms a plot has (FillProjects).
//
//   bench_project_opening [plots] [repetitions]
//   bench_project_opening 100000 5
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "BenchProjects.h"
#include "BenchTiming.h"
#include "app/Startup.h"
#include "forms/PlotForm.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/Program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using bench::die;
using bench::seconds;
using bench::Time;

namespace {

// The moment `seen` first says an event is the painting awaited (taken at
// the painting itself, so that what follows it is not counted). It sees
// every event of the application.
class Painted : public QObject {
public:
    explicit Painted(std::function<bool(QObject*, QEvent*)> seen) : m_seen(std::move(seen)) { qApp->installEventFilter(this); }
    ~Painted() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && m_seen(watched, event)) {
            m_painted = true;
            m_at = {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                    bench::processSeconds()};
        }
        return false;
    }
    bool painted() const { return m_painted; }
    Time at() const { return m_at; }

private:
    std::function<bool(QObject*, QEvent*)> m_seen;
    bool m_painted = false;
    Time m_at;
};

// The widget or one it is inside named `name`.
QWidget* within(QObject* watched, const QString& name)
{
    for (QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr; widget;
         widget = widget->parentWidget())
        if (widget->objectName() == name) return widget;
    return nullptr;
}

// `work`, timed until what `painted` sees has painted (waiting at most 20 s).
Time untilPainted(const char* what, Painted& painted, const std::function<void()>& work)
{
    const Time start{std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                     bench::processSeconds()};
    work();
    QElapsedTimer waited;
    waited.start();
    while (!painted.painted() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!painted.painted()) die(nullptr, (std::string(what) + " not painted within 20 s").c_str());
    return {painted.at().elapsed - start.elapsed, painted.at().cpu - start.cpu};
}

struct Form {
    const char* caption;
    const char* name;
    QPushButton* (MdiForm::*button)() const;
};

const Form kForms[] = {
    {"Site", "frmSite1", &MdiForm::cmdSite},
    {"Soil", "frmSoil", &MdiForm::cmdSoil},
    {"Vegetation", "frmVeg1", &MdiForm::cmdVeg},
    {"Mensuration", "frmMensuration", &MdiForm::cmdMensuration},
    {"Tree Attributes", "frmTreeAttributes", &MdiForm::cmdTreeAttributes},
    {"Coarse Woody Debris", "frmCoarseWoody", &MdiForm::cmdCWD},
    {"Wildlife Habitat", "frmWild1998", &MdiForm::cmdWildlifeHabitat},
};

struct Figures {
    std::vector<Time> opened, plainOpened;
    std::vector<std::vector<Time>> form, plainForm;
};

Figures measure(const QString& folder, MdiForm& w, int plots, int repetitions)
{
    const QString path = folder + QStringLiteral("project %1.mdb").arg(plots);
    if (!QFile::copy(folder + QStringLiteral("system/template.mdb"), path)) die(nullptr, "template");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        const db::DatabasePtr db = db::Database::open(path);
        bench::FillProjects(*db, 1, plots);
    }
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        if (script.failures() != 0 || gUserDatabasePath != path) die(nullptr, "File > Open");
    }
    sqlite3* plain = bench::OpenPlain(path);
    qint64 sink = 0;
    Figures f;
    f.form.resize(std::size(kForms));
    f.plainForm.resize(std::size(kForms));
    for (int r = 0; r < repetitions; ++r) {
        // Back at the project manager, as "Project Manager" on the main window takes the user.
        w.cmdProjectManager()->click();
        QCoreApplication::processEvents();
        frmProjectManager* manager = ProjectManagerWindow();
        if (!manager || !manager->isVisible()) die(nullptr, "the project manager");
        {
            // The project is open for the user once the validation tool that
            // opening it shows has painted, over the main window; the user
            // goes back to the forms from it (untimed).
            const QString name = QStringLiteral("frmValidation");
            Painted tool([&name](QObject* watched, QEvent* event) {
                QWidget* window = event->type() == QEvent::Paint ? within(watched, name) : nullptr;
                if (window)
                    QTimer::singleShot(0, window, [window] {
                        if (auto* back = window->findChild<QPushButton*>(QStringLiteral("Command1"))) back->click();
                    });
                return window != nullptr;
            });
            f.opened.push_back(untilPainted("the validation tool", tool, [&] { manager->openProject(0); }));
        }
        if (gCurrentProjectID != 1 || gFullPlotCount == 0) die(nullptr, "the project opened");
        f.plainOpened.push_back(seconds([&] {
            sink += bench::RunPlain(plain, QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = 1 AND Orlanti = 0 "
                                                         "ORDER BY PlotID"));
            sink += bench::RunPlain(plain, QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = 1 AND "
                                                         "Orlanti <> 0"));
        }));
        for (size_t i = 0; i < std::size(kForms); ++i) {
            const Form& form = kForms[i];
            QPushButton* button = (w.*form.button)();
            if (!button || !button->isEnabled()) die(nullptr, form.caption);
            {
                // Shown once its drop-downs are filled: the first painting in
                // it after its "Loading drop downs." has gone.
                const QString name = QString::fromLatin1(form.name);
                bool filled = false;
                Painted shown([&name, &filled](QObject* watched, QEvent* event) {
                    if (event->type() == QEvent::Hide) {
                        auto* form = qobject_cast<PlotForm*>(within(watched, name));
                        filled = filled || (form && watched == form->lblLoading());
                    }
                    return filled && event->type() == QEvent::Paint && within(watched, name);
                });
                f.form[i].push_back(untilPainted(form.caption, shown, [&] { button->click(); }));
            }
            PlotForm* shown = LoadedPlotForm(QString::fromLatin1(form.name));
            if (!shown || !shown->isVisible()) die(nullptr, form.caption);
            f.plainForm[i].push_back(seconds([&] {
                sink += bench::RunPlain(plain, QStringLiteral("SELECT * FROM tblPlotData WHERE PlotID = %1").arg(gCurrentPlotID));
            }));
            // Let go, so that the next run opens it for the first time again.
            shown->unloadForm();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    sqlite3_close(plain);
    if (sink < 0) std::printf("%lld\n", static_cast<long long>(sink));
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = std::max(100, argc > 1 ? std::atoi(argv[1]) : 100000);
    const int repetitions = std::max(5, argc > 2 ? std::atoi(argv[2]) : 5);

    QTemporaryDir dir;
    if (!dir.isValid()) die(nullptr, "temporary folder");
    const QString folder = bench::OwnInstallation(dir);

    std::unique_ptr<MdiForm> w = bench::StartedProgram(folder);
    w->resize(1200, 800);
    w->show();

    for (const int size : {plots / 4, plots}) {
        std::printf("Building %d plots, %d trees ...\n", size, 3 * size);
        std::fflush(stdout);
        const Figures f = measure(folder, *w, size, repetitions);
        const QByteArray heading =
            QStringLiteral("%1 plots (a quarter ground inspection plots), %2 trees, until painted").arg(size).arg(3 * size).toUtf8();
        std::vector<bench::ComparisonLine> rows{{"the project opened", &f.opened, &f.plainOpened}};
        std::vector<QByteArray> captions;
        captions.reserve(std::size(kForms));
        for (size_t i = 0; i < std::size(kForms); ++i) {
            captions.push_back(QByteArray(kForms[i].caption) + " form's first opening");
            rows.push_back({captions.back().constData(), &f.form[i], &f.plainForm[i]});
        }
        bench::printMillisecondTables(heading.constData(), rows);
    }
    w.reset();
    gUserDatabase.reset();
    return 0;
}
