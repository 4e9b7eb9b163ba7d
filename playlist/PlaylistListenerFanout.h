#pragma once
// The playlist has one listener slot; the window has several views that follow it (the pane's
// model, the display, the window itself). This listener hands every call on to each of them in
// the order they were added.
//
// User-interface thread only. The listeners are not owned and must be removed (or outlive the
// fan-out) before they go away.
#include <algorithm>
#include <vector>

#include "playlist/PlaylistPorts.h"

namespace tl {

class PlaylistListenerFanout final : public PlaylistListener {
public:
    void Add(PlaylistListener* l) {
        if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
    }
    void Remove(PlaylistListener* l) { std::erase(listeners_, l); }
    size_t Size() const { return listeners_.size(); }

    void OnRowAdded(int32_t i) override { Each([&](PlaylistListener* l) { l->OnRowAdded(i); }); }
    void OnRowRemoved(int32_t i) override { Each([&](PlaylistListener* l) { l->OnRowRemoved(i); }); }
    void OnRowsSwapped(int32_t a, int32_t b) override { Each([&](PlaylistListener* l) { l->OnRowsSwapped(a, b); }); }
    void OnRowsCleared() override { Each([&](PlaylistListener* l) { l->OnRowsCleared(); }); }
    void OnRowsReordered() override { Each([&](PlaylistListener* l) { l->OnRowsReordered(); }); }
    void OnRowTextChanged(int32_t i) override { Each([&](PlaylistListener* l) { l->OnRowTextChanged(i); }); }
    void OnCurrentChanged(int32_t i) override { Each([&](PlaylistListener* l) { l->OnCurrentChanged(i); }); }
    void OnEntryOpened(int32_t i, bool ok) override { Each([&](PlaylistListener* l) { l->OnEntryOpened(i, ok); }); }
    void OnRefresh() override { Each([&](PlaylistListener* l) { l->OnRefresh(); }); }
    void OnPlayEntry() override { Each([&](PlaylistListener* l) { l->OnPlayEntry(); }); }
    void OnEntryFailed(int32_t i) override { Each([&](PlaylistListener* l) { l->OnEntryFailed(i); }); }
    void OnPathNotSaved(const std::u16string& p) override { Each([&](PlaylistListener* l) { l->OnPathNotSaved(p); }); }
    void OnBusy(bool busy) override { Each([&](PlaylistListener* l) { l->OnBusy(busy); }); }
    // Only the view that keeps row selections answers with bits; the others answer 0.
    uint32_t RowState(int32_t i) override {
        uint32_t bits = 0;
        for (PlaylistListener* l : listeners_) bits |= l->RowState(i);
        return bits;
    }

private:
    // A copy, so a listener may remove itself from inside a call.
    template <class F> void Each(F&& f) {
        const std::vector<PlaylistListener*> now = listeners_;
        for (PlaylistListener* l : now) f(l);
    }

    std::vector<PlaylistListener*> listeners_;
};

}  // namespace tl
