#pragma once
// The two components of the recording set-up. They carry references only; the recording driver
// runs the scene rule's sequence on the director, so it lives and ends with the scene.
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/render/Camera.h"

// The recording's screen layer. No fields, no behaviour.
class UIRecordVideo : public Platform::Component {};

class RecordVideoDirector : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Editor-set (the recording driver sets them when it builds the director): the recording's
    // screen layer and the camera the recording looks through.
    Platform::Ref<UIRecordVideo> uiRecord;
    Platform::Ref<Platform::Camera> tempCamera;
};
