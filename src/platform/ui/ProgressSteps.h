#pragma once

class QProgressBar;

namespace kalto::ui {

// Moves a progress bar to `value` only where its drawn length changes (and
// at its ends): every move is also told to a screen reader, and one for each
// of thousands of plots or lines would flood it past what follows.
void moveBar(QProgressBar* bar, int value);

}  // namespace kalto::ui
