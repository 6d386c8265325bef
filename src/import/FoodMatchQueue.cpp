#include "import/FoodMatchQueue.h"

#include <exception>
#include <pthread.h>

namespace {
// Recipes handed over at once: about a millisecond of matching, so the thread wakes a few
// hundred times a second at most.
constexpr size_t kHandOver = 32;
} // namespace

FoodMatchQueue::FoodMatchQueue(Match match)
    : m_match(std::move(match))
    , m_thread([this] { work(); })
{
}

FoodMatchQueue::~FoodMatchQueue()
{
    handOver();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_one();
    m_thread.join();
}

quint64 FoodMatchQueue::Add(Job &job)
{
    job.foods.assign(job.texts.size(), 0);
    job.error.clear();
    m_staged.push_back(&job);
    if (m_staged.size() >= kHandOver)
        handOver();
    return ++m_added;
}

bool FoodMatchQueue::Matched(quint64 number) const
{
    return m_matched.load(std::memory_order_acquire) >= number;
}

void FoodMatchQueue::WaitFor(quint64 number)
{
    if (Matched(number))
        return;
    handOver();
    std::unique_lock lock(m_mutex);
    m_waiting = true;
    m_progress.wait(lock, [this, number] { return Matched(number); });
    m_waiting = false;
}

void FoodMatchQueue::handOver()
{
    if (m_staged.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_handed.insert(m_handed.end(), m_staged.begin(), m_staged.end());
    }
    m_staged.clear();
    m_work.notify_one();
}

void FoodMatchQueue::work()
{
    pthread_setname_np(pthread_self(), "food matching"); // as tools list it
    for (;;) {
        Job *job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stop || !m_handed.empty(); });
            if (m_handed.empty())
                return;
            job = m_handed.front();
            m_handed.pop_front();
        }
        // A text that fails stays without food; the others of the recipe are matched still.
        for (size_t i = 0; i < job->texts.size(); ++i) {
            try {
                job->foods[i] = m_match(job->texts[i], job->english);
            } catch (const std::exception &e) {
                if (job->error.isEmpty())
                    job->error = QString::fromUtf8(e.what());
            } catch (...) {
                if (job->error.isEmpty())
                    job->error = QStringLiteral("unbekannter Fehler");
            }
        }
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            m_matched.fetch_add(1, std::memory_order_release);
            wake = m_waiting;
        }
        if (wake)
            m_progress.notify_one();
    }
}
