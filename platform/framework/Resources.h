#pragma once
// The program's resources, registered at start: dialog templates by number and the
// version information.

#include "platform/user/Dialog.h"

#include <string>

namespace platform::framework {

void RegisterDialogResource(UINT id, const DialogTemplate* dialogTemplate);
const DialogTemplate* FindDialogResource(UINT id);

struct VersionInfo {
    std::string m_fileVersion;    // "1.0.0.1"
    std::string m_productVersion; // "1.0.0.1"
    std::string m_description;    // what the program is
    std::string m_productName;
};
void RegisterVersionInfo(const VersionInfo& info);
const VersionInfo* FindVersionInfo();

} // namespace platform::framework
