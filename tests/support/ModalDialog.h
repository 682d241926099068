#pragma once
// Driving the modal dialog that the code under test is about to exec().

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace kalto::test {

// Runs `act` on the modal dialog of the given kind as soon as one is up (the
// next exec()); gives up after a few seconds so that a test cannot hang.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            timer->stop();
            act(dialog);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog of the expected kind";
        }
    });
    timer->start(10);
}

}  // namespace kalto::test
