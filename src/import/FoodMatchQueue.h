// Food matching for an import on a thread of its own: the ingredient texts of each saved recipe
// are matched in the order the recipes were saved, while the run goes on reading and writing.
// The food look-up remembers what it found and answers later texts from that, so the order is
// what keeps the results those of matching each recipe as it is saved. Recipes are handed to
// the thread in groups: waking it for every recipe would cost the run more than the matching.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FoodMatchQueue {
public:
    // The food of one text (0 none). Runs on the queue's thread only, one text at a time; it
    // must touch nothing the run's thread uses meanwhile.
    using Match = std::function<qint32(const QString &text, bool english)>;

    // One recipe's texts and, once it is matched, their foods.
    struct Job {
        std::vector<QString> texts;
        bool english = false;
        std::vector<qint32> foods;
        QString error; // why a text could not be matched (it stays without food); the first
    };

    explicit FoodMatchQueue(Match match);
    // Matches what was added, then ends the thread.
    ~FoodMatchQueue();
    FoodMatchQueue(const FoodMatchQueue &) = delete;
    FoodMatchQueue &operator=(const FoodMatchQueue &) = delete;

    // Queues job, which must stay where it is until it is matched; its number (from 1).
    quint64 Add(Job &job);
    // Whether the job of that number is matched (its results may be read), without waiting.
    bool Matched(quint64 number) const;
    // Waits until the job of that number is matched.
    void WaitFor(quint64 number);
    quint64 Added() const { return m_added; }

private:
    void handOver();
    void work();

    Match m_match;
    std::vector<Job *> m_staged; // added, not yet handed over (the run's thread only)
    quint64 m_added = 0;
    std::mutex m_mutex;
    std::condition_variable m_work; // jobs handed over, or the end
    std::condition_variable m_progress; // a job matched while the run waits
    std::deque<Job *> m_handed;
    bool m_stop = false;
    bool m_waiting = false;
    std::atomic<quint64> m_matched {0};
    std::thread m_thread; // last: it starts once everything above is there
};
