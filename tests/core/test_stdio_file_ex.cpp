// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/stdio_file_ex.h"

#include "core/file_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Reads until ReadString returns false; at that end the line comes back empty. An empty line
// inside the file must differ from that, so it comes back as "\n".
std::vector<std::u16string> ReadAllLines(CStdioFileEx& file)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    while (file.ReadString(line))
        lines.push_back(line);
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(file.ReadString(line)) << "end of file is sticky";
    return lines;
}

std::vector<std::u16string> ReadAllLines(const std::string& path)
{
    // Read mode refuses some files that exist, such as read-only ones, so a failed open fails the
    // calling test here.
    CStdioFileEx file;
    if (!file.Open(U16(path), CStdioFileEx::Mode::Read)) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    return ReadAllLines(file);
}

// The same bytes read from memory instead of a file.
std::vector<std::u16string> ReadAllLines(const Bytes& bytes)
{
    // The same parsing over a buffer in memory. Close must then succeed and leave the object
    // closed.
    CStdioFileEx file;
    file.OpenMemory(bytes.data(), bytes.size());
    EXPECT_TRUE(file.IsOpen());
    auto lines = ReadAllLines(file);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    return lines;
}

// Returns Close's result because the target is only replaced when Close commits, and a failed
// write shows up there.
bool WriteText(const std::string& path, std::u16string_view text)
{
    CStdioFileEx file;
    if (!file.Open(U16(path), CStdioFileEx::Mode::Write))
        return false;
    file.WriteString(text);
    return file.Close();
}

} // namespace

TEST(StdioFileEx, WritesMarkOnceThenCodeUnitsUnchanged)
{
    TempFolder dir;
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(U16(dir / "a.txt"), CStdioFileEx::Mode::Write));
    EXPECT_TRUE(file.WriteString(u"A=\u00E9\n"));
    EXPECT_TRUE(file.WriteString(u"\U0001F600\r\n"));
    ASSERT_TRUE(file.Close());
    // FF FE marks little-endian UTF-16 once. Each unit follows low byte first: é as E9 00, the
    // emoji as its surrogate pair D83D DE00, so 3D D8 00 DE. CR LF stays as written.
    EXPECT_EQ(ReadBytes(dir / "a.txt"),
              (Bytes{0xFF, 0xFE, 'A', 0, '=', 0, 0xE9, 0, '\n', 0,
                     0x3D, 0xD8, 0x00, 0xDE, '\r', 0, '\n', 0}));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"}) << "no temporary file left";
}

TEST(StdioFileEx, ReadsLinesByTheLineRules)
{
    const std::u16string long300(300, u'x');
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"plain", Utf16Bytes(u"[Setting]\nA=1\n"), {u"[Setting]", u"A=1"}},
        {"no final LF", Utf16Bytes(u"a\nbc"), {u"a", u"bc"}},
        {"lone LF line", Utf16Bytes(u"a\n\nb\n"), {u"a", u"\n", u"b"}},
        {"file of one LF", Utf16Bytes(u"\n"), {u"\n"}},
        {"CR stays", Utf16Bytes(u"a\r\nb\r\n"), {u"a\r", u"b\r"}},
        {"mark not examined", Utf16Bytes(u"\uFEFF[Setting]\n", false), {u"[Setting]"}},
        {"missing mark loses first character", Utf16Bytes(u"[Setting]\nA=1\n", false),
         {u"Setting]", u"A=1"}},
        {"odd trailing byte ignored", [] { auto b = Utf16Bytes(u"ab\ncd"); b.push_back('e'); return b; }(),
         {u"ab", u"cd"}},
        {"mark only", Utf16Bytes(u""), {}},
        {"empty file", Bytes{}, {}},
        {"one byte", Bytes{0xFF}, {}},
        {"embedded NUL kept", Utf16Bytes(std::u16string(u"a\0b\n", 4)), {std::u16string(u"a\0b", 3)}},
        // Only the unit 000A ends a line, not a byte 0A in another unit.
        {"0A bytes in other units", Utf16Bytes(u"\u0A41\u010A\u0A0A\n"), {u"\u0A41\u010A\u0A0A"}},
        {"long lines", Utf16Bytes(std::u16string(127, u'a') + u"\n" + std::u16string(128, u'b') + u"\n"
                                  + std::u16string(129, u'c') + u"\n" + long300),
         {std::u16string(127, u'a'), std::u16string(128, u'b'), std::u16string(129, u'c'), long300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        WriteBytes(dir / "f.txt", c.bytes);
        // The file and memory paths must agree line for line.
        EXPECT_EQ(ReadAllLines(dir / "f.txt"), c.lines);
        EXPECT_EQ(ReadAllLines(c.bytes), c.lines);
    }
}

TEST(StdioFileEx, LargeFileRoundTripsAcrossBufferBoundaries)
{
    // Line lengths vary so that line ends fall on every position relative to the read buffer.
    TempFolder dir;
    std::vector<std::u16string> lines;
    std::u16string text;
    std::size_t total = 0;
    // Lengths 1 + (i*37) % 700 run from 1 to 700, e.g. 1, 38, 75. The loop stops once about five
    // million units, roughly ten megabytes, are built.
    for (int i = 0; total < 5'000'000; ++i) {
        std::u16string line(static_cast<std::size_t>(1 + (i * 37) % 700), static_cast<char16_t>(u'A' + i % 26));
        // Puts a non-ASCII unit at the start of each line. For i = 0 the line is that one unit
        // alone.
        line[0] = static_cast<char16_t>(0x4E00 + i % 1000); // a non-ASCII unit on each line
        text += line;
        text += u'\n';
        total += line.size() + 1;
        lines.push_back(std::move(line));
    }
    ASSERT_TRUE(WriteText(dir / "big.txt", text));
    // 2 bytes of mark plus 2 bytes per unit, LFs included.
    EXPECT_EQ(ReadBytes(dir / "big.txt").size(), 2 + 2 * text.size());
    EXPECT_EQ(ReadAllLines(dir / "big.txt"), lines);
    // The same bytes read from memory must split into the same lines.
    EXPECT_EQ(ReadAllLines(ReadBytes(dir / "big.txt")), lines);
}

TEST(StdioFileEx, OpenForReadNeedsAWritableRegularFile)
{
    TempFolder dir;
    CStdioFileEx file;
    EXPECT_FALSE(file.Open(U16(dir / "missing.txt"), CStdioFileEx::Mode::Read));
    EXPECT_FALSE(file.Open(U16(dir.Path()), CStdioFileEx::Mode::Read)) << "a folder";
    // An empty path is refused like a missing file.
    EXPECT_FALSE(file.Open(u"", CStdioFileEx::Mode::Read));

    WriteBytes(dir / "ro.txt", Utf16Bytes(u"x\n"));
    ASSERT_EQ(::chmod((dir / "ro.txt").c_str(), 0444), 0);
    EXPECT_FALSE(file.Open(U16(dir / "ro.txt"), CStdioFileEx::Mode::Read)) << "read-only counts as missing";
    // Making the same file writable again shows that permission alone caused the refusal.
    ASSERT_EQ(::chmod((dir / "ro.txt").c_str(), 0644), 0);
    EXPECT_TRUE(file.Open(U16(dir / "ro.txt"), CStdioFileEx::Mode::Read));
}

TEST(StdioFileEx, InputIsReadWhateverItsWritePermissions)
{
    TempFolder dir;
    const Bytes text = Utf16Bytes(u"[Setting]\nA=1\n");
    struct Case {
        const char* name;
        mode_t mode;
    } cases[] = {{"read-only", 0444}, {"owner only", 0400}, {"writable", 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".txt");
        WriteBytes(path, text);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        CStdioFileEx file;
        // ReadInput accepts each of these modes, unlike Read.
        ASSERT_TRUE(file.Open(U16(path), CStdioFileEx::Mode::ReadInput));
        std::u16string line;
        ASSERT_TRUE(file.ReadString(line));
        EXPECT_EQ(line, u"[Setting]");
        ASSERT_TRUE(file.ReadString(line));
        EXPECT_EQ(line, u"A=1");
        EXPECT_FALSE(file.WriteString(u"B=2\n")) << "an input is never written";
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(ReadBytes(path), text);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The open leaves the permission bits exactly as set.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    EXPECT_EQ(dir.Entries().size(), std::size(cases)) << "nothing else appeared";

    // Still regular files only; a FIFO does not hang the open.
    CStdioFileEx file;
    EXPECT_FALSE(file.Open(U16(dir / "missing.txt"), CStdioFileEx::Mode::ReadInput));
    EXPECT_FALSE(file.Open(U16(dir.Path()), CStdioFileEx::Mode::ReadInput)) << "a folder";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    EXPECT_FALSE(file.Open(U16(dir / "fifo"), CStdioFileEx::Mode::ReadInput));
}

TEST(StdioFileEx, ReadOnlyTargetIsNotWritten)
{
    TempFolder dir;
    const Bytes old = Utf16Bytes(u"old\n");
    WriteBytes(dir / "ro.txt", old);
    ASSERT_EQ(::chmod((dir / "ro.txt").c_str(), 0444), 0);
    CStdioFileEx file;
    EXPECT_FALSE(file.Open(U16(dir / "ro.txt"), CStdioFileEx::Mode::Write));
    // WriteString after a failed Open reports false and the old bytes remain.
    EXPECT_FALSE(file.WriteString(u"new\n"));
    EXPECT_EQ(ReadBytes(dir / "ro.txt"), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ro.txt"});

    // A missing parent folder and a folder as target both refuse Write.
    EXPECT_FALSE(file.Open(U16(dir / "no-such-folder/x.txt"), CStdioFileEx::Mode::Write));
    EXPECT_FALSE(file.Open(U16(dir.Path()), CStdioFileEx::Mode::Write)) << "a folder";
}

TEST(StdioFileEx, TargetKeepsOldContentUntilCloseCommits)
{
    TempFolder dir;
    const std::string path = dir / "t.txt";
    const Bytes old = Utf16Bytes(u"old content\n");
    WriteBytes(path, old);
    // 0640 differs from the 0600 that new files get, so seeing it afterwards proves the replaced
    // file's mode was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    {   // Interrupted before Close: the target is never truncated.
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(U16(path), CStdioFileEx::Mode::Write));
        // 200,000 bytes are written, yet the target still reads old, so nothing reaches it before
        // Close.
        file.WriteString(std::u16string(100'000, u'n'));
        EXPECT_EQ(ReadBytes(path), old);
        // Abort drops the pending content; the scope end after it changes nothing.
        file.Abort();
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"});

    // An exception unwinding through the writer discards the half-written file.
    try {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(U16(path), CStdioFileEx::Mode::Write));
        file.WriteString(u"half");
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    // Unwinding through the destructor discards the pending content and leaves no extra entry.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"});

    {   // Going out of scope normally commits like Close.
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(U16(path), CStdioFileEx::Mode::Write));
        file.WriteString(u"new\n");
    }
    // A normal scope exit commits like Close does.
    EXPECT_EQ(ReadBytes(path), Utf16Bytes(u"new\n"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "permissions of the replaced file are kept";
}

TEST(StdioFileEx, FailedWriteDoesNotReplaceTarget)
{
    // A file size limit makes write() fail part-way, as a full disk would.
    TempFolder dir;
    const std::string path = dir / "t.txt";
    const Bytes old = Utf16Bytes(u"old content\n");
    WriteBytes(path, old);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write crosses the size limit. With it ignored,
    // the write fails with an error instead.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // 4096 bytes, far below the 400,000 bytes that 200,000 units need.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    // Nothing may print while the limit holds: test output may go to a file as well.
    CStdioFileEx file;
    const bool opened = file.Open(U16(path), CStdioFileEx::Mode::Write);
    bool closed = false;
    if (opened) {
        file.WriteString(std::u16string(200'000, u'n'));
        closed = file.Close();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(closed) << "the failure is reported";
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"}) << "temporary file removed";
}

TEST(StdioFileEx, WritingThroughALinkReplacesTheLinkedFile)
{
    TempFolder dir;
    ::mkdir((dir / "real").c_str(), 0755);
    WriteBytes(dir / "real/t.txt", Utf16Bytes(u"old\n"));
    // The relative target "real/t.txt" resolves from the link's own folder.
    ASSERT_EQ(::symlink("real/t.txt", (dir / "link.txt").c_str()), 0);

    ASSERT_TRUE(WriteText(dir / "link.txt", u"new\n"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The link stays a link and the file it names gets the new bytes; the real folder holds
    // nothing else afterwards.
    EXPECT_EQ(ReadBytes(dir / "real/t.txt"), Utf16Bytes(u"new\n"));
    EXPECT_EQ(dir.Entries("real"), std::vector<std::string>{"t.txt"});
}

// Another user's link planted in a sticky folder everyone may write (/tmp) is not followed, as
// the kernel would not follow it either; the user's own links and links elsewhere still are.
TEST(StdioFileEx, LinksPlantedInASharedFolderAreNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    constexpr uid_t kOther = 65534;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        // Whether writes through the links reach their targets in home.
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky shared folder", 01777, 0, kOther, false},
        {"the user's own link there", 01777, 0, 0, true},
        {"a link of the folder's owner", 01777, kOther, kOther, true},
        {"another user's link in a folder that is not sticky", 0777, 0, kOther, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        ::mkdir((dir / "home").c_str(), 0700);
        WriteBytes(dir / "home/.bashrc", Utf16Bytes(u"mine\n"));
        ::mkdir((dir / "shared").c_str(), 0700);
        ASSERT_EQ(::chown((dir / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
        // The mode is set by chmod after chown, since mkdir's mode passes through the umask and
        // the sticky bit is needed exactly.
        ASSERT_EQ(::chmod((dir / "shared").c_str(), c.folderMode), 0);
        // One link to a file that exists, one to a file it would create.
        for (const char* name : {"replace.mbf", "create.mbf"}) {
            // replace.mbf points at the existing .bashrc, and create.mbf points at "new", which
            // does not exist yet.
            const std::string target = dir / (std::string("home/") + (name[0] == 'r' ? ".bashrc" : "new"));
            ASSERT_EQ(::symlink(target.c_str(), (dir / "shared/" + name).c_str()), 0);
            ASSERT_EQ(::lchown((dir / "shared/" + name).c_str(), c.linkOwner, c.linkOwner), 0);
        }

        // When the link is not followed, both writes return false, and home keeps only its
        // original .bashrc.
        EXPECT_EQ(WriteText(dir / "shared/replace.mbf", u"export\n"), c.followed);
        EXPECT_EQ(WriteText(dir / "shared/create.mbf", u"export\n"), c.followed);
        EXPECT_EQ(ReadBytes(dir / "home/.bashrc"), Utf16Bytes(c.followed ? u"export\n" : u"mine\n"));
        EXPECT_EQ(dir.Entries("home"), c.followed ? (std::vector<std::string>{".bashrc", "new"})
                                                  : std::vector<std::string>{".bashrc"});
    }
}

// What the program writes holds profiles and recorded keystrokes: a new file is the user's
// alone whatever the umask, and a file replaced keeps the mode the user gave it.
TEST(StdioFileEx, NewFilesAreTheUsersAloneAndReplacedFilesKeepTheirMode)
{
    TempFolder dir;
    // With the umask at 0, the 0600 on new.txt can only come from the writer itself. The old mask
    // is restored before any assertion.
    const mode_t savedMask = ::umask(0);
    const bool created = WriteText(dir / "new.txt", u"a\n");
    WriteBytes(dir / "kept.txt", Utf16Bytes(u"old\n"));
    ::chmod((dir / "kept.txt").c_str(), 0640);
    const bool replaced = WriteText(dir / "kept.txt", u"b\n");
    ::umask(savedMask);
    ASSERT_TRUE(created);
    ASSERT_TRUE(replaced);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
    // A new file gets only owner read and write.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat((dir / "kept.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file with no line breaks (an import of the wrong file, or made to exhaust the memory)
// gives lines of bounded length, and the next line is read as it is.
TEST(StdioFileEx, ALineLongerThanTheLimitIsCut)
{
    TempFolder dir;
    const std::size_t limit = CStdioFileEx::kMaxLineUnits;
    // Lines of exactly limit, limit+1 and 300,000 units. Text beyond the limit is dropped up to
    // its LF, so the extra 'b' does not become a line of its own and "next" is the fourth line.
    std::u16string text = std::u16string(limit, u'a') + u"\n" + std::u16string(limit + 1, u'b') + u"\n" +
                          std::u16string(300'000, u'c') + u"\nnext\n";
    WriteBytes(dir / "t.txt", Utf16Bytes(text));
    const auto lines = ReadAllLines(dir / "t.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::u16string(limit, u'a'));
    EXPECT_EQ(lines[1], std::u16string(limit, u'b'));
    EXPECT_EQ(lines[2], std::u16string(limit, u'c'));
    EXPECT_EQ(lines[3], u"next");
}

// The size limit is the opened file's, in both read modes.
TEST(StdioFileEx, AFileLargerThanTheLimitIsNotOpened)
{
    TempFolder dir;
    WriteBytes(dir / "t.txt", Utf16Bytes(u"1234\n")); // 12 bytes with the mark
    for (const auto mode : {CStdioFileEx::Mode::Read, CStdioFileEx::Mode::ReadInput}) {
        CStdioFileEx file;
        // The third argument is a size limit in bytes and is inclusive: 12 opens, 11 refuses.
        EXPECT_TRUE(file.Open(U16(dir / "t.txt"), mode, 12));
        EXPECT_FALSE(file.Open(U16(dir / "t.txt"), mode, 11));
    }
}

TEST(StdioFileEx, PathIsMissingOnlyWhenNothingIsThere)
{
    TempFolder dir;
    EXPECT_TRUE(PathIsMissing(U16(dir / "none")));
    // A path under a folder that does not exist is missing as well.
    EXPECT_TRUE(PathIsMissing(U16(dir / "none/deeper")));
    WriteBytes(dir / "empty", {});
    EXPECT_FALSE(PathIsMissing(U16(dir / "empty")));
    ASSERT_EQ(::symlink("none", (dir / "dangling").c_str()), 0);
    // A dangling link counts as present: a path is missing only when no entry of any kind exists
    // there.
    EXPECT_FALSE(PathIsMissing(U16(dir / "dangling")));
}
