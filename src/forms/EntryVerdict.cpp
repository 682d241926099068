#include "forms/EntryVerdict.h"

namespace kalto {

bool ShowVerdict(const EntryVerdict& verdict)
{
    if (verdict.passed) return true;
    ui::MsgBox(verdict.message, verdict.flags, verdict.title);
    return false;
}

}  // namespace kalto
