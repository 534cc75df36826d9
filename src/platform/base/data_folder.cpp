#include "platform/base/data_folder.h"

#include "core/text_format.h"

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace vexmo {

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

} // namespace

std::u16string DataFolderPath()
{
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        base = config;
    else
        base = HomeFolder() + "/.config";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return Utf8ToUtf16(base + "/QuorvaneData20230718A/");
}

} // namespace vexmo
