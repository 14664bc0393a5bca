// The listener list: order, removal, dispatch across threads, nested dispatch
// and the assertions. Runs under ThreadSanitizer in CI.
#include "callbacks_holder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "death_test_text.h"

namespace {

using namespace std::chrono_literals;

struct listener_interface {
    virtual void on_event(int value) = 0;

protected:
    ~listener_interface() = default;
};

class holder : public vlc::callbacks_holder<listener_interface> {
public:
    ~holder() = default;
    void notify(int value) {
        notify_callbacks([value](listener_interface* l) { l->on_event(value); });
    }
    using callbacks_holder::notify_callbacks;
};

// Appends "<name>:<value>" to a shared journal.
class journal_listener : public listener_interface {
public:
    journal_listener(std::string name, std::vector<std::string>* journal)
        : _name(std::move(name)), _journal(journal) {}
    void on_event(int value) override { _journal->push_back(_name + ":" + std::to_string(value)); }

private:
    std::string _name;
    std::vector<std::string>* _journal;
};

TEST(CallbacksHolder, CallsListenersInRegistrationOrderAndKeepsOrderAfterRemoval) {
    std::vector<std::string> journal;
    journal_listener a("a", &journal), b("b", &journal), c("c", &journal);
    holder h;
    h.add_callback(&a);
    h.add_callback(&b);
    h.add_callback(&c);
    h.notify(1);
    h.notify(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1", "c:1", "a:2", "b:2", "c:2"}));

    journal.clear();
    h.remove_callback(&b);
    h.notify(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:3", "c:3"}));
    h.remove_callback(&a);
    h.remove_callback(&c);
}

TEST(CallbacksHolder, RemovingTwiceOrUnknownListenerChangesNothing) {
    std::vector<std::string> journal;
    journal_listener a("a", &journal), b("b", &journal), stranger("x", &journal);
    holder h;
    h.add_callback(&a);
    h.add_callback(&b);
    h.remove_callback(&stranger);
    h.remove_callback(&a);
    h.remove_callback(&a);
    EXPECT_TRUE(h.has_callbacks());
    h.notify(7);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:7"}));
    h.remove_callback(&b);
    EXPECT_FALSE(h.has_callbacks());
}

TEST(CallbacksHolder, DispatchWithoutListenersCallsNothing) {
    holder h;
    int calls = 0;
    h.notify_callbacks([&calls](listener_interface*) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(h.has_callbacks());
}

TEST(CallbacksHolder, DispatchUsesOneCopyOfTheFunctionObject) {
    // The holder copies the function object once and calls that copy for
    // every listener; state kept in the copy runs across listeners.
    struct counting {
        int* copies;
        int seen = 0;
        counting(int* c) : copies(c) {}
        counting(const counting& o) : copies(o.copies), seen(o.seen) { ++*copies; }
        void operator()(listener_interface* l) { l->on_event(++seen); }
    };
    std::vector<std::string> journal;
    journal_listener a("a", &journal), b("b", &journal);
    holder h;
    h.add_callback(&a);
    h.add_callback(&b);
    int copies = 0;
    h.notify_callbacks(counting(&copies));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:2"}));
    h.remove_callback(&a);
    h.remove_callback(&b);
}

// Blocks inside its callback until released, so a test can act while another
// thread is inside a dispatch.
class gate_listener : public listener_interface {
public:
    void on_event(int) override {
        std::unique_lock<std::mutex> lock(_mutex);
        ++_calls;
        _entered = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _released; });
        _entered = false;
    }
    bool wait_entered() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, 20s, [this] { return _entered; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    bool inside() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _entered;
    }
    int calls() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _calls;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _entered = false;  // guarded by _mutex
    bool _released = false;
    int _calls = 0;
};

// Set by one thread, awaited by another.
class signal_flag {
public:
    void set() {
        std::lock_guard<std::mutex> lock(_mutex);
        _set = true;
        _changed.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, 20s, [this] { return _set; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _set = false;
};

// Removes a listener on its own thread and notes whether the listener was
// still inside a dispatch when the removal returned.
struct remover_thread {
    remover_thread(holder* h, gate_listener* gate, listener_interface* victim) {
        thread = std::thread([=] {
            starting.set();
            h->remove_callback(victim);
            still_inside_at_return = gate->inside();
        });
    }
    signal_flag starting;
    std::atomic<bool> still_inside_at_return{true};
    std::thread thread;
};

TEST(CallbacksHolder, RemoveWaitsForDispatchOnAnotherThread) {
    gate_listener gate;
    holder h;
    h.add_callback(&gate);
    std::thread dispatcher([&h] { h.notify(1); });
    ASSERT_TRUE(gate.wait_entered());

    remover_thread remover(&h, &gate, &gate);
    ASSERT_TRUE(remover.starting.wait());
    gate.release();
    remover.thread.join();
    dispatcher.join();
    EXPECT_FALSE(remover.still_inside_at_return.load());

    h.notify(2);
    EXPECT_EQ(gate.calls(), 1);
    EXPECT_FALSE(h.has_callbacks());
}

TEST(CallbacksHolder, AddWaitsForDispatchSoEachDispatchSeesOneList) {
    gate_listener gate;
    std::vector<std::string> journal;
    journal_listener late("late", &journal);
    holder h;
    h.add_callback(&gate);
    std::thread dispatcher([&h] { h.notify(1); });
    ASSERT_TRUE(gate.wait_entered());
    std::thread adder([&] { h.add_callback(&late); });
    gate.release();
    adder.join();
    dispatcher.join();
    // Whether the add waited or not, the running dispatch never called the
    // listener that arrived during it.
    EXPECT_TRUE(journal.empty());
    h.notify(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"late:2"}));
    h.remove_callback(&gate);
    h.remove_callback(&late);
}

// On its first event, causes a nested dispatch of the same holder on the same
// thread (as a volume handler that writes the volume again).
class nesting_listener : public listener_interface {
public:
    nesting_listener(holder* h, std::vector<std::string>* journal) : _h(h), _journal(journal) {}
    void on_event(int value) override {
        _journal->push_back("n:" + std::to_string(value));
        if (value == 1) _h->notify(2);
    }

private:
    holder* _h;
    std::vector<std::string>* _journal;
};

TEST(CallbacksHolder, NestedDispatchOnSameThreadNeitherBlocksNorSkips) {
    std::vector<std::string> journal;
    holder h;
    nesting_listener n(&h, &journal);
    journal_listener b("b", &journal);
    h.add_callback(&n);
    h.add_callback(&b);
    h.notify(1);
    // The inner dispatch reaches every listener, then the outer one goes on.
    EXPECT_EQ(journal, (std::vector<std::string>{"n:1", "n:2", "b:2", "b:1"}));
    h.remove_callback(&n);
    h.remove_callback(&b);
}

TEST(CallbacksHolder, NestedDispatchStillExcludesOtherThreads) {
    // While a dispatch (with a nested one inside) runs on one thread, a
    // removal from another thread waits for the whole outer dispatch.
    gate_listener gate;
    std::vector<std::string> journal;
    holder h;
    nesting_listener n(&h, &journal);
    h.add_callback(&n);
    h.add_callback(&gate);
    std::thread dispatcher([&h] { h.notify(1); });
    ASSERT_TRUE(gate.wait_entered());  // inside the nested dispatch
    remover_thread remover(&h, &gate, &n);
    ASSERT_TRUE(remover.starting.wait());
    gate.release();
    remover.thread.join();
    dispatcher.join();
    EXPECT_FALSE(remover.still_inside_at_return.load());
    EXPECT_EQ(gate.calls(), 2);  // nested (2), then outer (1)
    EXPECT_EQ(journal, (std::vector<std::string>{"n:1", "n:2"}));
    h.remove_callback(&gate);
}

TEST(CallbacksHolder, ReleasesTheMutexWhenAListenerThrows) {
    struct throwing : listener_interface {
        void on_event(int) override { throw std::runtime_error("listener failed"); }
    } thrower;
    holder h;
    h.add_callback(&thrower);
    EXPECT_THROW(h.notify(1), std::runtime_error);
    std::thread other([&] { h.remove_callback(&thrower); });
    other.join();
    EXPECT_FALSE(h.has_callbacks());
}

using CallbacksHolderDeathTest = ::testing::Test;

TEST_F(CallbacksHolderDeathTest, AddingTheSameListenerTwiceReportsTheAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::string> journal;
    journal_listener a("a", &journal);
    EXPECT_DEATH(
        {
            holder h;
            h.add_callback(&a);
            h.add_callback(&a);
        },
        kovra::test::assertion_report(
            "_callbacks.end() == std::find( _callbacks.begin(), _callbacks.end(), callback )",
            "QmlAv/vlc/callbacks_holder.h"));
}

TEST_F(CallbacksHolderDeathTest, DestroyingAHolderWithListenersReportsTheAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::string> journal;
    journal_listener a("a", &journal);
    EXPECT_DEATH(
        {
            holder h;
            h.add_callback(&a);
        },
        kovra::test::assertion_report("_callbacks.empty()", "QmlAv/vlc/callbacks_holder.h"));
}

}  // namespace
