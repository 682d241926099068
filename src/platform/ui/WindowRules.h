#pragma once

// The rules every window follows, set by one call so that no window orders
// its Tab chain or names its controls by hand:
//
//   MyDialog::MyDialog(QWidget* parent) : QDialog(parent)
//   {
//       ... make and place the controls ...
//       ui::applyWindowRules(this);
//   }
//
// - Tab follows the layout: the data controls (boxes, combos, lists, check
//   boxes, option buttons, grids) row by row, left to right, then the
//   command buttons the same way. A row is the controls standing level with
//   the topmost one left (either one's middle within the other's height).
//   A tab block (a column) is read whole where it stands.
// - Every data control carries the accessible name of its caption: the
//   label that names it as its buddy, else the caption beside it on its left,
//   else the caption right above it.
// The data-entry frame applies them to every data form; dialogs and tool
// windows call applyWindowRules once, at the end of their constructor. They
// are applied again each time the window is shown, when its layouts have
// placed the controls.

#include <QChar>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QMenuBar;

namespace kalto::ui {

// A window laid out in columns keeps each column in a container marked as a
// tab block: Tab reads a block's controls together, where the block stands.
void setTabBlock(QWidget* container);

// The controls Tab reaches, in layout order.
std::vector<QWidget*> layoutTabOrder(QWidget* window);
// Chains Tab through them in that order.
void applyLayoutTabOrder(QWidget* window);
// Gives each data control without an accessible name its caption's text,
// and a child window its caption.
void nameControlsByCaptions(QWidget* window);
// Both, now and at every showing of the window; a dialog also draws a
// border of its own (kDialogBorderWidth pixels) along its edges, so that it
// stands out as a window where no window manager frames it.
void applyWindowRules(QWidget* window);
inline constexpr int kDialogBorderWidth = 2;

// The access key of a caption ('F' for "&Find", upper case), or a null
// QChar when it has none; "&&" is a plain ampersand.
QChar accessKey(const QString& caption);
// The caption as shown, without its access-key marks.
QString captionText(const QString& caption);
// The caption whose access key a control answers to: a button's, a group
// box's title, a label's that has a buddy; empty for any other control.
QString accessKeyCaption(const QWidget* control);
// The access keys of the visible controls of a window (buttons, check boxes,
// option buttons, group box titles, labels with a buddy).
std::vector<QChar> windowAccessKeys(QWidget* window);

// A form's own access keys win over the menu bar's: while the focus is in
// the form that formOf(focus widget) names, a menu title whose key one of the
// form's visible controls uses shows no access key, so that the key presses
// the control alone; the title gets its key back when the focus leaves.
// F10 opens the first menu, so every menu stays reachable by keyboard.
void installMenuAccessKeys(QMenuBar* menuBar, std::function<QWidget*(QWidget* focus)> formOf);

}  // namespace kalto::ui
