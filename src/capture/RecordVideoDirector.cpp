/*
 * Registers the two recording components and lists the director's two references for a field
 * visitor.
 */
#include "capture/RecordVideoDirector.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(UIRecordVideo)
BRINDLE_COMPONENT(RecordVideoDirector)

void RecordVideoDirector::Fields(Platform::FieldVisitor& v) {
    v("uiRecord", uiRecord);
    v("tempCamera", tempCamera);
}
