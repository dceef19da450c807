/*
 * Holds the one Services instance, created on first use.
 */
#include "platform/system/Services.h"

namespace Platform {
Services& Services::Get() {
    static Services services;
    return services;
}
}  // namespace Platform
