#include "support/ScreenOfSize.h"

#include "support/HeldAddressSpace.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kalto::test {

bool RunOnScreenOfSize(QSize size, int timeoutMs)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->geometry().size() == size)
        return true;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        ADD_FAILURE() << "no folder for the screen's configuration";
        return false;
    }
    const QString path = folder.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    const QJsonObject one{{"name", "Screen"}, {"x", 0},           {"y", 0},           {"width", size.width()},
                          {"height", size.height()}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1.0}};
    const QJsonObject configuration{{"windowFrameMargins", true}, {"screens", QJsonArray{one}}};
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(configuration).toJson()) < 0) {
        ADD_FAILURE() << "the screen's configuration could not be written to " << path.toStdString();
        return false;
    }
    file.close();
    const QString held = QStringLiteral("on a %1 x %2 screen").arg(size.width()).arg(size.height());
    if (!RunInChildProcess(held, timeoutMs, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + path}}))
        return false;
    // The child: its screen is the one asked for.
    EXPECT_EQ(screen ? screen->geometry().size() : QSize(), size) << "the screen of the test's own program";
    return true;
}

}  // namespace kalto::test
