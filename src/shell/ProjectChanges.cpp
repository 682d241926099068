#include "shell/ProjectChanges.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace kalto {

namespace {

struct Listener {
    QPointer<QObject> owner;
    std::function<void()> changed;
};

std::vector<Listener>& listeners()
{
    static std::vector<Listener> all;
    return all;
}

}  // namespace

void WhenOpenProjectChanges(QObject* owner, std::function<void()> changed)
{
    if (owner && changed)
        listeners().push_back({owner, std::move(changed)});
}

void OpenProjectChanged()
{
    std::vector<Listener>& all = listeners();
    all.erase(std::remove_if(all.begin(), all.end(), [](const Listener& l) { return !l.owner; }), all.end());
    // A window told may close, and others may start to listen meanwhile.
    const std::vector<Listener> told = all;
    for (const Listener& l : told)
        if (l.owner)
            l.changed();
}

}  // namespace kalto
