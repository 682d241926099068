// Builds an installation database from SQL files: kalto5-mkdb OUT.mdb FILE.sql...
// The statements run in one transaction; then every table gets the type
// guards of its declared column types.
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kalto5-mkdb OUT.mdb FILE.sql...\n");
        return 2;
    }
    const QString out = args.at(1);
    QFile::remove(out);
    try {
        auto db = kalto::db::Database::open(out, true);
        kalto::db::Transaction tx(*db);
        for (int i = 2; i < args.size(); ++i) {
            QFile f(args.at(i));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "kalto5-mkdb: cannot read %s\n", qPrintable(args.at(i)));
                return 1;
            }
            try {
                db->executeScript(QString::fromUtf8(f.readAll()));
            } catch (const kalto::db::DbError& e) {
                std::fprintf(stderr, "kalto5-mkdb: %s: %s\n", qPrintable(args.at(i)), qPrintable(e.description()));
                return 1;
            }
        }
        db->installTypeGuardsOnAllTables();
        tx.commit();
        db->close();
    } catch (const kalto::db::DbError& e) {
        std::fprintf(stderr, "kalto5-mkdb: %s\n", qPrintable(e.description()));
        QFile::remove(out);
        return 1;
    }
    return 0;
}
