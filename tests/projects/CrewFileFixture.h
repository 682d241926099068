#pragma once
// The program started on a file as crews meet it (support/CrewFile.h), of
// the kind a case names, with its project manager in front.
#include "ManagerFixture.h"

#include "support/CrewFile.h"

#include <string>

namespace kalto::test {

inline std::string str(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

class OnCrewFile : public ProgramOnDatabase {
protected:
    void TearDown() override
    {
        if (!path.isEmpty()) ReleaseCrewFile(path);
        ProgramOnDatabase::TearDown();
    }
    frmProjectManager* startOn(CrewFileKind kind)
    {
        path = MakeCrewFile(install.newUserDatabase(QStringLiteral("made.mdb")), dir.path(), kind);
        EXPECT_FALSE(path.isEmpty());
        MdiForm& w = start();
        letTimerRun();
        openThroughTheMenu(w, path, kind == CrewFileKind::ReadOnly ? 1 : 0);
        frmProjectManager* manager = ProjectManagerWindow();
        if (manager) QApplication::setActiveWindow(main.get());
        return manager;
    }
    // Closes the program and lets the file go, for the next kind of file.
    void leave()
    {
        main.reset();
        ForgetProjectWindows();
        ResetShellState();
        ReleaseCrewFile(path);
    }
};

}  // namespace kalto::test
