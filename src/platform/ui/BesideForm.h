#pragma once
// A window that serves a form and stays open while the user types in it
// (the paste window of Copy Form) stands beside that form, never over the
// boxes the user is about to key:
//
// - to the form's right where the screen has room for it there, else to
//   its left;
// - where neither side has room but the screen is wide enough for the
//   form's window and it beside each other (a 1366 x 768 screen with the
//   main window in its middle), the form's window moves aside along the
//   screen as little as makes room, and it stands beside the form;
// - where even that leaves no room (the main window maximised, a screen
//   narrower than both), at the screen's right or left edge, at the height
//   where it covers the fewest of the boxes the crew keys (a grid's rows
//   count each, by the cells they hold, not the grid's empty room), then the
//   fewest of the rest (buttons, a grid's room below or beside its rows),
//   never the box that has the focus nor a box the crew keys first on a new
//   plot (markKeyedFirst).
//
// The form may be a child window of the main window; the window placed is a
// top-level window of its own.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace kalto::ui {

// Marks a box that a crew keys first on a new plot (the date, the
// locations, the regimes): a window placed beside its form leaves it clear.
void markKeyedFirst(QWidget* box);
bool isKeyedFirst(const QWidget* box);

// What a place beside a form is chosen from, all in screen coordinates.
struct BesideForm {
    QRect screen;                  // the room on the screen (its available area)
    QRect form;                    // the form as it shows
    QSize window;                  // the window to place, with its frame
    std::vector<QRect> boxes;      // the form's boxes the crew keys: inputs, and each row of a grid by its cells
    std::vector<QRect> others;     // the rest Tab reaches: buttons, the grids as they stand
    std::vector<QRect> keepClear;  // the boxes it never covers while a place leaves them clear
    // The frame of the form's window where it may be moved aside; empty
    // where it may not (maximised, full screen).
    QRect formWindow;
};

struct BesidePlace {
    QPoint window;          // the top left of the window's frame
    int formWindowMove = 0; // how far the form's window moves first, across the screen (negative: to the left)
};

BesidePlace besidePlace(const BesideForm& place);

// The same gathered from the widgets: the form's shown boxes, the focused
// one and those keyed first kept clear, the room of the form's screen.
BesideForm besideFormOf(const QWidget* window, const QWidget* form);

// Moves the top-level `window` beside `form` (and the form's window aside
// where that makes room, back again once `window` hides unless the user
// moved it meanwhile).
void placeBeside(QWidget* window, const QWidget* form);

// Whether `window` covers any of `form` as it shows.
bool coversForm(const QWidget* window, const QWidget* form);

}  // namespace kalto::ui
