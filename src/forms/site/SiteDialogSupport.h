#pragma once
// What the site classification dialogs share: their green fixed window
// without a close box, white captions, places in twips, the "Invalid Data
// Entry" message of their length and range checks, and the one update of a
// plot row.

#include "forms/site/SiteDialogCaller.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace kalto::ui {
class DataCombo;
}

namespace kalto::site {

// Writes the fields into the current row with one update; on a refusal the
// row is left as it was and the DbError is passed on.
using FieldValues = std::vector<std::pair<QString, QVariant>>;
void writeCurrentRow(db::Recordset& recordset, const FieldValues& values);

// The frame of the two small dialogs (multiple site series, subdominant
// moisture regime): made for one caller, they have no Cancel and no close
// box, so Return leaves them with the entries and Esc without; while they are active the main window's
// Utilities menu is off; their lists are filled by Timer1 once they are up.
class ReturnDialog : public QDialog {
    Q_OBJECT
public:
    ReturnDialog(SiteDialogCaller caller, QWidget* parent);
    ~ReturnDialog() override;

    const SiteDialogCaller& caller() const { return m_caller; }
    QPushButton* cmdReturn() const { return m_return; }
    QTimer* Timer1() const { return m_timer; }
    // Escape leaves the dialog as a Cancel would: nothing is written.
    void reject() override;

protected:
    // The bold "&Return" button at its place in twips, running onReturn().
    void addReturnButton(int left, int top);
    // Return's work; it ends with writeAndClose() when the dialog may go.
    virtual void onReturn() = 0;
    // Writes the fields into the caller's plot row with one update, then
    // enables the caller again and closes the dialog. A refused write is
    // told (as `failure`, then why) and the dialog stays up with its entries.
    void writeAndClose(const FieldValues& values, const QString& failure);
    // A code combo left: with the caller's validation on, a text not in its
    // list shows the validation tool; then a text of more than `limit`
    // characters is refused. False when the focus went back to it.
    bool checkCodeCombo(ui::DataCombo* combo, int limit);
    // A text box left: more than `limit` characters are refused.
    bool checkLength(QLineEdit* box, int limit);
    // Once, when the dialog is first shown.
    virtual void loaded() {}
    // Whenever the dialog becomes the active window.
    virtual void activated() {}
    // Timer1's tick.
    virtual void fillLists() {}

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    SiteDialogCaller m_caller;

private:
    QPushButton* m_return = nullptr;
    QTimer* m_timer = nullptr;
    std::optional<UtilitiesMenuHold> m_utilities;
    bool m_returned = false;
};

// Shows a dialog made for the caller and waits for its Return: the caller
// is disabled meanwhile and enabled again afterwards, whatever happened.
template <typename Dialog>
void showForCaller(const SiteDialogCaller& caller)
{
    const QPointer<QWidget> window = caller.window;
    if (window)
        window->setEnabled(false);
    {
        Dialog dialog(caller, frmMdiForm());
        dialog.exec();
    }
    if (window)
        window->setEnabled(true);
}

// A fixed dialog of the given client size, green, captions in white, with
// no close box: it is left only through its own buttons.
void makeSiteDialog(QDialog* dialog, const QString& objectName, const QString& caption, int widthTwips,
                    int heightTwips);

// Places a control in twips from its parent's top left corner.
using ui::placeInTwips;

// A white caption on the green ground, naming its control (its buddy).
QLabel* addCaption(QWidget* parent, const QString& objectName, const QString& text, QWidget* names = nullptr);

// A command button that leaves alone a click whose press was refused the
// focus (the entry being left was refused), running action on the others.
QPushButton* addCommand(QWidget* parent, const QString& objectName, const QString& caption,
                        std::function<void()> action);

// A length or range check's refusal: error icon, "Invalid Data Entry".
void showInvalidEntry(const QString& message);

}  // namespace kalto::site
