#pragma once
// The code lists of the system database, loaded once at start-up.

namespace kalto {

// Loads every code list of the system database into memory.
void LoadDropDownLists();

}  // namespace kalto
