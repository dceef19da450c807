#pragma once
// The loading overlay. The first one created survives scene switches; a later duplicate removes
// its whole scene object on creation. Show and Hide (de)activate the overlay's first child.
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

class GUI_Loading : public Platform::Component {
public:
    void OnCreate() override;

    // Nothing happens when there is no overlay.
    static void Show();
    static void Hide();

    static inline Platform::Ref<GUI_Loading> instance;
    static inline Platform::Ref<Platform::SceneObject> child;
};
