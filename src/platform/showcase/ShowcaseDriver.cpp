// The showcase scene's driver: makes every widget of the scene show that it works in a single
// still frame, with no outside automation. It presses and releases the button through the event
// system on a fixed frame schedule (so it is caught pressed in some frames and the click counter
// grows), moves the slider each frame (its label follows through the value-changed listener) and
// types a text into the input field one character every few frames.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"

namespace Platform {

class ShowcaseDriver : public Component {
public:
    Ref<Button> button;
    Ref<Text> clickLabel;
    Ref<Slider> slider;
    Ref<Text> sliderLabel;
    Ref<InputField> inputField;
    std::string typedText = "Hello, Brindle!";
    int pressPeriod = 25;   // frames between presses
    int holdFrames = 12;    // frames a press is held
    int typeEvery = 3;      // frames per typed character

    void Fields(FieldVisitor& v) override {
        v("button", button);
        v("clickLabel", clickLabel);
        v("slider", slider);
        v("sliderLabel", sliderLabel);
        v("inputField", inputField);
        v("typedText", typedText);
        v("pressPeriod", pressPeriod);
        v("holdFrames", holdFrames);
        v("typeEvery", typeEvery);
    }

    void OnSceneStart() override {
        if (Button* b = button.Get()) b->onClick.AddListener(this, &ShowcaseDriver::OnClick);
        if (Slider* s = slider.Get()) s->onValueChanged.AddListener(this, &ShowcaseDriver::OnSliderChanged);
        ShowClicks();
    }
    void OnDestroy() override {
        if (Button* b = button.Get()) b->onClick.RemoveAllListeners();
        if (Slider* s = slider.Get()) s->onValueChanged.RemoveAllListeners();
    }

    void OnFrame() override {
        ++frame_;
        EventSystem* events = EventSystem::Current();
        Button* b = button.Get();
        if (events && b && pressPeriod > 0) {
            int phase = frame_ % pressPeriod;
            if (auto* rt = b->GetComponent<RectTransform>()) {
                Vector2 centre = rt->ScreenRect().Center();
                if (phase == 2) events->Press(centre);
                if (phase == 2 + holdFrames && events->Pressed() == b->Owner()) events->Release(centre);
            }
        }
        if (Slider* s = slider.Get()) s->SetNormalizedValue(0.5f + 0.4f * std::sin(frame_ * 0.035f));
        if (InputField* f = inputField.Get()) {
            f->Focus();
            if (typeEvery > 0 && frame_ % typeEvery == 0 && typed_ < typedText.size()) {
                size_t n = 1;
                while (typed_ + n < typedText.size() && (static_cast<unsigned char>(typedText[typed_ + n]) & 0xC0) == 0x80) ++n;
                f->Append(typedText.substr(typed_, n));
                typed_ += n;
            }
        }
    }

private:
    void OnClick() {
        ++clicks_;
        ShowClicks();
    }
    void ShowClicks() {
        if (Text* t = clickLabel.Get()) t->text = "Clicks: " + std::to_string(clicks_);
    }
    void OnSliderChanged(float value) {
        if (Text* t = sliderLabel.Get()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(value * 100)));
            t->text = buf;
        }
    }
    int frame_ = 0;
    int clicks_ = 0;
    size_t typed_ = 0;
};

}  // namespace Platform

BRINDLE_COMPONENT_NAMED(Platform::ShowcaseDriver, "ShowcaseDriver")
