#pragma once
// A command button that never acts past a refused entry. A mouse press takes
// the focus as usual, so the entry being typed is checked on its loss of
// focus; when that check sends the focus back, the click is dropped. Its
// access key does not move the focus: the action commits the entry itself
// before it does anything.
//
//   auto* ok = new ui::ActionButton("&OK", dialog);
//   connect(ok, &QPushButton::clicked, dialog, [=] {
//       if (ok->takeRefusedClick()) return;
//       if (!commitPendingEntry()) return;
//       ...
//   });

#include <QPushButton>

namespace kalto::ui {

class ActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit ActionButton(const QString& caption, QWidget* parent = nullptr);

    // Whether the click being handled is one whose press was refused the
    // focus (asked once).
    bool takeRefusedClick();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_refused = false;
};

}  // namespace kalto::ui
