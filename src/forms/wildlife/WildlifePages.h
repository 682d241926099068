#pragma once
// What the wildlife habitat form and page 2 of the ground inspection form
// build alike: green pages behind a row of option buttons, one shown at a
// time, white captions on them, and the nine wildlife tree boxes with the
// number of trees kept as the dead ones plus the live ones.

#include "platform/db/DbError.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kalto {

namespace db {
class Recordset;
}

namespace wildlife {

// A white caption at a place in twips (the text sits a little lower than a
// box on the same row).
QLabel* MakeWhiteCaption(QWidget* parent, const QString& text, int left, int top, int width);

// frmOption(index): a green page, hidden; Tab reads its controls together.
QFrame* MakeOptionPage(QWidget* parent, int index);

// The page alone is shown, and its option button checked.
void ShowOnlyPage(std::span<QFrame* const> pages, std::span<QRadioButton* const> options, int page);
// The page shown; -1 when none is.
int ShownPage(std::span<QFrame* const> pages);

// Text2(0) to Text2(8) on `page` in three rows of three, each after its
// caption, their fields in their tags; "No.  trees" locked, never typed.
std::array<QLineEdit*, 9> MakeSummaryBoxes(QWidget* page);

// After summary box `saved` was written: "No.  trees" is counted again when
// the dead or live box was, and written whatever the box. The refusal, if
// the database refused it.
std::optional<db::DbError> SaveTreeCount(const std::array<QLineEdit*, 9>& boxes, const QWidget* saved,
                                         db::Recordset& plots);
// "No.  trees" as the current plot holds it (empty for Null or no plot).
QString StoredTreeCount(db::Recordset* plots);

}  // namespace wildlife
}  // namespace kalto
