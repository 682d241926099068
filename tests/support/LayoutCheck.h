#pragma once
// The layout check every window's tests run. Show the window as the user
// sees it (for a data form: opened in the main window), then:
//
//   EXPECT_TRUE(test::LayoutFits(&dialog));
//
// It walks the window's shown controls and reports, by object name:
// - a control that is not wholly inside its parent;
// - two sibling controls that overlap, except the deliberate overlaps listed
//   in LayoutCheck.cpp and a control that lies within or outside an outline
//   frame without crossing its line;
// - a caption cut short at the program's font: labels, buttons, check
//   boxes, option buttons and group box titles (word-wrapped captions by
//   their lines), a box too low for its text, a combo whose box is narrower
//   than its drop button or whose button shows no arrow;
// - a list (a combo's, a grid column's drop-down) that opens fewer than
//   eight rows high, or than the rows it holds when they are fewer;
// - a font the system does not have (it would be replaced by one of other
//   widths);
// - two shown controls, or two items of one menu, with the same access key;
// - a control the user can reach without an accessible name (for a combo or
//   a grid: the part of it that takes the keys), and a window without a
//   caption;
// - an option button or a check box announced with another role.
// A window with an overlap placed on purpose adds it to kDeliberateOverlaps.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

namespace kalto::test {

// Every problem found, one line each; empty when the window passes.
QStringList layoutProblems(QWidget* window);

// For EXPECT_TRUE / ASSERT_TRUE: fails with the list of problems.
::testing::AssertionResult LayoutFits(QWidget* window);

// Writes what the window shows into the build folder ("screenshots/<name>.png")
// and returns the file's path (empty when it could not be written).
QString saveScreenshot(QWidget* window, const QString& name);

}  // namespace kalto::test
