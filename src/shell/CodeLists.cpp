#include "shell/CodeLists.h"

namespace kalto {

void LoadDropDownLists() {}

}  // namespace kalto
