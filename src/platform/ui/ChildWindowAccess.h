#pragma once

// The child windows of a main window's client area (the project manager,
// the data forms) on the accessibility bus, as a screen reader meets them.
//
// The toolkit offers every child window, hidden ones too, and says a child
// window has the focus whenever any control inside it has it. A reader that
// looks for the focus in a window takes the first object that says it has
// it: a hidden project manager behind a form, or the form's frame, and the
// user is told of a window that cannot be seen while the keys are in a box.
// Here the client area offers only the child windows shown, and a child
// window says it has the focus only when the keys are on its frame itself.

namespace kalto::ui {

// Idempotent; called before the main window is first asked for.
void exposeChildWindowsToAccessibility();

}  // namespace kalto::ui
