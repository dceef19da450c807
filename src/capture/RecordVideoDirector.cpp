/*
 * Registers both recording components by type and passes the director's two references to a field
 * visitor by name.
 */
#include "capture/RecordVideoDirector.h"

#include "platform/ComponentRegistry.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"

BRINDLE_COMPONENT(UIRecordVideo)
BRINDLE_COMPONENT(RecordVideoDirector)

void RecordVideoDirector::Fields(Platform::FieldVisitor& v) {
    v("uiRecord", uiRecord);
    v("tempCamera", tempCamera);
}
