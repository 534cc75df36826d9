#pragma once
// Fuzz targets hand their input to the readers as a real file: the readers work on paths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vexmo::fuzz {

// A private folder for this fuzzing process, ending in '/', with a "config" folder below it,
// removed when the process exits normally. It lies in memory (/dev/shm) where there is one:
// every write of the program's files is synced to disk, and on a real disk those syncs would
// take most of the time of each input.
inline const std::string& Folder()
{
    static const std::string folder = [] {
        const char* root = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string base = std::string(root) + "/vexmo-fuzz-" + std::to_string(::getpid()) + "/";
        std::error_code ignored;
        std::filesystem::create_directories(base + "config", ignored);
        return base;
    }();
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace vexmo::fuzz
