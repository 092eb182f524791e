// The window's stand-in for a full-screen ad: while the simulator has one open, a top canvas shows a dark
// "test ad" screen naming the format, with a close button that closes the ad.
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/sdk/MediationSdk.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"

#include <cstdint>
#include <string>

namespace eng::sdk {
namespace {

// Above every popup of the game.
constexpr int PLACEHOLDER_SORTING_ORDER = 30000;

struct PlaceholderState {
    bool interactive = false;
    // Id of the running ticker. 0 means none, which keeps SetInteractive from adding a second one
    // when it is turned on twice.
    std::uint64_t ticker = 0;
    Handle<Object> placeholder;
};

PlaceholderState& Placeholder() {
    static PlaceholderState state;
    return state;
}

// Adds a text child stretched over its parent and returns it, so the caller can override the light
// default colour, as the dark label on the close button does.
eng::UIText& AddText(Object& parent, const char* name, const std::string& value, float size) {
    Object& object = Object::Create(name, &parent);
    UIRect::Of(object).Stretch();
    auto& text = object.AddComponent<UIText>();
    text.SetText(value);
    text.SetFontSize(size);
    text.SetAlignment(HorizontalAlign::Centre, VerticalAlign::Middle);
    text.SetColour({0.95f, 0.95f, 0.95f, 1.0f});
    // The label covers the whole button, so it must not take the pointer hits meant for the
    // button.
    text.SetRaycastTarget(false);
    return text;
}

Object& BuildPlaceholder(MediationAdUnit unit) {
    Object& root = Object::Create("MediationAdPlaceholder");
    root.SetPersistent(true);
    root.AddComponent<Canvas>().SetSortingOrder(PLACEHOLDER_SORTING_ORDER);
    Object& backdrop = Object::Create("Backdrop", &root);
    UIRect::Of(backdrop).Stretch();
    backdrop.AddComponent<UIImage>().SetColour({0.05f, 0.05f, 0.08f, 0.97f});
    // Banners never fill the simulator's open slot, so two names are enough.
    const std::string format = unit == MediationAdUnit::RewardedVideo ? "rewarded video" : "interstitial";
    AddText(backdrop, "Title", "Test ad (" + format + ")", 72.0f);
    Object& button = Object::Create("CloseButton", &backdrop);
    UIRect& rect = UIRect::Of(button);
    rect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rect.SetSizeDelta({420.0f, 150.0f});
    rect.SetAnchoredPosition({0.0f, 260.0f});
    button.AddComponent<UIImage>().SetColour({0.95f, 0.78f, 0.30f, 1.0f});
    // Only tells the simulator; the screen itself goes when Tick next finds no ad open.
    button.AddComponent<UIButton>().AddOnClick([] { MediationSdk::CloseFullscreen(); });
    AddText(button, "Label", "Close", 64.0f).SetColour({0.1f, 0.1f, 0.1f, 1.0f});
    return root;
}

// Compares what the simulator has open with what is on screen and corrects the difference, so an
// ad closed by its script, the button or a Reset loses its screen the same way.
void Tick() {
    PlaceholderState& state = Placeholder();
    const std::optional<MediationAdUnit> open = MediationSdk::OpenFullscreenUnit();
    Object* shown = state.placeholder.Get();
    if (open && !shown) state.placeholder = BuildPlaceholder(*open);
    if (!open && shown) {
        Destroy(shown);
        state.placeholder = {};
    }
}

} // namespace

void MediationSdk::SetInteractive(bool interactive) {
    PlaceholderState& state = Placeholder();
    state.interactive = interactive;
    MediationShowScript show;
    // With NEVER, Show schedules no close and the ad waits for the button. When turned off, both
    // formats get a plain script again, which closes after 1.0 second.
    if (interactive) show.closeAfterSeconds = NEVER;
    SetDefaultShow(MediationAdUnit::Interstitial, show);
    SetDefaultShow(MediationAdUnit::RewardedVideo, show);
    if (interactive && state.ticker == 0)
        state.ticker = SdkPump::AddTicker("mediation placeholder", [] { Tick(); });
    if (!interactive && state.ticker != 0) {
        SdkPump::RemoveTicker(state.ticker);
        state.ticker = 0;
        // With the ticker removed, Tick no longer runs to take the screen down.
        if (Object* shown = state.placeholder.Get()) Destroy(shown);
        state.placeholder = {};
    }
}

bool MediationSdk::IsInteractive() {
    return Placeholder().interactive;
}

} // namespace eng::sdk
