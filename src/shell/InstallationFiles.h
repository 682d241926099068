#pragma once
// The files the installation brings ("template.mdb", "Template3.mdb",
// "Template4.mdb", "system.mdb" and the others), all in the system folder
// of the install folder.

#include <QString>

namespace kalto {

// The path of an installation file in gInstallFolder's "system/" folder.
// The name may come with a folder ("\System\Template.mdb") and in any
// letter case: on a file system that tells cases apart, the file whose name
// matches without regard to case is found. A file that is not there keeps
// the name as given, so that opening it says what is missing.
QString InstallationFile(const QString& name);

}  // namespace kalto
