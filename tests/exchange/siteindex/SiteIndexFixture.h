#pragma once
// The site-index exchange through the program's own wiring: a database with
// a project "ABCDEFGHIJ" whose plots and trees each test adds before the
// program starts; the database opened through "&Open Database" and the
// project through the project manager.

#include "shell/ShellFixture.h"

#include <QVariant>

#include <functional>

class QAbstractButton;

namespace kalto::test {

class SiteIndexTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 addProject(const QString& name, bool stemAnalysis = false);
    // A full plot of a project ("ABCDEFGHIJ" by default).
    qint64 addPlot(const QString& number, const QVariant& zone, qint64 projectId = 0);
    // A tree with its own key; summary set to -1 marks a summary row, Null
    // leaves the flag never set.
    void addTree(qint64 plotId, qint64 key, const QVariant& species, const QVariant& age, const QVariant& height,
                 const QVariant& summary = QVariant());

    // The program started, the database opened and the project opened.
    void startWithProject(const QString& name = QStringLiteral("ABCDEFGHIJ"));

    // The window system's part: the wait window gone, the main window is
    // active again.
    void activateMainWindow();
    // A button's access key pressed, and its click waited for.
    void pressAccessKey(Qt::Key key, QAbstractButton* button);

    QVariant treeSiteIndex(qint64 key) const;
    QByteArray readFile(const QString& path) const;
    void writeFile(const QString& path, const QByteArray& bytes) const;
    // A file of `count` lines, line n (from 0) made by `line` with its CR LF,
    // written a block at a time: files larger than a test may hold.
    void writeLines(const QString& path, int count, const std::function<QByteArray(int)>& line) const;
    // Each line of a file without its end, none held; the number of lines.
    qint64 forEachLine(const QString& path, const std::function<void(qint64, const QByteArray&)>& each) const;

    QString databasePath;
    qint64 projectId = 0;
};

}  // namespace kalto::test
