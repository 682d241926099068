#pragma once
// A new folder its owner marked read-only (0555), which must take no file,
// from the superuser either; writable again when the object ends, so that
// its temporary parent can go.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace kalto::test {

class FolderMarkedReadOnly {
public:
    FolderMarkedReadOnly()
        : m_path(QFileInfo(m_parent.path()).canonicalFilePath() + QStringLiteral("/locked")),
          m_marked(m_parent.isValid() && QDir().mkpath(m_path) && ::chmod(QFile::encodeName(m_path).constData(), 0555) == 0)
    {
    }
    ~FolderMarkedReadOnly() { ::chmod(QFile::encodeName(m_path).constData(), 0755); }
    FolderMarkedReadOnly(const FolderMarkedReadOnly&) = delete;
    FolderMarkedReadOnly& operator=(const FolderMarkedReadOnly&) = delete;

    bool marked() const { return m_marked; }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_parent;
    QString m_path;
    bool m_marked;
};

}  // namespace kalto::test
