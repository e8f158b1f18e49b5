/*
 * Answers single chunk requests on the server and assembles the file on the client, in memory
 * only. After start(), the caller alternates collect_requests(), which names the chunks to ask for
 * and stamps their request times, with take(), which checks each answer against those stamps and
 * copies its bytes into place. Chunks may arrive in any order; the file length is learned from the
 * lowest index answered with a code. Over HTTP, take_fetched_file() supplies the bytes instead,
 * and both paths end through complete(), which also needs the record text. Neither ended nor
 * refused clears the active flag: only start() and stop() change it.
 */
#include "network/session/scene_download.h"

#include <algorithm>

namespace zyn::network {
namespace {

// Both markers are negative, while an open request holds the time it was sent, so the sign alone
// separates them. This needs a clock that never goes below zero. kNeverAsked equals the initial
// value of m_record_request_time.
constexpr double kNeverAsked = -1.0;
constexpr double kReceived = -2.0;

bool is_open(double request_time) { return request_time >= 0.0; }

}  // namespace

SceneChunkAnswer answer_scene_chunk(const std::string* file, const std::string& record_text, int32_t chunk)
{
    SceneChunkAnswer answer;
    answer.chunk = chunk;
    // Handled before the file test, so a site without a scene-object file still serves its record
    // text.
    if (chunk == kSiteRecordChunk) {
        answer.bytes = record_text;
        answer.bytes.push_back('\0');
        // The terminating zero counts towards the limit: a text of 449 characters fills 450 bytes
        // and fits, one of 450 gets the code instead.
        if (answer.bytes.size() > static_cast<size_t>(kSceneChunkBytes)) {
            answer.bytes.clear();
            answer.code = kSceneChunkUnreadable;
        }
        return answer;
    }
    if (file == nullptr) {
        answer.code = kSceneChunkNoFile;
        return answer;
    }
    const size_t offset = static_cast<size_t>(chunk) * static_cast<size_t>(kSceneChunkBytes);
    // An offset equal to the size is already past the end. A file of 900 bytes has chunks 0 and 1,
    // and chunk 2 at offset 900 gets the code that tells the client there are 2 chunks. An empty
    // file gives the code at chunk 0.
    if (chunk < 0 || offset >= file->size()) {
        answer.code = kSceneChunkUnreadable;
        return answer;
    }
    answer.bytes = file->substr(offset, static_cast<size_t>(kSceneChunkBytes));
    return answer;
}

void SceneDownload::start(const core::EngineString& site_name, int32_t site, bool over_http)
{
    *this = SceneDownload{};
    m_active = true;
    m_over_http = over_http;
    m_site_name = site_name;
    m_site = site;
}

ChunkTaken SceneDownload::take_fetched_file(bool succeeded, const std::string& bytes)
{
    if (!m_active || !m_over_http)
        return ChunkTaken::ignored;
    // Failure and excess size are not errors for the caller: the download carries on in chunks, so
    // the answer is kept.
    if (!succeeded || bytes.size() > kMaxSceneFileBytes) {
        fall_back_to_chunks();
        return ChunkTaken::kept;
    }
    m_buffer = bytes;
    m_fetched = true;
    // The bytes alone do not end the download. If the record text is still open this returns kept,
    // and the later take() of the record returns ended.
    m_received_bytes += static_cast<int64_t>(bytes.size());
    return complete() ? ChunkTaken::ended : ChunkTaken::kept;
}

// Clears what belongs to the file but leaves the record text and its request time, so a record
// already received is not asked for again.
void SceneDownload::fall_back_to_chunks()
{
    if (!m_active)
        return;
    m_over_http = false;
    m_fetched = false;
    m_buffer.clear();
    m_chunk_times.clear();
    m_chunk_sizes.clear();
    m_chunk_count = -1;
    m_no_file = false;
}

std::vector<int32_t> SceneDownload::collect_requests(double now)
{
    std::vector<int32_t> requests;
    if (!m_active)
        return requests;
    int32_t open = 0;
    // The record takes one of the 18 places while it is open. A first call without HTTP therefore
    // returns the record and chunks 0 to 16.
    if (m_record_request_time == kNeverAsked ||
        (is_open(m_record_request_time) && now - m_record_request_time > kChunkRequestRepeatSeconds)) {
        requests.push_back(kSiteRecordChunk);
        m_record_request_time = now;
    } else if (is_open(m_record_request_time)) {
        ++open;
    }
    if (m_over_http)
        return requests;
    for (size_t chunk = 0; chunk < m_chunk_times.size(); ++chunk) {
        double& asked = m_chunk_times[chunk];
        if (!is_open(asked))
            continue;
        // A repeated request goes into the list and a younger one into the open count, so each
        // outstanding chunk is counted once against the limit.
        if (now - asked > kChunkRequestRepeatSeconds) {
            requests.push_back(static_cast<int32_t>(chunk));
            asked = now;
        } else {
            ++open;
        }
    }
    // New indexes are handed out in order, and m_chunk_times grows with them: its size is the next
    // index to ask for. Once an end code has set the count, no new index is added.
    while (static_cast<int32_t>(requests.size()) + open < kMaxOpenChunkRequests && m_chunk_count < 0 &&
           static_cast<int32_t>(m_chunk_times.size()) < kMaxSceneChunks) {
        requests.push_back(static_cast<int32_t>(m_chunk_times.size()));
        m_chunk_times.push_back(now);
        m_chunk_sizes.push_back(0);
    }
    return requests;
}

ChunkTaken SceneDownload::take(const SceneChunkAnswer& answer)
{
    if (!m_active)
        return ChunkTaken::ignored;
    if (answer.chunk == kSiteRecordChunk) {
        // A second copy of the record, which a repeated request can bring, is dropped here because
        // the time then holds kReceived.
        if (!is_open(m_record_request_time))
            return ChunkTaken::ignored;
        // The record text ends at its zero; one without is not a record.
        const size_t end = answer.bytes.find('\0');
        if (answer.bytes.empty() || end == std::string::npos)
            return ChunkTaken::refused;
        m_record_text = answer.bytes.substr(0, end);
        m_record_request_time = kReceived;
        m_received_bytes += static_cast<int64_t>(answer.bytes.size());
        return complete() ? ChunkTaken::ended : ChunkTaken::kept;
    }
    if (m_over_http || answer.chunk < 0 || answer.chunk >= static_cast<int32_t>(m_chunk_times.size()))
        return ChunkTaken::ignored;  // never asked for
    const size_t chunk = static_cast<size_t>(answer.chunk);
    if (!answer.bytes.empty()) {
        if (answer.bytes.size() > static_cast<size_t>(kSceneChunkBytes))
            return ChunkTaken::refused;
        if (m_chunk_times[chunk] == kReceived)
            return ChunkTaken::ignored;
        if (m_chunk_count >= 0 && answer.chunk >= m_chunk_count)
            return ChunkTaken::refused;  // past the end the server reported
        if (m_chunk_count >= 0 && answer.chunk + 1 < m_chunk_count &&
            answer.bytes.size() != static_cast<size_t>(kSceneChunkBytes))
            return ChunkTaken::refused;  // a short chunk before the last leaves a hole
        // Chunks can arrive out of order, so the buffer grows to the end of this one. If chunk 2
        // comes first with 100 bytes, the buffer becomes 1000 bytes and the first 900 are zeros
        // until chunks 0 and 1 overwrite them.
        const size_t offset = chunk * static_cast<size_t>(kSceneChunkBytes);
        if (m_buffer.size() < offset + answer.bytes.size())
            m_buffer.resize(offset + answer.bytes.size());
        std::copy(answer.bytes.begin(), answer.bytes.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(offset));
        m_chunk_times[chunk] = kReceived;
        m_chunk_sizes[chunk] = static_cast<int32_t>(answer.bytes.size());
        m_received_bytes += static_cast<int64_t>(answer.bytes.size());
        return complete() ? ChunkTaken::ended : ChunkTaken::kept;
    }
    // A code: this index is the number of chunks of the file.
    if (answer.code == kSceneChunkNoFile) {
        m_no_file = true;
        m_chunk_count = 0;
        m_buffer.clear();
        return m_record_request_time == kReceived ? ChunkTaken::ended : ChunkTaken::kept;
    }
    // Several requests beyond the end may be answered with codes, in any order; the lowest index
    // is the count. Codes for 5 and then 3 leave 3, and a later 4 changes nothing.
    if (m_chunk_count < 0 || answer.chunk < m_chunk_count)
        m_chunk_count = answer.chunk;
    // Chunks taken before the end was known could not be checked against it, so they are checked
    // now.
    for (size_t i = 0; i < m_chunk_times.size(); ++i) {
        if (m_chunk_times[i] != kReceived)
            continue;
        const int32_t index = static_cast<int32_t>(i);
        // Bytes past the end, or a short chunk before the last, leave the file with a hole.
        if (index >= m_chunk_count || (index + 1 < m_chunk_count && m_chunk_sizes[i] != kSceneChunkBytes))
            return ChunkTaken::refused;
    }
    return complete() ? ChunkTaken::ended : ChunkTaken::kept;
}

bool SceneDownload::complete() const
{
    if (m_over_http)
        return m_record_request_time == kReceived && m_fetched;
    if (m_record_request_time != kReceived || m_chunk_count < 0)
        return false;
    if (m_no_file)
        return true;
    // A count of zero without the no-file code means an empty file. Returning here also keeps the
    // m_chunk_count - 1 below from going negative.
    if (m_chunk_count == 0)
        return m_buffer.empty();
    if (static_cast<int32_t>(m_chunk_times.size()) < m_chunk_count)
        return false;
    for (int32_t i = 0; i < m_chunk_count; ++i) {
        if (m_chunk_times[static_cast<size_t>(i)] != kReceived)
            return false;
        if (i + 1 < m_chunk_count && m_chunk_sizes[static_cast<size_t>(i)] != kSceneChunkBytes)
            return false;
    }
    // All chunks but the last are whole, so three chunks with a last one of 100 bytes must give 2
    // * 450 + 100 = 1000 bytes.
    return m_buffer.size() == static_cast<size_t>(m_chunk_count - 1) * kSceneChunkBytes +
                                  static_cast<size_t>(m_chunk_sizes[static_cast<size_t>(m_chunk_count - 1)]);
}

}  // namespace zyn::network
