#pragma once
// The form sections of a plot element: Site, Mensuration, Soil,
// Vegetation, Tree Attributes, CWD and WHA, always in that order. Each
// field list of the catalogue is made once per export, and each child table
// is read in one pass in plot key order, the plots taking their rows in
// turn.

#include "exchange/xml/XmlDocument.h"
#include "platform/db/Database.h"

#include <QString>
#include <memory>

struct sqlite3_stmt;

namespace kalto::xml {

// The sections chosen; GIF writes nothing and has no flag here.
struct Sections {
    bool site = false;
    bool mensuration = false;
    bool soil = false;
    bool vegetation = false;
    bool treeAttributes = false;
    bool cwd = false;
    bool wha = false;
};

class SectionWriter {
public:
    // Reads the field lists and starts the child tables' passes of the
    // chosen sections over project `projectId`'s plots. `plotRow` is the
    // statement whose current row is the plot (every column of
    // tblPlotData); the sections' tags stand at `indent`. Throws
    // db::DbError.
    SectionWriter(db::Database& db, XmlFile& file, sqlite3_stmt* plotRow, const Sections& sections, qint64 projectId,
                  const QString& indent);
    ~SectionWriter();
    SectionWriter(const SectionWriter&) = delete;
    SectionWriter& operator=(const SectionWriter&) = delete;

    // The chosen sections of the current plot row. Plots come in
    // ascending key order.
    void writePlot(qint64 plotId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kalto::xml
