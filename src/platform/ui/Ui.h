#pragma once

// Message boxes, input boxes and file dialogs for every window, with the
// button, icon and result numbers the forms' code was written against, plus
// small helpers every window needs.
//
// Tests never see a real dialog. They queue answers on a TestScript and read
// back what was shown:
//
//   ui::TestScript script;
//   script.answerMsgBox(ui::vbNo).cancelInput();
//   form.doSomething();
//   ASSERT_EQ(script.shown().size(), 2u);
//
// A box with no queued answer of its kind does not block: it calls the
// failure handler (the test main installs one that records a GoogleTest
// failure), is logged with `scripted == false` and returns the safe answer:
// Cancel, No, Abort or OK (whichever the box has, in that order of
// preference), nullopt for input boxes and file dialogs. A scripted message
// answer that is not one of the box's buttons fails the same way. Once a
// failure handler is installed, real dialogs are never shown: a box outside
// any TestScript fails likewise. A TestScript reports, when it is destroyed,
// every queued answer that no box took.

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QDialog;
class QMessageBox;

namespace kalto::ui {

// The title of a message or input box that is given none.
inline const QString kAppTitle = QStringLiteral("Kalto 5");

// Buttons.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
// Results.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// The parts of a flags value.
inline int msgButtons(int flags) { return flags & 7; }
inline int msgIcon(int flags) { return flags & 0x70; }
inline int msgDefaultButton(int flags) { return flags & 0x300; }

// Shows a modal message box and returns the result of the button pressed.
// An empty title shows kAppTitle.
int MsgBox(const QString& text, int flags = vbOKOnly, const QString& title = QString());
// The same with captions of its own for the buttons, in the order the
// button set shows them ("&Try Again" for vbYes ...); the results stay those
// of the button set. Esc gives the last button's result.
int MsgBox(const QString& text, int flags, const QString& title, const QStringList& captions);

// While one lives, a sentence given to Tell() waits for the next message box
// and stands before its text, in the same box, so that an action says what
// it found on its way (a journal beside a file set aside) together with how
// it ended. What no box took is told in a box of its own when the outermost
// one ends.
class ToldWithNextBox {
public:
    ToldWithNextBox();
    ~ToldWithNextBox();
    ToldWithNextBox(const ToldWithNextBox&) = delete;
    ToldWithNextBox& operator=(const ToldWithNextBox&) = delete;
};
// Shows `text` in a message box, or within a ToldWithNextBox before the
// text of the next one.
void Tell(const QString& text, int flags = vbOKOnly);

// Shows a modal input box; nullopt when the user cancels.
std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                const QString& defaultText = QString());

struct FileDialogOptions {
    QString title;
    // "Access database (*.mdb)|*.mdb" (description|patterns pairs, patterns
    // separated by ";") or a Qt filter ("Images (*.png *.jpg);;All (*)").
    QString filter;
    QString initialDir;
    // The initial file name; a wildcard name such as "*.mdb" selects nothing.
    QString fileName;
    // Added to a name typed without an extension ("mdb").
    QString defaultExtension;
    bool overwritePrompt = false;
    bool fileMustExist = false;
};

// The full path chosen, or nullopt when the user cancels.
std::optional<QString> OpenFileDialog(const FileDialogOptions& options);
std::optional<QString> SaveFileDialog(const FileDialogOptions& options);

// A description|patterns filter turned into Qt's form; a Qt filter is
// returned unchanged.
QString toQtFilter(const QString& filter);

// The print set-up and printer dialog: the printer chosen, ready for a
// print, or nullptr when the user cancels. A scripted answer prints into a
// PDF file.
std::unique_ptr<QPrinter> PrintDialog(const QString& title = QString());

// --- The end of the program -------------------------------------------------

// While one lives the program is ending and nobody may be there to answer (a
// log-out): a message or input box or a file or print dialog is neither
// shown nor waited for. It takes the safe answer (as below) and its text goes
// to standard error. Any other modal window shown meanwhile is closed as soon
// as it waits, as its Cancel would. The texts are kept, for the windows to
// name what they could not store. A test's script still answers first. They
// may end in any order.
class UnattendedBoxes {
public:
    UnattendedBoxes();
    ~UnattendedBoxes();
    UnattendedBoxes(const UnattendedBoxes&) = delete;
    UnattendedBoxes& operator=(const UnattendedBoxes&) = delete;
    // The latest one alive; nullptr while boxes are shown as usual.
    static UnattendedBoxes* current();
    // The texts of the boxes met since it began, in order.
    const QStringList& texts() const { return m_texts; }
    // A box met: its text kept and written to standard error.
    void record(const QString& title, const QString& text);
    // An entry the program ends without storing ("the row of plot P1 in
    // ..."), named on standard error.
    static void recordDropped(const QString& entry);
    // Closes the windows that wait for the user now: open menus, and every
    // dialog on the screen (a modal one's caller goes on as after Cancel).
    static void closeWaitingWindows();

private:
    QStringList m_texts;
};

// --- Test hook -------------------------------------------------------------

enum class BoxKind { Message, Input, OpenFile, SaveFile, Print };

struct ShownBox {
    BoxKind kind = BoxKind::Message;
    QString title;  // as shown: kAppTitle for a message or input box given none
    QString text;   // message text, or the input box's prompt
    int buttons = vbOKOnly;
    QStringList captions;  // the buttons' own captions, when given
    int icon = 0;
    int defaultButton = vbDefaultButton1;
    QString defaultText;  // input box
    // File dialogs.
    QString filter;  // as given
    QString initialDir;
    QString fileName;
    QString defaultExtension;
    bool overwritePrompt = false;  // a save dialog asks before replacing a file
    bool scripted = true;  // false: no fitting answer was queued
};

// The box MsgBox shows for `box` (its title, text, icon, buttons, default
// button and captions), made as MsgBox makes it but neither shown nor
// waited for: a test shows it on a screen of its choice and measures it.
std::unique_ptr<QMessageBox> MakeMessageBox(const ShownBox& box, QWidget* parent = nullptr);

using FailureHandler = std::function<void(const QString& message)>;

// Installs the handler that reports a test failure (an empty handler removes
// it). With a handler installed no real dialog is ever shown.
void setFailureHandler(FailureHandler handler);

// Queued answers for the boxes the code under test will show, in the order
// it shows them; active from construction to destruction (scripts nest, the
// innermost one answers).
class TestScript {
public:
    TestScript();
    ~TestScript();
    TestScript(const TestScript&) = delete;
    TestScript& operator=(const TestScript&) = delete;

    TestScript& answerMsgBox(int result);
    // Answers the next message box, running `whenShown` while it is up
    // (another program letting go of the file before the user answers).
    TestScript& answerMsgBox(int result, std::function<void()> whenShown);
    TestScript& answerInput(const QString& text);
    TestScript& cancelInput();
    // Answers the next open or save dialog.
    TestScript& answerFile(const QString& path);
    TestScript& cancelFile();
    // Answers the next print dialog: the print goes into a PDF file.
    TestScript& answerPrint(const QString& pdfPath);
    TestScript& cancelPrint();

    const std::vector<ShownBox>& shown() const { return shown_; }
    // How many boxes failed for want of a fitting answer.
    int failures() const { return failures_; }
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }

    struct Answer {
        BoxKind kind;  // Message, Input, OpenFile (for either file dialog) or Print
        int result = 0;   // message box
        std::function<void()> whenShown;  // message box
        QString text;     // input box or file dialog
        bool cancel = false;
    };

private:
    friend struct ScriptAccess;
    std::deque<Answer> answers_;
    std::vector<ShownBox> shown_;
    int failures_ = 0;
    TestScript* previous_ = nullptr;
};

// --- Window helpers --------------------------------------------------------

inline constexpr int kTwipsPerPixel = 15;
inline int twipsToPixels(int twips) { return twips / kTwipsPerPixel; }
// Places a control at a place given in twips within its parent.
inline void placeInTwips(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}
// A window's own background, its captions in `text`.
void setWindowColours(QWidget* window, const QColor& background, const QColor& text = Qt::white);

// Where a window of `window` size sits centred on `screen`: each half of the
// free space, cut to a whole pixel.
QPoint centredPosition(const QRect& screen, const QSize& window);
// Moves the window (its frame) to the centre of its screen.
void centreOnScreen(QWidget* window);

// Runs a modal window in front of the window the user was typing in (a
// modal dialog over the main window included) and returns its result: for
// as long as it is up it stands over that window, whatever window it
// belongs to, and so takes the keyboard; afterwards it belongs to its own
// parent again, so that it outlives the window it was shown over.
int execInFront(QDialog* dialog);

// The busy pointer for as long as it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Selects a text box's whole text as it gets the focus: after a click has
// placed the cursor when the click brought the focus, not at all when the
// focus only comes back from the box's own popup (list or context menu).
void selectAllForFocus(QLineEdit* edit, Qt::FocusReason reason);
// Does that every time the box gets the focus.
void selectAllOnFocus(QLineEdit* edit);

// The object name of a member of a control array: "Text1(23)".
QString controlName(const QString& base, int index);

// The database field a control stands for, kept in its "tag" property.
void setTag(QWidget* control, const QString& field);
QString tag(const QWidget* control);

// The text a control carries: its "text" property, or "plainText" for a
// multi-line plain text box.
QString controlText(const QWidget* control);
void setControlText(QWidget* control, const QString& text);

// The control of that name and type in the window `form` itself: the
// search looks neither into the other windows it owns (dialogs, menus) nor
// into the child windows of its client area, whose controls may carry the
// same names ("cmdSoil" on the main window and on a form).
QObject* findInWindow(const QWidget* form, const QString& name, const QMetaObject& type);

template <typename T>
T* findControl(const QWidget* form, const QString& name)
{
    return form ? static_cast<T*>(findInWindow(form, name, T::staticMetaObject)) : nullptr;
}

}  // namespace kalto::ui
