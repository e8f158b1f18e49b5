// The scene-object download on both sides. The server answers each chunk
// request with the bytes of the site's scene-object file (the file its
// announced checksum was taken of) or with an end code; the client asks
// for the chunks while the download runs, keeps what it asked for and,
// once the file is whole, writes it and the site's record text into the
// player's downloads folder, loads the site from there and joins the
// mission. A download that breaks the rules ends the connection and
// leaves the downloads folder as it was.

#include <mutex>

#include "campaign/game.h"
#include "core/files/binary_file_reader.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "core/user/user_file_writer.h"
#include "network/session/network_session_parts.h"
#include "platform/fs/file_system.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "ui/manager/ui_manager.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace zyn::network {
namespace {

// Moves a site's scene from server to client in both roles. On the server a request is checked,
// answered from a cached copy of the file or from the site's record text, packed and queued to the
// asking slot. On the client start_scene_fetch opens m_download, queue_download_requests first
// polls the HTTP fetch and then asks for the chunks that are due, and take_scene_chunk feeds in
// the answers. Both ways lead to finish_scene_download once m_download reports the end, and a
// fetched file that does not load sends the download back to chunks.
constexpr int32_t kChunkIndexBias = 1;
constexpr int32_t kChunkIndexBits = 16;
constexpr int32_t kSiteIdBits = 16;
constexpr int32_t kProgressMessageBytes = 20481;
constexpr int32_t kBytesPerKilobyte = 1024;
constexpr uint32_t kDownloadMessageColour = 0xFFFFFFFFu;

// Only '/' splits the path: "maps/a" gives "maps", and a bare "a" gives "." so that the caller
// still has a folder to make.
std::string folder_of(const core::EngineString& path)
{
    const std::string text = path.c_str();
    const size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

// A negative count shows the text as it is; from 0 up the localized text itself serves as the
// format string for the number.
void show_localized(const char* key, int32_t kilobytes = -1)
{
    const core::EngineString& text = core::localize(key);
    ui::ui_manager().display_message(kilobytes < 0 ? text : core::EngineString::format(text.c_str(), kilobytes),
                                     kDownloadMessageColour);
}

}  // namespace

void build_scene_chunk_event(const SceneChunkAnswer& answer, wire::NetworkEvent& event)
{
    wire::BitStream payload;
    wire::write_biased(payload, answer.chunk, kChunkIndexBias, kChunkIndexBits);
    // A code takes the place of the block's leading count, so the reader can tell the two apart
    // only while codes stay outside 1 to 450.
    if (answer.bytes.empty())
        payload.write_bits(static_cast<uint32_t>(answer.code), kSceneChunkCodeBits);
    else
        payload.write_byte_block(answer.bytes.data(), static_cast<int32_t>(answer.bytes.size()));
    wire::NetworkEvent built;
    built.type = static_cast<uint16_t>(ServerEvent::scene_chunk);
    built.expiry_class = server_event_layout(built.type).expiry;
    built.send_policy = server_event_layout(built.type).policy;
    if (built.set_payload(payload))
        event = built;
}

// Clears the answer before reading, so nothing of an earlier one remains. On false the answer may
// be half filled and must not be used.
bool read_scene_chunk_event(wire::BitStream& stream, SceneChunkAnswer& answer)
{
    answer = SceneChunkAnswer{};
    answer.chunk = wire::read_biased(stream, kChunkIndexBias, kChunkIndexBits);
    // The byte block's 10-bit count: 1 to 450 bytes follow, anything else is a code.
    const int32_t start = stream.cursor();
    const int32_t count = static_cast<int32_t>(stream.read_bits(kSceneChunkCodeBits));
    if (count >= 1 && count <= kSceneChunkBytes) {
        // The count was only peeked at. The block reader reads it again itself, so without the
        // step back it would take the first data bits for a count.
        stream.set_cursor(start);
        char bytes[wire::BitStream::kMaxByteBlock];
        const int32_t read = stream.read_byte_block(bytes);
        if (read != count || stream.read_failed())
            return false;
        answer.bytes.assign(bytes, static_cast<size_t>(read));
    } else {
        // Both 0 and values above 450 arrive here; the code is passed on unjudged.
        answer.code = count;
    }
    return !stream.read_failed();
}

void NetworkSession::answer_scene_download_request(int32_t slot, int32_t site_id, int32_t chunk)
{
    scene::Site* site = scene::find_site(site_id);
    SceneChunkAnswer answer;
    answer.chunk = chunk;
    // An unknown site or a chunk number below the record's still gets an answer, so the client is
    // not left waiting for one.
    if (site == nullptr || chunk < kSiteRecordChunk) {
        answer.code = kSceneChunkNoFile;
    } else {
        // One site is cached at a time: a request for another site replaces it, and a change to
        // the file on disk goes unnoticed until then.
        if (m_served_site != site_id) {
            // The file whose checksum the server announced, read once for every request.
            if (site->sco_path.empty())
                site->compute_sco_crc(false);
            core::BinaryFileReader reader;
            // Set before the outcome of the open is known, so a missing file is remembered too and
            // not looked for on each request.
            m_served_site = site_id;
            m_served_exists = !site->sco_path.empty() && reader.open(site->sco_path);
            const core::EngineString& bytes = reader.get_buffer();
            m_served_bytes.assign(bytes.c_str(), m_served_exists ? static_cast<size_t>(bytes.get_length()) : 0u);
        }
        const core::EngineString text = site->get_text_form();
        // The null pointer tells a site without a file from one whose file is empty, since
        // m_served_bytes is empty in both cases.
        answer = answer_scene_chunk(m_served_exists ? &m_served_bytes : nullptr,
                                    std::string(text.c_str(), static_cast<size_t>(text.get_length())), chunk);
    }
    wire::NetworkEvent event;
    build_scene_chunk_event(answer, event);
    m_table.queue_event(slot, event);
}

void NetworkSession::start_scene_fetch()
{
    const std::string url = m_server_offers.fast_download ? scene_fetch_url(m_server_offers.fast_download_url.c_str(),
                                                                            m_announced.site_name.c_str())
                                                          : std::string();
    m_download.start(m_announced.site_name, m_announced.site, !url.empty());
    if (url.empty()) {
        // take_scene_fetch does not check which site a result belongs to, so an earlier fetch must
        // not live on into this download.
        m_scene_fetch.cancel();
        return;
    }
    core::log_message("Network: fetching the scene \"%s\" from %s", m_announced.site_name.c_str(), url.c_str());
    m_scene_fetch.start(url);
}

void NetworkSession::take_scene_fetch()
{
    bool succeeded = false;
    std::string bytes;
    if (!m_scene_fetch.take_result(succeeded, bytes))
        return;
    if (!succeeded)
        core::log_warning("Network: the fast download of \"%s\" failed; the server sends it instead",
                          m_download.site_name().c_str());
    // A failure is handed on as well, because m_download has to learn that the chunks must now
    // come from the server.
    if (m_download.take_fetched_file(succeeded, bytes) == ChunkTaken::ended)
        finish_scene_download();
}

void NetworkSession::queue_download_requests(double now)
{
    // Comes before the active check because a fetched file can end the download here, and after a
    // failed fetch the chunk requests can start in this same call.
    take_scene_fetch();
    if (!m_download.active())
        return;
    const EventContext context = event_context(m_settings.server_version);
    for (int32_t chunk : m_download.collect_requests(now)) {
        EventValues values;
        values.type = static_cast<uint16_t>(ClientEvent::scene_download_request);
        values.add_int(m_download.site());
        values.add_int(chunk);
        wire::NetworkEvent event;
        if (build_event_from_values(EventDirection::client_to_server, values, context, event))
            m_table.queue_event(0, event);
    }
}

void NetworkSession::take_scene_chunk(const SceneChunkAnswer& answer)
{
    // Answers still under way when the download ended are dropped without harm to the connection.
    if (!m_download.active())
        return;
    const int64_t before = m_download.received_bytes();
    const ChunkTaken taken = m_download.take(answer);
    if (taken == ChunkTaken::refused) {
        core::log_warning("Network: the server's scene chunk %d of \"%s\" breaks the download's rules", answer.chunk,
                          m_download.site_name().c_str());
        m_download.stop();
        end_connection(kStatusUnableToConnect);
        return;
    }
    // Shows progress only when the total crosses a multiple of 20481 bytes: going from 20250 to
    // 20700 moves the quotient from 0 to 1 and shows 20 kilobytes.
    if (taken == ChunkTaken::kept &&
        m_download.received_bytes() / kProgressMessageBytes != before / kProgressMessageBytes)
        show_localized("ui_downloading_map", static_cast<int32_t>(m_download.received_bytes() / kBytesPerKilobyte));
    if (taken == ChunkTaken::ended)
        finish_scene_download();
}

void NetworkSession::finish_scene_download()
{
    // A copy, since the name is still needed for the messages after m_download.stop().
    const core::EngineString name = m_download.site_name();
    const core::EngineString path = campaign::downloaded_scene_path(name);
    show_localized("ui_download_completed");
    // The record text and the file go to the downloads folder, each whole or
    // not at all; a site without a file leaves any file there as it was.
    bool written = !path.empty() && platform::make_folders(folder_of(path)) &&
                   core::save_user_file(path.concat_cstr(".txt"), m_download.record_text());
    if (written && !m_download.has_no_file())
        written = core::save_user_file(path.concat_cstr(".sco"), m_download.file_bytes());
    const bool no_file = m_download.has_no_file();
    const bool fetched = m_download.over_http();
    if (!written) {
        m_download.stop();
        end_connection(kStatusUnableToConnect);
        return;
    }
    // A site without a file is loaded with a scene checksum of 0 in place of the announced one. A
    // negative index means that the load failed.
    const int32_t index = campaign::load_downloaded_scene(m_announced.site, name, m_announced.site_crc,
                                                          no_file ? 0 : m_announced.sco_crc);
    if (index < 0 && fetched) {
        // The address served another file: the server's chunks replace it.
        core::log_warning("Network: the scene \"%s\" fetched from the fast-download address does not load",
                          name.c_str());
        // Returns without stop(), so the download goes on with chunk requests; when those are
        // complete this method runs again and writes both files anew.
        m_download.fall_back_to_chunks();
        return;
    }
    m_download.stop();
    if (index < 0) {
        core::log_error_on_screen("Unable to load scene!");
        core::log_error_on_screen("%s", name.c_str());
        end_connection(kStatusUnableToConnect);
        return;
    }
    core::log_message("Network: the scene \"%s\" was downloaded (site slot %d)", name.c_str(), index);
    m_downloaded_site = index;
    ready_announced_mission();
}

}  // namespace zyn::network
