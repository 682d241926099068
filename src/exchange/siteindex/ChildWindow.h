#pragma once
// What the two site-index windows share: each is a maximised child window
// of the main window, at most one at a time, that holds the "&Utilities"
// menu off while shown and closes for good when left.

#include <QPointer>
#include <QWidget>

class QMdiSubWindow;

namespace kalto::exchange {

class SiteIndexChild : public QWidget {
    Q_OBJECT
public:
    explicit SiteIndexChild(const QColor& background, QWidget* parent = nullptr);

    // Shows the window maximised in the main window (on its own without one).
    void showMaximisedChild();
    // Shows the main panel and closes the window; it is released.
    void unload();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QMdiSubWindow> m_subWindow;
};

}  // namespace kalto::exchange
