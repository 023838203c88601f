/*
 * Owns the backend in a function-local static, built on first use; CurrentBackend gives null until
 * SetBackend has run.
 */
#include "platform/display/Display.h"

namespace platform::display {

namespace {

std::unique_ptr<Backend>& Slot()
{
    static std::unique_ptr<Backend> s_backend;
    return s_backend;
}

} // namespace

void SetBackend(std::unique_ptr<Backend> backend) { Slot() = std::move(backend); }

Backend* CurrentBackend() { return Slot().get(); }

} // namespace platform::display
