#pragma once

// The option set: a row (or more) of option buttons, each with a code and a
// caption. The set's value is the code of the chosen button; setting the value
// chooses the button with that code, and the empty text (or a code no button
// has) chooses none. A button with the empty code is never shown: choosing it
// by position is how a set shows that its field holds no value.
//
// The set takes the focus as one control: moving between its buttons is no
// loss of focus. The keys act on the option that has the focus (the chosen
// one, else the first that can be chosen), which the set's focus frame
// rounds: Space chooses it, an arrow chooses the next one along (the first
// arrow of a set with no choice so moves off that option, as a row of
// option buttons does). keyPressed comes first.
//
// A screen reader meets the set as a group named as the set, and its chosen
// button as the option that has the focus while the set has it: the
// button's caption, that it is an option button and that it is chosen. Each
// choice made with the keys moves that focus to the button chosen, so that
// the option is said as it changes.

#include <QString>
#include <QWidget>

#include <vector>

class QGridLayout;
class QRadioButton;

namespace kalto::ui {

class FocusWatcher;

class OptionSet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue USER true)

public:
    explicit OptionSet(QWidget* parent = nullptr);
    ~OptionSet() override;

    // Adds a button; returns its position (from 0).
    int addOption(const QString& code, const QString& caption);
    int count() const { return int(m_options.size()); }
    QString code(int position) const;
    QString caption(int position) const;
    QRadioButton* button(int position) const;
    // The buttons are laid out in this many rows (1 by default).
    void setRows(int rows);
    int layoutRows() const { return m_rows; }

    QString value() const;
    void setValue(const QString& code);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int position);  // -1 or out of range: none
    void clear() { setSelectedIndex(-1); }
    // The button a screen reader is told has the focus while the set has
    // it: the chosen one, else the first that could be chosen.
    QRadioButton* focusButton() const;

signals:
    void clicked();  // the user chose a button (by mouse or key)
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void gotFocus();
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Option {
        QString code;
        QString caption;
        QRadioButton* button = nullptr;
    };
    void relayout();
    void choose(int position, bool byUser);
    // Tells a screen reader which button has the focus now.
    void announceFocusButton();
    bool choosable(int position) const;
    // The position of focusButton(); -1 when there is none.
    int focusPosition() const;

    std::vector<Option> m_options;
    QGridLayout* m_layout;
    FocusWatcher* m_focus;
    int m_rows = 1;
    int m_selected = -1;
};

}  // namespace kalto::ui
