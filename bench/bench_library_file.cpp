// SPDX-License-Identifier: GPL-2.0-or-later
// The macro library file on a large library: write and read throughput in bytes of file per
// second, and the resident memory of the program's two empty libraries.
//
// The library holds 10 000 macros of 24 actions each: 10 top-level folders, 20 second-level
// folders in each, 50 macros in each of those. Writes include the file's sync to disk.

#include "core/text_format.h"
#include "macros/macro_library.h"
#include "macros/macro_library_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace vexmo;

// Builds one large macro library in memory and measures the library file against it with Google
// Benchmark. Fill makes 10 top folders of 20 groups of 50 macros, 10 000 macros of 24 actions
// each. Workspace holds that library and a file path in a per-process temporary folder, and Shared
// builds it once. The write benchmark saves the library, the read benchmark saves and then loads
// it, and both turn the file's size into bytes per second. The resident benchmark reads /proc to
// measure what two empty libraries cost.
constexpr int kTopFolders = 10;
constexpr int kSubFolders = 20;
constexpr int kMacrosPerFolder = 50;

std::u16string Name(const char* word, int n)
{
    return Utf8ToUtf16(word + std::to_string(n));
}

void Fill(MacroLibrary& library)
{
    // Each location starts as a copy of its parent's and names the new item after the add, as the
    // ItemAt call below relies on; copying keeps the parent's location for the next sibling.
    for (int f = 0; f < kTopFolders; ++f) {
        MacroLocation top;
        library.AddFolder(Name("Folder ", f), top);
        for (int s = 0; s < kSubFolders; ++s) {
            MacroLocation sub = top;
            library.AddFolder(Name("Group ", s), sub);
            for (int m = 0; m < kMacrosPerFolder; ++m) {
                MacroLocation at = sub;
                library.AddMacroKey(Name("Macro ", m), at);
                MacroKey& key = *library.ItemAt(at)->key;
                // Eight press, delay, release triples append 24 actions at the current end; the
                // delay grows with the macro's index, from 30 for macro 0 to 79 for macro 49.
                for (uint8_t k = 0; k < 8; ++k) {
                    key.InsertAction(key.ActionCount, MacroAction::Key(uint8_t(0x41 + k), false));
                    key.InsertAction(key.ActionCount, MacroAction::Delay(30u + m));
                    key.InsertAction(key.ActionCount, MacroAction::Key(uint8_t(0x41 + k), true));
                }
                key.MacroCommandActionNum = 16;
            }
        }
    }
}

class Workspace {
public:
    Workspace()
    {
        // The process id in the folder name keeps two concurrent runs from sharing one file.
        folder_ = std::filesystem::temp_directory_path() /
                  ("vexmo-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        path_ = Utf8ToUtf16((folder_ / "MacroLibraryFile.mlf").string());
        Fill(library_);
    }
    ~Workspace()
    {
        // The error-code form of remove_all does not throw, so a failed cleanup cannot escape the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::u16string& Path() const { return path_; }
    const MacroLibrary& Library() const { return library_; }
    int64_t FileBytes() const
    {
        return int64_t(std::filesystem::file_size(Utf16ToUtf8(path_)));
    }

private:
    std::filesystem::path folder_;
    std::u16string path_;
    MacroLibrary library_;
};

Workspace& Shared()
{
    // Built on the first call, so the 10 000-macro fill happens once, before the timed loop of
    // whichever benchmark asks first.
    static Workspace workspace;
    return workspace;
}

// The second field of /proc/self/statm is the resident size in pages; 0 when the file can't be
// opened or parsed.
long ResidentPages()
{
    long size = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident;
}

// Runs first, before any other benchmark has allocated and freed blocks of this size that the
// allocator could hand out again already resident.
void BM_TwoEmptyLibrariesResident(benchmark::State& state)
{
    const double mb = double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    long grown = 0;
    for (auto _ : state) {
        const long before = ResidentPages();
        auto mainLibrary = std::make_unique<MacroLibrary>();
        auto staging = std::make_unique<MacroLibrary>();
        // Only the growth between the two readings is kept; both libraries are freed when the
        // iteration ends.
        grown = ResidentPages() - before;
        benchmark::DoNotOptimize(mainLibrary.get());
        benchmark::DoNotOptimize(staging.get());
    }
    state.counters["resident_MiB"] = double(grown) * mb;
    state.counters["slots_MiB"] = 2.0 * double(MacroLibrary::kSlotBytes) / (1024.0 * 1024.0);
    state.counters["slot_bytes"] = double(sizeof(MacroItem));
}
BENCHMARK(BM_TwoEmptyLibrariesResident)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WriteLibraryFile(benchmark::State& state)
{
    Workspace& w = Shared();
    for (auto _ : state) {
        if (!WriteMacroLibraryFile(w.Path(), w.Library(), MacroLocation::None())) {
            state.SkipWithError("write failed");
            return;
        }
    }
    // Throughput is iterations times the file's size; UseRealTime below counts wall-clock time, so
    // the sync to disk is included.
    state.SetBytesProcessed(int64_t(state.iterations()) * w.FileBytes());
    state.counters["file_MiB"] = double(w.FileBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WriteLibraryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLibraryFile(benchmark::State& state)
{
    Workspace& w = Shared();
    // Writes the file first, so the read does not depend on the write benchmark having run.
    if (!WriteMacroLibraryFile(w.Path(), w.Library(), MacroLocation::None())) {
        state.SkipWithError("write failed");
        return;
    }
    // Static, so every iteration and every run of this benchmark reads into the same library.
    static MacroLibrary target;
    for (auto _ : state) {
        if (!ReadMacroLibraryFile(w.Path(), target)) {
            state.SkipWithError("read failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w.FileBytes());
    state.counters["file_MiB"] = double(w.FileBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadLibraryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
