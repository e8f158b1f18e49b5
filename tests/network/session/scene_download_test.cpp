// The scene-object download: the server's answers (bytes, the end of the
// file, no file), the client's requests (at most 18 open, each asked again
// after 3 s) and its checks of what arrives; and through a listen server and
// a client on the in-memory link, a client whose copy of the site differs
// fetches the 900-byte file as chunks 0 and 1 and the end code, writes it
// whole into its downloads folder and joins.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "core/files/current_module.h"
#include "network/session/scene_download.h"
#include "network/session_world.h"
#include "scene/sites/scene_object_file.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "support/temp_home.h"
#include "wire/network_clock_fixture.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

constexpr size_t kDownloadedFileBytes = 900;

std::string bytes_of_length(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

SceneChunkAnswer chunk_of(int32_t chunk, const std::string& bytes, int32_t code = 0)
{
    SceneChunkAnswer answer;
    answer.chunk = chunk;
    answer.bytes = bytes;
    answer.code = code;
    return answer;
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
    const Case cases[] = {{0, 0, 450, 0}, {1, 450, 450, 0}, {2, 0, 0, kSceneChunkUnreadable}, {40, 0, 0, 512}};
    for (const Case& c : cases) {
        const SceneChunkAnswer answer = answer_scene_chunk(&file, "", c.chunk);
        EXPECT_EQ(answer.bytes, file.substr(c.offset, c.bytes)) << c.chunk;
        EXPECT_EQ(answer.code, c.code) << c.chunk;
    }
    EXPECT_EQ(answer_scene_chunk(nullptr, "", 0).code, kSceneChunkNoFile);
    const SceneChunkAnswer record = answer_scene_chunk(nullptr, "scn_meadow Meadow", kSiteRecordChunk);
    EXPECT_EQ(record.bytes, std::string("scn_meadow Meadow") + '\0') << "with its terminating zero";
}

TEST(SceneDownloadTest, ANineHundredByteFileIsTwoChunksAndTheEndCode)
{
    const std::string file = bytes_of_length(kDownloadedFileBytes);
    SceneDownload download;
    download.start("scn_meadow", 0);
    const std::vector<int32_t> asked = download.collect_requests(10.0);
    ASSERT_EQ(asked.size(), 18u) << "the record text and 17 chunks";
    EXPECT_EQ(asked.front(), kSiteRecordChunk);
    EXPECT_EQ(asked.back(), 16);
    EXPECT_EQ(download.take(answer_scene_chunk(&file, "scn_meadow record", kSiteRecordChunk)), ChunkTaken::kept);
    EXPECT_EQ(download.take(answer_scene_chunk(&file, "", 0)), ChunkTaken::kept);
    EXPECT_EQ(download.take(answer_scene_chunk(&file, "", 1)), ChunkTaken::kept);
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
        ChunkTaken taken = ChunkTaken::kept;
        for (const SceneChunkAnswer& answer : c.answers)
            taken = download.take(answer);
        EXPECT_EQ(taken, c.last) << c.what;
    }
    // A site without a file ends the download with the record text alone.
    SceneDownload none;
    none.start("scn_meadow", 0);
    (void)none.collect_requests(1.0);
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
    write_scene_object_file(file, bytes);
    file.objects[0].name = core::EngineString(std::string(size - bytes.size(), 'p').c_str());
    write_scene_object_file(file, bytes);
    return bytes;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SceneDownloadSessionTest, AClientWhoseSiteDiffersDownloadsItAndJoins)
{
    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    test_support::TempHome home;
    const std::vector<uint8_t> file = scene_object_file_of(kDownloadedFileBytes);
    ASSERT_EQ(file.size(), kDownloadedFileBytes);
    home.write_file("Module/SceneObj/scn_meadow.sco", std::string(file.begin(), file.end()));
    core::ModuleSelection& module = core::module_selection();
    const core::ModuleSelection saved = module;
    module.module_path = core::EngineString((home.path() + "/Module/").c_str());
    module.current_module_name = "Module";
    struct ModuleRestored {
        core::ModuleSelection saved;
        ~ModuleRestored() { core::module_selection() = saved; }
    } restored{saved};

    SessionWorld world(WorldTransport::memory);
    world.start_server();
    // The client's copy of the site differs from the server's: its file's
    // checksum (the one site table both share) is another.
    scene::Site& site = *scene::find_site(FixtureSites::kFirstSite);
    ASSERT_NE(site.sco_crc, 0u);
    site.sco_crc ^= 0x5A5A;
    const int32_t alice = world.add_client("Alice");
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));

    NetworkSession& client = *world.client(alice).session;
    EXPECT_FALSE(client.scene_download().active());
    EXPECT_EQ(client.downloaded_site(), scene::site_count()) << "the site came from the downloads folder";
    const std::vector<int32_t> applied = client.applied_server_event_types();
    EXPECT_GE(std::count(applied.begin(), applied.end(), static_cast<int32_t>(ServerEvent::scene_chunk)), 4)
        << "the record text, chunks 0 and 1 and the end";
    const std::string downloaded = campaign::downloaded_scene_path("scn_meadow").c_str();
    EXPECT_EQ(file_text(downloaded + ".sco"), std::string(file.begin(), file.end()));
    EXPECT_EQ(file_text(downloaded + ".txt"), std::string(site.get_text_form().c_str()));
}

}  // namespace
}  // namespace zyn::network
