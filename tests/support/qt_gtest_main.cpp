// The main of every test program: the program's own application object
// (its last line of defence included) headless with the program's look, a
// registry file of the run's own, and message boxes that fail the test
// instead of waiting for a user.

#include "platform/reader/ReaderProcess.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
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

    // The test programs live in a folder below the reader program's.
    kalto::reader::SetReaderProgram(QStringLiteral(KALTO5_BUILD_DIR "/kalto5-reader"));

    ::testing::InitGoogleTest(&argc, argv);
    kalto::ui::Application app(argc, argv);
    // The program's fonts and style: every window is tested as the user sees it.
    kalto::ui::applyProgramLook(app);

    kalto::ui::setFailureHandler(
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });

    const int result = RUN_ALL_TESTS();
    kalto::ui::setFailureHandler({});
    return result;
}
