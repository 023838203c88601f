/*
 * Keeps the dialog templates in a map by id and the version information in an optional. The map
 * holds only pointers, so a registered template must stay alive as long as it can be looked up.
 */
#include "platform/framework/Resources.h"

#include <map>
#include <optional>

namespace platform::framework {

namespace {

std::map<UINT, const DialogTemplate*>& Dialogs()
{
    static std::map<UINT, const DialogTemplate*> s_dialogs;
    return s_dialogs;
}

std::optional<VersionInfo>& Version()
{
    static std::optional<VersionInfo> s_version;
    return s_version;
}

} // namespace

void RegisterDialogResource(UINT id, const DialogTemplate* dialogTemplate) { Dialogs()[id] = dialogTemplate; }

const DialogTemplate* FindDialogResource(UINT id)
{
    const auto found = Dialogs().find(id);
    return found == Dialogs().end() ? nullptr : found->second;
}

void RegisterVersionInfo(const VersionInfo& info) { Version() = info; }

// Points into the stored copy; null until RegisterVersionInfo has run.
const VersionInfo* FindVersionInfo() { return Version() ? &*Version() : nullptr; }

} // namespace platform::framework
