#include "shell/DiskWork.h"

#include "platform/db/LongWork.h"

#include <QCoreApplication>

#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <thread>

namespace kalto {

namespace {

// How often the windows' thread looks at the work and lets the windows answer.
constexpr auto kLookEvery = std::chrono::milliseconds(20);

}  // namespace

void DiskWork::say(const QString& topic)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_topic = topic;
    ++m_said;
}

void DiskWork::pastCancel(const QString& topic)
{
    if (db::longWorkPastCancel()) throw db::cancelledError();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_topic = topic;
    ++m_said;
    m_saving = true;
}

bool DiskWork::newTopic(int& seen, QString& topic) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_said == seen) return false;
    seen = m_said;
    topic = m_topic;
    return true;
}

bool DiskWork::saving() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_saving;
}

void RunDiskWork(const QString& topic, const std::function<void(DiskWork&)>& work,
                 const std::function<void(const DiskWork&)>& look)
{
    DiskWork told;
    told.say(topic);
    // From a Cancel until the work has stopped the wait window says so; an
    // end of the program waits for it.
    const db::LongWorkElsewhere elsewhere;
    const db::LongWorkWritingFile writing;
    std::exception_ptr failure;
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread worker([&] {
        try {
            work(told);
        } catch (...) {
            failure = std::current_exception();
        }
        ended.set_value();
    });
    const auto done = [&](int ms) { return end.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready; };
    {
        std::optional<db::LongWorkTopic> said;
        int seen = 0;
        QString now;
        while (!done(0)) {
            if (told.saving()) {
                told.newTopic(seen, now);
                said.reset();
                if (look) look(told);
                db::longWorkWaitWithoutCancel(now, done);
                break;
            }
            if (told.newTopic(seen, now)) {
                said.reset();
                said.emplace(now);
            }
            // Brings the window up in time and lets it answer: a Cancel
            // reaches the work on its thread, and so does the answer to its
            // question whether it may go past the Cancel.
            db::longWorkCancelled();
            if (look) look(told);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (done(int(kLookEvery.count()))) break;
        }
    }
    worker.join();
    if (look) look(told);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kalto
