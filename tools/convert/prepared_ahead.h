#pragma once

#include "tools/convert/batch.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// A batch whose work on a file has a first part that only reads and computes
// (nothing written, nothing reported) runs that part for the next files on a
// second thread while this one checks, writes and reports the file before:
// on two cores the reading and arithmetic of one file and the saving of
// another take place together. What the batch does, and in which order it
// reports, is the same as one file after the other.

/// The first parts of a batch's files, made on a thread of their own up to
/// kAhead files ahead of the caller, who takes them in the files' order.
template <class Prepared>
class FilesPreparedAhead {
public:
    /// What making a file's first part gave: the value, or what it threw.
    struct Result {
        std::optional<Prepared> value;
        std::exception_ptr error;
    };

    static constexpr std::size_t kAhead = 8;

    template <class Prepare>
    FilesPreparedAhead(const std::vector<std::wstring>& files, Prepare& prepare)
    {
        try {
            m_worker = std::thread([this, &files, &prepare] { Work(files, prepare); });
        } catch (const std::system_error&) {
            m_noThread = true;  // the caller makes every first part itself
        }
    }
    ~FilesPreparedAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_worker.joinable())
            m_worker.join();
    }
    FilesPreparedAhead(const FilesPreparedAhead&) = delete;
    FilesPreparedAhead& operator=(const FilesPreparedAhead&) = delete;

    /// The next file's first part; none when there is no second thread, or
    /// when it stopped before that file (at a stop signal, or out of memory).
    [[nodiscard]] std::optional<Result> Take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished || m_noThread; });
        if (m_ready.empty())
            return std::nullopt;
        Result result = std::move(m_ready.front());
        m_ready.pop_front();
        const bool roomAgain = m_ready.size() <= kAhead / 2;
        lock.unlock();
        if (roomAgain)
            m_changed.notify_all();
        return result;
    }

    template <class Prepare>
    static Result Make(Prepare& prepare, const std::wstring& path)
    {
        Result result;
        try {
            result.value.emplace(prepare(path));
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    }

private:
    template <class Prepare>
    void Work(const std::vector<std::wstring>& files, Prepare& prepare)
    {
        for (const std::wstring& path : files) {
            {
                std::unique_lock lock(m_mutex);
                // Once full, it waits until half are taken: one wake-up for
                // several files, not one for each.
                if (m_ready.size() >= kAhead)
                    m_changed.wait(lock, [this] { return m_ready.size() <= kAhead / 2 || m_stopping; });
                if (m_stopping)
                    break;
            }
            // After a stop signal nothing more is read.
            if (batch::g_stopSignal)
                break;
            Result result = Make(prepare, path);
            try {
                const std::lock_guard lock(m_mutex);
                m_ready.push_back(std::move(result));
            } catch (...) {
                break;  // no memory for it: the caller makes this file's and the rest itself
            }
            m_changed.notify_all();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Result> m_ready;  // the first parts made and not yet taken, in order
    bool m_stopping = false;
    bool m_finished = false;
    bool m_noThread = false;
    std::thread m_worker;  // last: it starts once everything it uses is there
};

/// Runs a conversion as RunConversion does, its work on each file in two
/// parts: prepare(path), which only reads and computes and may run on a
/// second thread ahead of the rest, and finish(path, prepared), which checks,
/// claims, writes and reports, file by file in order on this thread. A file
/// whose first part may have read a file that the batch has written since
/// (stale(prepared)) has it made again here; so does every file when no second
/// thread can be had. What prepare throws is the file's error, as RunOnFile
/// reports it.
template <class Prepare, class Stale, class Finish>
int RunConversionPreparingAhead(CConsole& console, const std::vector<std::wstring>& files, Prepare&& prepare,
                                Stale&& stale, Finish&& finish)
{
    using Prepared = std::decay_t<decltype(prepare(files.front()))>;
    using Ahead = FilesPreparedAhead<Prepared>;
    Ahead ahead(files, prepare);
    return RunConversion(console, files, [&](const std::wstring& path) {
        std::optional<typename Ahead::Result> taken = ahead.Take();
        if (!taken || (taken->value && stale(*taken->value)))
            taken = Ahead::Make(prepare, path);
        if (taken->error)
            std::rethrow_exception(taken->error);
        return finish(path, std::move(*taken->value));
    });
}
