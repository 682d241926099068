#pragma once
// A command button of a window whose entries are checked when they lose the
// focus. A mouse press takes the focus as usual, so the entry being typed is
// checked on its loss of focus; when the check sends the focus back, the
// click is dropped rather than acting past a refused entry. Its access key
// does not move the focus: the action commits the entry itself.
//
//   auto* ok = new ui::CommandButton("&OK", this);
//   ui::onCommand(ok, this, [this] { if (commitEntry()) save(); });

#include <QPushButton>

#include <functional>

namespace kalto::ui {

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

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

// Runs action on a click of the button, unless the click's press was
// refused the focus (a CommandButton only).
QMetaObject::Connection onCommand(QPushButton* button, QObject* context, std::function<void()> action);

}  // namespace kalto::ui
