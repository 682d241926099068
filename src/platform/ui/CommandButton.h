#pragma once
// A command button of a window whose entries are checked when they lose the
// focus. A mouse press takes the focus as usual, so the entry being typed is
// checked on its loss of focus; when the check sends the focus back, the
// click is dropped rather than acting past a refused entry. Its access key
// presses it at once without moving the focus: the action commits the entry
// itself.

#include <QPushButton>

#include <functional>

namespace kalto::ui {

class CommandButton : public QPushButton {
public:
    CommandButton(const QString& caption, QWidget* parent);

    // Whether the click being handled is one whose press was refused the
    // focus (asked once).
    bool takeRefusedClick();

    // Runs action on a click of button, unless it is a CommandButton whose
    // press was refused the focus.
    static QMetaObject::Connection connectAction(QPushButton* button, const QObject* context,
                                                 std::function<void()> action);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_refused = false;
};

}  // namespace kalto::ui
