#pragma once
// The program started as a user starts it, over an installation made by
// OwnInstallation, the boxes of its start-up answered unseen.
#include "BenchTiming.h"
#include "app/Startup.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"

#include <QString>
#include <memory>

namespace kalto::bench {

inline std::unique_ptr<MdiForm> StartedProgram(const QString& folder)
{
    StartupOptions options;
    options.lockPath = folder + QStringLiteral("kalto5.lock");
    std::unique_ptr<MdiForm> w;
    {
        ui::TestScript quiet;
        w = StartProgram(options);
    }
    if (!w) die(nullptr, "start-up");
    return w;
}

}  // namespace kalto::bench
