#pragma once
// The windows long operations show while they work: frmSave, one line in
// its caption, and frmGauge, a step and a progress bar. The caller fills,
// shows and closes them; closing releases the window.

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace kalto {

class SaveForm : public QWidget {
    Q_OBJECT
public:
    SaveForm();

protected:
    void showEvent(QShowEvent* event) override;
};

class GaugeForm : public QWidget {
    Q_OBJECT
public:
    GaugeForm();
    QLabel* Label1() const { return m_label; }
    QProgressBar* Gauge1() const { return m_gauge; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_label;
    QProgressBar* m_gauge;
};

// The windows, made on first use.
SaveForm* frmSave();
GaugeForm* frmGauge();
bool frmSaveLoaded();
bool frmGaugeLoaded();

// Shows frmSave with the caption and paints it before the work starts.
void ShowWaitWindow(const QString& caption);
// Closes (releases) frmSave when it is up.
void CloseWaitWindow();

// frmSave for as long as it lives.
class WaitWindow {
public:
    explicit WaitWindow(const QString& caption) { ShowWaitWindow(caption); }
    ~WaitWindow() { CloseWaitWindow(); }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;
};

}  // namespace kalto
