#pragma once
// The answer of one of a data form's own checks: whether the user may go on
// and, when not, the message to show and where the focus goes after it.

#include "platform/ui/Ui.h"

#include <QString>

namespace kalto {

struct EntryVerdict {
    bool passed = true;
    QString message;  // empty when passed
    QString title;    // the message box's title
    int flags = ui::vbOKOnly;
    // The object name of the control that takes the focus after the message;
    // empty when the focus stays where the user put it.
    QString focus;
};

// Shows the verdict's message when it did not pass (plain box, OK only) and
// answers whether the user may go on. Moves no focus.
bool ShowVerdict(const EntryVerdict& verdict);

}  // namespace kalto
