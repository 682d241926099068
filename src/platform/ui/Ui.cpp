/*
 * Shows the program's message, input, file and print boxes and settles who answers them. Each box
 * is first described as a ShownBox, then recorded if an UnattendedBoxes object is alive, then
 * answered from the TestScript queue in scripted mode, then given a harmless answer if unattended,
 * and otherwise shown with Qt. That order is the same in every box function. The state behind it
 * is process-wide and has no lock: the current script, the failure handler, the living unattended
 * objects and the sentences held for the next message box. The rest are helpers for colours,
 * placing, tags, texts, focus and finding controls.
 */
#include "platform/ui/Ui.h"

#include "platform/ui/DialogAccess.h"
#include "platform/ui/WindowRules.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QMdiSubWindow>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kalto::ui {
namespace {

// The innermost living script, or null. Each TestScript remembers the one before it and puts it
// back when it ends, so scripts nest like a stack and must end in reverse order.
TestScript* gScript = nullptr;

FailureHandler& failureHandler()
{
    // Built at first use, so it can be set whatever the order of static initialisation. An empty
    // handler means that none is set.
    static FailureHandler handler;
    return handler;
}

// The buttons of each button set, in the order the box shows them.
std::vector<int> buttonResults(int buttons)
{
    // The order counts beyond looks: MakeMessageBox adds the buttons in it, and both the captions
    // and the default button are matched by position.
    switch (buttons) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int normalisedButtons(int flags)
{
    // A value above the last known set counts as OK only.
    const int b = msgButtons(flags);
    return b <= vbRetryCancel ? b : vbOKOnly;
}

// The answer that lets the code go on without doing anything it was asked.
int safeAnswer(int buttons)
{
    const std::vector<int> results = buttonResults(buttons);
    // The order is one of preference: Yes/No/Cancel gives Cancel although No is there too, Yes/No
    // gives No, and Abort/Retry/Ignore gives Abort.
    for (int preferred : {vbCancel, vbNo, vbAbort})
        if (std::find(results.begin(), results.end(), preferred) != results.end())
            return preferred;
    // Only the set with nothing but OK gets here.
    return vbOK;
}

QString kindName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Message: return QStringLiteral("message box");
    case BoxKind::Input: return QStringLiteral("input box");
    case BoxKind::OpenFile: return QStringLiteral("open file dialog");
    case BoxKind::SaveFile: return QStringLiteral("save file dialog");
    case BoxKind::Print: return QStringLiteral("print dialog");
    }
    return {};
}

QString describe(const ShownBox& box)
{
    // Gives for example: message box "Title": text. The colon and the text are left out when the
    // box has no text.
    QString d = kindName(box.kind) + QStringLiteral(" \"") + box.title + u'"';
    if (!box.text.isEmpty())
        d += QStringLiteral(": ") + box.text;
    return d;
}

QString describe(const TestScript::Answer& a)
{
    switch (a.kind) {
    case BoxKind::Message: return QStringLiteral("message box answer %1").arg(a.result);
    case BoxKind::Input:
        return a.cancel ? QStringLiteral("input box cancel")
                        : QStringLiteral("input box answer \"%1\"").arg(a.text);
    case BoxKind::Print:
        return a.cancel ? QStringLiteral("print dialog cancel")
                        : QStringLiteral("print dialog answer \"%1\"").arg(a.text);
    // Answers for file dialogs are queued as OpenFile, for saving as well, so the wording does not
    // tell the two apart.
    default:
        return a.cancel ? QStringLiteral("file dialog cancel")
                        : QStringLiteral("file dialog answer \"%1\"").arg(a.text);
    }
}

QWidget* dialogParent()
{
    // A modal dialog comes first because it blocks the windows behind it. With neither a modal nor
    // an active window the result is null and the box has no parent.
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

}  // namespace

int execInFront(QDialog* dialog)
{
    QWidget* from = dialogParent();
    from = from ? from->window() : nullptr;
    // Guarded because the dialog's own parent may be destroyed while the dialog runs. The flags
    // are read now because a change of parent has to hand them on; otherwise the dialog could stop
    // being a window of its own.
    QPointer<QWidget> home = dialog->parentWidget();
    const Qt::WindowFlags flags = dialog->windowFlags();
    // A window stands over the window it belongs to; one that belongs to the
    // main window would open behind a dialog the user is typing in.
    const bool moved = from && from != dialog && !dialog->isAncestorOf(from) && dialog->parentWidget() != from;
    // Changing the parent hides a visible widget, so a dialog already on screen keeps its parent.
    if (moved && !dialog->isVisible())
        dialog->setParent(from, flags);
    // A dialog may delete itself when it closes. The guard then turns null and the dialog is not
    // touched after exec.
    QPointer<QDialog> guard(dialog);
    const int result = dialog->exec();
    // Gives the dialog back to its first parent. Until then it belongs to the window in front and
    // would be destroyed with it. A dialog that is visible again is left where it is.
    if (guard && moved && guard->parentWidget() != home && !guard->isVisible())
        guard->setParent(home, flags);
    return result;
}

// The scripted path shared by all boxes.
struct ScriptAccess {
    // A failure handler alone is enough: a box shown while no script is active is then reported
    // instead of waiting on screen for a user.
    static bool scriptedMode() { return gScript || failureHandler(); }

    static void fail(const QString& message)
    {
        // The failure is counted on the current script as well as reported, whether or not a
        // handler is set.
        if (gScript)
            ++gScript->failures_;
        if (failureHandler())
            failureHandler()(message);
        else
            qWarning("%s", qUtf8Printable(message));
    }

    // Logs the box and hands it the next answer when that answer is for its
    // kind; otherwise reports the box and gives nothing.
    static std::optional<TestScript::Answer> answer(ShownBox box)
    {
        // Open and save dialogs draw on the same queued answers, so a save box looks for an
        // OpenFile answer.
        const BoxKind wanted = box.kind == BoxKind::SaveFile ? BoxKind::OpenFile : box.kind;
        if (!gScript) {
            box.scripted = false;
            fail(QStringLiteral("A %1 was shown with no TestScript active").arg(describe(box)));
            return std::nullopt;
        }
        // An answer of another kind stays at the front of the queue. The box is logged as
        // unscripted, and a later box of the right kind can still take that answer.
        if (gScript->answers_.empty() || gScript->answers_.front().kind != wanted) {
            box.scripted = false;
            gScript->shown_.push_back(box);
            QString message = QStringLiteral("Unscripted %1").arg(describe(box));
            if (!gScript->answers_.empty())
                message += QStringLiteral(" (next queued: %1)")
                               .arg(ui::describe(gScript->answers_.front()));
            fail(message);
            return std::nullopt;
        }
        gScript->shown_.push_back(box);
        // Taken off the queue before the caller acts on it, so a box opened from the answer's
        // whenShown function gets the next answer and not this one again.
        TestScript::Answer a = std::move(gScript->answers_.front());
        gScript->answers_.pop_front();
        return a;
    }

    static void queue(TestScript& script, TestScript::Answer a)
    {
        script.answers_.push_back(std::move(a));
    }
};

namespace {

std::vector<UnattendedBoxes*>& unattendedAlive()
{
    static std::vector<UnattendedBoxes*> alive;
    return alive;
}

void writeEndingLine(const QString& text)
{
    const QByteArray line = (QStringLiteral("kalto5: ") + text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    // Flushed at once, so that the line is out even if the program ends abruptly right after it.
    std::fflush(stderr);
}

// A dialog that would wait for the user is closed once its wait has begun:
// closed before, its wait would never end.
class CloseWhenShown : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Only modal dialogs that are windows of their own are closed, since those hold up the
        // program. Other windows may open and stay.
        if (!dialog || !dialog->isWindow() || !dialog->isModal())
            return false;
        writeEndingLine(dialog->windowTitle() + QStringLiteral(": closed unanswered, the program is ending."));
        const QPointer<QDialog> guarded(dialog);
        // The show event comes before exec enters its event loop. A zero timer fires only once
        // that loop runs, so done() has a wait to end.
        QTimer::singleShot(0, dialog, [guarded] {
            // The dialog may have closed by itself in the meantime; it then keeps the result it
            // has.
            if (guarded && guarded->isVisible())
                guarded->done(QDialog::Rejected);
        });
        // The event is only watched; returning false lets the dialog be shown as usual.
        return false;
    }
};

// The one filter shared by all living UnattendedBoxes objects; null while there is none.
std::unique_ptr<CloseWhenShown>& closeWhenShown()
{
    static std::unique_ptr<CloseWhenShown> filter;
    return filter;
}

}  // namespace

UnattendedBoxes::UnattendedBoxes()
{
    unattendedAlive().push_back(this);
    // Nested objects share one filter, so a dialog is closed and reported once. Without an
    // application object nothing can be installed, and a later UnattendedBoxes tries again.
    if (!closeWhenShown() && qApp) {
        closeWhenShown() = std::make_unique<CloseWhenShown>();
        qApp->installEventFilter(closeWhenShown().get());
    }
}

UnattendedBoxes::~UnattendedBoxes()
{
    std::vector<UnattendedBoxes*>& alive = unattendedAlive();
    // Removed by value rather than from the end, so these objects may end in any order.
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    if (alive.empty() && closeWhenShown()) {
        // The application object may be gone before the last of these objects; the filter is then
        // just deleted.
        if (qApp)
            qApp->removeEventFilter(closeWhenShown().get());
        closeWhenShown().reset();
    }
}

// The youngest living object records the boxes; the older ones get nothing while it lives.
UnattendedBoxes* UnattendedBoxes::current()
{
    const std::vector<UnattendedBoxes*>& alive = unattendedAlive();
    return alive.empty() ? nullptr : alive.back();
}

void UnattendedBoxes::record(const QString& title, const QString& text)
{
    // Only the text is kept in the object. The title appears just in the line on the error stream.
    m_texts << text;
    writeEndingLine(title + QStringLiteral(": ") + text);
}

void UnattendedBoxes::recordDropped(const QString& entry)
{
    writeEndingLine(QStringLiteral("The program ended without storing ") + entry + QLatin1Char('.'));
}

// Works from the front backwards: open popups first, then the modal dialogs from the topmost down,
// then the dialogs still visible, such as those that are not modal. Windows that are not dialogs
// are left open.
void UnattendedBoxes::closeWaitingWindows()
{
    // Bounded: a window that will not go stays, and the end goes on.
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (int i = 0; i < 16; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A modal window that is not a QDialog has no done() to call, so the loop stops at it
        // instead of asking for the same window again.
        if (!dialog || !dialog->isVisible())
            break;
        dialog->done(QDialog::Rejected);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

void setFailureHandler(FailureHandler handler)
{
    // Passing an empty handler takes the current one away: failures go to qWarning again, and
    // scripted mode then depends on a script being active.
    failureHandler() = std::move(handler);
}

TestScript::TestScript() : previous_(gScript)
{
    gScript = this;
}

TestScript::~TestScript()
{
    // Answers nobody asked for mean that a box expected by the script never appeared, so they are
    // reported as a failure.
    if (!answers_.empty()) {
        QStringList left;
        for (const Answer& a : answers_)
            left << describe(a);
        ScriptAccess::fail(QStringLiteral("%1 scripted answer(s) left unused: %2")
                               .arg(answers_.size())
                               .arg(left.join(QStringLiteral(", "))));
    }
    // Comes after the report above, so that unused answers are not counted as a failure of the
    // outer script.
    gScript = previous_;
}

// Answers are used in the order they are queued, and returning the script lets calls be chained.
// Whether the result is a button of the box is checked only when the box is shown.
TestScript& TestScript::answerMsgBox(int result)
{
    ScriptAccess::queue(*this, {BoxKind::Message, result, {}, {}, false});
    return *this;
}

TestScript& TestScript::answerMsgBox(int result, std::function<void()> whenShown)
{
    // The function runs inside MsgBox, after the box is logged and before the answer is returned,
    // so it can look at the program as it stands while the box is up.
    ScriptAccess::queue(*this, {BoxKind::Message, result, std::move(whenShown), {}, false});
    return *this;
}

TestScript& TestScript::answerInput(const QString& text)
{
    ScriptAccess::queue(*this, {BoxKind::Input, 0, {}, text, false});
    return *this;
}

TestScript& TestScript::cancelInput()
{
    ScriptAccess::queue(*this, {BoxKind::Input, 0, {}, {}, true});
    return *this;
}

TestScript& TestScript::answerFile(const QString& path)
{
    // Serves open and save dialogs alike. The path is handed back as it is, with no filter,
    // default extension or check that the file exists.
    ScriptAccess::queue(*this, {BoxKind::OpenFile, 0, {}, path, false});
    return *this;
}

TestScript& TestScript::cancelFile()
{
    ScriptAccess::queue(*this, {BoxKind::OpenFile, 0, {}, {}, true});
    return *this;
}

TestScript& TestScript::answerPrint(const QString& pdfPath)
{
    // The path becomes the output file of a PDF printer, so a scripted print writes a file.
    ScriptAccess::queue(*this, {BoxKind::Print, 0, {}, pdfPath, false});
    return *this;
}

TestScript& TestScript::cancelPrint()
{
    ScriptAccess::queue(*this, {BoxKind::Print, 0, {}, {}, true});
    return *this;
}

namespace {

// What waits for the next message box (ToldWithNextBox).
struct WaitingSentences {
    // The number of living ToldWithNextBox objects. While it is above zero, Tell collects
    // sentences instead of showing them.
    int scopes = 0;
    QStringList sentences;
    int flags = vbOKOnly;
};

WaitingSentences& waiting()
{
    static WaitingSentences w;
    return w;
}

// Read in both directions: from result to button when a box is built, and from button to result
// when it is answered. Each value may therefore stand in one pair only.
constexpr std::pair<int, QMessageBox::StandardButton> kMessageButtons[] = {
    {vbOK, QMessageBox::Ok},         {vbCancel, QMessageBox::Cancel}, {vbAbort, QMessageBox::Abort},
    {vbRetry, QMessageBox::Retry},   {vbIgnore, QMessageBox::Ignore}, {vbYes, QMessageBox::Yes},
    {vbNo, QMessageBox::No}};

// The height of a text wrapped at `width`.
int wrappedHeight(const QFontMetrics& metrics, int width, const QString& text)
{
    // The rectangle is far higher than any real text, so only the width limits the wrapping.
    return metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, text).height();
}

// A message box fits its screen with its question and buttons in sight,
// whatever its text: a text taller than the screen has room for (a list of
// thousands of rows left out) keeps its first paragraph (what happened) and
// its last (the question) as the box's words, and shows what stands between
// them in a scrolled text below the first, which can be read to its end,
// selected and copied.
void fitToScreen(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // The box has not been placed yet, so the screen is taken from its parent when it has one.
    const QWidget* over = box.parentWidget() ? box.parentWidget() : &box;
    const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    // The label and the grid are internals of QMessageBox. If either is not found, the box keeps
    // its plain form.
    if (!label || !grid || !screen)
        return;
    const QRect room = screen->availableGeometry();
    const QFontMetrics metrics(label->font());
    // The width the box wraps its text at, and what the box needs besides
    // its text: margins, buttons and a title bar.
    const int width = std::min(room.width() / 2, 500);
    const int besides = 8 * metrics.height() + 40;
    // Four fifths of the usable height less the parts around the text. With 1000 pixels of room
    // and a font height of 16, besides is 168 and 632 remain for the text.
    const int roomForText = room.height() * 4 / 5 - besides;
    QString plain = text;
    // Paragraphs are split at two line feeds, which a text with carriage returns would not
    // contain.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (wrappedHeight(metrics, width, plain) <= roomForText)
        return;

    // The first and the last paragraph stay words of the box when they are
    // short; the rest goes into the scrolled text.
    QStringList paragraphs = plain.split(QStringLiteral("\n\n"));
    // Short means no more than six lines once wrapped.
    const auto isShort = [&](const QString& paragraph) {
        return wrappedHeight(metrics, width, paragraph) <= 6 * metrics.height();
    };
    QString question;
    QString head;
    // The size checks leave at least one paragraph for the scrolled text. The question is taken
    // first: of two short paragraphs, the last becomes the question and the first goes into the
    // scrolled text.
    if (paragraphs.size() > 1 && isShort(paragraphs.last()))
        question = paragraphs.takeLast();
    if (paragraphs.size() > 1 && isShort(paragraphs.first()))
        head = paragraphs.takeFirst();
    const QString rest = paragraphs.join(QStringLiteral("\n\n"));

    box.setText(head);
    if (!question.isEmpty())
        box.setInformativeText(question);  // a new layout: the scrolled text goes in after it
    // Read again because the pointer from above may belong to the layout that has just been
    // replaced.
    grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    auto* list = new QPlainTextEdit(&box);
    list->setObjectName(QStringLiteral("kaltoMessageList"));
    list->setReadOnly(true);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->setPlainText(rest);
    list->setAccessibleName(head.isEmpty() ? box.windowTitle() : head.section(u'\n', 0, 0));
    // What the first paragraph and the question leave of the room for text.
    const int shown = roomForText - wrappedHeight(metrics, width, head) - wrappedHeight(metrics, width, question);
    const int needed = wrappedHeight(metrics, width, rest) + 2 * list->frameWidth() +
                       int(list->document()->documentMargin() * 2);
    // At least five lines, even when less room is left. The upper limit is raised to the same
    // minimum because std::clamp needs its lower limit not to exceed the upper. With a line
    // spacing of 16 and 40 pixels left, the height is 80.
    list->setFixedHeight(std::clamp(needed, 5 * metrics.lineSpacing(), std::max(5 * metrics.lineSpacing(), shown)));
    list->setMinimumWidth(width);

    // The box's label and the scrolled text below it stand where the label stood.
    auto* words = new QWidget(&box);
    auto* column = new QVBoxLayout(words);
    column->setContentsMargins(0, 0, 0, 0);
    // replaceWidget hands back the layout item that held the label, and the caller has to delete
    // it. The label itself lives on and moves into the column below.
    delete grid->replaceWidget(label, words);
    column->addWidget(label);
    column->addWidget(list);
    // Without a short first paragraph the label is empty and would only take up space.
    label->setVisible(!head.isEmpty());
    // Return answers as the default button; Tab reaches the text to copy it.
    if (QPushButton* answer = box.defaultButton())
        answer->setFocus();
}

}  // namespace

ToldWithNextBox::ToldWithNextBox() { ++waiting().scopes; }

ToldWithNextBox::~ToldWithNextBox()
{
    WaitingSentences& w = waiting();
    // Only the outermost scope shows anything, and only if no message box has taken the sentences
    // along already.
    if (--w.scopes > 0 || w.sentences.isEmpty()) return;
    const QString text = w.sentences.join(QStringLiteral("\n\n"));
    // Emptied before the call, since MsgBox puts waiting sentences in front of its text and would
    // show them twice.
    w.sentences.clear();
    MsgBox(text, w.flags);
}

void Tell(const QString& text, int flags)
{
    WaitingSentences& w = waiting();
    if (w.scopes == 0) {
        MsgBox(text, flags);
        return;
    }
    w.sentences << text;
    // The flags of the last sentence win. They are used only when the sentences get a box of their
    // own; a box that takes them along keeps its own flags.
    w.flags = flags;
}

int MsgBox(const QString& text, int flags, const QString& title)
{
    return MsgBox(text, flags, title, {});
}

int MsgBox(const QString& givenText, int flags, const QString& title, const QStringList& captions)
{
    QString text = givenText;
    // Waiting sentences go in front of this box's text: after Tell("A") and Tell("B"),
    // MsgBox("C?") shows A, B and C? as three paragraphs. They are cleared before the box is
    // shown, so a box opened meanwhile does not repeat them.
    if (WaitingSentences& w = waiting(); !w.sentences.isEmpty()) {
        text = w.sentences.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + text;
        w.sentences.clear();
    }
    ShownBox box;
    box.kind = BoxKind::Message;
    box.title = title.isEmpty() ? kAppTitle : title;
    box.text = text;
    box.buttons = normalisedButtons(flags);
    box.icon = msgIcon(flags);
    box.defaultButton = msgDefaultButton(flags);
    box.captions = captions;
    const std::vector<int> results = buttonResults(box.buttons);

    UnattendedBoxes* unattended = UnattendedBoxes::current();
    // Recorded before any answer is sought, so the record also holds boxes that a script answers.
    if (unattended)
        unattended->record(box.title, text);
    // Comes before the unattended case, so a script can choose the answers of an unattended run.
    if (ScriptAccess::scriptedMode()) {
        const std::optional<TestScript::Answer> a = ScriptAccess::answer(box);
        if (!a)
            return safeAnswer(box.buttons);
        // Runs before the result is checked, so it takes effect even if the scripted answer turns
        // out not to be a button of this box.
        if (a->whenShown)
            a->whenShown();
        if (std::find(results.begin(), results.end(), a->result) == results.end()) {
            ScriptAccess::fail(QStringLiteral("Scripted answer %1 is not a button of the %2")
                                   .arg(a->result)
                                   .arg(describe(box)));
            return safeAnswer(box.buttons);
        }
        return a->result;
    }
    if (unattended)
        return safeAnswer(box.buttons);

    const std::unique_ptr<QMessageBox> mb = MakeMessageBox(box, dialogParent());
    mb->exec();
    // Buttons with their own captions are still standard buttons, so the table finds their result
    // whatever they say.
    const QMessageBox::StandardButton pressed = mb->standardButton(mb->clickedButton());
    for (const auto& [r, b] : kMessageButtons)
        if (b == pressed)
            return r;
    return safeAnswer(box.buttons);  // closed without a button
}

std::unique_ptr<QMessageBox> MakeMessageBox(const ShownBox& box, QWidget* parent)
{
    exposeDialogPartsToAccessibility();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (box.icon) {
    case vbCritical: icon = QMessageBox::Critical; break;
    case vbQuestion: icon = QMessageBox::Question; break;
    case vbExclamation: icon = QMessageBox::Warning; break;
    case vbInformation: icon = QMessageBox::Information; break;
    // Any other icon value gives a box without an icon.
    default: break;
    }
    const auto toStandard = [](int result) {
        for (const auto& [r, b] : kMessageButtons)
            if (r == result)
                return b;
        return QMessageBox::NoButton;
    };

    // Created without buttons; they are added one by one below so that each can be given its
    // caption.
    auto mb = std::make_unique<QMessageBox>(icon, box.title, box.text, QMessageBox::NoButton, parent);
    mb->setWindowModality(Qt::ApplicationModal);
    std::vector<QPushButton*> pushButtons;
    for (int r : buttonResults(box.buttons)) {
        QPushButton* button = mb->addButton(toStandard(r));
        // There may be fewer captions than buttons: the remaining buttons keep their standard
        // text, and surplus captions are ignored.
        if (const std::size_t i = pushButtons.size(); i < std::size_t(box.captions.size())) {
            button->setText(box.captions[int(i)]);
            button->setAccessibleName(captionText(box.captions[int(i)]));
        }
        pushButtons.push_back(button);
    }
    // The flag counts in steps of 256: 0 is the first button, 256 the second, 512 the third. An
    // index past the last button falls back to the first.
    const std::size_t defaultIndex = static_cast<std::size_t>(box.defaultButton >> 8);
    mb->setDefaultButton(pushButtons[defaultIndex < pushButtons.size() ? defaultIndex : 0]);
    // With custom captions, Escape and the window's close button count as the last button.
    if (!box.captions.isEmpty())
        mb->setEscapeButton(pushButtons.back());
    // Done last because it moves the focus to the default button, which must be set by then.
    fitToScreen(*mb, box.text);
    return mb;
}

// An empty string is an answer; no value means that the box was cancelled or nobody was there to
// answer.
std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                const QString& defaultText)
{
    ShownBox box;
    box.kind = BoxKind::Input;
    box.title = title.isEmpty() ? kAppTitle : title;
    box.text = prompt;
    box.defaultText = defaultText;

    UnattendedBoxes* unattended = UnattendedBoxes::current();
    if (unattended)
        unattended->record(box.title, prompt);
    if (ScriptAccess::scriptedMode()) {
        const std::optional<TestScript::Answer> a = ScriptAccess::answer(box);
        if (!a || a->cancel)
            return std::nullopt;
        return a->text;
    }
    if (unattended)
        return std::nullopt;

    exposeDialogPartsToAccessibility();
    QInputDialog dlg(dialogParent());
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setWindowTitle(box.title);
    dlg.setLabelText(prompt);
    // A long question wraps, as a message box's text does, rather than
    // widening the box past the screen.
    if (auto* label = dlg.findChild<QLabel*>())
        label->setWordWrap(true);
    dlg.setTextValue(defaultText);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::unique_ptr<QPrinter> PrintDialog(const QString& title)
{
    ShownBox box;
    box.kind = BoxKind::Print;
    box.title = title.isEmpty() ? kAppTitle : title;

    UnattendedBoxes* unattended = UnattendedBoxes::current();
    if (unattended)
        unattended->record(box.title, QStringLiteral("(print)"));
    // Created before the branches because both a scripted and a real print return it. The caller
    // owns it, and null means that nothing is to be printed.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (ScriptAccess::scriptedMode()) {
        const std::optional<TestScript::Answer> a = ScriptAccess::answer(box);
        if (!a || a->cancel)
            return nullptr;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(a->text);
        return printer;
    }

    if (unattended)
        return nullptr;
    // The dialog writes the user's choices straight into the printer, which is why it can be
    // returned as it is.
    QPrintDialog dlg(printer.get(), dialogParent());
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setWindowTitle(box.title);
    if (dlg.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

// Turns pairs of description and patterns into Qt's form: "Text (*.txt;*.csv)|*.txt;*.csv|All|*.*"
// becomes "Text (*.txt *.csv);;All (*.*)". A filter without a bar is returned unchanged.
QString toQtFilter(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter;
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    static const QRegularExpression trailingGroup(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Steps through whole pairs; a last description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns =
            parts[i + 1].split(separators, Qt::SkipEmptyParts).join(u' ');
        // Qt reads the patterns from the description's last parentheses, so
        // a description that already shows them keeps them, space separated.
        const QRegularExpressionMatch m = trailingGroup.match(description);
        // Both sides are compared in their space separated form, so "(*.txt;*.csv)" matches the
        // same patterns. Other parentheses stay part of the description: "Files (old)" with *.txt
        // becomes "Files (old) (*.txt)".
        if (m.hasMatch()
            && m.captured(1).split(separators, Qt::SkipEmptyParts).join(u' ') == patterns)
            description.replace(m.capturedStart(1), m.capturedLength(1), patterns);
        else
            description += QStringLiteral(" (") + patterns + u')';
        out << description;
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

std::optional<QString> fileDialog(const FileDialogOptions& o, bool save)
{
    ShownBox box;
    box.kind = save ? BoxKind::SaveFile : BoxKind::OpenFile;
    // Taken as given: an empty title is not replaced by the application's, as it is in the other
    // boxes.
    box.title = o.title;
    box.filter = o.filter;
    box.initialDir = o.initialDir;
    box.fileName = o.fileName;
    box.defaultExtension = o.defaultExtension;
    // Logged as set only for saving, since opening a file overwrites nothing.
    box.overwritePrompt = save && o.overwritePrompt;

    UnattendedBoxes* unattended = UnattendedBoxes::current();
    if (unattended)
        unattended->record(box.title, save ? QStringLiteral("(save a file)") : QStringLiteral("(open a file)"));
    if (ScriptAccess::scriptedMode()) {
        const std::optional<TestScript::Answer> a = ScriptAccess::answer(box);
        if (!a || a->cancel)
            return std::nullopt;
        return a->text;
    }

    if (unattended)
        return std::nullopt;
    QFileDialog dlg(dialogParent(), o.title, o.initialDir, toQtFilter(o.filter));
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile also accepts the name of a file that does not exist yet, which saving a new file
    // needs.
    dlg.setFileMode(o.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !o.overwritePrompt);
    if (!o.defaultExtension.isEmpty())
        dlg.setDefaultSuffix(o.defaultExtension);
    // A wildcard name only repeats the filter; selecting it would put the
    // pattern in the name box.
    if (!o.fileName.isEmpty() && !o.fileName.contains(u'*') && !o.fileName.contains(u'?'))
        dlg.selectFile(o.fileName);
    // Wide and high enough that the list's Name, Size, Type and Date
    // columns read whole, within the screen.
    const QFontMetrics metrics(dlg.font());
    QSize size = QSize(metrics.averageCharWidth() * 120, metrics.height() * 30).expandedTo(dlg.sizeHint());
    // Bounded after being enlarged, so the screen's limit wins over both the column widths and the
    // size hint.
    if (const QScreen* screen = dlg.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dlg.resize(size);
    // The width alone leaves the columns at their stored widths, cutting the
    // dates while the list has room to spare: Size, Type and Date take what
    // their texts need, the name the rest.
    if (auto* list = dlg.findChild<QTreeView*>()) {
        QHeaderView* header = list->header();
        // Otherwise the last column would share the spare room with the name.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Both file modes select a single file, so the first entry is the whole answer.
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

}  // namespace

std::optional<QString> OpenFileDialog(const FileDialogOptions& options)
{
    return fileDialog(options, false);
}

std::optional<QString> SaveFileDialog(const FileDialogOptions& options)
{
    return fileDialog(options, true);
}

void setWindowColours(QWidget* window, const QColor& background, const QColor& text)
{
    // A child widget does not paint its own background by default; without this the new colour
    // would not show there. The palette is copied first, so its other colours stay.
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    window->setPalette(p);
}

QPoint centredPosition(const QRect& screen, const QSize& window)
{
    // The screen's origin is added so that the result also holds on a second screen. A window of
    // 800 by 600 on a screen of 1920 by 1080 at 0,0 goes to 560,240.
    return {screen.x() + (screen.width() - window.width()) / 2,
            screen.y() + (screen.height() - window.height()) / 2};
}

void centreOnScreen(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Measured with the window's frame and against the whole screen, including any part a task bar
    // covers.
    window->move(centredPosition(screen->geometry(), window->frameGeometry().size()));
}

BusyCursor::BusyCursor()
{
    // Qt keeps override cursors on a stack, so these objects may nest. The wait cursor goes away
    // when the outermost one ends.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

QString controlName(const QString& base, int index)
{
    // For example, "box" with index 2 gives "box(2)".
    return base + u'(' + QString::number(index) + u')';
}

void setTag(QWidget* control, const QString& field)
{
    // Stored as a property of the widget, so no widget class has to know about it. A control never
    // given a tag reads back as an empty string.
    if (control)
        control->setProperty("tag", field);
}

QString tag(const QWidget* control)
{
    return control ? control->property("tag").toString() : QString();
}

namespace {

// Multi-line plain text boxes carry their text in "plainText".
const char* textProperty(const QWidget* control)
{
    // A widget that has a "text" property uses it even if it also has "plainText".
    if (control->metaObject()->indexOfProperty("text") < 0 && control->metaObject()->indexOfProperty("plainText") >= 0)
        return "plainText";
    return "text";
}

}  // namespace

QString controlText(const QWidget* control)
{
    return control ? control->property(textProperty(control)).toString() : QString();
}

void setControlText(QWidget* control, const QString& text)
{
    if (control)
        control->setProperty(textProperty(control), text);
}

void selectAllForFocus(QLineEdit* edit, Qt::FocusReason reason)
{
    // Focus that comes back from a popup, such as the context menu, leaves the selection alone;
    // otherwise using the menu would change what the user had selected.
    if (!edit || reason == Qt::PopupFocusReason)
        return;
    if (reason == Qt::MouseFocusReason) {
        // The mouse press that brings the focus is handled after the focus event and would clear a
        // selection made now. The timer waits for it and is dropped if the edit is destroyed.
        QTimer::singleShot(0, edit, [edit] {
            // The focus may have moved on before the timer fires.
            if (edit->hasFocus())
                edit->selectAll();
        });
        return;
    }
    edit->selectAll();
}

namespace {

class SelectAllOnFocusFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            selectAllForFocus(qobject_cast<QLineEdit*>(watched), static_cast<QFocusEvent*>(event)->reason());
        // The edit must still handle the event itself, or it would not take the focus properly.
        return false;
    }
};

}  // namespace

void selectAllOnFocus(QLineEdit* edit)
{
    // The filter is a child of the edit and is destroyed with it.
    if (edit)
        edit->installEventFilter(new SelectAllOnFocusFilter(edit));
}

QObject* findInWindow(const QWidget* form, const QString& name, const QMetaObject& type)
{
    if (!form)
        return nullptr;
    // Breadth first, as findChild does, so that a control near the top wins.
    std::deque<const QObject*> pending{form};
    while (!pending.empty()) {
        const QObject* parent = pending.front();
        pending.pop_front();
        for (QObject* child : parent->children()) {
            const auto* widget = qobject_cast<const QWidget*>(child);
            // Skips everything inside that window too, so a control of the same name in another
            // window is not found. The form itself is not tested and may be a window.
            if (widget && (widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget)))
                continue;  // another window
            // Name and type must both match, and derived types count. An object with the right
            // name but another type does not end the search.
            if (child->objectName() == name && child->metaObject()->inherits(&type))
                return child;
            // Objects that are not widgets are searched as well, so actions and the like can be
            // found too.
            pending.push_back(child);
        }
    }
    return nullptr;
}

}  // namespace kalto::ui
