/*
 * Holds the installed hook table in a function-local static pointer, null until InstallStyleHooks
 * replaces it.
 */
#include "platform/vcl/style_hooks.h"

namespace vcl {
namespace {

const TStyleHooks*& Installed() {
    static const TStyleHooks* hooks = nullptr;
    return hooks;
}

}  // namespace

const TStyleHooks* InstalledStyleHooks() {
    return Installed();
}

void InstallStyleHooks(const TStyleHooks* hooks) {
    Installed() = hooks;
}

}  // namespace vcl
