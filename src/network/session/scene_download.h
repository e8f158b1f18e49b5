#pragma once
// The download of a scene-object file from the server, in 450-byte chunks:
// the client asks for the site's record text (chunk -1) and for chunks 0,
// 1, 2 and on, at most 18 open at a time and each asked again after 3 s;
// the server answers each with its bytes or with a code that marks the end
// (512: nothing at that position, 513: the site has no scene-object file).
//
// Everything the server sends is checked before it is kept: a chunk must be
// one that was asked for, hold 1 to 450 bytes, and every chunk before the
// last must be whole. The assembled file is written only when the download
// is complete, whole or not at all, into the player's downloads folder.
//
// A server that offers a fast-download address serves the file over HTTP
// instead: the client then asks the server only for the record text, and
// the fetched file takes the chunks' place. A fetch that fails (or a file
// that does not load) hands the download back to the chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::wire {
class BitStream;
struct NetworkEvent;
}  // namespace zyn::wire

namespace zyn::network {

constexpr int32_t kSceneChunkBytes = 450;
constexpr int32_t kSceneChunkCodeBits = 10;
constexpr int32_t kSceneChunkUnreadable = 512;  // nothing could be read at that position
constexpr int32_t kSceneChunkNoFile = 513;      // the site has no scene-object file
constexpr int32_t kSiteRecordChunk = -1;
constexpr int32_t kMaxOpenChunkRequests = 18;
constexpr double kChunkRequestRepeatSeconds = 3.0;
// The most chunks a download asks for (a file of about 29 MB): the 16-bit
// chunk index allows no more.
constexpr int32_t kMaxSceneChunks = 65534;
constexpr size_t kMaxSceneFileBytes = static_cast<size_t>(kMaxSceneChunks) * kSceneChunkBytes;

// What a server sends for one request.
struct SceneChunkAnswer {
    int32_t chunk = kSiteRecordChunk;
    std::string bytes;  // empty: `code` tells why
    int32_t code = 0;
};

// The server's answer to a request for chunk `chunk` (-1: the record text,
// `record_text` with its terminating zero) of the scene-object file's
// bytes (null: the site has none).
[[nodiscard]] SceneChunkAnswer answer_scene_chunk(const std::string* file, const std::string& record_text,
                                                  int32_t chunk);

// Server event 62: v+1(16) the chunk, then a byte block of 1 to 450 bytes
// or a bare 10-bit code. The reader refuses (false) a block that runs short.
void build_scene_chunk_event(const SceneChunkAnswer& answer, wire::NetworkEvent& event);
[[nodiscard]] bool read_scene_chunk_event(wire::BitStream& stream, SceneChunkAnswer& answer);

enum class ChunkTaken : uint8_t { kept, ignored, refused, ended };

class SceneDownload {
public:
    // Starts the download of the site's file, forgetting any other; over
    // HTTP the file itself is not asked of the server.
    void start(const core::EngineString& site_name, int32_t site, bool over_http = false);
    void stop() { *this = SceneDownload{}; }
    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] const core::EngineString& site_name() const { return m_site_name; }
    [[nodiscard]] int32_t site() const { return m_site; }

    // The chunks to ask for now (-1 the record text), their request times set.
    [[nodiscard]] std::vector<int32_t> collect_requests(double now);

    // One answer of the server. kept: the bytes are in; ended: the file is
    // whole (or the site has none) and written by the caller; refused: the
    // answer breaks the rules above and the download has failed; ignored:
    // not asked for, or already in.
    ChunkTaken take(const SceneChunkAnswer& answer);
    // The HTTP fetch's end: its bytes (at most kMaxSceneChunks chunks'
    // worth) make the file; a failed fetch, or one of a download that is
    // not over HTTP, hands the file back to the chunks (kept).
    ChunkTaken take_fetched_file(bool succeeded, const std::string& bytes);
    // The fetched file did not load: the file comes in chunks after all.
    void fall_back_to_chunks();
    [[nodiscard]] bool over_http() const { return m_over_http; }
    [[nodiscard]] bool has_no_file() const { return m_no_file; }
    [[nodiscard]] const std::string& file_bytes() const { return m_buffer; }
    [[nodiscard]] const std::string& record_text() const { return m_record_text; }
    [[nodiscard]] int32_t chunk_count() const { return m_chunk_count; }
    [[nodiscard]] int64_t received_bytes() const { return m_received_bytes; }

private:
    [[nodiscard]] bool complete() const;

    bool m_active = false;
    bool m_over_http = false;
    bool m_fetched = false;  // the HTTP fetch brought the file
    core::EngineString m_site_name;
    int32_t m_site = -1;
    double m_record_request_time = -1.0;  // -1 never asked, 0 received
    std::string m_record_text;
    std::vector<double> m_chunk_times;  // 0 received, else the time it was last asked for
    std::vector<int32_t> m_chunk_sizes;
    int32_t m_chunk_count = -1;  // known from the end code
    bool m_no_file = false;
    std::string m_buffer;
    int64_t m_received_bytes = 0;
};

}  // namespace zyn::network
