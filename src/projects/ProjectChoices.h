#pragma once
// The projects a window offers to pick, each once. An older file or an
// import may bring twins: projects whose names are one key (letter case,
// blanks around a name or characters that cannot be seen in it are all that
// tell them apart), and a name may clean to nothing at all. Every list shows
// each of them, a name that cleans to nothing in words that say so, twins
// told apart by their place in the project manager's list ("Project 2 of
// 5"), and so is a project an older file named in those words beside one
// without a name; a pick carries the project's ProjectID, so that a command acts on
// that project alone. A name typed instead of picked is looked up by the key
// rule; where it fits more than one project, the user picks.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace kalto {

struct ProjectChoice {
    qint64 projectId = 0;
    QString name;  // as stored; empty when the project has none
    int place = 0;  // its place in the project manager's list, from 1
    int count = 0;  // how many projects the list holds
    bool twin = false;  // another project is shown as the same key
};

// "Project 2 of 5", its place in the project manager's list.
QString ProjectPlace(const ProjectChoice& project);
// The project's name as the lists show it (ProjectNameShown), followed for
// a twin by its place: "Alpha" or "alpha (Project 2 of 5)".
QString ProjectShown(const ProjectChoice& project);

// The words that ask the user to pick one of the projects a name typed fits.
QString ProjectTwinsToPickMessage(const QString& name);

// The words that refuse a new name `typed` that the lists would show as the
// words for a project without a name (ShowsAsNoName): the words themselves
// however written, or characters that cannot be seen alone (named by their
// code points).
QString NoNameRefusedMessage(const QString& typed);

// Every project of the database, in the project manager's order.
std::vector<ProjectChoice> ProjectChoices(db::Database& db);

// The projects (the one given, or every one) whose names the lists show as
// the words for a project without a name, or the eye reads so
// (ShowsAsNoName), each as the list shows it with its place: "\"(no name)\"
// (Project 3 of 5)". No import takes such a name, so no export writes one.
QStringList ProjectsShownAsNoName(db::Database& db, std::optional<qint64> project = std::nullopt);

// The words that refuse, before anything is written, an export whose file
// would hold `projects` (ProjectsShownAsNoName), which `import` (the
// button's caption) would refuse.
QString NoNameExportRefusal(const QStringList& projects, const QString& import);

// The projects whose name is the key `typed`, in the project manager's
// order: none, one, or twins the user must choose between. The words the
// lists show for a project without a name (NoNameWords), however written
// (ShowsAsNoName), find the projects without one and any an older file
// named so or near so: the lists show them alike.
std::vector<qint64> ProjectsNamed(db::Database& db, const QString& typed);

// Whether a project of the database has the name `name`, however either is
// written (names are unique by the key rule), through the index on names.
bool ProjectNameInUse(db::Database& db, const QString& name);

// The one project ProjectsNamed finds for `typed`; 0 when it finds none.
// Where the name fits twins the user is told to pick the project from the
// list (ProjectTwinsToPickMessage, in a box under `title`), the focus goes
// back to `list`, and nullopt comes back.
std::optional<qint64> OneProjectNamed(db::Database& db, const QString& typed, QWidget* list,
                                      const QString& title = QString());

}  // namespace kalto
