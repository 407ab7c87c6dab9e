/*
 * Tests EventList, a fixed-capacity list of timed records that is polled with nextDue. Records are
 * checked strictly in list order. When nextDue(t) returns true, current() is on a record whose
 * start is at or before t, and the next call looks at the record after it. So a record not yet due
 * holds back every later one, whatever their starts. skipTo moves the cursor, clamped to
 * 0..count(); rewind returns it to 0 and clears handled flags and parameters but keeps the
 * records; clear removes the records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/NextEvent.h"
#include "timeline/ZYL_Events.h"

namespace {

using testing_support::takeNextEvent;

// One FX_FLASH record per start, each ending a second later, named "f" and with no parameters.
std::unique_ptr<EventList> listOf(const std::vector<float>& starts) {
    auto list = std::make_unique<EventList>();
    list->rewind();
    for (float s : starts) list->add(0, FX_FLASH, s, s + 1.0f, "f", nullptr);
    return list;
}

TEST(EventList, EmptyListIsNeverDueAndSkipToStaysAtZero) {
    auto list = listOf({});
    // An empty list has nothing due, however late the time.
    EXPECT_FALSE(list->nextDue(0.0f));
    EXPECT_FALSE(list->nextDue(1e9f));
    list->skipTo(12);
    EXPECT_EQ(list->current(), 0);
    EXPECT_EQ(takeNextEvent(*list), 0);
}

TEST(EventList, RecordStartingNowIsDueAndOnlyOnce) {
    auto list = listOf({2.5f});
    // A record is due exactly at its start, not a hundredth before. Once returned, it isn't due
    // again, even at 100.
    EXPECT_FALSE(list->nextDue(2.49f));
    EXPECT_TRUE(list->nextDue(2.5f));
    EXPECT_FALSE(list->nextDue(100.0f));
}

TEST(EventList, SameTimeRecordsComeOnConsecutiveCallsInListOrder) {
    auto list = std::make_unique<EventList>();
    list->rewind();
    list->add(0, FX_FLASH, 1, 2, "a", nullptr);
    list->add(0, FX_SKIN, 1, 2, "b", nullptr);
    list->add(1, FX3D_PLAIN, 1, 2, "c", nullptr);
    std::vector<std::string> order;
    // All three share start 1, so they come one per call in insertion order, whatever their first
    // argument and class.
    while (list->nextDue(1.0f)) {
        order.push_back(list->record(list->current()).name);
        list->markHandled();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(EventList, EarlierRecordBehindALaterOneWaits) {
    auto list = listOf({10.0f, 5.0f});
    // At 7 the first record, starting at 10, isn't due, and the 5 behind it isn't reached.
    EXPECT_FALSE(list->nextDue(7.0f));
    ASSERT_TRUE(list->nextDue(10.0f));
    EXPECT_EQ(list->record(list->current()).start, 10.0f);
    // Once the 10 has been returned, the 5 is due at once.
    ASSERT_TRUE(list->nextDue(10.0f));
    EXPECT_EQ(list->record(list->current()).start, 5.0f);
}

// Positioning (ShowPosition.cpp) counts the records up to the time and skips to that index.
struct SkipCase {
    // Record start times; index is the skipTo argument and expectedNext the clamped cursor that
    // takeNextEvent should also report.
    std::vector<float> starts;
    int index;
    int expectedNext;
};

class EventListSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(EventListSkip, TheNextRecordDueIsTheIndexKeptWithinTheList) {
    const SkipCase& c = GetParam();
    auto list = listOf(c.starts);
    list->skipTo(c.index);
    EXPECT_EQ(list->current(), c.expectedNext);
    EXPECT_EQ(takeNextEvent(*list), c.expectedNext);
}

// {4.7, 4.85, 5.0} skipped to 1 resumes at the second record; -4 clamps to 0; 3 and 100 on three
// records both land at 3, past the last.
INSTANTIATE_TEST_SUITE_P(Cases, EventListSkip,
                         ::testing::Values(SkipCase{{4.7f, 4.85f, 5.0f}, 1, 1},
                                           SkipCase{{0.0f, 0.1f}, 0, 0},
                                           SkipCase{{1.0f, 2.0f, 3.0f}, 3, 3},      // past the last: none due
                                           SkipCase{{1.0f, 2.0f, 3.0f}, 100, 3},    // kept within the list
                                           SkipCase{{1.0f, 50.0f, 2.0f}, -4, 0},
                                           SkipCase{{1.0f, 50.0f, 2.0f}, 2, 2}));   // an earlier start after a later

TEST(EventList, RewindKeepsRecordsButUnsetsParameters) {
    auto list = std::make_unique<EventList>();
    list->rewind();
    // Only the first two parameters are set and the rest stay PARAM_UNSET; the due record must
    // carry all EVENT_PARAMS values unchanged.
    float params[EVENT_PARAMS];
    for (float& p : params) p = PARAM_UNSET;
    params[0] = 1.5f;
    params[1] = 2.0f;
    list->add(0, FX_LAYER, 12.0f, 12.5f, "layer1", params);
    ASSERT_TRUE(list->nextDue(12.0f));
    const Event& due = list->record(list->current());
    for (int i = 0; i < EVENT_PARAMS; ++i) EXPECT_EQ(due.params[i], params[i]) << i;
    EXPECT_FLOAT_EQ(due.end - due.start, 0.5f);
    list->markHandled();
    // markHandled flags the record the cursor is on, here record 0.
    EXPECT_EQ(list->record(0).handled, 1);

    list->rewind();
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->current(), 0);
    EXPECT_STREQ(list->record(0).name, "layer1");
    EXPECT_EQ(list->record(0).classCode, FX_LAYER);
    EXPECT_EQ(list->record(0).handled, 0);
    for (float p : list->record(0).params) EXPECT_EQ(p, PARAM_UNSET);
    EXPECT_EQ(takeNextEvent(*list), 0);
}

TEST(EventList, RefusesAFullListAndLongNamesWithoutWriting) {
    auto list = std::make_unique<EventList>();
    list->rewind();
    // A ten-character name is refused and a nine-character one accepted, so names are capped at
    // nine.
    EXPECT_FALSE(list->add(0, 0, 1, 2, "tenletters", nullptr));
    EXPECT_TRUE(list->add(0, 0, 1, 2, "ninelettr", nullptr));
    // Fills the list to EVENT_CAPACITY; a further add fails and leaves the count unchanged.
    for (int i = 1; i < EVENT_CAPACITY; ++i) ASSERT_TRUE(list->add(0, 0, float(i), 2, "x", nullptr));
    EXPECT_EQ(list->count(), EVENT_CAPACITY);
    EXPECT_FALSE(list->add(0, 0, 1, 2, "over", nullptr));
    EXPECT_EQ(list->count(), EVENT_CAPACITY);
    // Skipping past every record of a full list leaves nothing due and marks nothing outside it.
    list->skipTo(EVENT_CAPACITY + 10);
    EXPECT_EQ(list->current(), EVENT_CAPACITY);
    list->markHandled();
    EXPECT_FALSE(list->nextDue(1e9f));
    EXPECT_EQ(takeNextEvent(*list), EVENT_CAPACITY);
}

TEST(EventList, ClearForgetsEveryRecord) {
    auto list = listOf({1, 2, 3});
    list->clear();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->nextDue(100.0f));
}

}  // namespace
