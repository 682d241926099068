#include "platform/ui/BesideForm.h"

#include "platform/ui/WindowRules.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPointer>
#include <QGuiApplication>
#include <QPushButton>
#include <QToolButton>
#include <QMargins>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace kalto::ui {

namespace {

const char* const kKeyedFirst = "kaltoKeyedFirst";

// Puts the form's window back where it stood once the window placed beside
// it hides, unless the user has moved it since.
class MoveBackOnHide : public QObject {
public:
    MoveBackOnHide(QWidget* window, QWidget* formWindow, QPoint before)
        : QObject(window), m_formWindow(formWindow), m_before(before), m_movedTo(formWindow->pos())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            if (m_formWindow && m_formWindow->pos() == m_movedTo) m_formWindow->move(m_before);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_formWindow;
    QPoint m_before;
    QPoint m_movedTo;
};

// How a place at the screen's edge fares, the best first: none of the boxes
// kept clear covered, the fewest boxes keyed, the least of them, the fewest
// of the rest, the least of them, the right side, nearest to the form's top.
using EdgeScore = std::tuple<int, int, qint64, int, qint64, int, int>;

std::pair<int, qint64> covered(const QRect& window, const std::vector<QRect>& boxes)
{
    int count = 0;
    qint64 area = 0;
    for (const QRect& box : boxes) {
        const QRect part = window.intersected(box);
        if (part.isEmpty())
            continue;
        ++count;
        area += qint64(part.width()) * part.height();
    }
    return {count, area};
}

QRect onScreen(const QWidget* widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// What shows of a box: a box scrolled out of its panel, or out of the
// form, shows nothing there.
QRect shownPart(const QWidget* box, const QWidget* form)
{
    QRect rect = onScreen(box);
    for (const QWidget* w = box->parentWidget(); w && !rect.isEmpty(); w = w->parentWidget()) {
        rect &= onScreen(w);
        if (w == form || w->isWindow())
            break;
    }
    return rect;
}

// The window's frame around its client area: its own once it has been
// shown framed, else that of the form's window, framed alike.
QMargins frameOf(const QWidget* window, const QWidget* form)
{
    const auto margins = [](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    if (window->testAttribute(Qt::WA_WState_Created) && window->frameGeometry() != window->geometry())
        return margins(window);
    return margins(form->window());
}

// A button is pressed, not keyed: a place over it is second best.
bool isCommand(const QWidget* box) { return qobject_cast<const QPushButton*>(box) || qobject_cast<const QToolButton*>(box); }

// The rows a grid shows, each by the cells it holds (a grid narrower in
// its columns than in its room leaves the rest of each line empty), within
// what shows of the grid.
std::vector<QRect> shownRows(const QAbstractItemView* view, const QRect& shown)
{
    std::vector<QRect> rows;
    const QAbstractItemModel* model = view->model();
    if (!model)
        return rows;
    const QWidget* viewport = view->viewport();
    const QRect room = QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()) & shown;
    const int columns = model->columnCount(view->rootIndex());
    for (int r = view->indexAt(QPoint(0, 0)).isValid() ? view->indexAt(QPoint(0, 0)).row() : 0;
         r < model->rowCount(view->rootIndex()); ++r) {
        QRect cells;
        for (int c = 0; c < columns; ++c)
            cells |= view->visualRect(model->index(r, c, view->rootIndex()));
        if (cells.isEmpty())
            continue;
        if (cells.top() >= viewport->height())
            break;
        const QRect row = QRect(viewport->mapToGlobal(cells.topLeft()), cells.size()) & room;
        if (!row.isEmpty())
            rows.push_back(row);
    }
    return rows;
}

bool withinKeyedFirst(const QWidget* box, const QWidget* form)
{
    for (const QWidget* w = box; w && w != form; w = w->parentWidget())
        if (isKeyedFirst(w))
            return true;
    return false;
}

}  // namespace

void markKeyedFirst(QWidget* box)
{
    if (box)
        box->setProperty(kKeyedFirst, true);
}

bool isKeyedFirst(const QWidget* box)
{
    return box && box->property(kKeyedFirst).toBool();
}

BesidePlace besidePlace(const BesideForm& place)
{
    const QRect& screen = place.screen;
    const int width = place.window.width();
    const int height = place.window.height();
    const int highest = screen.top();
    const int lowest = std::max(highest, screen.bottom() + 1 - height);
    const int level = std::clamp(place.form.top(), highest, lowest);

    if (place.form.right() + width <= screen.right())
        return {{place.form.right() + 1, level}};
    if (place.form.left() - width >= screen.left())
        return {{place.form.left() - width, level}};

    // The form's window moved aside as little as makes room on one side,
    // the right side when both need as much.
    if (!place.formWindow.isEmpty()) {
        const int toLeft = place.form.right() + width - screen.right();
        const int toRight = screen.left() - (place.form.left() - width);
        const bool leftFits = place.formWindow.left() - toLeft >= screen.left();
        const bool rightFits = place.formWindow.right() + toRight <= screen.right();
        if (leftFits && (!rightFits || toLeft <= toRight))
            return {{place.form.right() - toLeft + 1, level}, -toLeft};
        if (rightFits)
            return {{place.form.left() + toRight - width, level}, toRight};
    }

    const int rightEdge = std::max(screen.left(), screen.right() + 1 - width);
    QPoint best(rightEdge, level);
    EdgeScore bestScore{};
    bool first = true;
    for (const int x : {rightEdge, screen.left()}) {
        for (int y = highest;; y = std::min(y + 2, lowest)) {
            const QRect at(x, y, width, height);
            const auto [kept, keptArea] = covered(at, place.keepClear);
            const auto [boxes, area] = covered(at, place.boxes);
            const auto [others, othersArea] = covered(at, place.others);
            const EdgeScore score{kept,   boxes, area + keptArea, others, othersArea, x == rightEdge ? 0 : 1,
                                  std::abs(y - level)};
            if (first || score < bestScore) {
                first = false;
                bestScore = score;
                best = at.topLeft();
            }
            if (y == lowest)
                break;
        }
    }
    return {best};
}

BesideForm besideFormOf(const QWidget* window, const QWidget* form)
{
    BesideForm place;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    place.screen = screen ? screen->availableGeometry() : QRect();
    // What shows of the form: a child window shows within its window.
    place.form = onScreen(form);
    if (!form->isWindow()) {
        // A form that fills its window's side stands beside what is beside
        // that window: its frame goes with it.
        const QRect client = onScreen(form->window());
        const QRect frame = form->window()->frameGeometry();
        place.form &= client;
        if (place.form.left() <= client.left())
            place.form.setLeft(frame.left());
        if (place.form.right() >= client.right())
            place.form.setRight(frame.right());
    }
    place.window = window->size().grownBy(frameOf(window, form));
    if (const QWidget* formWindow = form->window(); formWindow != window && !formWindow->isMaximized() &&
                                                   !formWindow->isFullScreen() && !formWindow->isMinimized())
        place.formWindow = formWindow->frameGeometry();

    // The boxes Tab reaches, and those keyed first that it passes by (a
    // plot number that only shows).
    std::vector<QWidget*> boxes = layoutTabOrder(const_cast<QWidget*>(form));
    for (QWidget* box : form->findChildren<QWidget*>())
        if (isKeyedFirst(box) && std::find(boxes.begin(), boxes.end(), box) == boxes.end())
            boxes.push_back(box);
    // The box the user types in: the window's, also while a menu of it is up.
    const QWidget* focus = form->window()->focusWidget();
    for (const QWidget* box : boxes) {
        if (!box->isVisible() || box->window() != form->window())
            continue;
        const QRect rect = shownPart(box, form) & place.form;
        if (rect.isEmpty())
            continue;
        // A grid, or a box that holds one in its own window (not a list
        // that drops down from it).
        const auto* view = qobject_cast<const QAbstractItemView*>(box);
        if (!view)
            view = box->findChild<const QAbstractItemView*>();
        if (view && view->isVisible() && view->window() == box->window()) {
            const std::vector<QRect> rows = shownRows(view, rect);
            place.boxes.insert(place.boxes.end(), rows.begin(), rows.end());
            place.others.push_back(rect);
        } else if (isCommand(box)) {
            place.others.push_back(rect);
        } else {
            place.boxes.push_back(rect);
        }
        if ((focus && (box == focus || box->isAncestorOf(focus))) || withinKeyedFirst(box, form))
            place.keepClear.push_back(rect);
    }
    return place;
}

void placeBeside(QWidget* window, const QWidget* form)
{
    if (!window || !form)
        return;
    const BesidePlace place = besidePlace(besideFormOf(window, form));
    if (place.formWindowMove != 0) {
        QWidget* formWindow = const_cast<QWidget*>(form)->window();
        const QPoint before = formWindow->pos();
        formWindow->move(before + QPoint(place.formWindowMove, 0));
        new MoveBackOnHide(window, formWindow, before);
    }
    window->move(place.window);
}

bool coversForm(const QWidget* window, const QWidget* form)
{
    if (!window || !form)
        return false;
    return window->frameGeometry().intersects(besideFormOf(window, form).form);
}


}  // namespace kalto::ui
