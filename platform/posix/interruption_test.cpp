#include "platform/posix/interruption.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system.h"

namespace {

volatile sig_atomic_t earlier_handler_saw = 0;

void earlier_handler(int signal_number)
{
    earlier_handler_saw = signal_number;
}

// The actions the test found, given back at its end.
struct EarlierActions {
    struct sigaction saved[std::size(interrupting_signals)]{};
    EarlierActions()
    {
        struct sigaction noting {};
        noting.sa_handler = earlier_handler;
        sigemptyset(&noting.sa_mask);
        for (std::size_t i = 0; i < std::size(interrupting_signals); ++i)
            sigaction(interrupting_signals[i], &noting, &saved[i]);
        earlier_handler_saw = 0;
    }
    ~EarlierActions()
    {
        for (std::size_t i = 0; i < std::size(interrupting_signals); ++i)
            sigaction(interrupting_signals[i], &saved[i], nullptr);
    }
};

TEST(InterruptWatch, NotesEachSignalWhileItWatchesAndGivesTheEarlierActionsBack)
{
    EarlierActions earlier;
    for (int s : interrupting_signals) {
        SCOPED_TRACE(s);
        {
            InterruptWatch watch;
            EXPECT_FALSE(watch.interrupted());
            raise(s);
            EXPECT_TRUE(watch.interrupted());
            EXPECT_EQ(earlier_handler_saw, 0);
        }
        raise(s);  // the watch has ended: the earlier action again
        EXPECT_EQ(earlier_handler_saw, s);
        earlier_handler_saw = 0;
    }
}

TEST(InterruptWatch, RestoredEarlyStaysRestoredAndAnInactiveOneSeesNothing)
{
    EarlierActions earlier;
    InterruptWatch watch;
    watch.restore();
    raise(SIGTERM);
    EXPECT_EQ(earlier_handler_saw, SIGTERM);
    earlier_handler_saw = 0;
    InterruptWatch inactive(false);
    raise(SIGHUP);
    EXPECT_EQ(earlier_handler_saw, SIGHUP);
    EXPECT_FALSE(inactive.interrupted());
}

TEST(InterruptWatch, ANewWatchStartsWithNothingSeen)
{
    EarlierActions earlier;
    {
        InterruptWatch first;
        raise(SIGINT);
        EXPECT_TRUE(first.interrupted());
    }
    InterruptWatch second;
    EXPECT_FALSE(second.interrupted());
}

TEST(InterruptWatch, TheEndAfterAnInterruptionIsByTheFirstSignalThatCame)
{
    pid_t child = fork();
    if (child == 0) {
        InterruptWatch watch;
        raise(SIGHUP);
        raise(SIGTERM);
        if (!watch.interrupted())
            _exit(1);
        sys_end_interrupted();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

}  // namespace
