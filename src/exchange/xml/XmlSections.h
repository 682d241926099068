#pragma once
// The form sections of a plot element: Site, Mensuration, Soil,
// Vegetation, Tree Attributes, CWD and WHA, always in that order. Each
// field list of the catalogue and each child query is made once per export
// and run for every plot: their rows are the same for every plot.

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
    // Reads the field lists and prepares the child queries of the chosen
    // sections. `plotRow` is the statement whose current row is the plot
    // (every column of tblPlotData); the sections' tags stand at `indent`.
    // Throws db::DbError.
    SectionWriter(db::Database& db, XmlFile& file, sqlite3_stmt* plotRow, const Sections& sections,
                  const QString& indent);
    ~SectionWriter();
    SectionWriter(const SectionWriter&) = delete;
    SectionWriter& operator=(const SectionWriter&) = delete;

    // The chosen sections of the current plot row.
    void writePlot(qint64 plotId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kalto::xml
