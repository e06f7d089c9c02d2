#pragma once
// CLazyEditor: a feature editor of a device page that is filled from its skin
// and bound to the page when it is first shown, or first asked for, instead
// of when the page is built. Most editors sit on tabs a session never opens;
// building them all for every page made the window slow to appear.
//
// Asking for the editor builds it (tests and routes reach it that way);
// what the page pushes to an editor anyway (a refresh) goes only to a built
// one, since building shows the page's state as it is then.
#include <functional>
#include <memory>
#include <utility>

#include "ui/Control.h"

namespace app::pages {

template <class T>
class CLazyEditor {
  public:
    // Fills and binds the editor; false when it cannot serve (the page then
    // has none).
    using Build = std::function<bool(T&)>;

    // `control` is the editor's place in the page skin (nullptr: the page
    // has none), `iface` its interface name.
    void Prepare(ui::CControlUI* control, const char* iface, Build build) {
        editor_ = control ? static_cast<T*>(control->GetInterface(iface)) : nullptr;
        build_ = std::move(build);
        built_ = false;
        alive_ = std::make_shared<int>(0);
        if (editor_)
            editor_->WhenFirstShown([this, alive = std::weak_ptr<int>(alive_)] {
                if (!alive.expired()) (void)Get();
            });
    }

    // The editor, built now if it was not yet; nullptr when there is none.
    [[nodiscard]] T* Get() const {
        if (editor_ && !built_) {
            built_ = true;
            if (!build_ || !build_(*editor_)) editor_ = nullptr;
        }
        return editor_;
    }

    // The editor if it is built already, else nullptr.
    [[nodiscard]] T* IfBuilt() const { return built_ ? editor_ : nullptr; }

  private:
    mutable T* editor_ = nullptr;
    mutable bool built_ = false;
    Build build_;
    // Ends the pending show call's reach when the page prepares again or goes.
    std::shared_ptr<int> alive_;
};

}  // namespace app::pages
