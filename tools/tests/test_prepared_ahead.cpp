// A batch whose files are read ahead on a second thread: in order, each
// file's error its own, a file that an earlier save changed read again.

#include "tools/convert/prepared_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Prepared {
    std::wstring path;
    int state = 0;  // what the "file" held when it was read
};

TEST(PreparedAhead, FilesAreFinishedInOrderAndWhatAnEarlierSaveChangedIsReadAgain)
{
    const std::vector<std::wstring> files = {L"a", L"b", L"c", L"throws", L"d"};
    std::atomic<int> state = 0;       // changed by the save of "a"
    std::atomic<int> preparedB = 0;   // how often "b" was read
    std::vector<std::wstring> finished;
    std::vector<int> statesSeen;
    const auto prepare = [&](const std::wstring& path) {
        if (path == L"throws")
            throw std::runtime_error("the read failed");
        if (path == L"b")
            ++preparedB;
        return Prepared{path, state.load()};
    };
    // "b" reads what "a" writes: read before that save, it is stale after it.
    const auto stale = [&](const Prepared& prepared) { return prepared.path == L"b" && prepared.state != state; };
    const auto finish = [&](const std::wstring& path, Prepared&& prepared) {
        if (path == L"a") {
            // The thread ahead has read "b" before "a" is saved.
            for (int i = 0; i < 5000 && preparedB == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state = 1;
        }
        finished.push_back(path);
        statesSeen.push_back(prepared.state);
        return FileOutcome::Done;
    };

    CConsole console(true);
    testing::internal::CaptureStderr();
    const int status = RunConversionPreparingAhead(console, files, prepare, stale, finish);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, kExitFailure);
    EXPECT_EQ(errors, "throws: the read failed\n");
    EXPECT_EQ(finished, (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
    // "b", read before the save of "a", was read again after it.
    ASSERT_EQ(statesSeen.size(), 4u);
    EXPECT_EQ(statesSeen[0], 0);
    EXPECT_EQ(statesSeen[1], 1);
    EXPECT_EQ(preparedB, 2);
}

} // namespace
