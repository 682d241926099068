/*
 * Reads the project table in rowid order and turns each row into a choice that lists can show
 * without confusion, then answers what a typed name stands for. ProjectChoices builds the list;
 * the place and twin mark it sets feed ProjectShown and ProjectsShownAsNoName. Typed names take
 * another path, through ProjectsNamed, which OneProjectNamed narrows to a single id or hands back
 * to the user. Nothing is kept between calls, so each answer reflects the table as it stands.
 */
#include "projects/ProjectChoices.h"

#include "platform/ui/Ui.h"
#include "shell/PlotKeys.h"

#include <QHash>
#include <QWidget>

namespace kalto {

QString ProjectPlace(const ProjectChoice& project)
{
    return QStringLiteral("Project %1 of %2").arg(project.place).arg(project.count);
}

QString ProjectShown(const ProjectChoice& project)
{
    const QString name = ProjectNameShown(project.name);
    if (!project.twin)
        return name;
    // The two-argument form of arg fills both marks in one pass, so a project name that itself
    // holds "%2" is shown as it is.
    return QStringLiteral("%1 (%2)").arg(name, ProjectPlace(project));
}

QString ProjectTwinsToPickMessage(const QString& name)
{
    if (ShowsAsNoName(name))
        return QStringLiteral("More than one project of this database is listed as %1 (projects without a name are "
                              "listed so, and an older file may hold one named so). Please pick the project from the "
                              "list.")
            .arg(NoNameWords());
    return QStringLiteral("More than one project of this database is named %1 (blanks around a name, characters that "
                          "cannot be seen in it, the kind of blank between its characters and its letter case do not "
                          "tell names apart). Please pick the project from the list.")
        .arg(name);
}

QString NoNameRefusedMessage(const QString& typed)
{
    if (TypedKey(typed).isEmpty())
        return QStringLiteral("A project's name must show: what was typed is only characters that cannot be seen (%1), "
                              "and the lists would show it only as \"%2\". Please choose another name.")
            .arg(CodePoints(typed), NoNameWords());
    return QStringLiteral("\"%1\" is what the lists show for a project without a name, so it cannot be a project's "
                          "name. Please choose another name.")
        .arg(NoNameWords());
}

// Works in two passes, because whether a name has a twin, and how many projects there are, is
// known only after the last row. If three rows give the keys a, b and a, the first and third
// become twins, and the places run 1 to 3 whatever gaps the rowids have.
std::vector<ProjectChoice> ProjectChoices(db::Database& db)
{
    std::vector<ProjectChoice> projects;
    QHash<QString, int> keys;
    for (const db::Row& row : db.query(QStringLiteral("SELECT ProjectID, ProjectName FROM tblProjectManager ORDER BY rowid"))) {
        ProjectChoice p;
        p.projectId = row[0].toLongLong();
        p.name = row[1].toString();
        // Taken before the push, so the first project gets 0 + 1 = 1.
        p.place = int(projects.size()) + 1;
        projects.push_back(p);
        ++keys[ShownNameKey(p.name)];
    }
    // Twins are the names the lists show alike: a project without a name
    // and one named in the words that show it (or that read as them) are
    // told apart by place too.
    for (ProjectChoice& p : projects) {
        p.count = int(projects.size());
        p.twin = keys.value(ShownNameKey(p.name)) > 1;
    }
    return projects;
}

// The whole list is built even when one project is asked for, since its place and the count depend
// on the others. An id that no project has gives an empty list.
QStringList ProjectsShownAsNoName(db::Database& db, std::optional<qint64> project)
{
    QStringList shown;
    for (const ProjectChoice& p : ProjectChoices(db))
        if ((!project || p.projectId == *project) && ShowsAsNoName(p.name))
            shown << QStringLiteral("\"%1\" (%2)").arg(ProjectNameShown(p.name), ProjectPlace(p));
    return shown;
}

QString NoNameExportRefusal(const QStringList& projects, const QString& import)
{
    // An empty list would fall through to the plural words with no project named, so this is for
    // lists of at least one.
    if (projects.size() == 1)
        return QStringLiteral("The project %1 cannot be exported: the lists show its name as they show a project without a "
                              "name, and %2 refuses a file holding such a project. Please give it a name of its own "
                              "with Rename a Project, then export again. Nothing was written.")
            .arg(projects.front(), import);
    return QStringLiteral("The projects %1 cannot be exported: the lists show their names as they show a project without "
                          "a name, and %2 refuses a file holding such projects. Please give each a name of its own with "
                          "Rename a Project, then export again. Nothing was written.")
        .arg(projects.join(QStringLiteral(", ")), import);
}

std::vector<qint64> ProjectsNamed(db::Database& db, const QString& typed)
{
    std::vector<qint64> projects;
    if (ShowsAsNoName(typed)) {
        // The lists show these alike, and the eye reads their words alike
        // however they are written: every one of them fits. Projects are
        // few; each name is read.
        for (const db::Row& row : db.query(QStringLiteral("SELECT ProjectID, ProjectName FROM tblProjectManager ORDER BY rowid")))
            if (ShowsAsNoName(row[1].toString()))
                projects.push_back(row[0].toLongLong());
        return projects;
    }
    // The condition's text and its parameters belong together: the typed name is bound, not
    // written into the statement.
    const KeyCondition same = SameKeyCondition(db, QStringLiteral("ProjectName"), typed);
    for (const db::Row& row :
         db.query(QStringLiteral("SELECT ProjectID FROM tblProjectManager WHERE %1 ORDER BY rowid").arg(same.sql), same.params))
        projects.push_back(row[0].toLongLong());
    return projects;
}

// Unlike ProjectsNamed, this has no branch for the words shown for a nameless project; it compares
// by key alone.
bool ProjectNameInUse(db::Database& db, const QString& name)
{
    const KeyCondition same = SameKeyCondition(db, QStringLiteral("ProjectName"), name);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager WHERE ") + same.sql, same.params).toInt() > 0;
}

// Callers must tell nullopt (the user was asked to pick) from 0 (no such project). The list is
// used without a null check when twins are found, so it must be a live widget.
std::optional<qint64> OneProjectNamed(db::Database& db, const QString& typed, QWidget* list, const QString& title)
{
    const std::vector<qint64> projects = ProjectsNamed(db, typed);
    if (projects.size() > 1) {
        // Twins: the user says which, from the list that tells them apart.
        ui::MsgBox(ProjectTwinsToPickMessage(typed), ui::vbOKOnly, title);
        list->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return projects.empty() ? 0 : projects.front();
}

}  // namespace kalto
