// How the core's managers ask for a view to be reloaded without knowing the
// shell: each manager embeds a reloadViewStruct, and initKovra installs one of
// the delegates of coreBridgeState in it.
#pragma once

namespace kovra {

class ReloadViewDelegate {
public:
    virtual void KovraReloadView() = 0;

protected:
    ~ReloadViewDelegate() = default;
};

// Embedded in ServerManagerStruct and FileManagerStruct. The delegate is
// installed by initKovra before any thread that reloads is started.
struct reloadViewStruct {
    ReloadViewDelegate* reloadViewDelegate = nullptr;

    // Runs the installed delegate synchronously on the calling thread.
    void reloadView() const {
        if (reloadViewDelegate) reloadViewDelegate->KovraReloadView();
    }
};

// A delegate that calls a plain function.
struct kovraReloadViewStruct final : ReloadViewDelegate {
    void (*funcItem)() = nullptr;

    void KovraReloadView() override {
        if (funcItem) funcItem();
    }
};

}  // namespace kovra
