#pragma once
// Small widgets the shell's windows are drawn with: a picture box that
// paints its picture unscaled from its top left corner and may hold
// controls, a rectangle outline, and a button whose caption wraps.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kalto {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setBackColor(const QColor& colour);
    // An empty pixmap leaves only the background. With auto-size the box
    // takes the picture's size.
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }
    void setAutoSize(bool on);
    // Loads a picture file; false (and no picture) when it cannot be read.
    bool loadPicture(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_back;
    QPixmap m_picture;
    bool m_autoSize = false;
};

// An outline drawn on its parent; it takes no clicks.
class ShapeBox : public QWidget {
    Q_OBJECT
public:
    ShapeBox(const QColor& border, int borderWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_border;
    int m_borderWidth;
};

// A push button whose caption wraps onto more lines at its blanks; a run of
// several blanks always starts a new line.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    // The caption as drawn, before wrapping at single blanks.
    QString shownCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The program's icon, drawn (a conifer on green).
QIcon ProgramIcon();

// The one instance of a window, made on first use and gone when the window
// closes (the window deletes itself on close); the next use makes a new one.
template <typename Form>
class FormInstance {
public:
    static Form* get()
    {
        if (!s_form) s_form = new Form;
        return s_form;
    }
    static bool loaded() { return !s_form.isNull(); }
    static void unload() { delete s_form.data(); }

private:
    static inline QPointer<Form> s_form;
};

}  // namespace kalto
