// The code-list tables of the system database, each whole in the top grid
// through the user database's attachment of it: read afresh at every pick,
// rows may be added and none deleted, no column of a new row set here.
#include "tools/GridDefinitions.h"
#include "tools/LookupLists.h"

namespace kalto::tools {

void AddSystemTableGrids(std::vector<GridDefinition>& list)
{
    // The same eight tables as the Lookup Lists window, by the same names.
    for (const LookupList& table : LookupListTables()) {
        GridDefinition def;
        def.choice = table.entry;
        def.kind = ChoiceKind::TopGrid;
        def.caption = table.entry;
        def.reloadByCaption = false;
        def.waitWindow = false;
        def.source.baseTable = table.table;
        def.source.projectParameter = false;
        def.allowAddNew = true;
        def.allowDelete = false;
        list.push_back(def);
    }
}

}  // namespace kalto::tools
