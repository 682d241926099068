#pragma once

// The parts of the toolkit's own boxes (a message box, an input box) on the
// accessibility bus, as a screen reader meets them.
//
// The row of buttons of such a box says it has the focus whenever one of
// its buttons has it (the keys reach the buttons through it): a reader that
// looks for what has the focus finds a nameless panel beside the button.
// Here the row says so only when the keys are on the row itself.

namespace kalto::ui {

// Idempotent; called before the first box is shown.
void exposeDialogPartsToAccessibility();

}  // namespace kalto::ui
