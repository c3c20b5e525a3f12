// Whether a window the hold stopped short of the size asked stands at its
// bound. The bound's search stops trying sizes once it has taken a bounded
// processor time of the thread that sizes the window, and then answers the
// largest size it measured within the budgets: on a loaded machine or in a
// sanitizer build that may be a few pixels short of the bound. So a test
// measures the thread's processor time over what made the window search
// (SizingSteps), and one pixel more each way is asserted over the budgets
// only where no search could have run out of its allowance in that time;
// else the window is asserted within them and short of the size asked,
// which holds on any machine.
#pragma once

#include "FormPaintPrice.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QWidget>

#include <cstdio>
#include <ctime>

// The search is given 0.6 s of its thread's processor time, and tries
// another size while its time so far and its last size's stay within that:
// a search that stopped short has spent more than half of it. A hold whose
// thread spent no more than this cannot have been stopped short.
constexpr double kSearchNeverCutSeconds = 0.3;

// The steps that size a window (a show, a resize, the events after them),
// each timed in this thread's processor time: the hold searches on the
// thread that sizes its window, a test's own. The window's size and
// maximum as they end come from the searches of the last step that changed
// either and of the steps before it; what a later step spends (the first
// paint of a large window takes most of the time) searched for nothing
// that stands.
class SizingSteps {
public:
    explicit SizingSteps(const QWidget* window)
        : window_(window), size_(window->size()), maximum_(window->maximumSize()), start_(Now())
    {
    }

    template <typename Step>
    void Run(const Step& step)
    {
        step();
        const double spent = Now() - start_;
        if (window_->size() != size_ || window_->maximumSize() != maximum_) {
            size_ = window_->size();
            maximum_ = window_->maximumSize();
            toHold_ = spent;
        }
    }

    // The processor time up to the end of the last step that changed the
    // window's size or maximum.
    double SecondsToHold() const { return toHold_; }

private:
    static double Now()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    const QWidget* window_;
    QSize size_;
    QSize maximum_;
    double start_;
    double toHold_ = 0;
};

// held, the size the hold gave window where asked was over the budgets,
// after steps: within the budgets and short of asked, and at the bound (one
// pixel more each way over) wherever its search had time enough.
inline void ExpectHeldAtBound(QWidget* window, const QSize& held, const QSize& asked, const SizingSteps& steps)
{
    const double seconds = steps.SecondsToHold();
    SCOPED_TRACE(testing::Message() << "held at " << held.width() << " by " << held.height() << " after "
                                    << seconds << " s of processor time");
    EXPECT_TRUE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, held)).isNull());
    EXPECT_LE(held.width(), asked.width());
    EXPECT_LE(held.height(), asked.height());
    EXPECT_NE(held, asked);
    const bool searchedInFull = seconds <= kSearchNeverCutSeconds;
    std::printf("held at %d by %d after %.3f s of processor time: %s\n", held.width(), held.height(), seconds,
                searchedInFull ? "searched in full, at the bound" : "the search may have been cut short");
    if (searchedInFull) {
        EXPECT_FALSE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, held + QSize(1, 1))).isNull())
            << "held short of its bound though its search had time enough";
    }
}
