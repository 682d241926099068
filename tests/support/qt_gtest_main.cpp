// The main of every test program: a headless QApplication, a registry file
// of the run's own, and message boxes that fail the test instead of waiting
// for a user. The application is the program's own.

#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Removed at exit; the file itself starts absent, i.e. an empty registry.
    QTemporaryDir registryDir;
    if (qEnvironmentVariableIsEmpty("KALTO5_REGISTRY")) {
        if (!registryDir.isValid()) {
            fprintf(stderr, "cannot make a temporary folder for the registry file\n");
            return 1;
        }
        qputenv("KALTO5_REGISTRY", registryDir.filePath(QStringLiteral("registry.ini")).toUtf8());
    }

    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application object, so that its last line of
    // defence is under test too.
    kalto::ui::Application app(argc, argv);

    kalto::ui::setFailureHandler(
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });

    const int result = RUN_ALL_TESTS();
    kalto::ui::setFailureHandler({});
    return result;
}
