// kalto5-setup <installFolder>: the installation's registry step. Makes the
// keys the program needs (it never creates keys itself) and records where it
// is installed.

#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace kalto::registry;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kalto5-setup <installFolder>\n");
        return 2;
    }
    const QFileInfo folder(args.at(1));
    if (!folder.isDir()) {
        std::fprintf(stderr, "kalto5-setup: %s is not a folder\n", qUtf8Printable(args.at(1)));
        return 1;
    }
    QString location = QDir::cleanPath(folder.absoluteFilePath());
    if (!location.endsWith(u'/'))
        location += u'/';

    if (!RegistryCreateKey(kKaltoKey) || !RegistryCreateKey(kValidationKey)) {
        std::fprintf(stderr, "kalto5-setup: cannot create the keys in %s\n",
                     qUtf8Printable(registryFilePath()));
        return 1;
    }
    // What the file could not take would last only as long as this process.
    if (!RegistryWrite(kKaltoKey, QStringLiteral("Location"), location, kRegSz)) {
        std::fprintf(stderr, "kalto5-setup: cannot write Location to %s\n",
                     qUtf8Printable(registryFilePath()));
        return 1;
    }
    std::printf("%s: Location=%s\n", qUtf8Printable(registryFilePath()), qUtf8Printable(location));
    return 0;
}
