// The scene-object download: the server's answers (bytes, the end of the
// file, no file), the client's requests (at most 18 open, each asked again
// after 3 s) and its checks of what arrives; and through a listen server and
// a client on the in-memory link, a client whose copy of the site differs
// fetches the 900-byte file as chunks 0 and 1 and the end code, writes it
// whole into its downloads folder and joins; with the server's fast-download
// address it fetches the file over HTTP from a local server instead, and a
// fetch that fails or brings another file falls back to the chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "campaign/game.h"
#include "core/files/current_module.h"
#include "network/session/scene_download.h"
#include "network/session_world.h"
#include "scene/sites/scene_object_file.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "support/local_http_server.h"
#include "support/temp_home.h"
#include "wire/network_clock_fixture.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// Twice the 450 bytes one chunk holds, so the file fills chunks 0 and 1 exactly and chunk 2 is the
// first that has no bytes left to carry.
constexpr size_t kDownloadedFileBytes = 900;

// The pattern repeats only every 256 bytes, and 450 is no multiple of that, so chunks put together
// in the wrong order show up: byte 0 is 3, while byte 450 is 3153 modulo 256, which is 81.
std::string bytes_of_length(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Code 0 goes with an answer that carries bytes; the end of the file and a missing file are built
// with empty bytes and a code of their own.
SceneChunkAnswer chunk_of(int32_t chunk, const std::string& bytes, int32_t code = 0)
{
    SceneChunkAnswer answer;
    answer.chunk = chunk;
    answer.bytes = bytes;
    answer.code = code;
    return answer;
}

TEST(SceneDownloadTest, OverHttpOnlyTheRecordTextIsAskedOfTheServer)
{
    const std::string file = bytes_of_length(kDownloadedFileBytes);
    // The zero is appended as a character because it belongs to the answer: a record text that
    // arrives without it is refused.
    const std::string record = std::string("record") + '\0';
    SceneDownload download;
    // The third argument chooses HTTP. The file then arrives through take_fetched_file, and
    // collect_requests has only the record text left to ask for.
    download.start("scn_meadow", 0, true);
    EXPECT_EQ(download.collect_requests(1.0), std::vector<int32_t>{kSiteRecordChunk});
    EXPECT_EQ(download.take(chunk_of(0, file.substr(0, 450))), ChunkTaken::ignored) << "never asked for";
    EXPECT_EQ(download.take(chunk_of(kSiteRecordChunk, record)), ChunkTaken::kept);
    // This ends the download only because the record text is already in. While that is still open,
    // as in the fallback cases below, the download goes on.
    EXPECT_EQ(download.take_fetched_file(true, file), ChunkTaken::ended);
    EXPECT_EQ(download.file_bytes(), file);

    // A failed fetch, or one longer than any scene-object file, hands the file to the chunks.
    struct Case {
        const char* what;
        bool succeeded;
        size_t bytes;
    };
    // The overlong reply is one byte above the limit, the smallest length that must be turned down
    // even though the fetch itself succeeded.
    const Case cases[] = {{"a failed fetch", false, 0}, {"an overlong reply", true, kMaxSceneFileBytes + 1}};
    for (const Case& c : cases) {
        SceneDownload fallback;
        fallback.start("scn_meadow", 0, true);
        (void)fallback.collect_requests(1.0);
        // The result is kept and not refused: a bad fetch does not fail the download, it only
        // switches the source of the file, and none of the fetched bytes stay behind.
        EXPECT_EQ(fallback.take_fetched_file(c.succeeded, std::string(c.bytes, 'x')), ChunkTaken::kept) << c.what;
        EXPECT_FALSE(fallback.over_http()) << c.what;
        EXPECT_TRUE(fallback.file_bytes().empty()) << c.what;
        // Only half a second has passed since the record text was requested, so it is not due
        // again and still takes one of the 18 places. That leaves 17 for the chunks.
        const std::vector<int32_t> asked = fallback.collect_requests(1.5);
        EXPECT_EQ(asked.size(), static_cast<size_t>(kMaxOpenChunkRequests) - 1)
            << c.what << ": chunks 0 to 16 beside the open record";
    }
}

TEST(SceneDownloadTest, AServerAnswersChunksOfItsFileThenTheEnd)
{
    const std::string file = bytes_of_length(kDownloadedFileBytes);
    struct Case {
        int32_t chunk;
        size_t offset;
        size_t bytes;
        int32_t code;
    };
    // An answer starts at chunk times 450: chunk 1 at byte 450, chunk 2 at 900, which is the
    // file's size, so it has no bytes and reports a code. Chunk 40 would start at 18000, far past
    // the end, and must report 512.
    const Case cases[] = {{0, 0, 450, 0}, {1, 450, 450, 0}, {2, 0, 0, kSceneChunkUnreadable}, {40, 0, 0, 512}};
    for (const Case& c : cases) {
        const SceneChunkAnswer answer = answer_scene_chunk(&file, "", c.chunk);
        EXPECT_EQ(answer.bytes, file.substr(c.offset, c.bytes)) << c.chunk;
        EXPECT_EQ(answer.code, c.code) << c.chunk;
    }
    EXPECT_EQ(answer_scene_chunk(nullptr, "", 0).code, kSceneChunkNoFile);
    // The record text does not depend on the file, so it is answered even where the file pointer
    // is null.
    const SceneChunkAnswer record = answer_scene_chunk(nullptr, "scn_meadow Meadow", kSiteRecordChunk);
    EXPECT_EQ(record.bytes, std::string("scn_meadow Meadow") + '\0') << "with its terminating zero";
}

TEST(SceneDownloadTest, ANineHundredByteFileIsTwoChunksAndTheEndCode)
{
    const std::string file = bytes_of_length(kDownloadedFileBytes);
    SceneDownload download;
    download.start("scn_meadow", 0);
    // The client does not know the file's length yet, so it fills every place and asks well past
    // the end of a two-chunk file.
    const std::vector<int32_t> asked = download.collect_requests(10.0);
    ASSERT_EQ(asked.size(), 18u) << "the record text and 17 chunks";
    EXPECT_EQ(asked.front(), kSiteRecordChunk);
    EXPECT_EQ(asked.back(), 16);
    EXPECT_EQ(download.take(answer_scene_chunk(&file, "scn_meadow record", kSiteRecordChunk)), ChunkTaken::kept);
    EXPECT_EQ(download.take(answer_scene_chunk(&file, "", 0)), ChunkTaken::kept);
    EXPECT_EQ(download.take(answer_scene_chunk(&file, "", 1)), ChunkTaken::kept);
    // The end code at chunk 2 tells the client that chunks 0 and 1 are the whole file. Both are
    // in, and so is the record text, so the download ends here although the requests for chunks 3
    // to 16 were never answered.
    EXPECT_EQ(download.take(answer_scene_chunk(&file, "", 2)), ChunkTaken::ended);
    EXPECT_EQ(download.chunk_count(), 2);
    EXPECT_EQ(download.file_bytes(), file);
    EXPECT_EQ(download.record_text(), "scn_meadow record");
}

TEST(SceneDownloadTest, UnansweredRequestsAreAskedAgainAfterThreeSeconds)
{
    SceneDownload download;
    download.start("scn_meadow", 0);
    ASSERT_EQ(download.collect_requests(10.0).size(), 18u);
    EXPECT_TRUE(download.collect_requests(11.0).empty()) << "18 are open";
    // Exactly 3 s after the requests at 10.0 is still too early; a request has to be older than
    // that, as it is at 13.5.
    EXPECT_TRUE(download.collect_requests(13.0).empty()) << "not yet 3 s";
    EXPECT_EQ(download.collect_requests(13.5).size(), 18u) << "every one again";
}

// What the server sends is kept only when it fits what was asked and what
// it said before; a download that cannot give a whole file has failed.
TEST(SceneDownloadTest, AnswersThatBreakTheRulesAreRefusedOrIgnored)
{
    const std::string full = bytes_of_length(450);
    struct Case {
        const char* what;
        std::vector<SceneChunkAnswer> answers;
        ChunkTaken last;
    };
    // Only the result of the last answer in a row is compared. The short chunk shows why the
    // earlier ones matter: five bytes could be the end of a file, until the end code at chunk 2
    // makes chunk 1 the last and chunk 0 one that had to be full. A repeated chunk is merely
    // ignored, so an answer that comes twice does not break the download.
    const Case cases[] = {
        {"a chunk never asked for", {chunk_of(300, full)}, ChunkTaken::ignored},
        {"a chunk past the 450 bytes", {chunk_of(0, full + "x")}, ChunkTaken::refused},
        {"a short chunk before the last",
         {chunk_of(0, "short"), chunk_of(2, "", kSceneChunkUnreadable)},
         ChunkTaken::refused},
        {"bytes past the end it reported",
         {chunk_of(1, "", kSceneChunkUnreadable), chunk_of(3, full)},
         ChunkTaken::refused},
        {"an end below a chunk already in",
         {chunk_of(4, full), chunk_of(2, "", kSceneChunkUnreadable)},
         ChunkTaken::refused},
        {"a record text without its zero", {chunk_of(kSiteRecordChunk, "no end")}, ChunkTaken::refused},
        {"a chunk twice", {chunk_of(0, full), chunk_of(0, full)}, ChunkTaken::ignored},
    };
    for (const Case& c : cases) {
        SceneDownload download;
        download.start("scn_meadow", 0);
        (void)download.collect_requests(1.0);
        // This starting value is always overwritten, since each case has at least one answer.
        ChunkTaken taken = ChunkTaken::kept;
        for (const SceneChunkAnswer& answer : c.answers)
            taken = download.take(answer);
        EXPECT_EQ(taken, c.last) << c.what;
    }
    // A site without a file ends the download with the record text alone.
    SceneDownload none;
    none.start("scn_meadow", 0);
    (void)none.collect_requests(1.0);
    // The missing file alone does not end the download, because the record text is still open; the
    // next answer brings it and does.
    EXPECT_EQ(none.take(chunk_of(0, "", kSceneChunkNoFile)), ChunkTaken::kept);
    EXPECT_EQ(none.take(chunk_of(kSiteRecordChunk, std::string("record") + '\0')), ChunkTaken::ended);
    EXPECT_TRUE(none.has_no_file());
}

// A scene-object file of exactly `size` bytes: one record, its name long enough.
std::vector<uint8_t> scene_object_file_of(size_t size)
{
    scene::SceneObjectFile file;
    file.version = 0;
    file.objects.resize(1);
    file.objects[0].kind = scene::kSceneObjectProp;
    file.objects[0].frame.set_identity();
    std::vector<uint8_t> bytes;
    // This first write, with the name still empty, measures what the record takes by itself. The
    // name then fills the difference, one byte for each letter, so `size` must not be below that
    // first length. The second write has to replace the bytes of the first, or the result would be
    // too long.
    write_scene_object_file(file, bytes);
    file.objects[0].name = core::EngineString(std::string(size - bytes.size(), 'p').c_str());
    write_scene_object_file(file, bytes);
    return bytes;
}

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened gives an
// empty string, so a missing download fails the caller's comparison and does not throw.
std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The server's module holds a 900-byte scn_meadow.sco; the client's copy of
// the site differs (the one site table both share carries another checksum).
struct DifferingSiteSetUp {
    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    test_support::TempHome home;
    std::vector<uint8_t> file = scene_object_file_of(kDownloadedFileBytes);
    // Members are initialised before the constructor's body runs, so this copy holds the selection
    // from before the body changes it. The destructor puts it back while the temporary home still
    // exists.
    core::ModuleSelection saved = core::module_selection();

    DifferingSiteSetUp()
    {
        home.write_file("Module/SceneObj/scn_meadow.sco", file_bytes());
        core::ModuleSelection& module = core::module_selection();
        // The path keeps its closing slash and names the directory under which the file was just
        // written.
        module.module_path = core::EngineString((home.path() + "/Module/").c_str());
        module.current_module_name = "Module";
    }
    ~DifferingSiteSetUp() { core::module_selection() = saved; }
    DifferingSiteSetUp(const DifferingSiteSetUp&) = delete;
    DifferingSiteSetUp& operator=(const DifferingSiteSetUp&) = delete;

    [[nodiscard]] std::string file_bytes() const { return std::string(file.begin(), file.end()); }
    static scene::Site& site() { return *scene::find_site(FixtureSites::kFirstSite); }
    // Each test calls this once, after start_server, so the server starts with the original
    // checksum. The XOR with a nonzero value is sure to change it, but a second call would restore
    // it. A failed assertion leaves only this function, not the test that called it.
    static void make_client_site_differ()
    {
        ASSERT_NE(site().sco_crc, 0u);
        site().sco_crc ^= 0x5A5A;
    }
    static std::string downloaded() { return campaign::downloaded_scene_path("scn_meadow").c_str(); }
    // The record text, the file's chunks and the end code all arrive as the same kind of event, so
    // this counts them together.
    static int64_t chunk_events(NetworkSession& client)
    {
        const std::vector<int32_t> applied = client.applied_server_event_types();
        return std::count(applied.begin(), applied.end(), static_cast<int32_t>(ServerEvent::scene_chunk));
    }
};

// Frames until the client joined; the fast download's fetch runs on a
// thread of its own, so each frame also gives it a moment.
bool run_until_joined(SessionWorld& world, int32_t client)
{
    return world.run_until(
        [&] {
            if (world.client(client).has_joined())
                return true;
            // The frames alone could run out before the fetch is done. With 5 ms for each, 2000
            // frames give it at least 10 s of real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        },
        2000);
}

TEST(SceneDownloadSessionTest, AClientWhoseSiteDiffersDownloadsItAndJoins)
{
    DifferingSiteSetUp set_up;
    ASSERT_EQ(set_up.file.size(), kDownloadedFileBytes);
    SessionWorld world(WorldTransport::memory);
    world.start_server();
    DifferingSiteSetUp::make_client_site_differ();
    const int32_t alice = world.add_client("Alice");
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));

    NetworkSession& client = *world.client(alice).session;
    EXPECT_FALSE(client.scene_download().active());
    // The site count is one past the last index of the site table, so it cannot be mistaken for a
    // site the table holds.
    EXPECT_EQ(client.downloaded_site(), scene::site_count()) << "the site came from the downloads folder";
    // A lower bound, because the client also asks for chunks beyond the end and their answers may
    // be counted too.
    EXPECT_GE(DifferingSiteSetUp::chunk_events(client), 4) << "the record text, chunks 0 and 1 and the end";
    EXPECT_EQ(file_text(DifferingSiteSetUp::downloaded() + ".sco"), set_up.file_bytes());
    EXPECT_EQ(file_text(DifferingSiteSetUp::downloaded() + ".txt"),
              std::string(DifferingSiteSetUp::site().get_text_form().c_str()));
}

TEST(SceneDownloadSessionTest, AServersFastDownloadAddressServesTheFileOverHttp)
{
    DifferingSiteSetUp set_up;
    test_support::LocalHttpServer web(set_up.file_bytes());
    SessionWorld world(WorldTransport::memory);
    SessionSettings server = SessionWorld::settings(core::NetworkMode::hosted_server);
    // Only the server's settings carry the address; the client is given none here and has to learn
    // it from the server.
    server.fast_download_url = core::EngineString(web.url("maps").c_str());
    world.start_server(server);
    DifferingSiteSetUp::make_client_site_differ();
    const int32_t alice = world.add_client("Alice");
    ASSERT_TRUE(run_until_joined(world, alice));

    NetworkSession& client = *world.client(alice).session;
    const std::vector<std::string> requests = web.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the request: the address's folder, then the site's name with its extension.
    EXPECT_EQ(requests[0].rfind("GET /maps/scn_meadow.sco HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(DifferingSiteSetUp::chunk_events(client), 1) << "the server sent the record text alone";
    EXPECT_EQ(client.downloaded_site(), scene::site_count());
    EXPECT_EQ(file_text(DifferingSiteSetUp::downloaded() + ".sco"), set_up.file_bytes());
    EXPECT_EQ(file_text(DifferingSiteSetUp::downloaded() + ".txt"),
              std::string(DifferingSiteSetUp::site().get_text_form().c_str()));
}

TEST(SceneDownloadSessionTest, AFastDownloadThatFailsOrServesAnotherFileFallsBackToTheServersChunks)
{
    struct Case {
        const char* what;
        const char* status;
        bool right_bytes;
    };
    // Each case has one thing wrong. The first sends the right bytes under a failing status; the
    // second succeeds with 900 bytes, the real file's length, so only the contents can give it
    // away.
    const Case cases[] = {
        {"the address has no such file", "404 Not Found", true},
        {"the address serves another file", "200 OK", false},
    };
    for (const Case& c : cases) {
        DifferingSiteSetUp set_up;
        test_support::LocalHttpServer web(c.right_bytes ? set_up.file_bytes() : std::string(900, 'x'), c.status);
        SessionWorld world(WorldTransport::memory);
        SessionSettings server = SessionWorld::settings(core::NetworkMode::hosted_server);
        server.fast_download_url = core::EngineString(web.url().c_str());
        world.start_server(server);
        DifferingSiteSetUp::make_client_site_differ();
        const int32_t alice = world.add_client("Alice");
        ASSERT_TRUE(run_until_joined(world, alice)) << c.what;

        NetworkSession& client = *world.client(alice).session;
        // One request means that the client does not try the address again after the failure but
        // goes over to the chunks.
        EXPECT_EQ(web.requests().size(), 1u) << c.what;
        EXPECT_GE(DifferingSiteSetUp::chunk_events(client), 4) << c.what << ": the chunks came after all";
        EXPECT_EQ(file_text(DifferingSiteSetUp::downloaded() + ".sco"), set_up.file_bytes()) << c.what;
        world.stop_sessions();
    }
}

}  // namespace
}  // namespace zyn::network
