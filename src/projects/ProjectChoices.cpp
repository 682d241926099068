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
    return QStringLiteral("%1 (%2)").arg(name, ProjectPlace(project));
}

QString ProjectTwinsToPickMessage(const QString& name)
{
    if (IsNoNameWords(name))
        return QStringLiteral("More than one project of this database is listed as %1 (projects without a name are "
                              "listed so, and an older file may hold one named so). Please pick the project from the "
                              "list.")
            .arg(NoNameWords());
    return QStringLiteral("More than one project of this database is named %1 (blanks around a name, characters that "
                          "cannot be seen in it, the kind of blank between its characters and its letter case do not "
                          "tell names apart). Please pick the project from the list.")
        .arg(name);
}

QString NoNameRefusedMessage()
{
    return QStringLiteral("\"%1\" is what the lists show for a project without a name, so it cannot be a project's "
                          "name. Please choose another name.")
        .arg(NoNameWords());
}

std::vector<ProjectChoice> ProjectChoices(db::Database& db)
{
    std::vector<ProjectChoice> projects;
    QHash<QString, int> keys;
    for (const db::Row& row : db.query(QStringLiteral("SELECT ProjectID, ProjectName FROM tblProjectManager ORDER BY rowid"))) {
        ProjectChoice p;
        p.projectId = row[0].toLongLong();
        p.name = row[1].toString();
        p.place = int(projects.size()) + 1;
        projects.push_back(p);
        ++keys[FoldedKey(ProjectNameShown(p.name))];
    }
    // Twins are the names the lists show alike: a project without a name
    // and one named in the words that show it are told apart by place too.
    for (ProjectChoice& p : projects) {
        p.count = int(projects.size());
        p.twin = keys.value(FoldedKey(ProjectNameShown(p.name))) > 1;
    }
    return projects;
}

std::vector<qint64> ProjectsNamed(db::Database& db, const QString& typed)
{
    std::vector<qint64> projects;
    KeyCondition same = SameKeyCondition(db, QStringLiteral("ProjectName"), typed);
    if (TypedKey(typed).isEmpty() || IsNoNameWords(typed)) {
        // The lists show these alike: every one of them fits.
        const KeyCondition none = SameKeyCondition(db, QStringLiteral("ProjectName"), QString());
        same.sql = QStringLiteral("(%1) OR (%2) OR ProjectName IS NULL").arg(same.sql, none.sql);
        same.params += none.params;
    }
    for (const db::Row& row :
         db.query(QStringLiteral("SELECT ProjectID FROM tblProjectManager WHERE %1 ORDER BY rowid").arg(same.sql), same.params))
        projects.push_back(row[0].toLongLong());
    return projects;
}

bool ProjectNameInUse(db::Database& db, const QString& name)
{
    const KeyCondition same = SameKeyCondition(db, QStringLiteral("ProjectName"), name);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager WHERE ") + same.sql, same.params).toInt() > 0;
}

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
