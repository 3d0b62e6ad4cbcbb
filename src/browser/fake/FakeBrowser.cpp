/*
 * Plays the engine without a window: calls from the control end up in a BrowserRecord, whose
 * fields also supply the answers and errors. CreateBrowserPeer makes a RegisteredPeer, which
 * forwards to an inner FakeBrowserPeer and lists it under its control in Peers(). RecordOf and
 * Announce look the control up there, so they work only while its peer is registered.
 */
#include "browser/fake/FakeBrowser.h"

#include "browser/BrowserPeer.h"

namespace browser::fake {
namespace {

// Handles are plain counted numbers that belong to no real window: the first peer gets 0x1000, the
// next 0x1001, so they differ and are not null.
int nextHandle = 0x1000;

class FakeBrowserPeer final : public BrowserPeer {
 public:
  FakeBrowserPeer() { record_.handle = reinterpret_cast<HWND>(nextHandle++); }

  void Navigate(const std::u16string& url) override {
    // Thrown before the push, so a failed navigation leaves no entry in `navigations`.
    if (!record_.navigateError.empty()) throw Exception(record_.navigateError);
    record_.navigations.push_back(url);
  }
  void Stop() override {
    ++record_.stops;
    // True only while Announce is inside the owner's handler; a Stop at any other time is counted
    // but cancels nothing.
    if (announcing_) {
      ++record_.stopsWhileAnnouncing;
      stopped_ = true;
    }
  }
  void GoBack() override {
    ++record_.goBacks;
    if (record_.onGoBack) record_.onGoBack();
  }
  void SetVisible(bool visible) override { record_.visible = visible; }
  HWND Handle() override {
    // Counted before the error check, so a read that throws is counted too. The other property
    // reads keep the same order.
    ++record_.handleReads;
    if (!record_.handleError.empty()) throw Exception(record_.handleError);
    return record_.handle;
  }
  void Focus() override { record_.focused = true; }
  bool Busy() override {
    ++record_.busyReads;
    if (!record_.busyError.empty()) throw Exception(record_.busyError);
    return record_.busy;
  }
  IDispatch* Application() override {
    ++record_.applicationReads;
    if (!record_.applicationError.empty()) throw Exception(record_.applicationError);
    return record_.application ? record_.application() : nullptr;
  }
  IDispatch* Document() override {
    ++record_.documentReads;
    if (!record_.documentError.empty()) throw Exception(record_.documentError);
    return record_.document ? record_.document() : nullptr;
  }

  // The handler can refuse in two ways: by its cancel flag, which makes goOn false, or by calling
  // Stop, which comes back to this peer and sets stopped_. A handler that calls Stop but leaves
  // the flag alone gives goOn true and stopped_ true, so the result is false.
  bool Announce(TCppWebBrowser& owner, const std::u16string& url) {
    announcing_ = true;
    stopped_ = false;
    const bool goOn = owner.RaiseBeforeNavigate2(url);
    announcing_ = false;
    return goOn && !stopped_;
  }

  BrowserRecord record_;

 private:
  bool announcing_ = false;
  bool stopped_ = false;
};

// Maps each control to its live peer. The pointers do not own; RegisteredPeer adds and removes its
// own entry.
std::vector<std::pair<TCppWebBrowser*, FakeBrowserPeer*>>& Peers() {
  static std::vector<std::pair<TCppWebBrowser*, FakeBrowserPeer*>> peers;
  return peers;
}

FakeBrowserPeer& PeerOf(TCppWebBrowser& browser) {
  for (auto& [owner, peer] : Peers())
    if (owner == &browser) return *peer;
  throw std::logic_error("no fake browser for this control");
}

class RegisteredPeer final : public BrowserPeer {
 public:
  explicit RegisteredPeer(TCppWebBrowser& owner) : owner_(owner) {
    // Runs before the peer is listed. If the hook throws, the destructor of this half-built object
    // does not run, so an entry made earlier would stay behind and dangle.
    if (OnCreate()) OnCreate()(peer_.record_);
    Peers().emplace_back(&owner_, &peer_);
  }
  ~RegisteredPeer() override {
    // The entry points into this object, so it has to go before the object does.
    std::erase_if(Peers(), [this](const auto& entry) { return entry.first == &owner_; });
  }
  void Navigate(const std::u16string& url) override { peer_.Navigate(url); }
  void Stop() override { peer_.Stop(); }
  void GoBack() override { peer_.GoBack(); }
  void SetVisible(bool visible) override { peer_.SetVisible(visible); }
  HWND Handle() override { return peer_.Handle(); }
  void Focus() override { peer_.Focus(); }
  bool Busy() override { return peer_.Busy(); }
  IDispatch* Application() override { return peer_.Application(); }
  IDispatch* Document() override { return peer_.Document(); }

 private:
  TCppWebBrowser& owner_;
  FakeBrowserPeer peer_;
};

}  // namespace

// One hook shared by all controls. It stays set until replaced, so a test that sets it affects
// later controls as well.
std::function<void(BrowserRecord&)>& OnCreate() {
  static std::function<void(BrowserRecord&)> onCreate;
  return onCreate;
}

BrowserRecord& RecordOf(TCppWebBrowser& browser) { return PeerOf(browser).record_; }

bool Announce(TCppWebBrowser& browser, const std::u16string& url) {
  return PeerOf(browser).Announce(browser, url);
}

}  // namespace browser::fake

// The parent window is ignored, since nothing is drawn.
std::unique_ptr<browser::BrowserPeer> browser::CreateBrowserPeer(TCppWebBrowser& owner,
                                                                 vcl::backend::WindowPeer&) {
  return std::make_unique<fake::RegisteredPeer>(owner);
}
