#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tharnly::testing
{
    /**
        A fresh folder under the test run's temporary HOME that becomes HOME (and the XDG folders) for one
        test, so nothing a test does can reach the real user's folders or the filesystem root.
    */
    class VaultSandbox : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto* home = std::getenv ("HOME");
            ASSERT_NE (home, nullptr);
            const auto outerHome = juce::File (juce::String (juce::CharPointer_UTF8 (home)));

            // Refuse to run against the real home or anything near the root.
            const auto* account = ::getpwuid (::getuid());
            const auto realHome = account != nullptr ? juce::String (account->pw_dir) : juce::String();
            const auto depth = juce::StringArray::fromTokens (outerHome.getFullPathName(), "/", "").size();
            if (! juce::File::isAbsolutePath (home) || outerHome.getFullPathName() == realHome || depth < 3)
                GTEST_SKIP() << "HOME is not a temporary folder; run through scripts/test.sh";

            folder = outerHome.getChildFile ("vault-test-" + juce::Uuid().toString());
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_TRUE (folder.isAChildOf (outerHome));

            remember ("HOME", folder.getFullPathName());
            remember ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName());
            remember ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName());
            remember ("XDG_MUSIC_DIR", folder.getChildFile ("Music").getFullPathName());
        }

        void TearDown() override
        {
            for (const auto& [name, value] : saved)
                ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
            if (folder != juce::File() && folder.getFullPathName().length() > 8)
                folder.deleteRecursively();
        }

        juce::File folder;

    private:
        void remember (const juce::String& name, const juce::String& value)
        {
            const auto* old = std::getenv (name.toRawUTF8());
            saved.push_back ({ name, old != nullptr ? juce::String (old) : juce::String() });
            ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
        }

        std::vector<std::pair<juce::String, juce::String>> saved;
    };
} // namespace tharnly::testing

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <sys/resource.h>
#include <thread>

namespace tharnly::testing
{
    /**
        Lowers this process's file-size limit for a scope, so writes past it fail as on a full disk
        (the signal that would end the process is ignored meanwhile). ctest runs each test in its own process.
    */
    class ScopedFileSizeLimit
    {
    public:
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            ::getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            auto lowered = previous;
            lowered.rlim_cur = bytes;
            active = ::setrlimit (RLIMIT_FSIZE, &lowered) == 0;
        }

        ~ScopedFileSizeLimit()
        {
            ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        bool isActive() const noexcept { return active; }

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
        bool active = false;
    };

    /**
        Waits, running no message loop, until a condition holds that another thread (the capture writer) brings
        about; true when it held. The bound only keeps a broken writer from hanging the test: a working one
        takes milliseconds.
    */
    template <typename Condition>
    bool waitUntil (Condition&& condition, std::chrono::milliseconds longest = std::chrono::seconds (20))
    {
        const auto end = std::chrono::steady_clock::now() + longest;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return true;
    }

    /**
        Runs work on a thread of its own and waits for it at most the given time. Work that does not
        return in time fails the test and ends the process: a thread stuck in a read cannot be stopped,
        and ctest runs each test in a process of its own, so the rest of the suite still runs.
    */
    template <typename Work>
    void runWithDeadline (const juce::String& what, Work&& work, std::chrono::seconds limit = std::chrono::seconds (30))
    {
        std::promise<void> finished;
        auto future = finished.get_future();
        std::thread worker ([&work, &finished]
                            {
                                work();
                                finished.set_value();
                            });
        if (future.wait_for (limit) != std::future_status::ready)
        {
            std::fprintf (stderr, "FAILED: %s did not finish within %d s\n", what.toRawUTF8(), (int) limit.count());
            std::fflush (stderr);
            std::_Exit (EXIT_FAILURE);
        }
        worker.join();
    }
} // namespace tharnly::testing
