#pragma once
// The main window's "&Utilities" menu follows one rule, applied only here:
// it is enabled while a project is open and no window in front holds it off.
//
// A dialog or tool window that holds the menu off keeps a UtilitiesMenuHold
// for as long as it is up, usually as a member:
//
//     class frmMyDialog : public QDialog {
//         ...
//         UtilitiesMenuHold m_utilities;  // off from construction to destruction
//     };
//
// A window that stays loaded while hidden (the project manager, a tool
// window) calls HoldUtilitiesMenuWhileVisible(this) once, in its constructor.
// When a hold goes the rule is applied afresh, never the state found when
// the window opened: a dialog closed after a project was opened meanwhile
// leaves the menu enabled, one closed before any project leaves it disabled.
//
// The data forms that keep the menu off while the user works in them call
// SetUtilitiesMenuHeldByForm(true) when activated; going back to the main
// menu calls it with false. Whatever opens or forgets a project calls
// UpdateUtilitiesMenu().

class QWidget;

namespace kalto {

// Enables or disables the menu by the rule.
void UpdateUtilitiesMenu();

// Whether the rule enables the menu now.
bool UtilitiesMenuAllowed();

// A data form in front keeps the menu off (true) until the user goes back
// to the main menu (false). Forgetting the project clears it too.
void SetUtilitiesMenuHeldByForm(bool held);

class UtilitiesMenuHold {
public:
    UtilitiesMenuHold();
    ~UtilitiesMenuHold();
    UtilitiesMenuHold(const UtilitiesMenuHold&) = delete;
    UtilitiesMenuHold& operator=(const UtilitiesMenuHold&) = delete;
};

// Holds the menu off whenever `window` is shown, until it is hidden or gone.
void HoldUtilitiesMenuWhileVisible(QWidget* window);

}  // namespace kalto
