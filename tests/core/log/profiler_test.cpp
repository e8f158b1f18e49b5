/*
 * Checks the profile file down to its bits, and the profiler at start, stop, timed flush and
 * failing writes. BitReader and decode_events() decode the file without using ZYNBitStream, so a
 * mistake in the writer is not mirrored in the reading. ProfilerTest swaps the clock for
 * scripted_counter(), which advances by a fixed step per read, so the expected times can be worked
 * out by hand. A test starts profiling, records events, stops and only then looks for the file,
 * which gets its final name at the stop. It holds a 36-byte header, the events and a 20-byte
 * trailer.
 */
#include "core/files/zyn_bit_stream.h"
#include "core/log/profiler.h"

#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "platform/fs/file_system.h"
#include "support/failing_writes.h"
#include "support/file_text.h"
#include "support/forked_child.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zyn::core {

namespace {

// Reads a profile file bit by bit, as the outside viewer does.
class BitReader {
public:
    explicit BitReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    // Takes the lowest bit of a byte first and fills the result from its lowest bit up: the first
    // three bits of 0xFD are 1, 0, 1 and give 5. Bits past the end of the data read as 0, and the
    // position still moves on.
    uint32_t bits(int n)
    {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            const size_t byte = m_position / 8;
            const uint32_t bit = byte < m_bytes.size() ? (m_bytes[byte] >> (m_position % 8)) & 1 : 0;
            value |= bit << i;
            ++m_position;
        }
        return value;
    }
    uint64_t int64() { return bits(32) | (static_cast<uint64_t>(bits(32)) << 32); }
    // Sums base-15 digits, lowest first, until the digit 15 ends the number: 3, 8, 15 is 3 + 8 *
    // 15 = 123. A lone 15 is 0.
    uint64_t varint()
    {
        uint64_t value = 0;
        uint64_t scale = 1;
        for (uint32_t digit = bits(4); digit != 15; digit = bits(4)) {
            value += digit * scale;
            // UINT64_MAX takes 17 digits, the last one scaled by 15^16. The multiplication after
            // it wraps around, but the loop ends before that scale is used.
            scale *= 15;
        }
        return value;
    }
    // Returns the raw digits with the closing 15, because the value alone would not show a
    // wasteful encoding: {15} and {0, 15} both read as 0.
    std::vector<uint32_t> nibbles_until_end()
    {
        std::vector<uint32_t> nibbles;
        do
            nibbles.push_back(bits(4));
        while (nibbles.back() != 15);
        return nibbles;
    }
    void seek(size_t bit) { m_position = bit; }
    [[nodiscard]] size_t position() const { return m_position; }
    [[nodiscard]] size_t size_bits() const { return m_bytes.size() * 8; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

std::vector<uint8_t> read_bytes(const std::string& path)
{
    const std::string bytes = test_support::read_file_text(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A counter that advances by a fixed step at every read.
int64_t g_counter = 0;
int64_t g_counter_step = 1;
// A plain function, so its state has to be global. It returns the value before advancing: with
// start 1000 and step 5 the reads give 1000, 1005, 1010. Code that reads the counter once more or
// once less shifts all later times in the tests.
int64_t scripted_counter()
{
    const int64_t value = g_counter;
    g_counter += g_counter_step;
    return value;
}

constexpr int64_t kFrequency = 10;  // ticks per second

// A working folder of its own with the scripted counter installed.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Profiles are started with a bare name, so their files land in the current folder.
        std::filesystem::current_path(m_home.path());
        g_counter = 1000;
        g_counter_step = 1;
        set_profile_counter(&scripted_counter, kFrequency);
        // The interval is process-wide and TearDown() leaves it as it is, so a value set by an
        // earlier test is replaced here.
        set_profile_flush_interval(0);
    }
    void TearDown() override
    {
        // Comes before the counter is taken away, so no profile is still running on the scripted
        // counter when it goes.
        shutdown_profiler();
        set_profile_counter(nullptr, 0);
    }

    // The one profile file in the folder.
    std::vector<std::string> profile_files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_home.path()))
            if (entry.path().extension() == ".zynprfb")
                files.push_back(entry.path().string());
        return files;
    }
    std::string only_profile_file() const
    {
        const std::vector<std::string> files = profile_files();
        // An ASSERT cannot be used in a function that returns a value. The empty path below keeps
        // front() from being called on an empty list.
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : files.front();
    }

    test_support::TempHome m_home;
};

// Fields that a kind does not carry keep their defaults, so whole tables of events can be
// compared. Enter and mark hold the number of a name; only a name event holds the text itself.
struct DecodedEvent {
    std::string kind;
    uint64_t id_or_name = 0;
    std::string name;
    uint64_t time = 0;
};

// Decodes events up to the bit count the trailer gives.
std::vector<DecodedEvent> decode_events(BitReader& reader, uint64_t event_end)
{
    std::vector<DecodedEvent> events;
    // All timed events share one chain of differences. It starts from 0, so the first event
    // carries the full counter value, and skipping one event would shift all that follow.
    uint64_t previous = 0;
    const auto read_time = [&] {
        // The difference is stored without a sign; this bit tells whether to subtract it. 500
        // followed by 480 is stored as 1 and then 20.
        const bool smaller = reader.bits(1) != 0;
        const uint64_t difference = reader.varint();
        previous = smaller ? previous - difference : previous + difference;
        return previous;
    };
    // The end has to come from the trailer: the bits after it are padding and the trailer itself,
    // and they would decode as further events.
    while (reader.position() < event_end) {
        DecodedEvent event;
        // The leading bits tell the kinds apart: 01 enter, 00 leave, 11 name, 100 frame, 101 mark.
        // They have to be read in this order, as the third bit exists only after 10.
        if (reader.bits(1) == 0) {
            if (reader.bits(1) == 1) {
                event.kind = "enter";
                event.id_or_name = reader.varint();
            } else {
                event.kind = "leave";
            }
            event.time = read_time();
        } else if (reader.bits(1) == 1) {
            event.kind = "name";
            const uint32_t length = reader.bits(12);
            for (uint32_t i = 0; i < length; ++i)
                event.name.push_back(static_cast<char>(reader.bits(8)));
        } else if (reader.bits(1) == 0) {
            event.kind = "frame";
            event.time = read_time();
        } else {
            event.kind = "mark";
            event.id_or_name = reader.varint();
            event.time = read_time();
        }
        events.push_back(event);
    }
    return events;
}

}  // namespace

TEST(ZYNBitStream, VarintsAreBase15DigitsEndedByFifteen)
{
    struct Case {
        uint64_t value;
        std::vector<uint32_t> nibbles;
    };
    const Case cases[] = {
        {0, {15}}, {14, {14, 15}}, {15, {0, 1, 15}}, {123, {3, 8, 15}}, {224, {14, 14, 15}}, {225, {0, 0, 1, 15}},
    };
    test_support::TempHome home;
    const std::string path = home.path() + "/varints.bin";
    {
        // The inner scope ends the stream before the file is read, so that what it still buffers
        // has been written.
        ZYNBitStream stream;
        ASSERT_TRUE(stream.open(path.c_str()));
        for (const Case& c : cases)
            stream.write_varint64(c.value);
        stream.write_varint64(UINT64_MAX);
    }
    BitReader reader(read_bytes(path));
    for (const Case& c : cases)
        EXPECT_EQ(reader.nibbles_until_end(), c.nibbles) << c.value;
    EXPECT_EQ(reader.varint(), UINT64_MAX);
}

TEST(ZYNBitStream, PacksLowestBitFirstAcrossWordsAndTimesAsDeltas)
{
    test_support::TempHome home;
    const std::string path = home.path() + "/bits.bin";
    {
        ZYNBitStream stream;
        ASSERT_TRUE(stream.open(path.c_str()));
        stream.write_bits(0x5, 3);
        stream.write_bits(0xFFFFFFFF, 32);  // crosses into the second word
        stream.write_bits(0x12345678, 0);   // nothing
        stream.write_bits(0xABCD, 8);       // only the low 8 bits count
        // 3 + 32 + 0 + 8 = 43: a write counts the bits asked for, not the size of the value passed
        // in.
        EXPECT_EQ(stream.total_bits(), 43u);
        stream.write_delta(500);
        stream.write_delta(500);  // equal: bit 0 and the varint 0
        stream.write_delta(480);  // smaller: bit 1 and the difference
        EXPECT_EQ(stream.previous_time(), 480);
    }
    const std::vector<uint8_t> bytes = read_bytes(path);
    // Stops the test before bytes[0] is read from an empty file.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 0xFD);  // 101 then five 1s
    BitReader reader(bytes);
    EXPECT_EQ(reader.bits(3), 0x5u);
    EXPECT_EQ(reader.bits(32), 0xFFFFFFFFu);
    EXPECT_EQ(reader.bits(8), 0xCDu);
    EXPECT_EQ(reader.bits(1), 0u);
    EXPECT_EQ(reader.varint(), 500u);
    EXPECT_EQ(reader.bits(1), 0u);
    EXPECT_EQ(reader.nibbles_until_end(), std::vector<uint32_t>{15});
    EXPECT_EQ(reader.bits(1), 1u);
    EXPECT_EQ(reader.varint(), 20u);
    EXPECT_EQ(bytes.size() % 4, 0u);  // the last partial word is written whole
}

TEST_F(ProfilerTest, AnEmptyProfileHoldsTheHeaderAndTheTrailer)
{
    start_profiling("Sample");
    EXPECT_TRUE(is_profiling());
    stop_profiling();
    EXPECT_FALSE(is_profiling());

    // The event count in the trailer is a position from the start of the file, not a length: with
    // no events it is already 288, the 36 header bytes times 8.
    const std::vector<uint8_t> bytes = read_bytes(only_profile_file());
    // Frequency 10; calibration: 1000 pairs of reads one tick apart cost 1;
    // the counter starts at 1000, so the start is 3000 and the stop 3001.
    const std::vector<uint8_t> expected = {
        0xFE, 0xCA, 0xAD, 0xDE, 0x02, 0x00, 0x05, 0x00, 0x70, 0x04, 0x00, 0x00,  // magic, 2, 5, 1136, 0
        0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // frequency
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // counter cost
        0xB8, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // start 3000
        0xB9, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // stop 3001
        0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // 288 bits of events
        0xFE, 0xCA, 0xAD, 0xDE,
    };
    EXPECT_EQ(bytes, expected);
}

TEST_F(ProfilerTest, TheFileIsNamedAfterTheModuleAndTheTime)
{
    start_profiling("Sample");
    stop_profiling();
    const std::string name = std::filesystem::path(only_profile_file()).filename().string();
    // "Sample-dd.mm.yy-HH.MM.SS.zynprfb"
    ASSERT_EQ(name.size(), std::string("Sample-01.02.24-10.11.12.zynprfb").size()) << name;
    EXPECT_EQ(name.substr(0, 7), "Sample-");
    for (size_t i : {9u, 12u, 18u, 21u})
        EXPECT_EQ(name[i], '.') << name;
    EXPECT_EQ(name[15], '-');
}

TEST_F(ProfilerTest, AGoldenProfileDecodesToItsEvents)
{
    g_counter_step = 5;
    start_profiling("Golden");
    profile_frame_mark();
    profile_block_enter("script_a");
    profile_block_enter("script_b");
    profile_block_leave(false);
    profile_block_enter("script_a");  // defined once, used twice
    profile_block_leave(false);
    profile_mark("checkpoint");
    profile_block_leave(true);
    stop_profiling();

    BitReader reader(read_bytes(only_profile_file()));
    EXPECT_EQ(reader.bits(32), 0xDEADCAFEu);
    EXPECT_EQ(reader.bits(16), 2u);
    EXPECT_EQ(reader.bits(16), 5u);
    EXPECT_EQ(reader.bits(16), 1136u);
    EXPECT_EQ(reader.bits(16), 0u);
    EXPECT_EQ(reader.int64(), 10u);
    EXPECT_EQ(reader.int64(), 5u);  // each pair of reads is one step apart
    const uint64_t start = reader.int64();
    EXPECT_EQ(start, 1000u + 2000u * 5u);

    // The trailer: the last 20 bytes.
    const size_t file_bits = reader.size_bits();
    // 160 bits are 20 bytes: 8 for the stop time, 8 for the end of the events and 4 for the
    // closing marker.
    reader.seek(file_bits - 160);
    const uint64_t stop = reader.int64();
    const uint64_t event_end = reader.int64();
    EXPECT_EQ(reader.bits(32), 0xDEADCAFEu);

    reader.seek(288);
    const std::vector<DecodedEvent> events = decode_events(reader, event_end);
    const uint64_t t = start + 5;  // every event reads the counter once
    // Numbers are given in order of first use: script_a is 0, script_b 1 and checkpoint 2. A
    // definition comes just before the event that needs it, and it takes no time and no counter
    // read. The eight timed events therefore run from t to t + 35, and the stop reads t + 40.
    const std::vector<DecodedEvent> expected = {
        {"frame", 0, "", t},          {"name", 0, "script_a", 0}, {"enter", 0, "", t + 5},  {"name", 0, "script_b", 0},
        {"enter", 1, "", t + 10},     {"leave", 0, "", t + 15},   {"enter", 0, "", t + 20}, {"leave", 0, "", t + 25},
        {"name", 0, "checkpoint", 0}, {"mark", 2, "", t + 30},    {"leave", 0, "", t + 35},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].id_or_name, expected[i].id_or_name) << i;
        EXPECT_EQ(events[i].name, expected[i].name) << i;
        EXPECT_EQ(events[i].time, expected[i].time) << i;
    }
    // Ending exactly here shows that the last event was not read past the end the trailer gives.
    EXPECT_EQ(reader.position(), event_end);
    EXPECT_EQ(stop, t + 40);
}

TEST_F(ProfilerTest, ANameOfFiveBytesCostsItsDefinitionOnce)
{
    start_profiling("Sample");
    int32_t first = register_profile_name("abcde");
    int32_t again = register_profile_name("abcde");
    int32_t other = register_profile_name("xyz");
    stop_profiling();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(other, 1);
    BitReader reader(read_bytes(only_profile_file()));
    // Goes to the start of the trailer and skips the 64 bits of the stop time.
    reader.seek(reader.size_bits() - 160 + 64);
    // A definition takes 2 bits for the kind, 12 for the length and 8 per byte: 54 for "abcde" and
    // 38 for "xyz". The end is at 288 + 92 = 380, so the second "abcde" added nothing.
    EXPECT_EQ(reader.int64(), 288u + (2 + 12 + 40) + (2 + 12 + 24));
}

TEST_F(ProfilerTest, NamesLongerThanTheCountCanHoldAreCut)
{
    start_profiling("Sample");
    std::string long_name(5000, 'n');
    EngineString name;
    name.assign_standard_string(long_name);
    EXPECT_EQ(register_profile_name(name), 0);
    // The same long name has to be found again although only part of it is stored, or every use
    // would define it anew.
    EXPECT_EQ(register_profile_name(name), 0);
    stop_profiling();
    BitReader reader(read_bytes(only_profile_file()));
    reader.seek(288);
    EXPECT_EQ(reader.bits(2), 3u);
    // 4095 is the most that 12 bits can hold. The full 5000 would lose its high bit and read as
    // 904, leaving the reader out of step with the bytes that follow.
    EXPECT_EQ(reader.bits(12), 4095u);
}

TEST_F(ProfilerTest, StartWhileOnAndStopWhileOffChangeNothing)
{
    stop_profiling();  // off: nothing happens, no file
    EXPECT_TRUE(profile_files().empty());
    profile_frame_mark();  // off: nothing recorded
    EXPECT_TRUE(profile_files().empty());

    start_profiling("First");
    const int64_t counter_after_start = g_counter;
    start_profiling("Second");  // on: ignored
    // Starting calibrates with 2000 counter reads, so an unmoved counter shows that the second
    // call returned before doing any work.
    EXPECT_EQ(g_counter, counter_after_start);
    stop_profiling();
    const std::vector<std::string> files = profile_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).filename().string().substr(0, 6), "First-");
}

TEST_F(ProfilerTest, TheTimedFlushWritesTheFullWordsOnce)
{
    set_profile_flush_interval(2);  // seconds: 20 ticks at 10 per second
    start_profiling("Sample");
    // Until the stop, the words go to a temporary file beside the profile.
    EXPECT_TRUE(profile_files().empty());
    // The folder holds just this one file, so the listing is its name.
    const std::string path = platform::join_path(m_home.path(), test_support::folder_listing(m_home.path()));
    EXPECT_NE(path.find(".zynprfb.tmp"), std::string::npos) << path;
    EXPECT_EQ(std::filesystem::file_size(path), 0u);  // all still in the stream's buffer

    profile_block_leave(false);  // 1 tick after the start: no flush yet
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    g_counter += 20;
    profile_block_leave(true);  // due, but no_flush
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // The flush that was held back is still due and happens at the next call that allows it.
    profile_block_leave(false);  // due: flushed
    const uintmax_t flushed = std::filesystem::file_size(path);
    // The three leaves take 19, 15 and 11 bits, which makes one full 32-bit word and a rest. With
    // the 36 header bytes, at least 40 bytes must have arrived.
    EXPECT_GT(flushed, 36u);
    EXPECT_EQ(flushed % 4, 0u);
    stop_profiling();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(profile_files().size(), 1u);
}

// A profile that meets a full disk (here a size limit) is not left cut: no
// file, and a warning naming it and why, after the stop.
TEST_F(ProfilerTest, AProfileThatCannotBeWrittenWholeLeavesNoFileAndSaysSo)
{
    test_support::LogCapture log(m_home.path());
    const test_support::ChildResult child =
        test_support::run_where_writes_fail(test_support::WriteObstacle::size_limit, m_home.path(), [&] {
            (void)open_log();
            start_profiling("Sample");
            for (int i = 0; i < 20; ++i)
                profile_mark(EngineString::format("%04d%s", i, std::string(1000, 'n').c_str()));
            stop_profiling();
            // The warning may still be queued for the log thread, so the log is closed before the
            // child ends.
            close_log();
            return 0;
        });
    ASSERT_TRUE(child.exited) << child.error_output;
    const std::vector<std::string> lines = log.file_lines();
    const auto warned = [](const std::string& line) {
        return line.rfind("WARNING: Could not save Sample-", 0) == 0 &&
               line.find(".zynprfb: File too large; no file was made") != std::string::npos;
    };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), warned), 1) << "no warning of the profile not saved";
    EXPECT_EQ(test_support::folder_listing(m_home.path()), "qel_log.txt")
        << "a cut profile or its temporary file stayed";
}

TEST_F(ProfilerTest, AFileThatCannotBeOpenedIsAFatalError)
{
    // A fatal error ends the process, so the call runs in a child, and its exit code and error
    // output are checked here.
    const test_support::ChildResult result = test_support::run_in_child([] { start_profiling("NoSuchFolder/Sample"); });
    EXPECT_EQ(result.exit_code, kFatalErrorExitCode);
    EXPECT_NE(result.error_output.find("ERROR: Profiling: failed to open file NoSuchFolder/Sample-"), std::string::npos)
        << result.error_output;
}

}  // namespace zyn::core
