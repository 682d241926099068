#pragma once

// One look for every drop button (combos and grid cells): a dark arrow on a
// light button, whatever colours the window around it gives its text. The
// arrow is drawn in the window-text colour, which the green forms make
// white.

#include <QPalette>
#include <QToolButton>

namespace kalto::ui {

inline void styleDropButton(QToolButton* button)
{
    button->setArrowType(Qt::DownArrow);
    QPalette p = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::Button, QColor(240, 240, 240));
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(240, 240, 240));
    button->setPalette(p);
}

}  // namespace kalto::ui
