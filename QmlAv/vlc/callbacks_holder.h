// A list of listeners of one callback interface, called one after the other.
// The owning class decides when to notify and what each listener is told.
#ifndef KOVRA_VLC_CALLBACKS_HOLDER_H
#define KOVRA_VLC_CALLBACKS_HOLDER_H

#include <algorithm>
#include <cstddef>
#include <deque>
#include <mutex>

#include "kovra_assert.h"

namespace vlc {

template <typename T>
class callbacks_holder {
public:
    callbacks_holder() = default;
    callbacks_holder(const callbacks_holder&) = delete;
    callbacks_holder& operator=(const callbacks_holder&) = delete;

    virtual void add_callback(T* callback) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        // clang-format off
        KOVRA_ASSERT(_callbacks.end() == std::find( _callbacks.begin(), _callbacks.end(), callback ));
        // clang-format on
        _callbacks.push_back(callback);
    }

    // Returns only after a dispatch running on another thread has ended, so
    // the caller may destroy the listener right afterwards.
    virtual void remove_callback(T* callback) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        auto it = std::find(_callbacks.begin(), _callbacks.end(), callback);
        if (it != _callbacks.end()) _callbacks.erase(it);
    }

    bool has_callbacks() const {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        return !_callbacks.empty();
    }

protected:
    // Not virtual: holders are never deleted through a pointer to this class.
    ~callbacks_holder() { KOVRA_ASSERT(_callbacks.empty()); }

    // Calls f(listener) for every listener in registration order, holding the
    // mutex, so other threads see one fixed list per dispatch. The mutex is
    // recursive: a listener may cause a nested dispatch on its own thread
    // (a volume handler writing the volume again).
    template <typename F>
    void notify_callbacks(const F& f) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        F call(f);
        // Indexing rather than iterators keeps the walk defined even if a
        // listener broke the rule and changed the list.
        for (std::size_t i = 0; i < _callbacks.size(); ++i) call(_callbacks[i]);
    }

    // Empties the list without the assertion; for an owner that must drop
    // listeners that were left behind.
    void clear_callbacks() {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        _callbacks.clear();
    }

private:
    mutable std::recursive_mutex _mutex;
    std::deque<T*> _callbacks;  // guarded by _mutex; not owned
};

}  // namespace vlc

#endif  // KOVRA_VLC_CALLBACKS_HOLDER_H
