#pragma once

// The date box: a text box that shows a stored date as "mm/dd/yyyy" and
// nothing for Null, selects its whole text when it gets the focus, and tells
// whether its text is a date. Dates are read month first on every machine,
// whatever its locale, so that day and month never swap when a shown date is
// saved again. Found by objectName; its field is in the "tag" property.

#include <QLineEdit>
#include <QVariant>

#include <optional>

namespace kalto::ui {

class FocusWatcher;

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    ~DateBox() override;

    // Shows a stored value: ISO text or a date as "mm/dd/yyyy", Null or empty
    // as nothing; anything else as it stands.
    void setStoredValue(const QVariant& value);
    // The text as a stored date (ISO-8601), nullopt when empty or no date.
    std::optional<QString> isoDate() const;
    // Whether the text reads as a date.
    bool isDate() const { return isDate(text()); }

    static bool isDate(const QString& text);
    // "mm/dd/yyyy" of a stored value; empty for Null; nullopt for no date.
    static std::optional<QString> format(const QVariant& stored);

signals:
    void gotFocus();
    void lostFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    FocusWatcher* m_focus;
};

}  // namespace kalto::ui
